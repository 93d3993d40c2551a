/*
 * Checks what is kept and reported when an exception or a fatal signal strikes. The recorder
 * stores the stack of a throw per thread at the moment it happens, and a snapshot later hands it
 * out once, while it is still fresh. The diagnostics combine that snapshot with the message and
 * the command number into a log line and the text of a message box. Fatal signals take another
 * path, tested in child processes: the handler writes its line and the process ends by the same
 * signal.
 */
#include "shell/core/ExceptionDiagnostics.h"
#include "shell/core/FirstChanceRecorder.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include "DatedLogs.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <gnu/libc-version.h>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Exported (the test binary exports its symbols, as the program does) so the
// diagnostics can name them.
[[gnu::noinline]] void kalvioTestThrowsInvalidArgument()
{
    throw std::invalid_argument("field name is empty");
}

// Kept out of line so that it has a stack frame of its own. The frames nearest the throw belong to
// the run time library, and the description has to pass over them to reach this function.
[[gnu::noinline]] void kalvioTestThrowsFromTheLibrary()
{
    // std::vector::at throws from inside the C++ run time library.
    std::vector<int> none;
    (void)none.at(3);
}

namespace {

class CrashDiagnosticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FirstChanceRecorder::install();
        // The record belongs to the thread and the tests share one thread, so a throw from an
        // earlier test could otherwise be taken for one of this test.
        FirstChanceRecorder::threadRecord() = FirstChanceRecord{};
    }
    void TearDown() override { FirstChanceRecorder::uninstall(); }
};

TEST_F(CrashDiagnosticsTest, RecentThrowIsNamedByItsFunction)
{
#ifdef KALVIO_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer's runtime catches throws and stack captures in front of the recorder, "
                    "so the recorded stack starts at other frames";
#endif
    // Both rows must name the program's function, although in the second the throw statement
    // itself is in library code.
    const struct {
        const char *name;
        void (*thrower)();
        const char *function;
    } cases[] = {
        {"thrown by program code", kalvioTestThrowsInvalidArgument, "kalvioTestThrowsInvalidArgument()"},
        {"thrown inside the run time for program code", kalvioTestThrowsFromTheLibrary,
         "kalvioTestThrowsFromTheLibrary()"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.thrower();
            FAIL() << "no throw";
        } catch (const std::exception &) {
        }
        // Taken after the catch block has ended: the record does not depend on the exception
        // object still being alive.
        const auto snapshot = FirstChanceRecorder::takeSnapshot();
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(snapshot->threadId, FirstChanceRecorder::currentThreadId());
        const FrameDescription frame = FirstChanceRecorder::describeFirstOwnFrame(*snapshot);
        EXPECT_EQ(frame.function, QString::fromLatin1(c.function));
        EXPECT_EQ(frame.location, u"(source line unavailable)"_s);
        EXPECT_FALSE(FirstChanceRecorder::takeSnapshot().has_value()) << "taking clears the record";
    }
}

