/*
 * Exercises the main window from creation to destruction against fakes for the SDK libraries,
 * language switch, print manager, records, projects and design view. The fixture gathers these in
 * one set of frame parts, a test swaps the parts it cares about, and the frame is then built from
 * that set. Several fakes write to one shared journal, so the order of steps across parts can be
 * compared as a list. Later tests bring in the program's text database, language packs and a
 * simulated printer, and follow commands to their visible result.
 */
#include "FakeFrameParts.h"
#include "../printer/SimProgramFolder.h"
#include "../printqueue/ThreadStepClock.h"
#include "TestCardDesign.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/ProgramPrintManager.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include "ProfileScope.h"
#include "WidgetShot.h"

#include "foundation/texts/LanguageTable.h"
#include "database/CVantaDB.h"
#include "database/DatabaseNeighbours.h"
#include "encoding/CPluginManager.h"
#include "foundation/settings/RegistryOptions.h"
#include "foundation/RegistryStore.h"
#include "shell/core/ShellIds.h"

#include "foundation/Places.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/controls/ui/SRulerBar.h"
#include "foundation/controls/ui/SStatusBar.h"
#include "foundation/texts/BusyState.h"
#include "printer/ui/CSelPrinterDlg.h"

#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/win/WindowMessage.h"

#include "shell/ribbon/ui/WorkspacePanes.h"
#include "shell/ui/FrameCardCommands.h"
#include "shell/ui/FrameLanguage.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CardGridPage.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonTab.h"
#include "foundation/texts/TextLookup.h"
#include "view/GridEdits.h"

#include "RecordingPrompt.h"
#include "TestPaths.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Holds the fakes, the parts that point to them and the frame under test. The parts carry plain
// pointers, so whatever a test puts into them has to live as long as the frame uses it.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stands in for loading the text tables and leaves a journal entry. It reads m_textsLoad
        // when it is called, so a test can still set the flag after SetUp has run.
        m_parts.loadTextTables = [this] {
            m_journal.push_back("load texts");
            return m_textsLoad;
        };
        m_parts.vantaComm2 = &m_comm2;
        m_parts.vantaComm60 = &m_comm60;
        m_parts.language = &m_language;
        m_parts.printManager = &m_printManager;
        m_parts.records = &m_records;
        m_parts.projects = &m_projects;
        m_parts.designView = &m_view;
        m_parts.documentCommands = &m_documentCommands;
    }
    void TearDown() override
    {
        // The frame goes while the fakes it points to still exist. Locals of the test body are
        // already gone by now, so a test that lends the frame a local part has to reset the frame
        // or take the part back itself.
        m_frame.reset();
    }

    // Builds the frame from the parts as they stand now, so replacements have to be in m_parts
    // before the call. It leaves OnCreate to the test, because some tests check its result and
    // others work without it.
    CMainFrame &create()
    {
        // The new frame is constructed before the assignment destroys an older one. A test that
        // makes several frames resets m_frame in between, or two would exist at once.
        m_frame = std::make_unique<CMainFrame>(m_standIns.fill(m_parts));
        return *m_frame;
    }
    // A frame made with the program's own text database, shown maximised; null when it
    // could not be made.
    CMainFrame *createShownWithProgramTexts()
    {
        // QFile::copy does not overwrite, so a second call within one test would return null here.
        if (!QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), m_program.file(u"VANTA.db"_s)))
            return nullptr;
        m_parts.loadTextTables = [] { return Utils::LoadTextTables(); };
        CMainFrame &frame = create();
        if (!frame.OnCreate())
            return nullptr;
        frame.showMaximized();
        if (!QTest::qWaitForWindowExposed(&frame))
            return nullptr;
        // Exposure does not mean that layout and painting are finished; this gives events that are
        // still queued time to run before positions and visibility are checked.
        spin(50);
        return &frame;
    }
    // Runs a local event loop for the given time, so timers, posted events and paints are handled
    // meanwhile. Sleeping on the GUI thread would hold up exactly the events the tests wait for.
    static void spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Members are constructed from top to bottom: m_program has to come before m_state, which
    // takes its path, and m_journal before the fakes that write to it. Destruction runs the other
    // way round, so m_frame, declared last, goes first.
    ProfileScope m_profile;
    TempFolder m_program;
    FrameStateScope m_state{m_program.path()};
    Journal m_journal;
    bool m_textsLoad = true;
    FakeSdkBinding m_comm2{m_journal, true};
    FakeSdkBinding m_comm60{m_journal, true};
    FakeLanguage m_language{m_journal};
    FakePrintManager m_printManager{m_journal};
    FakeRecords m_records;
    FakeProjects m_projects{m_journal};
    FakeDesignView m_view;
    CommandMap m_documentCommands;
    FrameParts m_parts;
    FrameStandIns m_standIns;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(MainFrameTest, CreationRunsItsStepsInOrderAndDestructionClosesBeforeFreeing)
{
    ASSERT_TRUE(create().OnCreate());
    // The texts come first and the print manager last, with the libraries bound in between. 1228
    // is the id of LanguageTable::English, as the check of languageId below confirms.
    EXPECT_EQ(m_journal, (Journal{"load texts", "set language 1228", "load VantaComm2.so", "load VantaComm60.so",
                                  "create print manager"}));
    EXPECT_EQ(m_printManager.parent, m_frame.get());
    EXPECT_EQ(m_frame->languageId(), LanguageTable::English);

    // Drops the creation entries so that the next comparison sees the destruction alone.
    m_journal.clear();
    m_frame.reset();
    // The print manager goes before the libraries, and each device is closed before its library is
    // freed, since closing needs code that is still loaded.
    EXPECT_EQ(m_journal, (Journal{"release language", "destroy print manager", "close device VantaComm2.so",
                                  "free VantaComm2.so", "close device VantaComm60.so", "free VantaComm60.so"}));
}

