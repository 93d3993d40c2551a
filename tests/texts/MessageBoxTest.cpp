// The message boxes: what text a request shows, the recording fake from a worker
// thread, and the real boxes offscreen — shown on the GUI thread after the busy state
// went off, with the right caption, icon and buttons, and Escape answering Cancel.

#include "foundation/texts/BusyState.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextTables.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"

#include "RecordingPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Gives each test the same three texts and an idle busy state. Both singletons outlive a test, so
// they are reset before and after it; otherwise texts or a busy state left by one test would reach
// the next.
class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextTables::instance().resetForTests();
        BusyState::instance().resetForTests();
        auto maps = std::make_shared<TextMaps>();
        // The doubled backslashes store the escapes as visible characters, a backslash and a
        // letter. The tests expect real line breaks, so the expansion happens between the table
        // and the box.
        maps->messages.insert("M0046", QStringLiteral("A card is printing.\\r\\nClose later."));
        maps->messages.insert("MPLACES", QStringLiteral("Field %1 holds %2."));
        maps->uiTexts.insert(2319, QStringLiteral("Options"));
        TextTables::instance().publish(maps);
    }
    void TearDown() override
    {
        TextTables::instance().resetForTests();
        BusyState::instance().resetForTests();
    }
};

TEST_F(MessageBoxTest, PromptTextJoinsKeyTextAndArguments)
{
    struct Case
    {
        const char *name;
        PromptRequest request;
        QString expected;
    };
    // For "Field %1 holds %2." with NAME, "%1" in quotes and x, the first place takes NAME and the
    // second takes the quoted "%1", which is not filled again because there is just one pass. The
    // x has no place left and follows on a line of its own. A key without a text adds nothing, not
    // even a line break, so the details "d" stand alone.
    const std::vector<Case> cases = {
        {"key alone, escape expanded", {PromptKind::Error, QStringLiteral("M0046"), {}},
         QStringLiteral("A card is printing.\r\nClose later.")},
        {"key and details", {PromptKind::Error, QStringLiteral("M0046"), {QStringLiteral("a"), QStringLiteral("b")}},
         QStringLiteral("A card is printing.\r\nClose later.\r\na\r\nb")},
        {"arguments in their places, one pass; a spare one follows",
         {PromptKind::Error, QStringLiteral("MPLACES"), {QStringLiteral("NAME"), QStringLiteral("\"%1\""), QStringLiteral("x")}},
         QStringLiteral("Field NAME holds \"%1\".\r\nx")},
        {"caller's own text", {PromptKind::Info, QString(), {QStringLiteral("as built")}}, QStringLiteral("as built")},
        {"numeric key is a UI text id", {PromptKind::Info, QStringLiteral("2319"), {}}, QStringLiteral("Options")},
        {"missing key, no built-in", {PromptKind::Error, QStringLiteral("M0099"), {}}, QString()},
        {"missing key, details only", {PromptKind::Error, QStringLiteral("M0099"), {QStringLiteral("d")}},
         QStringLiteral("d")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utils::PromptText(c.request), c.expected);
    }
    // Without a text database the "cannot open" message still says something.
    TextTables::instance().resetForTests();
    // Unlike M0099 above, this key has a text even when the tables are empty.
    EXPECT_FALSE(Utils::PromptText({PromptKind::Error, QStringLiteral("M0033"), {}}).isEmpty());
}

