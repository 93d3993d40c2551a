// The printer error box from any thread: the request that reaches the prompt service,
// and real boxes offscreen answered by a timer, from two workers at once.

#include "printer/PrtUtils.h"
#include "printer/PrtUtilsStatusTexts.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ui/CMsgBoxDlg.h"
#include "foundation/controls/ui/ProgramPrompt.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLanguages.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"

#include "RecordingPrompt.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

// Follows a printer error from the worker that calls PrtUtils::ShowErrorBox to the answer it gets
// back. The call passes to whichever prompt service is installed: RecordingPrompt keeps the
// request and answers at once, while ProgramPrompt opens a CMsgBoxDlg on the GUI thread. For real
// boxes a hook presses a button by timer and notes the texts in g_seen under its mutex. The
// service must be in place before a worker starts, and the GUI thread has to process events until
// the workers are done. The last test builds the dialog directly to check its texts and layout.
constexpr int32_t kDeviceIo = int32_t(0x80000006u);
// Both codes have the top bit set, so the cast makes them negative, the form in which the box's
// signed result code is compared.
constexpr int32_t kHopperEmpty = int32_t(0x8000000Bu);

// What the boxes showed, written by the hook on the GUI thread.
struct Seen
{
    std::mutex mutex;
    QStringList details;
    QStringList messages;
    int mostOpen = 0;
};
// Shared by all boxes of the process and not emptied by the fixture; a test that reads it clears
// it first.
Seen g_seen;

// Opens the detail area, notes what the box shows and how many boxes are open, then
// answers: Retry for a hopper-empty box, Cancel for the others.
void answerByTimer(CMsgBoxDlg &box)
{
    // The box is also the timer's context object. If it is destroyed within the 50 ms, Qt drops
    // the call and the captured reference is never used.
    QTimer::singleShot(50, &box, [&box] {
        box.toggleDetail();
        {
            // The inner braces release the lock before the click, so the mutex is not held while
            // the box handles its answer.
            std::lock_guard lock(g_seen.mutex);
            g_seen.details.append(box.detailEdit()->toPlainText());
            g_seen.messages.append(box.messageLabel()->text());
            // Keeps the highest count of open boxes seen so far by any of the timers.
            g_seen.mostOpen = std::max(g_seen.mostOpen, PrtUtils::m_errorDlg.load());
        }
        QPushButton *button = box.resultCode == kHopperEmpty ? box.retryButton() : box.cancelButton();
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

class PrinterErrorBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text tables are loaded relative to this folder, so it is set first. If loading
        // fails, the assertion skips the test body, but TearDown still runs.
        Places::setProgramFolderForTests(TestPaths::programDir());
        ASSERT_TRUE(Utils::LoadTextTables());
    }
    void TearDown() override
    {
        ProgramPrompt::setBoxHookForTests(nullptr);
        // The language test leaves another index and other tables behind; both are process-wide
        // and go back to their initial state here.
        Utils::SetUiLanguageIndex(0);
        TextTables::instance().resetForTests();
        Places::setProgramFolderForTests({});
    }
};

// Splits each 64-bit status value into two 32-bit words, the low half first. For example msg2 =
// 0x400000000 becomes words[2] = 0 and words[3] = 4.
PrinterStatusWords vanta32Words(uint64_t msg1, uint64_t msg2, uint64_t err1, uint64_t err2)
{
    PrinterStatusWords words;
    const uint64_t values[] = {msg1, msg2, err1, err2};
    for (int i = 0; i < 4; ++i) {
        words.words[2 * i] = uint32_t(values[i]);
        words.words[2 * i + 1] = uint32_t(values[i] >> 32);
    }
    return words;
}

} // namespace

