/*
 * Turns an exception that escaped its handler into a log line and an error box, and a fatal signal
 * into one last log line. On the exception path, report takes the thread's recorded throw, lets
 * describe build both texts and hands them to the log and the prompt. The signal path is split in
 * time: installFatalSignalHandler fills the file-scope folder descriptor, file name and UTC offset
 * while the program is healthy, and onFatalSignal later only reads them. Uninstalling closes the
 * descriptor, so that a later install prepares all three anew.
 */
#include "ExceptionDiagnostics.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include "foundation/Places.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExceptionDiagnostics {

ExceptionReport describe(const QString &errorText, int commandId, std::uint32_t threadId,
                         const std::optional<FirstChanceRecord> &snapshot)
{
    const QString text = errorText.left(MaxErrorTextLength);
    FrameDescription frame{QStringLiteral("(unavailable)"), QStringLiteral("(first-chance stack unavailable)")};
    if (snapshot)
        frame = FirstChanceRecorder::describeFirstOwnFrame(*snapshot);
    // Each CR and each LF turns into a space to keep the report on one log line: "a\r\nb" is
    // logged with two spaces between a and b. The box text keeps the breaks.
    QString oneLine = text;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    ExceptionReport report;
    report.logLine = winFormat(u"[ExceptionDiagnostics] Exception=CInvalidArgException, Function=%s, Location=%s, "
                               u"CommandID=%u, ThreadID=%u, Message=%s",
                               frame.function, frame.location, unsigned(commandId), unsigned(threadId), oneLine);
    report.boxText = winFormat(u"%s\r\n\r\nException: CInvalidArgException\r\nFunction: %s\r\nLocation: %s\r\n"
                               u"Command ID: %u\r\nThread ID: %u",
                               text, frame.function, frame.location, unsigned(commandId), unsigned(threadId));
    return report;
}

void report(const QString &errorText, int commandId)
{
    // Taken before anything else, because a later throw on this thread, even one caught inside the
    // calls below, could overwrite the record. For the same reason this has to run on the thread
    // that threw.
    const auto snapshot = FirstChanceRecorder::takeSnapshot();
    const ExceptionReport report = describe(errorText, commandId, FirstChanceRecorder::currentThreadId(), snapshot);
    // The line goes in as an argument and not as the format, so a percent sign in the error text
    // stays plain text.
    Utils::WriteLogForced(u"CDApp::ProcessWndProcException", u"%s", report.logLine);
    Prompts::show(PromptKind::Error, QString(), {report.boxText});
}

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Everything the handler needs, made ready at the install: it may run with the heap
// broken or a lock held by the thread it interrupted, so it only fills in digits,
// writes and raises.
constexpr char16_t CrashLineText[] = u" - [CDApp::CrashHandler] [CrashDiagnostics] Signal=";
// The log folder, opened at the install; the day's log file is opened in it by name only
// when a line is written, so a start makes no empty log file.
int g_logFolderFd = -1;
char g_logFileName[256] = {};
// Fixed at the install, because working out local time inside a signal handler could wait for the
// C library's time zone lock.
long g_utcOffsetSeconds = 0;