// Sections told in one box: each after the whole text of the one before, a blank line
// between, whether or not the first has arguments of its own (a box of a key alone must
// not fail on the sections after it) and wherever its text places them (a section must
// not land inside the first's last sentence, nor in a place it left empty).
TEST_F(MessageBoxTest, OneBoxTellsEverySectionAfterTheFirst)
{
    // The three sections differ in what they carry: a key with both places filled, a key without
    // arguments, and arguments without a key.
    const PromptRequest withArguments{PromptKind::Error, QStringLiteral("MPLACES"), {QStringLiteral("NAME"), QStringLiteral("7")}};
    const PromptRequest keyAlone{PromptKind::Info, QStringLiteral("M0046"), {}};
    const PromptRequest details{PromptKind::Info, QString(), {QStringLiteral("d")}};
    // In the case with an empty place, "Field %1 holds %2." gets only NAME and becomes "Field NAME
    // holds ." with nothing for the second place. The next section has to start after a blank line
    // and must not be taken as the missing argument.
    const struct
    {
        const char *name;
        QList<PromptRequest> sections;
        QString expected;
    } cases[] = {
        {"first with arguments", {withArguments, keyAlone},
         QStringLiteral("Field NAME holds 7.\r\n\r\nA card is printing.\r\nClose later.")},
        {"first a key alone", {keyAlone, details, withArguments},
         QStringLiteral("A card is printing.\r\nClose later.\r\n\r\nd\r\n\r\nField NAME holds 7.")},
        {"first with a place left empty", {{PromptKind::Error, QStringLiteral("MPLACES"), {QStringLiteral("NAME")}}, keyAlone},
         QStringLiteral("Field NAME holds .\r\n\r\nA card is printing.\r\nClose later.")},
        {"one section", {keyAlone}, QStringLiteral("A card is printing.\r\nClose later.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The joined request keeps the first section's key and is still unexpanded, so its final
        // text appears only after PromptText has run on it.
        const std::optional<PromptRequest> box = Utils::OneBox(c.sections);
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->messageKey, c.sections.first().messageKey);
        EXPECT_EQ(Utils::PromptText(*box), c.expected);
    }
    // No sections means no box, so a caller has to test the result before using it.
    EXPECT_FALSE(Utils::OneBox({}).has_value());
}

TEST_F(MessageBoxTest, BoxesFromAWorkerReachTheRecordingFake)
{
    RecordingPrompt recorder;
    // Declared after the recorder and so destroyed before it: the fake is still alive for as long
    // as it is the service in use.
    Prompts::ScopedService scope(&recorder);
    // No box returns -1, so a result that was not set shows up as a failure.
    int errorResult = -1;
    int okResult = -1;
    int cancelResult = -1;
    int questionResult = -1;
    // One thread makes the calls in order and also changes the answer between them, so each answer
    // applies to the boxes asked after it. The first OK/Cancel box relies on the recorder's
    // initial answer, which counts as OK.
    std::thread worker([&] {
        errorResult = Utils::ErrorBox(QStringLiteral("e"));
        okResult = Utils::ErrorBoxOkCancel(QStringLiteral("q1"));
        recorder.setAnswer(PromptButton::Cancel);
        cancelResult = Utils::ErrorBoxOkCancel(QStringLiteral("q2"));
        Utils::InfoBox(QStringLiteral("i"));
        recorder.setAnswer(PromptButton::Ok);
        questionResult = Utils::QuestionBox(QStringLiteral("a"));
    });
    // The results are plain variables written by the worker; they may be read only after the join.
    worker.join();
    // The integer results are 0 for a box with nothing to choose, 1 for OK and 2 for Cancel.
    EXPECT_EQ(errorResult, 0);
    EXPECT_EQ(okResult, 1);
    EXPECT_EQ(cancelResult, 2);
    EXPECT_EQ(questionResult, 1);
    // A caller's own text travels as the first argument with an empty key, and the requests are
    // kept in the order of the calls.
    const QList<PromptRequest> expected = {
        {PromptKind::Error, QString(), {QStringLiteral("e")}},
        {PromptKind::ErrorOkCancel, QString(), {QStringLiteral("q1")}},
        {PromptKind::ErrorOkCancel, QString(), {QStringLiteral("q2")}},
        {PromptKind::Info, QString(), {QStringLiteral("i")}},
        {PromptKind::Question, QString(), {QStringLiteral("a")}},
    };
    EXPECT_EQ(recorder.requests(), expected);
}

// What a real box looked like when it came up, and how the test closed it.
struct SeenBox
{
    // The defaults are the opposite of what the tests expect, such as a parent and a busy state
    // that are present, so a field that was not filled in cannot pass by chance.
    bool seen = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool onTop = false;
    bool hasParent = true;
    bool onGuiThread = false;
    bool busyWhenShown = true;
    Qt::TextFormat textFormat = Qt::AutoText;
};

// Polls for the real box on the GUI thread, notes what it shows, then answers it.
class BoxAnswerer
{
public:
    // Has to be created on the GUI thread before the box is shown, because showing it blocks the
    // caller until the answer comes. The answer function must close the box, for polling ends with
    // the first box found.
    explicit BoxAnswerer(std::function<void(QMessageBox *)> answer) : m_answer(std::move(answer))
    {
        // The timer is a member, so the connection that captures this object ends together with
        // it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        // The timeouts arrive through whichever event loop runs on this thread, including the one
        // the box runs while it waits.
        m_timer.start(5);
    }
    const SeenBox &seen() const { return m_seen; }

private:
    void poll()
    {
        // The list also holds hidden windows and other kinds of widgets. If no visible message box
        // is among them, the timer simply tries again.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            // Stopped before the answer, since answering can process events and a further timeout
            // would overwrite the notes or answer twice.
            m_timer.stop();
            m_seen.seen = true;
            m_seen.caption = box->windowTitle();
            m_seen.text = box->text();
            m_seen.textFormat = box->textFormat();
            m_seen.icon = box->icon();
            m_seen.buttons = box->standardButtons();
            m_seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            m_seen.hasParent = box->parentWidget() != nullptr;
            // Two things are checked: that the box belongs to the GUI thread, and that this code
            // runs there as well.
            m_seen.onGuiThread = box->thread() == QApplication::instance()->thread()
                && QThread::currentThread() == box->thread();
            // Read while the box is still open; after the answer it would no longer tell what held
            // when the box came up.
            m_seen.busyWhenShown = BusyState::instance().isBusy();
            // Comes after all the notes, because the box may be gone once it is answered. For the
            // same reason the loop is left at once: the list may hold a pointer to a box that no
            // longer exists.
            m_answer(box);
            return;
        }
    }

    std::function<void(QMessageBox *)> m_answer;
    QTimer m_timer;
    SeenBox m_seen;
};