TEST_F(CrashDiagnosticsTest, RecordIsReportedOnlyWhileFreshAndOnItsOwnThread)
{
    try {
        kalvioTestThrowsInvalidArgument();
    } catch (const std::exception &) {
    }
    const std::uint64_t thrownAt = FirstChanceRecorder::threadRecord().tick;
    // Taking a snapshot clears the record, so a copy is kept and put back for each row instead of
    // throwing again with a new time.
    const FirstChanceRecord saved = FirstChanceRecorder::threadRecord();
    const struct {
        const char *name;
        std::uint64_t now;
        bool reported;
    } cases[] = {
        {"just thrown", thrownAt, true},
        {"5000 ms later", thrownAt + 5000, true},
        {"5001 ms later", thrownAt + 5001, false},
        {"clock before the throw", thrownAt - 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FirstChanceRecorder::threadRecord() = saved;
        EXPECT_EQ(FirstChanceRecorder::takeSnapshot(c.now).has_value(), c.reported);
        // A record that is too old is cleared as well, so it cannot turn up in a later report.
        EXPECT_EQ(FirstChanceRecorder::threadRecord().frameCount, 0);
    }

    // A throw on another thread leaves this thread's record alone.
    FirstChanceRecorder::threadRecord() = FirstChanceRecord{};
    std::thread worker([] {
        try {
            kalvioTestThrowsInvalidArgument();
        } catch (const std::exception &) {
        }
    });
    // Waiting for the worker makes sure its throw has happened before this thread's record is
    // examined.
    worker.join();
    EXPECT_FALSE(FirstChanceRecorder::takeSnapshot().has_value());
}

TEST_F(CrashDiagnosticsTest, NothingIsRecordedWhileUninstalled)
{
    // TearDown uninstalls once more, so a second call has to be harmless.
    FirstChanceRecorder::uninstall();
    try {
        kalvioTestThrowsInvalidArgument();
    } catch (const std::exception &) {
    }
    EXPECT_EQ(FirstChanceRecorder::threadRecord().frameCount, 0);
}

TEST_F(CrashDiagnosticsTest, ReportNamesFunctionCommandAndThread)
{
    // The record is made by hand, so the exact text can be compared without a real throw, and the
    // test also runs in sanitizer builds.
    FirstChanceRecord record;
    // The same 77 is passed to describe() below, so the record belongs to the thread being
    // reported.
    record.threadId = 77;
    record.code = FirstChanceRecorder::CppExceptionCode;
    record.frameCount = 1;
    // The return address into this function: one byte past its start.
    record.frames[0] = reinterpret_cast<char *>(&kalvioTestThrowsInvalidArgument) + 1;

    // A log entry has to stay on one line, so carriage return and line feed each become a space,
    // which gives the two spaces in the expected message. The box text keeps its line breaks.
    const ExceptionReport withStack = ExceptionDiagnostics::describe(u"bad\r\nvalue"_s, 1234, 77, record);
    EXPECT_EQ(withStack.logLine,
              u"[ExceptionDiagnostics] Exception=CInvalidArgException, Function=kalvioTestThrowsInvalidArgument(), "
              "Location=(source line unavailable), CommandID=1234, ThreadID=77, Message=bad  value"_s);
    EXPECT_EQ(withStack.boxText, u"bad\r\nvalue\r\n\r\nException: CInvalidArgException\r\n"
                                 "Function: kalvioTestThrowsInvalidArgument()\r\nLocation: (source line unavailable)\r\n"
                                 "Command ID: 1234\r\nThread ID: 77"_s);

    // Without a record the function and location are marked unavailable, while the exception name
    // is still given. Of the 600 characters the log line keeps 512.
    const ExceptionReport without = ExceptionDiagnostics::describe(QString(600, u'x'), 0, 5, std::nullopt);
    EXPECT_EQ(without.logLine, u"[ExceptionDiagnostics] Exception=CInvalidArgException, Function=(unavailable), "
                               "Location=(first-chance stack unavailable), CommandID=0, ThreadID=5, Message="_s
                                   + QString(512, u'x'));
}

TEST_F(CrashDiagnosticsTest, AddressOutsideAnySymbolIsNamedByModuleAndOffset)
{
    // 0x10 lies in no loaded module, so all that can be shown is the address itself.
    const FrameDescription unknown = FirstChanceRecorder::describeAddress(reinterpret_cast<void *>(0x10));
    EXPECT_EQ(unknown.function, u"0x10"_s);
    EXPECT_EQ(unknown.location, u"(matching PDB not found)"_s);
    // A C library function no sanitizer's runtime stands in front of.
    const FrameDescription inLibc =
        FirstChanceRecorder::describeAddress(reinterpret_cast<void *>(&gnu_get_libc_version));
    // Here the module is known, so the name gives the library and the offset into it, which stays
    // useful although the library may be loaded at a different address each time.
    EXPECT_TRUE(inLibc.function.startsWith(u"libc.so"_s)) << inLibc.function.toStdString();
    EXPECT_TRUE(inLibc.function.contains(u"+0x"_s));
}

TEST_F(CrashDiagnosticsTest, ReportIsLoggedWhateverTheSwitchAndShown)
{
#ifdef KALVIO_SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer's runtime catches throws and stack captures in front of the recorder, "
                    "so the recorded stack starts at other frames";
#endif
    TempFolder logs;
    Places::setLogFolderForTests(logs.path());
    // Ordinary logging is off, so a line found further down was written in spite of the switch.
    Utils::SetLogSwitch(false);
    RecordingPrompt prompt;
    // Requests now go to the recording prompt and no box waits for a click. scope is declared
    // after prompt and ends first, so the service does not point to a destroyed object.
    Prompts::ScopedService scope(&prompt);

    try {
        kalvioTestThrowsInvalidArgument();
    } catch (const std::invalid_argument &e) {
        // Called on the thread that threw and right after the throw, as the stored stack is valid
        // for that thread and a limited time.
        ExceptionDiagnostics::report(QString::fromUtf8(e.what()), 1053);
    }

    // An ASSERT, because the lines below index into the list and would read past its end if it
    // were empty.
    ASSERT_EQ(prompt.requests().size(), 1);
    EXPECT_EQ(prompt.requests()[0].kind, PromptKind::Error);
    ASSERT_EQ(prompt.requests()[0].arguments.size(), 1);
    EXPECT_TRUE(prompt.requests()[0].arguments[0].startsWith(u"field name is empty\r\n\r\nException: "_s));

    const QString text = programLogText(logs.path());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(u"[CDApp::ProcessWndProcException] [ExceptionDiagnostics] Exception=CInvalidArgException, "
                              "Function=kalvioTestThrowsInvalidArgument()"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"CommandID=1053"_s));
    Places::setLogFolderForTests({});
}