TEST_F(MainFrameTest, WithoutVantaComm2NothingFurtherIsBound)
{
    // m_comm60 stays in place and would bind, so its absence from the journal shows that the frame
    // did not go on to it after the refusal.
    FakeSdkBinding refusing(m_journal, false);
    m_parts.vantaComm2 = &refusing;
    ASSERT_TRUE(create().OnCreate()) << "the program starts without the printer SDK";
    EXPECT_EQ(m_journal, (Journal{"load texts", "set language 1228", "load VantaComm2.so", "create print manager"}));
    EXPECT_FALSE(m_frame->boundLibraries().vantaComm60);
    m_journal.clear();
    // The refusing binding is a local of this test and is gone by TearDown, so the frame has to be
    // destroyed here.
    m_frame.reset();
    EXPECT_EQ(m_journal, (Journal{"release language", "destroy print manager"})) << "nothing loaded, nothing freed";
}

TEST_F(MainFrameTest, WithoutTextsTheFrameIsNotCreated)
{
    m_textsLoad = false;
    EXPECT_FALSE(create().OnCreate());
    // The single entry shows that creation stops at once: no language is set, no library loaded
    // and no print manager created.
    EXPECT_EQ(m_journal, (Journal{"load texts"}));
}

TEST_F(MainFrameTest, RegistryLanguageChoosesTheStartupLanguageAndIsWrittenBack)
{
    // The stored code is taken in either case, jpn here and JPN in the language switch test, and
    // written back in capitals. The code kor does not keep its place: the program starts in
    // English and ENG replaces it.
    const struct {
        const char *name;
        QString stored;
        int command;
        QString written;
    } cases[] = {
        {"jpn selects Japanese", u"jpn"_s, LanguageTable::Japanese, u"JPN"_s},
        {"kor selects English", u"kor"_s, LanguageTable::English, u"ENG"_s},
        {"nothing stored", QString(), LanguageTable::English, u"ENG"_s},
    };
    const QString key = RegistryOptions::instance().keyPath();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the whole options group, or the language and ImageMoveGrand written in the
        // previous round would satisfy this round's checks.
        RegistryStore::profile()->remove(RegistryStore::groupOf(key));
        // A null string means that nothing is stored at all, which differs from storing an empty
        // value.
        if (!c.stored.isNull())
            RegistryStore::writeString(key, u"Language"_s, c.stored);
        m_journal.clear();
        ASSERT_TRUE(create().OnCreate());
        // Entry 0 is "load texts", so the language is entry 1.
        EXPECT_EQ(m_journal[1], "set language " + std::to_string(c.command));
        EXPECT_EQ(m_frame->languageId(), c.command);
        EXPECT_EQ(RegistryStore::readString(key, u"Language"_s), c.written);
        EXPECT_EQ(RegistryStore::readDword(key, u"ImageMoveGrand"_s), 16u) << "the options are written with it";
        // Without this the next create() would build its frame while the present one is still
        // alive.
        m_frame.reset();
    }
}

// The frame as the operator sees it: maximised, rulers along the top and left of the
// design area, the status bar with its three panes under it.
// While the backstage covers the frame the design view is hidden; closing it shows
// the view again.
TEST_F(MainFrameTest, BackstageHidesTheViewsAndClosingShowsThemAgain)
{
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QWidget *view = frame.workspaces()->designView();
    ASSERT_NE(view, nullptr);
    // Makes sure that the view was visible to begin with; a view that was not shown at all would
    // pass the hidden check below.
    ASSERT_TRUE(view->isVisible());
    frame.ribbonBar()->showBackstage();
    EXPECT_FALSE(view->isVisible());
    frame.ribbonBar()->backstage()->close();
    EXPECT_TRUE(view->isVisible());
}