// Checks the request itself without opening a box, including that the four status values are
// joined again from the eight words and that a null status stays absent.
TEST_F(PrinterErrorBoxTest, RequestCarriesTheStatusAndTheCallersLastError)
{
    RecordingPrompt prompt;
    Prompts::ScopedService service(&prompt);
    const PrinterStatusWords words = vanta32Words(0x200, 0x400000000ull, 0x1, 0x2);
    struct Case
    {
        const char *name;
        const PrinterStatusWords *status;
        bool retry;
        PromptButton answer;
        int expected;
    };
    const Case cases[] = {
        {"retry chosen", &words, true, PromptButton::Ok, PrtUtils::IDOK},
        {"single OK", nullptr, false, PromptButton::Cancel, PrtUtils::IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for every row, so exactly one recorded request belongs to the call of that row.
        prompt.clear();
        prompt.setAnswer(c.answer);
        int result = 0;
        std::thread worker([&] {
            // errno belongs to its thread. The value 77 exists only on the worker, so finding it
            // in the request proves that it was read there and not on the thread that shows the
            // box.
            errno = 77;
            result = PrtUtils::ShowErrorBox(10, kDeviceIo, c.status, c.retry);
        });
        // Joining straight away works because the recording prompt answers without needing events
        // on this thread; with real boxes it would block.
        worker.join();
        EXPECT_EQ(result, c.expected);
        ASSERT_EQ(prompt.printerErrors().size(), 1);
        const PrinterErrorRequest request = prompt.printerErrors()[0];
        EXPECT_EQ(request.deviceType, 10);
        EXPECT_EQ(request.resultCode, kDeviceIo);
        EXPECT_EQ(request.retry, c.retry);
        EXPECT_EQ(request.lastError, 77) << "taken on the worker";
        if (c.status)
            EXPECT_EQ(request.status, (QList<std::int64_t>{0x200, 0x400000000ll, 0x1, 0x2}));
        else
            EXPECT_FALSE(request.status);
    }
    // The count of open boxes must be back at zero, whichever way the calls were answered.
    EXPECT_EQ(PrtUtils::m_errorDlg.load(), 0);
}

// Two printers fail at the same time with different codes. Each worker must get the answer given
// to its own box: Retry comes back as IDOK, Cancel as IDCANCEL.
TEST_F(PrinterErrorBoxTest, TwoWorkersEachGetTheirOwnBoxAndAnswer)
{
    ProgramPrompt prompt;
    prompt.setPrinterStatusTexts(&PrtUtilsStatusTexts::instance());
    Prompts::ScopedService service(&prompt);
    ProgramPrompt::setBoxHookForTests(answerByTimer);
    {
        std::lock_guard lock(g_seen.mutex);
        g_seen.details.clear();
        g_seen.messages.clear();
        g_seen.mostOpen = 0;
    }

    const PrinterStatusWords hopper = vanta32Words(0, 0x400000000ull, 0, 0);
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    std::atomic<int> finished{0};
    std::thread a([&] {
        errno = 0;
        first = PrtUtils::ShowErrorBox(10, kHopperEmpty, &hopper, true);
        // Counted only after the result is stored, so once the wait sees 2 both answers are there.
        ++finished;
    });
    std::thread b([&] {
        errno = 5;
        second = PrtUtils::ShowErrorBox(5, kDeviceIo, nullptr, true);
        ++finished;
    });
    // The boxes live on this thread, so it must process events while the workers wait for their
    // answers. Joining first would leave both sides waiting for each other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() == 2; }, 10000));
    a.join();
    b.join();
    EXPECT_EQ(first.load(), PrtUtils::IDOK);
    EXPECT_EQ(second.load(), PrtUtils::IDCANCEL);
    EXPECT_EQ(PrtUtils::m_errorDlg.load(), 0);

    std::lock_guard lock(g_seen.mutex);
    ASSERT_EQ(g_seen.details.size(), 2);
    // Whether the boxes overlap depends on how the threads are scheduled, so only one open box is
    // required.
    EXPECT_GE(g_seen.mostOpen, 1);
    const QString hopperLine = Utils::GetMsgString(u"M0085");
    // The edit control may hand the line break back as a bare newline, so either ending is
    // accepted.
    EXPECT_TRUE(g_seen.details.contains(hopperLine + QStringLiteral("\r\n")) ||
                g_seen.details.contains(hopperLine + u'\n'))
        << g_seen.details.join(u'|').toStdString();
    // The boxes can be answered in either order, so the text is searched for in all entries. This
    // worker passed no status, and its errno of 5 opens the detail.
    bool devioSeen = false;
    for (const QString &detail : g_seen.details)
        devioSeen = devioSeen || detail.startsWith(QStringLiteral("GetLastError = 5"));
    EXPECT_TRUE(devioSeen) << "the worker's last error appears: " << g_seen.details.join(u'|').toStdString();
    EXPECT_TRUE(g_seen.messages.contains(Utils::GetMsgString(u"VA_F_HOPPEREMPTY")));
}

TEST_F(PrinterErrorBoxTest, Vanta32BoxWithDetailOpenInEnglishAndJapanese)
{
    struct Language
    {
        int index;
        const char *pack;
        const char *shot;
    };
    const Language languages[] = {{TextLanguages::English, "uitext_eng.so", "printer_error_vanta32_eng"},
                                  {TextLanguages::Japanese, "uitext_jpn.so", "printer_error_vanta32_jpn"}};
    // Cover open in msg1, hopper empty in msg2, head overheat in err1.
    const MsgBoxDetail::StatusRecord status{0x200, 0x400000000ll, std::int64_t(0x8000000000000000ull), 0};
    for (const Language &language : languages) {
        SCOPED_TRACE(language.shot);
        // The pack is loaded first, then the language index is switched, and only then are the
        // tables read again, so that they are filled for the new language.
        LanguagePack pack;
        ASSERT_TRUE(pack.load(TestPaths::programDir() + QStringLiteral("/") + QString::fromLatin1(language.pack)));
        Utils::SetUiLanguageIndex(language.index);
        ASSERT_TRUE(Utils::LoadTextTables());

        CMsgBoxDlg box(PrtUtilsStatusTexts::instance());
        box.deviceType = 10;
        box.resultCode = kHopperEmpty;
        box.retryFlag = 1;
        box.statusRecord = status;
        // With two printers at work the box says which one it is about, first.
        const QString printer = QStringLiteral("Corvel VANTA-32 Card Printer  [Connection:(USB 0002)]");
        box.printerName = printer;
        box.show();
        box.toggleDetail();
        // One line per reported condition, in the order msg1, msg2, err1; err2 is zero and adds
        // none.
        const QString expected = Utils::GetMsgString(u"M0084") + QStringLiteral("\r\n") +
                                 Utils::GetMsgString(u"M0085") + QStringLiteral("\r\n") +
                                 Utils::GetMsgString(u"E0008") + QStringLiteral("\r\n");
        EXPECT_EQ(box.detailEdit()->toPlainText(), QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_EQ(box.messageLabel()->text(), printer + u'\n' + Utils::GetMsgString(u"VA_F_HOPPEREMPTY"));
        // The message is shown whole, above the buttons.
        QLabel *message = box.messageLabel();
        // heightForWidth gives the height the wrapped text needs at the label's real width, so a
        // longer translation that would be cut off fails here.
        EXPECT_LE(message->heightForWidth(message->width()), message->height());
        EXPECT_GT(box.retryButton()->geometry().top(), message->geometry().bottom());
        EXPECT_LE(box.cancelButton()->geometry().bottom(), box.height());
        WidgetShot::save(&box, QString::fromLatin1(language.shot));
        box.reject();
        pack.unload();
    }
}