// A fatal signal ends a child process with that very signal, after the handler wrote one
// line naming it into the program log. The old handler logged through the log writer,
// which takes a lock and allocates: a crash inside the heap then hung for good.
TEST_F(CrashDiagnosticsTest, FatalSignalWritesItsLineAndEndsTheProcessWithIt)
{
    TempFolder logs;
    Places::setLogFolderForTests(logs.path());
    // On Linux SIGSEGV is 11 and SIGABRT is 6, so the rows cover numbers of both lengths. All rows
    // share one log folder: the first has to create the file and the others must append to it.
    const struct {
        const char *name;
        int signal;
    } cases[] = {
        {"segmentation fault (two digits), into a new log file", SIGSEGV},
        {"abort (one digit), after the line before", SIGABRT},
        {"arithmetic fault, a third line", SIGFPE},
    };
    QStringList expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Installed in the parent ahead of fork(), so the child inherits it and can raise the
        // signal at once.
        ExceptionDiagnostics::installFatalSignalHandler();
        const QDateTime before = QDateTime::currentDateTime();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            raise(c.signal);
            _exit(0); // not reached: the signal ends the child
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const QDateTime after = QDateTime::currentDateTime();
        // Removed before the assertions, since a failing ASSERT would return and leave the handler
        // active in the test process itself.
        ExceptionDiagnostics::uninstallFatalSignalHandler();
        // The child must have died by a signal. An exit status would mean that the handler
        // swallowed it and the child went on to _exit.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        expected << u"[CDApp::CrashHandler] [CrashDiagnostics] Signal="_s + QString::number(c.signal);
        const QStringList lines = programLogText(logs.path()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        // The list grows by one per row, so this also catches a handler that overwrites earlier
        // lines or writes more than one.
        ASSERT_EQ(lines.size(), expected.size()) << programLogText(logs.path()).toStdString();
        const QString &line = lines.back();
        EXPECT_TRUE(line.endsWith(u" - "_s + expected.back())) << line.toStdString();
        // The stamp is made by hand in the handler: it reads as the local time of the crash.
        const QDateTime stamped = QDateTime::fromString(line.left(23), u"yyyy.MM.dd HH:mm:ss.zzz"_s);
        // The stamp takes the first 23 characters: 10 for the date, a space and 12 for the time
        // with milliseconds. fromString gives an invalid value if a digit or separator is out of
        // place.
        ASSERT_TRUE(stamped.isValid()) << line.toStdString();
        // One millisecond of slack on either side, because handler and test read the clock
        // separately and may cut or round the fraction differently.
        EXPECT_GE(stamped, before.addMSecs(-1)) << line.toStdString();
        EXPECT_LE(stamped, after.addMSecs(1)) << line.toStdString();
    }
    Places::setLogFolderForTests({});
}

// The start's log pruning counts the log files: a start that wrote nothing makes none.
TEST_F(CrashDiagnosticsTest, InstallMakesNoLogFile)
{
    TempFolder logs;
    Places::setLogFolderForTests(logs.path());
    ExceptionDiagnostics::installFatalSignalHandler();
    // Installing may prepare what the handler needs, but the file itself must not appear before a
    // signal arrives.
    EXPECT_TRUE(QDir(logs.path()).entryList(QDir::Files).isEmpty());
    ExceptionDiagnostics::uninstallFatalSignalHandler();
    Places::setLogFolderForTests({});
}

} // namespace