TEST_F(MainFrameTest, FrameStandsMaximisedWithStatusBarAndRulers)
{
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    frame.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    spin(50);

    EXPECT_TRUE(frame.isMaximized());
    ASSERT_NE(frame.statusBarControl(), nullptr);
    EXPECT_TRUE(frame.statusBarControl()->isVisible());
    EXPECT_EQ(frame.statusBarControl()->findChildren<QLabel *>().size(), 3);
    ASSERT_NE(frame.topRuler(), nullptr);
    ASSERT_NE(frame.leftRuler(), nullptr);
    EXPECT_TRUE(frame.topRuler()->isVisible());
    EXPECT_TRUE(frame.leftRuler()->isVisible());
    EXPECT_TRUE(frame.topRuler()->isHorizontal());
    EXPECT_FALSE(frame.leftRuler()->isHorizontal());
    EXPECT_EQ(frame.centralView(), m_view.widget());

    // The widgets can have different parents, so each rectangle is mapped to frame coordinates
    // before edges are compared.
    const auto inFrame = [&](QWidget *w) { return QRect(w->mapTo(&frame, QPoint(0, 0)), w->size()); };
    const QRect top = inFrame(frame.topRuler());
    const QRect left = inFrame(frame.leftRuler());
    const QRect view = inFrame(frame.centralView());
    const QRect status = inFrame(frame.statusBarControl());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so touching
    // neighbours differ by one. A ruler that starts at 100 and is 20 high has bottom 119, and the
    // view has to start at 120. The same holds for right() two lines below.
    EXPECT_EQ(top.bottom() + 1, view.top());
    EXPECT_EQ(top.left(), view.left());
    EXPECT_EQ(left.right() + 1, view.left());
    // The left ruler's scale counts from the top ruler's top edge: it fills the corner.
    EXPECT_EQ(left.top(), top.top());
    EXPECT_EQ(left.bottom(), view.bottom());
    EXPECT_GT(status.top(), view.bottom());
    EXPECT_GT(view.width(), frame.width() / 2);

    // The screenshot: rulers and status bar are painted, and differ from the empty area.
    const QImage shot = WidgetShot::save(&frame, u"main_frame"_s);
    ASSERT_FALSE(shot.isNull());
    // The centre of the view serves as the empty area; the ruler and status bar samples have to
    // differ from it.
    const QColor empty = shot.pixelColor(view.center());
    const QColor ruler = shot.pixelColor(QPoint(top.center().x(), top.top() + 2));
    EXPECT_NE(empty, ruler) << "the top ruler is drawn over the design area's colour";
    const QColor statusColour = shot.pixelColor(status.center());
    EXPECT_NE(empty, statusColour);
}

TEST_F(MainFrameTest, BusyMessagesFromAWorkerSwitchTheWaitCursor)
{
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    // Lets the two threads take turns: the worker sets 1 after the begin message, the test sets 2
    // after its checks, and the worker sets 3 after the end message. It is atomic because both
    // threads read and write it without a lock.
    std::atomic<int> step{0};
    std::vector<Qt::CursorShape> seen;
    std::thread worker([&] {
        // The test relies on send returning once the frame has handled the message: step becomes 1
        // right afterwards, and the GUI thread then expects the busy state to be on.
        WindowMessage::send(&frame, ShellIds::UM_BEGINWAIT);
        step = 1;
        // Holds back the end message until the GUI thread has checked the busy state and the
        // cursor.
        while (step != 2)
            std::this_thread::yield();
        WindowMessage::send(&frame, ShellIds::UM_ENDWAIT);
        step = 3;
    });
    // The GUI thread keeps handling events while the worker sends.
    while (step != 1)
        QCoreApplication::processEvents();
    EXPECT_TRUE(frame.isBusy());
    EXPECT_EQ(frame.cursor().shape(), Qt::WaitCursor);
    step = 2;
    // Events have to be handled until the worker reports 3. Joining straight away would block the
    // GUI thread while the worker's send still waits for it, and neither would go on.
    while (step != 3)
        QCoreApplication::processEvents();
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame.isBusy());
    EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);

    // A message box's busy-off (the shared state, without a message) also ends the wait cursor.
    WindowMessage::send(&frame, ShellIds::UM_BEGINWAIT);
    BusyState::instance().end();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainFrameTest, RecordAndFocusMessagesReachTheDatabaseParts)
{
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    // A posted message waits in the queue, whereas a sent one is handled on the spot. Record 7 is
    // posted first but record 12 is sent, so the expected list starts with {12, 0} and {7, 1}
    // follows once events are processed.
    WindowMessage::post(&frame, ShellIds::UM_SHOWRECORD, 7, 1);
    EXPECT_EQ(WindowMessage::send(&frame, ShellIds::UM_SHOWRECORD, 12, 0), 0);
    WindowMessage::post(&frame, ShellIds::UM_FOCUSDBVIEW);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_records.shown, (std::vector<std::pair<int, int>>{{12, 0}, {7, 1}}));
    EXPECT_EQ(m_records.viewAsked, 1);
}

TEST_F(MainFrameTest, AutoTemplateTimerRunsTheWizardCommandOnce)
{
    int wizardRuns = 0;
    // The command belongs to the document's map and not to the frame, so the run count also shows
    // that the timer's command is routed there.
    m_documentCommands.add(ShellIds::ID_TEMPLATE_WIZARD, [&] { ++wizardRuns; });
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    frame.startAutoTemplateTimer();
    spin(300);
    EXPECT_EQ(wizardRuns, 0) << "not before 500 ms";
    // The waits add up to about 900 ms, past one period of 500 ms but short of two. A repeating
    // timer would therefore also have run once, so it is the check of autoTemplateTimerActive that
    // shows it has stopped.
    spin(600);
    EXPECT_EQ(wizardRuns, 1);
    EXPECT_FALSE(frame.autoTemplateTimerActive()) << "the timer is killed first";
}

TEST_F(MainFrameTest, OnlyTheFirstDroppedFileIsOpened)
{
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    // The first file has another extension than the other two, so the expected result shows that
    // position decides and not the kind of file.
    frame.OnDropFiles({QUrl::fromLocalFile(u"/cards/one.vdq"_s), QUrl::fromLocalFile(u"/cards/two.vdz"_s),
                       QUrl::fromLocalFile(u"/cards/three.vdz"_s)});
    EXPECT_EQ(m_projects.opened, QStringList{u"/cards/one.vdq"_s});
}