// The key goes to the box itself, not to one of its buttons; the save question's test also sends
// it to a focused button.
void pressEscape(QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }
void clickOk(QMessageBox *box) { box->button(QMessageBox::Ok)->click(); }

TEST_F(MessageBoxTest, RealBoxesOnTheGuiThread)
{
    MessageBoxPrompt real;
    Prompts::ScopedService scope(&real);
    struct Case
    {
        const char *name;
        // Wrapped in a function so that the box opens only when the loop calls it, after the
        // answerer has started to poll.
        std::function<int()> show;
        std::function<void(QMessageBox *)> answer;
        int expectedResult;
        QString caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    // Escape on a box with OK alone gives the same 0 as a click, while with OK and Cancel it gives
    // 2. InfoBox has no result to compare, so its case returns 0 itself.
    const std::vector<Case> cases = {
        {"error box", [] { return Utils::ErrorBox(QStringLiteral("boom")); }, clickOk, 0, QStringLiteral("ERROR"),
         QMessageBox::Warning, QMessageBox::Ok},
        {"error box closed by Escape", [] { return Utils::ErrorBox(QStringLiteral("boom")); }, pressEscape, 0,
         QStringLiteral("ERROR"), QMessageBox::Warning, QMessageBox::Ok},
        {"question answered OK", [] { return Utils::ErrorBoxOkCancel(QStringLiteral("boom")); }, clickOk, 1,
         QStringLiteral("ERROR"), QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel},
        {"question closed by Escape", [] { return Utils::ErrorBoxOkCancel(QStringLiteral("boom")); }, pressEscape, 2,
         QStringLiteral("ERROR"), QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel},
        {"information", [] { Utils::InfoBox(QStringLiteral("boom")); return 0; }, clickOk, 0,
         QStringLiteral("INFO"), QMessageBox::Information, QMessageBox::Ok},
        {"question closed by Escape", [] { return Utils::QuestionBox(QStringLiteral("boom")); }, pressEscape, 2,
         QStringLiteral("INFO"), QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel},
        {"question answered OK", [] { return Utils::QuestionBox(QStringLiteral("boom")); }, clickOk, 1,
         QStringLiteral("INFO"), QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Switched on before each box, so that finding it off in the notes proves that showing the
        // box switched it off.
        BusyState::instance().begin();
        BoxAnswerer answerer(c.answer);
        EXPECT_EQ(c.show(), c.expectedResult);
        // Refers to the answerer's own notes, filled in by the time the call above has returned.
        const SeenBox &seen = answerer.seen();
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.text, QStringLiteral("boom"));
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_TRUE(seen.onTop);
        EXPECT_FALSE(seen.hasParent);
        EXPECT_FALSE(seen.busyWhenShown);
    }
}

// The save question keeps its two buttons; only a click on Cancel (or its key) answers
// Cancel, which discards the session's work: Escape and the box's close button, a
// reflex, answer Dismissed and change nothing. A plain question's Escape stays Cancel.
TEST_F(MessageBoxTest, TheSaveQuestionTellsEscapeAndTheCloseButtonFromCancel)
{
    MessageBoxPrompt real;
    Prompts::ScopedService scope(&real);
    // Sends mouse events to the button instead of calling click(), so the answer comes the way a
    // user gives it.
    const auto clickCancel = [](QMessageBox *box) { QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton); };
    const auto spaceOnCancel = [](QMessageBox *box) {
        // The button gets the focus first, as it would have when a user presses the space bar on
        // it.
        box->button(QMessageBox::Cancel)->setFocus();
        QTest::keyClick(box->button(QMessageBox::Cancel), Qt::Key_Space);
    };
    // The key starts at the button and has to reach the box from there, so this covers a path that
    // a key sent straight to the box misses.
    const auto escapeOnOk = [](QMessageBox *box) { QTest::keyClick(box->button(QMessageBox::Ok), Qt::Key_Escape); };
    const auto closeButton = [](QMessageBox *box) { box->close(); };
    const struct
    {
        const char *name;
        PromptKind kind;
        std::function<void(QMessageBox *)> answer;
        PromptButton expected;
    } cases[] = {
        {"OK clicked", PromptKind::SaveQuestion, clickOk, PromptButton::Ok},
        {"Cancel clicked", PromptKind::SaveQuestion, clickCancel, PromptButton::Cancel},
        {"Cancel pressed with the space bar", PromptKind::SaveQuestion, spaceOnCancel, PromptButton::Cancel},
        {"Escape on the box", PromptKind::SaveQuestion, pressEscape, PromptButton::Dismissed},
        {"Escape with the focus on OK", PromptKind::SaveQuestion, escapeOnOk, PromptButton::Dismissed},
        {"the close button", PromptKind::SaveQuestion, closeButton, PromptButton::Dismissed},
        {"a plain question's Escape", PromptKind::Question, pressEscape, PromptButton::Cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxAnswerer answerer(c.answer);
        // Asks Prompts directly, because the answer needed here is the button itself, with
        // Dismissed apart from Cancel. The casts let a failure print numbers. The fixture has no
        // text for this key, and the test does not look at the text.
        EXPECT_EQ(int(Prompts::show(c.kind, QStringLiteral("M0045"))), int(c.expected));
        const SeenBox &seen = answerer.seen();
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(seen.caption, QStringLiteral("INFO"));
        // Dismissed has no button of its own: the box offers the same two for both kinds of
        // question.
        EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
}

// A worker's box is shown by the GUI thread while the worker waits for the answer;
// the GUI thread keeps its event loop running meanwhile, as waiting dialogs do.
TEST_F(MessageBoxTest, RealBoxFromAWorkerIsShownOnTheGuiThread)
{
    MessageBoxPrompt real;
    Prompts::ScopedService scope(&real);
    struct Case
    {
        const char *name;
        std::function<void(QMessageBox *)> answer;
        int expected;
    };
    for (const Case &c : std::vector<Case>{{"OK", clickOk, 1}, {"Escape", pressEscape, 2}}) {
        SCOPED_TRACE(c.name);
        BusyState::instance().begin();
        BoxAnswerer answerer(c.answer);
        // Stands in for the event loop of a running program; without it the GUI thread could not
        // show the box the worker asks for.
        QEventLoop loop;
        // Ends the loop after 20 seconds if the worker's own request to quit has not come by then.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
        safety.start(20000);
        int result = -1;
        std::thread worker([&] {
            // Anything but OK counts as 2, so Escape is expected to give 2 here.
            result = Prompts::show(PromptKind::ErrorOkCancel, QStringLiteral("M0046")) == PromptButton::Ok ? 1 : 2;
            // Queued because the loop belongs to the GUI thread. It also keeps the request from
            // being lost: a quit before exec has started would have no effect, while a queued one
            // waits until the loop runs.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Has to come before the join. Joining first would block the GUI thread while the worker
        // waits for a box that only this thread can show.
        loop.exec();
        worker.join();
        EXPECT_EQ(result, c.expected);
        const SeenBox &seen = answerer.seen();
        ASSERT_TRUE(seen.seen);
        EXPECT_TRUE(seen.onGuiThread);
        EXPECT_FALSE(seen.busyWhenShown);
        // The box shows a bare "\n" where PromptText gives "\r\n" for the same key, so line ends
        // are changed on the way into the box.
        EXPECT_EQ(seen.text, QStringLiteral("A card is printing.\nClose later."));
        // With plain text, Qt shows characters that look like markup as they are; automatic
        // detection could take them for formatting.
        EXPECT_EQ(seen.textFormat, Qt::PlainText);
    }
}

} // namespace