// Writes the number's decimal digits at `out`; returns how many.
int putDigits(char16_t *out, long value, int width)
{
    // Digits come out lowest first and are copied back in reverse: 7 with width 3 is collected as
    // 7, 0, 0 and written as 007. The width only pads, so a longer number keeps all its digits. A
    // negative value is written as 0, and no closing zero character is added.
    char16_t reversed[24];
    int count = 0;
    unsigned long rest = value < 0 ? 0ul : static_cast<unsigned long>(value);
    do {
        reversed[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && count < 24);
    while (count < width && count < 24)
        reversed[count++] = u'0';
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

// The log's time stamp "yyyy.MM.dd hh:mm:ss.zzz" of local seconds since 1970: the civil
// date from the day count by arithmetic alone (no time zone file is read here).
int putStamp(char16_t *out, long localSeconds, long milliseconds)
{
    // Division rounds toward zero, so a time before 1970 needs a borrow: -1 gives day 0 and second
    // -1, corrected to day -1 and second 86399.
    long days = localSeconds / 86400;
    long secondOfDay = localSeconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Days are recounted from 1 March of year 0, which puts the leap day at the end of the
    // counting year; 146097 is the number of days in 400 years. Day 0 (1 January 1970) gives
    // shifted 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and monthIndex 10,
    // hence day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const long shifted = days + 719468;
    const long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const long dayOfEra = shifted - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const long fields[] = {year, month, day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60,
                           milliseconds};
    const int widths[] = {4, 2, 2, 2, 2, 2, 3};
    const char16_t separators[] = {u'.', u'.', u' ', u':', u':', u'.', 0};
    int n = 0;
    for (int i = 0; i < 7; ++i) {
        n += putDigits(out + n, fields[i], widths[i]);
        if (separators[i] != 0)
            out[n++] = separators[i];
    }
    return n;
}

// A write may take only part of the data or be interrupted by another signal, so the loop goes on
// from where it stopped. Any other error, or a result of zero, ends it quietly, as the handler has
// nowhere to report it.
void writeAll(int fd, const unsigned char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= std::size_t(written);
    }
}

// Ends by raising the same signal with its default action, whether or not the log could be opened,
// so the parent process still sees a death by that signal.
void onFatalSignal(int signal)
{
    const int savedErrno = errno;
    const int logFd = g_logFolderFd < 0 ? -1
                                        : ::openat(g_logFolderFd, g_logFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                                                   0644);
    if (logFd >= 0) {
        // The stamp takes 23 characters and the fixed text 51, which leaves ample room for the
        // signal number and the line end. A longer CrashLineText has to stay within this size.
        char16_t line[128];
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        int n = putStamp(line, long(now.tv_sec) + g_utcOffsetSeconds, long(now.tv_nsec / 1000000));
        for (const char16_t *c = CrashLineText; *c != 0; ++c)
            line[n++] = *c;
        n += putDigits(line + n, signal, 1);
        line[n++] = u'\r';
        line[n++] = u'\n';
        // The log is UTF-16LE with a byte-order mark at its start.
        unsigned char bytes[2 + 2 * sizeof line / sizeof line[0]];
        std::size_t size = 0;
        // Only an empty file, such as one just created by the open above, gets the mark; further
        // into a log it would be a stray character.
        struct stat status{};
        if (fstat(logFd, &status) == 0 && status.st_size == 0) {
            bytes[size++] = 0xFF;
            bytes[size++] = 0xFE;
        }
        for (int i = 0; i < n; ++i) {
            bytes[size++] = static_cast<unsigned char>(line[i] & 0xFF);
            bytes[size++] = static_cast<unsigned char>(line[i] >> 8);
        }
        writeAll(logFd, bytes, size);
        ::close(logFd);
    }
    errno = savedErrno;
    // The signal stays blocked while its handler runs, so raise alone would only leave it pending.
    // The default action has to be set before the unblocking, or the raised signal would enter
    // this handler again.
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
}

} // namespace

void installFatalSignalHandler()
{
    // Its own stack, so a stack overflow can still be reported.
    static char alternateStack[64 * 1024];
    // An alternate stack belongs to the calling thread alone, so SA_ONSTACK below moves the
    // handler here only for signals handled on the thread that ran the install.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    // A folder still open from an earlier install keeps its file name and offset; the signal
    // actions below are set again in either case.
    if (g_logFolderFd < 0) {
        // A run past midnight still writes into the log of the day it started.
        const QDateTime now = QDateTime::currentDateTime();
        g_utcOffsetSeconds = now.offsetFromUtc();
        const QString folder = Places::logFolder();
        QDir().mkpath(folder);
        const QByteArray name = QFile::encodeName(Utils::ProgramLogFileName(now.date()));
        // The strict comparison leaves a byte for the closing zero. A longer name, or a folder
        // that cannot be opened, leaves the descriptor at -1: the handler then writes nothing but
        // still ends the process.
        if (name.size() < qsizetype(sizeof g_logFileName)) {
            std::copy(name.cbegin(), name.cend(), g_logFileName);
            g_logFileName[name.size()] = 0;
            g_logFolderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
    }

    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : FatalSignals)
        sigaction(signal, &action, nullptr);
}

void uninstallFatalSignalHandler()
{
    // The default actions come back before the folder is closed, so a signal arriving later does
    // not start a handler that would use a closed descriptor.
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signal : FatalSignals)
        sigaction(signal, &fallback, nullptr);
    if (g_logFolderFd >= 0)
        ::close(g_logFolderFd);
    g_logFolderFd = -1;
}

} // namespace ExceptionDiagnostics