TEST_F(MainFrameTest, ClipboardChangesReachTheDesignView)
{
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    QApplication::clipboard()->setText(u"first"_s);
    QApplication::clipboard()->setText(u"second"_s);
    QCoreApplication::processEvents();
    // An exact count: each of the two changes has to arrive once, neither merged nor doubled.
    EXPECT_EQ(m_view.clipboardChanges, 2);
    // The clipboard belongs to the application and outlives the frame. The count has to stay at 2
    // after the next change, which shows that the frame's link to it ended with the frame.
    m_frame.reset();
    QApplication::clipboard()->setText(u"after the frame"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view.clipboardChanges, 2);
}

TEST_F(MainFrameTest, RulersAndPanesShowTheSelectionInMillimetres)
{
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    // Two objects at (10, 10)-(30, 20) and (40, 5)-(50, 15): their union.
    m_view.selection = RECT{10, 5, 50, 20};
    frame.UpdateRulers();
    // Coordinates are tenths of a millimetre. The left top corner (10, 5) gives 1.0 and 0.5, and
    // the size is the difference of the edges: (50 - 10) / 10 = 4.0 and (20 - 5) / 10 = 1.5.
    EXPECT_EQ(frame.paneText(ShellIds::ID_PANE_POSITION), u"1.0, 0.5 mm"_s);
    EXPECT_EQ(frame.paneText(ShellIds::ID_PANE_SIZE), u"4.0 x 1.5 mm"_s);
    for (SRulerBar *ruler : {frame.topRuler(), frame.leftRuler()}) {
        // Both rulers receive the whole rectangle, although each one shows a single axis.
        EXPECT_EQ(ruler->markedRange, (RECT{10, 5, 50, 20}));
        EXPECT_EQ(ruler->zoom, 100);
        EXPECT_EQ(ruler->resolutionX, 254);
    }
    frame.UpdateStatusPane(ShellIds::ID_PANE_CURSOR, POINT{127, 254});
    EXPECT_EQ(frame.paneText(ShellIds::ID_PANE_CURSOR), u"12.7 x 25.4 mm"_s);
}

TEST_F(MainFrameTest, CloseAsksTheProjectAndSavesThePlacement)
{
    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    frame.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    // The fake project refuses, so the close has to be given up: close() returns false and the
    // window stays visible.
    m_projects.mayClose = false;
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(RegistryStore::profile()->contains(u"LastWindow/IsMax"_s)) << "a refused close writes nothing";

    m_projects.mayClose = true;
    EXPECT_TRUE(frame.close());
    // Waits for outstanding writes, so that the profile read next already holds the placement.
    RegistryStore::finishWrites();
    auto profile = RegistryStore::profile();
    EXPECT_EQ(profile->value(u"LastWindow/IsMax"_s).toInt(), 1);
    EXPECT_GT(profile->value(u"LastWindow/Width"_s).toInt(), 0);
}

} // namespace

namespace {

// The ribbon over the workspaces, with the program's own text database: its controls
// take their states from the router's update handlers and run their commands through
// it; the database workspace takes the rulers away.
TEST_F(MainFrameTest, RibbonFollowsTheRouterAndTheWorkspacesShareTheViewArea)
{
    CMainFrame *shown = createShownWithProgramTexts();
    ASSERT_NE(shown, nullptr);
    CMainFrame &frame = *shown;

    RibbonBar *bar = frame.ribbonBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame.menuWidget(), bar);
    EXPECT_FALSE(bar->tabs().isEmpty()) << "the tabs have their texts";
    const auto inFrame = [&](QWidget *w) { return QRect(w->mapTo(&frame, QPoint(0, 0)), w->size()); };
    EXPECT_LE(inFrame(bar).bottom(), inFrame(frame.topRuler()).top()) << "the ribbon is above the rulers";
    EXPECT_EQ(frame.centralView()->parentWidget(), frame.workspaces()->viewArea());

    // Undo on the quick-access bar (always there), in the document's command map.
    constexpr int command = 57643;
    int runs = 0;
    CommandState given;
    bool handled = false;
    // One handler serves the whole table. It captures handled and given by reference, so each case
    // steers it by setting these two variables and does not register the command again.
    m_documentCommands.add(command, [&] { ++runs; }, [&](CommandState &state) {
        if (handled)
            state = given;
        else
            state.enabled = false;
    });
    // A command can have more than one control on the ribbon, and each of them has to follow the
    // same state.
    const QList<RibbonControl *> controls = bar->findControls(command);
    ASSERT_FALSE(controls.isEmpty());
    const struct {
        const char *name;
        bool handled;
        CommandState state;
    } cases[] = {
        {"update handler disables", false, {}},
        {"enabled", true, {true, false}},
        {"disabled", true, {false, false}},
        {"enabled and checked", true, {true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        handled = c.handled;
        given = c.state;
        // The idle pass after the request, as after any input.
        frame.router().invalidate();
        spin(20);
        for (RibbonControl *control : controls) {
            // In the first row handled is false and the handler itself disables the command, so
            // false is expected whatever the row's state holds. In the other rows the table's own
            // value counts.
            const bool enabled = c.handled && c.state.enabled;
            EXPECT_EQ(control->isEnabled(), enabled);
            if (control->isCheckable())
                EXPECT_EQ(control->isChecked(), c.state.checked);
        }
    }
    // Builds on the last row having left the command enabled; a row added to the table should keep
    // an enabled one at the end.
    controls.front()->action()->trigger();
    EXPECT_EQ(runs, 1) << "the ribbon's command went through the router";

    // The database workspace: rulers and the properties pane go, the preview pane comes.
    QDockWidget *properties = frame.workspaces()->pane(1280);
    QDockWidget *preview = frame.workspaces()->pane(300);
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(properties->isVisible());
    EXPECT_FALSE(preview->isVisible());
    // The argument is true for the design workspace and false for the database one, while
    // workspace() reports them as 2 and 1.
    frame.SetWorkspace(false);
    EXPECT_EQ(frame.workspace(), 1);
    EXPECT_FALSE(frame.topRuler()->isVisible());
    EXPECT_FALSE(frame.leftRuler()->isVisible());
    EXPECT_FALSE(properties->isVisible());
    EXPECT_TRUE(preview->isVisible());
    frame.SetWorkspace(true);
    EXPECT_EQ(frame.workspace(), 2);
    EXPECT_TRUE(frame.topRuler()->isVisible());
    EXPECT_TRUE(frame.leftRuler()->isVisible());
    EXPECT_TRUE(frame.centralView()->isVisible());

    // The screenshot: the ribbon is painted (tabs and buttons, not one flat colour).
    const QImage shot = WidgetShot::save(&frame, u"main_frame_ribbon"_s);
    ASSERT_FALSE(shot.isNull());
    const QRect ribbon = inFrame(bar);
    // The set keeps each colour once, so its size is the number of different colours. Sampling
    // every second pixel in both directions is enough to tell a drawn ribbon from a flat area.
    std::set<QRgb> colours;
    for (int y = ribbon.top(); y <= ribbon.bottom(); y += 2)
        for (int x = ribbon.left(); x <= ribbon.right(); x += 2)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
}

} // namespace

namespace {

// The record grid as the card commands see it: a selection, and what they asked of it.
class SelectionPage : public CardGridPage
{
public:
    int rowCount() override { return 10; }
    int currentRow() override { return current; }
    QList<int> selectedRows() override { return selected; }
    bool reloadAround(int) override { return true; }
    // Moves the current row and the selection together and notes the call, so a test can tell
    // whether a command moved the row itself.
    void selectRow(int row) override
    {
        current = row;
        selected = {row};
        calls << u"select %1"_s.arg(row);
    }
    void showRecord(int, bool) override {}
    int current = 2;
    QList<int> selected;
    QStringList calls;
};

} // namespace

// Add Card on the database tab runs the add card dialog once the project's card table
// and the record grid are there.
TEST_F(MainFrameTest, AddCardRunsTheDialogOverTheCardTable)
{
    CMainFrame *made = createShownWithProgramTexts();
    ASSERT_NE(made, nullptr);
    CMainFrame &frame = *made;
    frame.SetRibbonState(3);
    int shown = 0;
    // Takes the place of running the dialog, which would otherwise wait for someone to close it.
    // The lambda refers to the local counter, so the runner has to be emptied before the test
    // returns.
    FrameCardCommands::setDialogRunnerForTests([&](CAddCardDlg &dialog) {
        ++shown;
        // The fields set below begin with INDEX_, yet this cell has to show Name: the index is not
        // offered there for input.
        EXPECT_EQ(dialog.stringGrid()->textMatrix(2, 1), u"Name"_s);
    });
    const QList<RibbonControl *> controls = frame.ribbonBar()->findControls(FrameCardCommands::ID_ADD_CARD);
    ASSERT_FALSE(controls.isEmpty());
    // theVantaDB is global and may still hold fields from another test, which would spoil the case
    // without a card table.
    theVantaDB.reset();
    theVantaDB.m_tableFields.clear();
    SelectionPage page;
    // The two conditions are withheld one at a time: first the grid is there without the table,
    // then the table without the grid. The dialog may appear once both are present.
    m_records.cards = &page;
    EXPECT_TRUE(controls.front()->isEnabled()) << "the database tab's state enables it";
    controls.front()->action()->trigger();
    EXPECT_EQ(shown, 0) << "no card table yet: no dialog";
    theVantaDB.m_tableFields = {TableFieldEntry{u"INDEX_"_s, 4, QString()}, TableFieldEntry{u"Name"_s, 10, QString()}};
    theVantaDB.m_bindings = {BindingEntry{u"Name"_s, u"Name"_s, 100, 10, 10, 0, QString()}};
    m_records.cards = nullptr;
    controls.front()->action()->trigger();
    EXPECT_EQ(shown, 0) << "no record grid yet: no dialog";
    m_records.cards = &page;
    controls.front()->action()->trigger();
    EXPECT_EQ(shown, 1);
    FrameCardCommands::setDialogRunnerForTests({});

    // Edit Card takes exactly one selected record row of the grid, and edits that row
    // even where the grid's current row lies elsewhere.
    RecordingPrompt prompts;
    Prompts::ScopedService scope(&prompts);
    int edited = 0;
    FrameCardCommands::setEditRunnerForTests([&](CModifyCardDlg &) { ++edited; });
    // Record rows start at 2, below two header rows, so selecting row 1 gets the same prompt as
    // selecting nothing. Row 2 is already current and needs no move, while row 7 with row 2
    // current has to cause one "select 7" before the edit.
    const struct
    {
        const char *what;
        QList<int> selected;
        QStringList keys;
        int edits;
        QStringList calls;
    } cases[] = {
        {"two rows", {2, 3}, {u"M0047"_s}, 0, {}},
        {"none", {}, {u"M0050"_s}, 0, {}},
        {"a header row", {1}, {u"M0050"_s}, 0, {}},
        // The dialog opens; without a card database here its record cannot be read.
        {"the current record row", {2}, {u"M0123"_s}, 1, {}},
        {"a record row away from the current row", {7}, {u"M0123"_s}, 1, {u"select 7"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        edited = 0;
        // selectRow changes both the current row and the selection, so each round sets them
        // afresh.
        page.current = 2;
        page.selected = c.selected;
        page.calls.clear();
        // The route counts as taken even where the command then refuses with a prompt, so true is
        // expected in each row.
        EXPECT_TRUE(frame.router().route(FrameCardCommands::ID_MODIFY_CARD));
        EXPECT_EQ(prompts.keys(), c.keys);
        EXPECT_EQ(edited, c.edits);
        EXPECT_EQ(page.calls, c.calls);
    }
    FrameCardCommands::setEditRunnerForTests({});
    // The page is a local of this test; the records must not keep pointing to it when TearDown
    // destroys the frame.
    m_records.cards = nullptr;
    theVantaDB.reset();
}

TEST_F(MainFrameTest, TheLanguageSwitchShowsTheRibbonInTheChosenLanguage)
{
    // A program folder with the text database, the delivered packs and a test Arabic pack.
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), m_program.file(u"VANTA.db"_s)));
    // The packs come as one string of paths separated by a vertical bar. Each is copied under its
    // bare file name, next to the text database.
    for (const QString &pack : TestPaths::languagePacks().split(u'|'))
        ASSERT_TRUE(QFile::copy(pack, m_program.file(QFileInfo(pack).fileName())));
    FrameLanguage language(m_program.path());
    m_parts.language = &language;
    m_parts.loadTextTables = [] { return Utils::LoadTextTables(); };
    const QString key = RegistryOptions::instance().keyPath();
    // Has to be written before OnCreate, which picks the start-up language from it.
    RegistryStore::writeString(key, u"Language"_s, u"JPN"_s);

    CMainFrame &frame = create();
    ASSERT_TRUE(frame.OnCreate());
    frame.resize(1280, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    RibbonBar *bar = frame.ribbonBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->tabs().isEmpty());
    // The same tab object is read throughout, so a switch has to renew its caption in place.
    RibbonTab *firstTab = bar->tabs().first();

    struct Step
    {
        const char *shot;
        int command;
        int textColumn;
        Qt::LayoutDirection direction;
        const char16_t *registryCode;
    };
    // Japanese stands first because the frame starts in it. English follows Arabic so that the
    // last step also proves the way back from right-to-left to left-to-right.
    const std::vector<Step> steps{
        {"frame_language_jpn", LanguageTable::Japanese, 9, Qt::LeftToRight, u"JPN"},
        {"frame_language_are", 1222, 10, Qt::RightToLeft, u"ARE"},
        {"frame_language_eng", LanguageTable::English, 0, Qt::LeftToRight, u"ENG"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.shot);
        if (step.command != LanguageTable::Japanese) // Japanese comes from the registry at start-up
            ASSERT_TRUE(frame.SetLanguage(step.command));
        spin(20);
        EXPECT_EQ(frame.languageId(), step.command);
        EXPECT_EQ(Utils::GetUiLanguageIndex(), step.textColumn);
        EXPECT_EQ(frame.layoutDirection(), step.direction);
        EXPECT_EQ(bar->isRightToLeft(), step.direction == Qt::RightToLeft);
        EXPECT_EQ(RegistryStore::readString(key, u"Language"_s), QString::fromUtf16(step.registryCode));
        // The caption the ribbon shows is the tab's text in the language's column.
        EXPECT_FALSE(firstTab->caption().isEmpty());
        // The resource text may be longer than the caption, so a common beginning is enough. Every
        // string starts with the empty one, which is why the caption is first checked not to be
        // empty.
        EXPECT_TRUE(Utils::GetResString(firstTab->id()).startsWith(firstTab->caption()))
            << firstTab->caption().toStdString();
        WidgetShot::save(&frame, QString::fromLatin1(step.shot));
    }
    // Japanese and English captions differ: the switch really re-applied them.
    frame.SetLanguage(LanguageTable::Japanese);
    const QString japanese = firstTab->caption();
    frame.SetLanguage(LanguageTable::English);
    EXPECT_NE(firstTab->caption(), japanese);

    // A language without its pack changes nothing but the options, written unchanged.
    EXPECT_FALSE(frame.SetLanguage(1236));
    EXPECT_EQ(frame.languageId(), LanguageTable::English);
    EXPECT_EQ(RegistryStore::readString(key, u"Language"_s), u"ENG"_s);

    // The language commands through the router: offered when their pack is there,
    // the current one checked; running one switches and ends the busy state.
    const struct {
        int command;
        bool enabled;
        bool checked;
    } offered[] = {{LanguageTable::English, true, true}, {LanguageTable::Japanese, true, false},
                   {1222, true, false}, {1236, false, false}, {1242, false, false}};
    for (const auto &c : offered) {
        SCOPED_TRACE(c.command);
        // Asks for the state without running the command, so the current language stays English
        // through the whole loop and one row alone is expected to be checked.
        const CommandState state = frame.router().stateOf(c.command);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.checked, c.checked);
    }
    EXPECT_TRUE(frame.router().route(LanguageTable::Japanese));
    EXPECT_EQ(frame.languageId(), LanguageTable::Japanese);
    EXPECT_TRUE(frame.router().stateOf(LanguageTable::Japanese).checked);
    EXPECT_FALSE(BusyState::instance().isBusy());

    // The language popup lists the eleven languages, English first, in their names.
    const QList<RibbonControl *> popups = bar->findControls(1315);
    ASSERT_FALSE(popups.isEmpty());
    QList<int> items;
    // Leaves out the popup itself, should the list contain it, and controls with id 0, so that the
    // count below covers the language entries.
    for (RibbonControl *item : popups.first()->allControls())
        if (item != popups.first() && item->id() != 0) {
            items << item->id();
            EXPECT_EQ(item->caption(), Utils::GetResString(item->id()));
        }
    EXPECT_EQ(items.size(), 11);
    // value(0) gives 0 for an empty list, where at(0) would stop the whole test run.
    EXPECT_EQ(items.value(0), LanguageTable::English);

    m_frame.reset(); // the frame frees the pack while the switch still exists
}

TEST_F(MainFrameTest, TheCardDatabaseReachesThePluginManagerWhileTheFrameLives)
{
    // The plugin manager is global, so it is cleared before and after: a name left by another test
    // must not pass for the one set here.
    thePluginManager.reset();
    ASSERT_TRUE(create().OnCreate());
    ASSERT_NE(theVantaDB.neighbours(), nullptr);
    // The name is given to the database's neighbours and has to turn up in the plugin manager; the
    // frame made the connection when it was created.
    theVantaDB.neighbours()->setCapturePluginName(QStringLiteral("Demo Shot"));
    EXPECT_EQ(thePluginManager.m_captureName, QStringLiteral("Demo Shot"));

    m_frame.reset();
    // theVantaDB outlives the frame, so it must not keep a pointer to neighbours that went with
    // it.
    EXPECT_EQ(theVantaDB.neighbours(), nullptr);
    thePluginManager.reset();
}

namespace {

// Answers -1 to each lookup, so no list entry takes the place of a value, and the text 12 is
// expected to reach the view unchanged.
class NoLists : public GridEdits::GridConstraints
{
public:
    int FindConstraintData(int, const QString &) const override { return -1; }
};

} // namespace

TEST_F(MainFrameTest, APropertyPaneValueGoesToTheDesignView)
{
    ASSERT_TRUE(create().OnCreate());
    const NoLists pane;
    EXPECT_EQ(m_frame->OnGridNotify(3, 1367, QStringLiteral("12"), pane), 0);
    // Asserted rather than expected, because front() on an empty container is undefined.
    ASSERT_EQ(m_view.gridNotes.size(), 1u);
    EXPECT_EQ(m_view.gridNotes.front(), (FakeDesignView::GridNote{3, 1367, QStringLiteral("12")}));
}

namespace {

// The operator picks the printer of that list text and confirms.
int confirmPrinter(CSelPrinterDlg &dialog, const QString &printer)
{
    // The new entry goes to the end and is selected as count() - 1, which works whether or not the
    // dialog has already listed printers.
    dialog.printerList()->addItem(printer);
    dialog.printerList()->setCurrentIndex(dialog.printerList()->count() - 1);
    // Confirms through the button, so the dialog's own handling of the click decides the result
    // returned here.
    dialog.confirmButton()->click();
    return dialog.result();
}

// A record grid of that many rows (headers included) with rows selected in that order.
class SelectedGridRows : public PrintGridRows
{
public:
    // The row count includes the headers: 4 rows stand for two header rows and two records. The
    // selection keeps the order given, since cards are expected to print in that order.
    SelectedGridRows(int rows, QList<int> selected) : m_rows(rows), m_selected(std::move(selected)) {}
    int rowCount() const override { return m_rows; }
    int selectedCount() const override { return int(m_selected.size()); }
    QList<int> selectedRows() const override { return m_selected; }
    // Gives the same colour for each row, so no row stands out by its background.
    uint32_t rowBackColor(int) const override { return 0xFFFFFF; }
    void setRowSelected(int) override {}

private:
    int m_rows;
    QList<int> m_selected;
};

} // namespace

TEST_F(MainFrameTest, PrintCommandChoosesAPrinterAndEndsTheBusyStateWithoutAPrintManager)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    // OnCreate is not called, so its step that creates the print manager has not run; the router
    // already takes commands.
    CMainFrame &frame = create();
    // No record grid: nothing to print.
    frame.router().route(ShellIds::ID_PRINT_RECORDS);
    EXPECT_EQ(prompt.keys(), QStringList{u"M0050"_s});

    prompt.clear();
    SelectedGridRows rows(4, {2, 3}); // two record rows, both selected
    m_records.grid = &rows;
    // Shows that the runner was reached. Without it the expectation inside the lambda could be
    // skipped unnoticed.
    bool shown = false;
    SelectPrinterDialog::setRunner([&](CSelPrinterDlg &dialog) {
        shown = true;
        EXPECT_EQ(dialog.cardCount()->text(), u"2"_s);
        return confirmPrinter(dialog, u"Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]"_s);
    });
    frame.router().route(ShellIds::ID_PRINT_RECORDS);
    // The runner refers to locals of this test, and the grid below is a local too; both are taken
    // back before they go out of scope.
    SelectPrinterDialog::setRunner({});
    m_records.grid = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(prompt.keys(), QStringList{u"M0129"_s}) << "the design has no printer: the choice is questioned";
    EXPECT_FALSE(BusyState::instance().isBusy()) << "no print manager runs the print, so the frame ends the busy state";
}

// Follows a print from the command to the finished card: a project with three records is built,
// two are chosen in the grid, the printer choice is confirmed and the print window sends them. The
// result is read from the marks in the table, the images the simulated printer wrote and the job
// status.
TEST_F(MainFrameTest, PrintCommandPrintsTheChosenRecordsOnTheSimulatedPrinter)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    SimProgramFolder program("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n");
    Places::setProgramFolderForTests(program.path());
    TempFolder project;
    theVantaDB.reset();
    theVantaDB.setProject(project.path(), u"Card"_s);
    theVantaDB.SetProjectPaths();
    // Assigned after SetProjectPaths, so that call cannot replace it.
    theVantaDB.m_vdz_path = project.file(u"Card.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(theVantaDB.m_vdz_path));
    ASSERT_TRUE(theVantaDB.OpenDatabase());
    SQLiteWrapper &cards = theVantaDB.cardDatabase();
    ASSERT_TRUE(cards.PrepareQuery(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, NAME TEXT, "
                                   "PHOTO BLOB, PHOTO_CONFIG TEXT)"_s));
    // Colours and names belong together by position: i = 0 becomes record 1, Ada with a red photo,
    // and i = 2 becomes record 3, Cy with a blue one. The checks at the end depend on this
    // pairing.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    const char *names[] = {"Ada", "Bob", "Cy"};
    for (int i = 0; i < 3; ++i) {
        const QString picture = project.file(u"p%1.png"_s.arg(i));
        ASSERT_TRUE(TestCardDesign::writePicture(picture, colours[i]));
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(cards.PrepareQuery(u"INSERT INTO Card_tbl VALUES (?, '', ?, ?, '')"_s,
                                       {i + 1, QString::fromLatin1(names[i]), file.readAll()}));
    }
    ASSERT_TRUE(theVantaDB.CheckDBFieldInfo());
    theVantaDB.m_bindings = {{u"NAME"_s, u"NAME"_s, 80, 10, 10}, {u"PHOTO"_s, u"PHOTO"_s, 80, 11, 11}};
    // Comes after the inserts, because a snapshot taken earlier would lack the three records that
    // the grid rows refer to.
    ASSERT_TRUE(theVantaDB.refreshIndexSnapshot());

    ThreadStepClock clock;
    ProgramPrintManager printing(theVantaDB, clock);
    // Has to be in the parts before create(), which hands them to the frame.
    m_parts.printManager = &printing;
    CMainFrame &frame = create();
    // Called directly because this test does not run OnCreate, the step that would otherwise
    // create the print manager.
    printing.create(&frame);
    // Records INDEX_ 1..3 in grid rows 2..4; Cy and Ada chosen, in that order.
    SelectedGridRows rows(5, {4, 2});
    // With two header rows the INDEX_ is the row minus one here: row 4 is record 3, Cy, and row 2
    // is record 1, Ada.
    m_records.grid = &rows;
    SelectPrinterDialog::setRunner(
        [](CSelPrinterDlg &dialog) { return confirmPrinter(dialog, u"Corvel VANTA-31 Card Printer"_s); });
    frame.router().route(ShellIds::ID_PRINT_RECORDS);
    SelectPrinterDialog::setRunner({});
    m_records.grid = nullptr;
    EXPECT_FALSE(BusyState::instance().isBusy()) << "the run ended the busy state of the printer choice";

    // The printer's window shows the run; Print sends it to the printer.
    ASSERT_NE(printing.manager(), nullptr);
    auto *window = dynamic_cast<CVantaPrintDlg *>(printing.manager()->currentPrintWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Set up before the click, so that the end of the run cannot slip by unobserved.
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(30000));
    // The order matters: events already queued for the manager are delivered first, then the
    // recorder is given time to finish writing, and after that the marks are read from the table.
    QCoreApplication::sendPostedEvents(printing.manager());
    printing.manager()->recorder().waitUntilWritten();

    QStringList marks;
    cards.ExcuseQuery(u"SELECT PRTMARK FROM Card_tbl ORDER BY INDEX_"_s,
                      [&](const QStringList &, const QStringList &row) { marks.append(row.value(0)); });
    // Sorted by INDEX_, the middle entry is Bob. His mark is still the empty text from the insert,
    // which compares equal to a null QString.
    EXPECT_EQ(marks, QStringList({u"*"_s, QString(), u"*"_s})) << "the two chosen records, not the third";
    // The cards in the order chosen: Cy's blue photo first, then Ada's red one.
    const QRgb probes[] = {qRgb(0, 0, 255), qRgb(255, 0, 0)};
    for (int card = 0; card < 2; ++card) {
        // The card number is padded with zeros to four digits and starts at 1, so card = 0 reads
        // printed/card0001_side0_colour.png.
        const QImage side(program.file(u"printed/card%1_side0_colour.png"_s.arg(card + 1, 4, 10, QChar(u'0'))));
        ASSERT_FALSE(side.isNull()) << card;
        EXPECT_EQ(side.pixel(750, 300), probes[card]) << card;
    }
    EXPECT_EQ(printing.jobStatusOfRecord(3), 3) << "the record grid sees the job of its record printed";

    // Ends the print manager first, while the database and the program folder it was set up with
    // are still in place; these global settings are reset afterwards for the next test.
    printing.destroy();
    m_parts.printManager = &m_printManager;
    theVantaDB.reset();
    Places::setProgramFolderForTests({});
}
