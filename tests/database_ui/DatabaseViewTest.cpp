// The database workspace view over a real card table: the page's layout and direction,
// sorting by header clicks, paging after a scroll pause, the filter strip, in-place
// edits with their sequence rule, the context menu and its swallowed click, the
// clipboard commands on the grid and its editor, the encoding commands' seams, the
// search dialog in its four modes, and screenshots in English, Japanese and Persian.

#include "database/DatabaseConstants.h"
#include "database/RecordPreviewHooks.h"
#include "database/RecordThumbnails.h"
#include "database/RecordWindowLoader.h"
#include "database/ui/CSearchDlg.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "database/ui/DatabaseViewHost.h"
#include "database/ui/EncodingDialogs.h"
#include "database/ui/RecordGridCardPage.h"
#include "database/ui/RecordGridView.h"
#include "database/ui/SearchHitModel.h"

#include "foundation/controls/ClipboardText.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/LanguagePack.h"

#include "ProgramTexts.h"
#include "ProjectFixture.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// These are indices for Utils::SetUiLanguageIndex and ProgramTexts. Index 0 is the English one
// that the tests go back to.
constexpr int kJapanese = 9;
constexpr int kPersian = 6;

// Each action that reaches the frame becomes one string in calls, in the order it arrived, so a
// test compares the whole sequence at once. The select argument is printed as a number:
// showRecord(5, 0) is logged as "showRecord 5 0".
class RecordingHost : public DatabaseViewHost
{
public:
    QStringList calls;
    // Holds the frame commands reported as enabled. It starts empty, so menu entries that depend
    // on the frame are off until a test fills it.
    QSet<int> enabled;
    void showRecord(int row, int select) override { calls << u"showRecord %1 %2"_s.arg(row).arg(select); }
    void setRibbonState(int state) override { calls << u"ribbon %1"_s.arg(state); }
    bool frameCommandEnabled(int id) const override { return enabled.contains(id); }
    void runFrameCommand(int id) override { calls << u"run %1"_s.arg(id); }
    void storeMagneticSetup() override { calls << u"storeMagneticSetup"_s; }
};

// Stands in for the modal dialogs, so a command returns at once. magneticOk decides whether the
// magnetic setup ends as OK or Cancel, and each field request is kept for comparison.
class FakeEncodingDialogs : public EncodingDialogs
{
public:
    bool magneticOk = true;
    int magneticRuns = 0;
    QList<EncodingFieldRequest> fields;
    bool runMagneticSetup(QWidget *) override
    {
        ++magneticRuns;
        return magneticOk;
    }
    void runEncodingField(QWidget *, const EncodingFieldRequest &request) override { fields.append(request); }
};

// Answers the open dialog without showing it. With answer left unset the pick counts as cancelled,
// and asked tells whether the dialog was reached at all.
class ScriptedFiles : public FileDialogService
{
public:
    QString answer;
    int asked = 0;
    QString openFile(QWidget *, const FileOpenRequest &) override
    {
        ++asked;
        return answer;
    }
    QString pickFolder(QWidget *, const QString &) override { return {}; }
};

} // namespace

// The tests share one numbering. Grid rows 0 and 1 are headings, so record n stands in row n + 1
// and 120 records give 122 rows. Columns 0 to 2 are the grid's own, so the first binding is in
// column 3 and the second in column 4. The records' keys run from 1 to 120.
class DatabaseViewTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        createSampleCardTable();
        // The bindings and both field lists must be in place before load(), because
        // ShowBindingInGrid lays the columns out from them. The third value of a binding is its
        // column width and the last its sort state, 0 for unsorted.
        db.m_bindings = {{u"Name"_s, u"FIRST NAME"_s, 100, 10, 10, 0}, {u"Photo"_s, u"Photo"_s, 120, 11, 11, 0}};
        db.m_vdzFields = u"Name|Photo"_s;
        db.m_tblFields = u"FIRST NAME|Photo"_s;
        view = std::make_unique<CVantaDBView>(db, &host, dialogs);
        view->resize(900, 600);
        view->show();
        load();
    }
    void TearDown() override
    {
        // The view goes first because it refers to db. Then the background loader and the
        // thumbnail reads are brought to an end, so none is still running when the base fixture
        // takes the project down.
        view.reset();
        db.loader().stop();
        db.thumbnails().waitForReads();
        ProjectFixture::TearDown();
    }
    // Starts from row 2, the first record, and drops the calls that loading causes, so a test sees
    // only the calls of its own steps. Tests that change the bindings call it again.
    void load()
    {
        db.m_currentRow = 2;
        db.ShowBindingInGrid();
        ASSERT_TRUE(db.LoadDBData());
        host.calls.clear();
    }
    void runSql(const QString &sql, const SqlValues &values = {})
    {
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(sql, values)) << sql.toStdString();
    }
    CVantaDBMainView &page() { return view->page(); }
    SpreadList &grid() { return view->page().grid(); }
    void run(int command)
    {
        // Runs a command through the view's command map, without a menu or ribbon. The assertion
        // leaves only this helper, which keeps a missing handler from being called; the test
        // itself goes on.
        const CommandMap::Run *handler = view->commands().runOf(command);
        ASSERT_NE(handler, nullptr) << command;
        (*handler)();
    }
    // A mouse click on a cell, header cells included.
    void clickCell(int row, int col)
    {
        // cellRect is in the grid's coordinates, but the event has to go to the child widget under
        // that point, so the position is mapped into that child. A cell scrolled out of sight has
        // no usable point, so the row must be visible.
        const QPoint at = grid().cellRect(row, col).center();
        QWidget *target = grid().childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid(), at));
    }
    // Keeps the event loop running so that timers and loader results can arrive. After 5 seconds
    // it gives up without failing; the expectation that follows in the test reports the missing
    // result.
    void waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000)
            QTest::qWait(10);
    }
    // The sample names run against the keys: key 1 is N120, key 99 is N022 and key 120 is N001. A
    // window loaded at the wrong place therefore shows a wrong name.
    static QString nameOfKey(int key) { return u"N%1"_s.arg(121 - key, 3, 10, QLatin1Char('0')); }

    RecordingHost host;
    FakeEncodingDialogs dialogs;
    std::unique_ptr<CVantaDBView> view;
};

TEST_F(DatabaseViewTest, PageFillsTheViewAndFlipsForPersian)
{
    // The page starts at (3, 2) and is 5 narrower and 3 lower than the view: 900 x 600 gives 895 x
    // 597. A view of 5 x 3 is the point where both sizes reach zero, and the next pixel gives 1 x
    // 1.
    const struct {
        int width, height;
        QRect page;
    } cases[] = {
        {5, 3, {3, 2, 0, 0}}, {6, 4, {3, 2, 1, 1}}, {5, 300, {3, 2, 0, 297}}, {900, 600, {3, 2, 895, 597}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        view->LayoutPage(c.width, c.height);
        EXPECT_EQ(page().geometry(), c.page);
    }
    view->LayoutPage(900, 600);
    // The strip's controls stand apart and the grid fills the rest.
    QList<QWidget *> strip{page().conjunctionCombo(), page().fieldCombo(), page().operatorCombo(), page().valueEdit(),
                           page().filterEdit(), page().addButton(), page().applyButton(), page().filterLabel()};
    // Compares each pair of controls once, in the left-to-right layout at the full size.
    for (int a = 0; a < strip.size(); ++a)
        for (int b = a + 1; b < strip.size(); ++b)
            EXPECT_FALSE(strip[a]->geometry().intersects(strip[b]->geometry()))
                << ControlIds::of(strip[a]) << " overlaps " << ControlIds::of(strip[b]);
    EXPECT_GE(grid().y(), page().applyButton()->geometry().bottom());
    // QRect::bottom() is the last row inside the rectangle, so height - 3 leaves the rows height -
    // 2 and height - 1 free.
    EXPECT_EQ(grid().geometry().bottom(), page().height() - 3) << "2 pixels above the page's bottom";

    // The page is laid out again after each change of the language index, and the index is set
    // back to 0 so that the rest of the run is not left in Persian.
    Utils::SetUiLanguageIndex(kPersian);
    view->LayoutPage(900, 600);
    EXPECT_EQ(page().layoutDirection(), Qt::RightToLeft);
    EXPECT_LT(page().applyButton()->x(), page().width() / 2) << "the strip is mirrored";
    EXPECT_GT(page().filterLabel()->x(), page().width() / 2);
    Utils::SetUiLanguageIndex(0);
    view->LayoutPage(900, 600);
    EXPECT_EQ(page().layoutDirection(), Qt::LeftToRight);
}

TEST_F(DatabaseViewTest, HeaderClicksCycleTheSortAndPicturesRefuse)
{
    // Names run backwards to the keys: INDEX_ order starts with N120.
    const struct {
        int sortState;
        QString heading;
        QString first;
    } steps[] = {{1, u"FIRST NAME \u25B2"_s, u"N001"_s}, {2, u"FIRST NAME \u25BC"_s, u"N120"_s}, {0, u"FIRST NAME"_s, u"N120"_s}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.sortState);
        // Two other rows are selected before each click, so finding row 2 alone selected
        // afterwards proves that the reload reset the selection.
        grid().RestoreSelectedRows({4, 6});
        clickCell(1, 3);
        EXPECT_EQ(db.m_bindings[0].sortState, step.sortState);
        // The new order keeps the grid's rows: the reload starts from the first record.
        EXPECT_EQ(grid().rows(), 2 + 120);
        EXPECT_EQ(grid().row(), 2);
        EXPECT_EQ(grid().GetSelectedRows(), QList<int>{2});
        EXPECT_EQ(grid().textMatrix(1, 3), step.heading);
        EXPECT_EQ(grid().textMatrix(2, 3), step.first);
        EXPECT_EQ(host.calls, (QStringList{u"ribbon 3"_s, u"showRecord 2 0"_s}));
        host.calls.clear();
    }
    // Column 4 holds pictures. The click on its heading brings a message and leaves the binding
    // unsorted.
    clickCell(0, 4);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0018"_s});
    EXPECT_EQ(db.m_bindings[1].sortState, 0);
    // A record row shows its record; the number column's header clears the pane.
    clickCell(5, 3);
    clickCell(0, 0);
    EXPECT_EQ(host.calls, (QStringList{u"showRecord 5 0"_s, u"showRecord 0 0"_s}));
}

TEST_F(DatabaseViewTest, ScrollingPausesThenLoadsTheNextWindow)
{
    ASSERT_EQ(db.m_record_end_index.load(), 50);
    // Row 100 holds record 99, index 98 counted from zero. A window of 50 from there would run
    // past the 120 records, so it is moved back to [70, 120), which still covers the top row.
    grid().setTopRow(100);
    EXPECT_TRUE(page().pagingPending());
    EXPECT_TRUE(grid().textMatrix(100, 3).isEmpty()) << "no earlier window's text on an unloaded row";
    waitUntil([&] { return !grid().textMatrix(100, 3).isEmpty(); });
    EXPECT_EQ(grid().textMatrix(100, 3), nameOfKey(99)) << "the window starts at the top row's record";
    EXPECT_EQ(db.m_record_begin_index.load(), 70) << "[98, 148) held to the last 50 of 120 records";
    EXPECT_EQ(grid().topRow(), 100) << "the load keeps the scroll position";

    // A small move up, clear of the window's beginning, loads nothing.
    const auto generationBefore = db.loader().newestRequest();
    // Row 95 is index 93, well inside [70, 120). That nothing happens cannot be polled for, so the
    // test waits a fixed 450 ms and then checks that no newer request was made.
    grid().setTopRow(95);
    QTest::qWait(2 * 200 + 50);
    EXPECT_EQ(db.loader().newestRequest(), generationBefore);

    // Up past the beginning's edge: the window ends 13 records below the top row.
    grid().setTopRow(60);
    waitUntil([&] { return db.m_record_begin_index.load() != 70; });
    EXPECT_EQ(db.m_record_begin_index.load(), 25);
    EXPECT_EQ(grid().textMatrix(60, 3), nameOfKey(59));
}

// A page move lays out only what changed: the columns stay as the bindings lay them
// out, and a binding's new width still reaches the grid.
TEST_F(DatabaseViewTest, PageMovesKeepTheColumnsAndNewWidthsStillShow)
{
    // A binding's width is multiplied by 20 for the grid, so 100 becomes 2000. Column 5 follows
    // the two bound columns; it is hidden, and its heading is the picture field's name with
    // _CONFIG added.
    const auto expectLayout = [&](int nameTwips) {
        EXPECT_EQ(grid().colWidth(3), nameTwips);
        EXPECT_EQ(grid().colWidth(4), 120 * 20);
        for (int col : {1, 2, 5})
            EXPECT_TRUE(grid().colHidden(col)) << col;
        for (int col : {3, 4})
            EXPECT_FALSE(grid().colHidden(col)) << col;
        EXPECT_EQ(grid().textMatrix(0, 5), u"Photo_CONFIG"_s);
    };
    expectLayout(100 * 20);
    // The first new width is applied by ShowBindingInGrid and has to survive the page move that
    // follows. The second one, further down, is changed without that call and reaches the grid
    // through LoadDBData alone.
    db.m_bindings[0].columnWidth = 150;
    db.ShowBindingInGrid();
    expectLayout(150 * 20);
    grid().setTopRow(100);
    waitUntil([&] { return !grid().textMatrix(100, 3).isEmpty(); });
    ASSERT_EQ(db.m_record_begin_index.load(), 70);
    expectLayout(150 * 20);
    db.m_bindings[1].columnWidth = 80;
    db.m_currentRow = 2;
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(grid().colWidth(4), 80 * 20) << "a load after the change lays the width out";
}

TEST_F(DatabaseViewTest, ApplyFiltersByTheBindingAndRefusesHostileText)
{
    // The pattern matches the nine names N001 to N009, and the second condition takes N005 away,
    // which leaves 8 rows below the two headings. In key order the highest name comes first, so
    // row 2 shows N009.
    page().filterEdit()->setText(u"Name [LIKE] 'N00%' [AND] Name [<>] 'N005'"_s);
    page().applyButton()->click();
    EXPECT_TRUE(prompts.keys().isEmpty());
    ASSERT_EQ(grid().rows(), 2 + 8) << "N001 to N009 without N005";
    EXPECT_EQ(grid().textMatrix(2, 3), u"N009"_s);

    // The three texts fail in different ways: a second statement after the value, a column of the
    // table that is not a bound field, and a conjunction with no condition after it. Each gives
    // one message, and the 8 filtered records stay in the grid.
    for (const QString &hostile : {u"Name [=] 'x'; DELETE FROM Card_tbl"_s, u"PRTMARK [=] '*'"_s, u"Name [=] 'x' [OR]"_s}) {
        SCOPED_TRACE(hostile.toStdString());
        prompts.clear();
        page().filterEdit()->setText(hostile);
        page().applyButton()->click();
        EXPECT_EQ(prompts.keys().size(), 1);
        EXPECT_EQ(grid().rows(), 10) << "the filter stays as it was";
    }
    // Counts the table itself, past any filter, to show that the DELETE in the refused text never
    // ran.
    int count = 0;
    ASSERT_TRUE(db.cardDatabase().PrepareQueryGetInt(u"SELECT COUNT(*) FROM Card_tbl"_s, count));
    EXPECT_EQ(count, 120);

    // ADD builds the first condition into the filter text.
    page().filterEdit()->clear();
    page().fieldCombo()->setCurrentText(u"Name"_s);
    page().operatorCombo()->setCurrentText(u"="_s);
    page().valueEdit()->setText(u"N042"_s);
    page().addButton()->click();
    EXPECT_EQ(page().filterEdit()->text(), u"Name [=] 'N042'"_s);
    page().applyButton()->click();
    ASSERT_EQ(grid().rows(), 3);
    EXPECT_EQ(grid().textMatrix(2, 3), u"N042"_s);
}

TEST_F(DatabaseViewTest, FilterCombosListTheTextBindings)
{
    // There are two bindings but one entry, as the picture field is not offered for filtering.
    // Nothing is chosen beforehand, hence the index -1.
    EXPECT_EQ(page().fieldCombo()->count(), 1);
    EXPECT_EQ(page().fieldCombo()->itemText(0), u"Name"_s);
    EXPECT_EQ(page().operatorCombo()->count(), 5);
    EXPECT_EQ(page().conjunctionCombo()->itemText(1), u"OR"_s);
    EXPECT_EQ(page().fieldCombo()->currentIndex(), -1);
    // Clearing leaves the two heading rows and the grid's own three columns, and empties the field
    // list along with them.
    page().ClearGrid();
    EXPECT_EQ(page().fieldCombo()->count(), 0);
    EXPECT_EQ(grid().rows(), 2);
    EXPECT_EQ(grid().cols(), 3);
}

TEST_F(DatabaseViewTest, ContextMenuShowsItsRowAndSwallowsTheNextClicksCommand)
{
    const ProgramTexts texts(0);
    ASSERT_TRUE(texts.loaded());
    QStringList entries;
    int answer = 0;
    // The runner takes the place of showing the menu. It records each entry as its command number,
    // with " off" when disabled and "-" for a separator, and returns answer as the chosen command.
    // While answer is 0, the menu closes without a choice.
    page().setMenuRunner([&](QMenu &menu, const QPoint &) {
        entries.clear();
        for (const QAction *action : menu.actions())
            entries << (action->isSeparator() ? u"-"_s : u"%1%2"_s.arg(action->data().toInt()).arg(action->isEnabled() ? u""_s : u" off"_s));
        return answer;
    });
    grid().setCurrentCell(4, 3);
    page().OnGridMouseUp(2);
    EXPECT_EQ(entries, (QStringList{u"1301 off"_s, u"1303 off"_s, u"1302 off"_s, u"-"_s, u"1305"_s, u"1308"_s, u"-"_s, u"1306"_s}))
        << "add, edit and delete wait for the frame's commands";
    EXPECT_EQ(host.calls, QStringList{u"showRecord 4 0"_s}) << "the row the right button made current is shown";
    EXPECT_TRUE(page().suppressClick());
    // The release of the click that closed the menu does nothing of its own (a header
    // is not sorted), but the pane still shows the current row.
    host.calls.clear();
    const int sortState = db.m_bindings[0].sortState;
    // Sends a release without a press, because the press was spent on closing the menu. clickCell
    // sends both, and its press marks a new click, so the flag no longer holds back the command.
    const auto releaseOn = [&](int row, int col) {
        const QPoint at = grid().cellRect(row, col).center();
        QWidget *target = grid().childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(&grid(), at));
    };
    releaseOn(1, 3);
    EXPECT_EQ(db.m_bindings[0].sortState, sortState) << "the click that closed the menu sorted";
    EXPECT_EQ(host.calls, QStringList{u"showRecord 4 0"_s});
    EXPECT_FALSE(page().suppressClick());
    // Closed without a click of its own (Escape): the next click does its job.
    page().OnGridMouseUp(2);
    EXPECT_TRUE(page().suppressClick());
    clickCell(1, 3);
    EXPECT_EQ(db.m_bindings[0].sortState, (sortState + 1) % 3) << "the click after the menu was swallowed";
    EXPECT_FALSE(page().suppressClick());
    // Twice more back to the order of the keys.
    clickCell(1, 3);
    clickCell(1, 3);
    ASSERT_EQ(db.m_bindings[0].sortState, sortState);
    host.calls.clear();
    page().OnGridMouseUp(2);
    // Opening the menu logs a showRecord of its own. The log is emptied again so that only the
    // call of the click on row 6 is compared.
    host.calls.clear();
    clickCell(6, 3);
    EXPECT_EQ(host.calls, QStringList{u"showRecord 6 0"_s}) << "the row the click made current is not shown";
    host.calls.clear();
    clickCell(5, 3);
    EXPECT_EQ(host.calls, QStringList{u"showRecord 5 0"_s});

    // With 1166 enabled and the runner answering PopupAddCard, the entry is carried out. The
    // current row is shown first, and then the command goes to the frame.
    host.enabled = {1166};
    host.calls.clear();
    answer = CVantaDBMainView::PopupAddCard;
    page().OnGridMouseUp(2);
    EXPECT_EQ(host.calls, (QStringList{u"showRecord 5 0"_s, u"run 1166"_s}));
    EXPECT_FALSE(page().suppressClick()) << "a menu command clears the flag";

    // Mark printed asks first; Cancel marks nothing.
    prompts.setAnswer(PromptButton::Cancel);
    // Row 2 is record 1, whose PRTMARK is read back below.
    grid().SelectRow(2);
    page().OnPopupCommand(CVantaDBMainView::PopupMarkPrinted);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0049"_s});
    EXPECT_TRUE(db.GetRecordValue(u"PRTMARK"_s, 1).isEmpty());
}

TEST_F(DatabaseViewTest, ArrowKeysShowTheNextRowAndLeaveTheRecordsAtTheEnds)
{
    // Loads at row 121, the last record, so that the first case starts from a loaded row.
    db.m_currentRow = 121;
    ASSERT_TRUE(db.LoadDBData());
    host.calls.clear();
    // Each case gives the row to start from, the key and the first call it must cause. The arrow
    // keys name the row they lead to even when no record is there: 121 + 1 = 122 is past the last
    // record, and 2 - 1 = 1 is a heading row. Page Down first reports the row it started from.
    const struct {
        int row;
        Qt::Key key;
        QString call;
    } cases[] = {
        {121, Qt::Key_Down, u"showRecord 122 0"_s}, // the row count: no record there
        {2, Qt::Key_Up, u"showRecord 1 0"_s},
        {50, Qt::Key_Down, u"showRecord 51 0"_s},
        {50, Qt::Key_PageDown, u"showRecord 50 0"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        grid().setCurrentCell(c.row, 3);
        grid().setFocus();
        host.calls.clear();
        QTest::keyClick(&grid(), c.key);
        ASSERT_FALSE(host.calls.isEmpty());
        // Only the first call is compared, so a key may cause further calls without failing the
        // case.
        EXPECT_EQ(host.calls.first(), c.call);
    }
}

TEST_F(DatabaseViewTest, ClipboardCommandsOnTheGridAndTheEditor)
{
    // Paste outside an edit changes the grid only; a reload shows the stored value.
    Utils::SetClipboardText(u"Pasted"_s);
    grid().setCurrentCell(3, 3);
    run(CVantaDBView::EditPaste);
    EXPECT_EQ(grid().textMatrix(3, 3), u"Pasted"_s);
    EXPECT_EQ(db.GetRecordValue(u"FIRST NAME"_s, 2), u"N119"_s);
    // The row is loaded again with row 3 as the current one, and the stored N119 replaces the
    // pasted text.
    db.m_currentRow = 3;
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(grid().textMatrix(3, 3), u"N119"_s);

    // Cut while editing removes only the editor's selected characters.
    grid().setCurrentCell(4, 3);
    ASSERT_TRUE(grid().editCell());
    auto *editor = grid().findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // The cell holds N118. Two characters from position 1 are "11", so the cut leaves N8 in the
    // editor.
    editor->setSelection(1, 2);
    run(CVantaDBView::EditCut);
    EXPECT_EQ(Utils::GetClipboardText(), u"11"_s);
    EXPECT_EQ(editor->text(), u"N8"_s);
    run(CVantaDBView::EditSelectAll);
    EXPECT_EQ(editor->selectedText(), u"N8"_s);
    // The edit is dropped, not written, so record 3 still holds N118 in the table.
    grid().finishEditing(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(db.GetRecordValue(u"FIRST NAME"_s, 3), u"N118"_s);

    // Delete outside an edit empties the current cell in the grid only.
    grid().setCurrentCell(5, 3);
    // Copies before deleting, so the clipboard check still finds the cell's text.
    run(CVantaDBView::EditCopy);
    EXPECT_EQ(Utils::GetClipboardText(), u"N117"_s);
    run(CVantaDBView::EditDelete);
    EXPECT_TRUE(grid().textMatrix(5, 3).isEmpty());
    EXPECT_EQ(db.GetRecordValue(u"FIRST NAME"_s, 4), u"N117"_s);
}

TEST_F(DatabaseViewTest, EditsAreWrittenAndAnEleventhSequenceIsRefused)
{
    // Eleven text fields; the first record holds a formula in ten of them.
    runSql(u"CREATE TABLE Seq_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, F01 TEXT, F02 TEXT, F03 TEXT, "
            u"F04 TEXT, F05 TEXT, F06 TEXT, F07 TEXT, F08 TEXT, F09 TEXT, F10 TEXT, F11 TEXT)"_s);
    const QString formula = uR"(=SEQ("%03d", 1, 100, 1))"_s;
    // The one bound value fills all ten ?1 places, so record 1 is exactly at the limit of ten
    // formulas. Record 2 has none, which shows that the limit counts for each record and not for
    // the whole table.
    runSql(u"INSERT INTO Seq_tbl (INDEX_, F01, F02, F03, F04, F05, F06, F07, F08, F09, F10, F11) VALUES "
            u"(1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, ?1, 'plain'), (2, 'a', 'b', '', '', '', '', '', '', '', '', '')"_s,
            {formula});
    db.m_tableName = u"Seq_tbl"_s;
    // The database is closed and opened on the new table, and its field information is read again,
    // before the bindings to F01 to F11 are built and loaded.
    ASSERT_TRUE(db.cardDatabase().Close());
    ASSERT_TRUE(db.cardDatabase().Open(db.m_databasePath, db.m_tableName));
    ASSERT_TRUE(db.CheckDBFieldInfo());
    db.m_bindings.clear();
    db.m_vdzFields.clear();
    for (int f = 1; f <= 11; ++f) {
        const QString name = u"F%1"_s.arg(f, 2, 10, QLatin1Char('0'));
        db.m_bindings.append({name, name, 80, 10, 10, 0});
    }
    load();

    const auto edit = [&](int row, int col, const QString &text) {
        grid().setCurrentCell(row, col);
        ASSERT_TRUE(grid().editCell());
        auto *editor = grid().findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        grid().finishEditing(true);
        // Deletes the finished editor now instead of later. Otherwise findChild in the next edit
        // could return the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Field n is in column n + 2, so F11 is column 13 and F03 is column 5. This would be record
    // 1's eleventh formula, so it is refused and neither the grid nor the table changes.
    edit(2, 13, formula);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0004"_s});
    EXPECT_EQ(grid().textMatrix(2, 13), u"plain"_s) << "the old text comes back";
    EXPECT_EQ(db.GetRecordValue(u"F11"_s, 1), u"plain"_s);

    prompts.clear();
    edit(3, 5, uR"(=SEQ("%d", 1))"_s);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0014"_s}) << "a formula that does not parse";
    EXPECT_TRUE(db.GetRecordValue(u"F03"_s, 2).isEmpty());

    prompts.clear();
    edit(3, 5, formula);
    EXPECT_TRUE(prompts.keys().isEmpty());
    EXPECT_EQ(db.GetRecordValue(u"F03"_s, 2), formula) << "a second record's first formula is written";
    // The spaces on both sides belong to the value and are stored as typed.
    edit(3, 3, u"  changed "_s);
    EXPECT_EQ(db.GetRecordValue(u"F01"_s, 2), u"  changed "_s);
    // Only the two edits that were written show their record again; the two refused ones leave no
    // call in the log.
    EXPECT_EQ(host.calls, (QStringList{u"showRecord 3 0"_s, u"showRecord 3 0"_s}));
}

TEST_F(DatabaseViewTest, DoubleClickOnAPictureAsksOrPicksAFile)
{
    ScriptedFiles files;
    FileDialogs::install(&files);
    // Record 1 has a picture: OK removes it.
    grid().setCurrentCell(2, 4);
    page().OnGridDblClick();
    EXPECT_EQ(prompts.keys(), QStringList{u"M0133"_s});
    EXPECT_FALSE(db.RecordHasPicture(u"Photo"_s, 1));
    EXPECT_EQ(files.asked, 0);
    // Now without a picture: the file dialog; a cancelled pick changes nothing.
    page().OnGridDblClick();
    EXPECT_EQ(files.asked, 1);
    EXPECT_FALSE(db.RecordHasPicture(u"Photo"_s, 1));
    // Cancel on the question also picks a file instead.
    prompts.setAnswer(PromptButton::Cancel);
    grid().setCurrentCell(3, 4);
    page().OnGridDblClick();
    EXPECT_EQ(files.asked, 2);
    EXPECT_TRUE(db.RecordHasPicture(u"Photo"_s, 2));
    // files lives on this test's stack and must not stay installed after the test ends.
    FileDialogs::install(nullptr);
}

TEST_F(DatabaseViewTest, EncodingCommandsPresetTheirDialogs)
{
    EXPECT_FALSE(view->commands().updateOf(CVantaDBView::MagneticSetup) == nullptr);
    db.m_icBySystemPlugin = 0;
    db.m_rfByUserPlugin = 1;
    // Only the IC setup asks first, and Cancel there opens no dialog. The others open theirs
    // without a question, so their Cancel has no effect. The request starts with 1 for the IC
    // commands and 2 for the RF ones, and its second value is false for a setup and true for a
    // field.
    const struct {
        int command;
        PromptButton answer;
        std::optional<EncodingFieldRequest> request;
        QStringList asked;
    } cases[] = {
        {CVantaDBView::IcEncodingSetup, PromptButton::Cancel, std::nullopt, {u"M0130"_s}},
        {CVantaDBView::IcEncodingSetup, PromptButton::Ok, EncodingFieldRequest{1, false, true}, {u"M0130"_s}},
        {CVantaDBView::RfEncodingSetup, PromptButton::Cancel, EncodingFieldRequest{2, false, true}, {}},
        {CVantaDBView::IcEncodingField, PromptButton::Cancel, EncodingFieldRequest{1, true, true}, {}},
        {CVantaDBView::RfEncodingField, PromptButton::Cancel, EncodingFieldRequest{2, true, false}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        prompts.clear();
        prompts.setAnswer(c.answer);
        dialogs.fields.clear();
        run(c.command);
        EXPECT_EQ(prompts.keys(), c.asked);
        // Turning an empty list into nullopt lets one comparison cover both results: no dialog at
        // all, or a dialog with exactly these presets.
        EXPECT_EQ(dialogs.fields.isEmpty() ? std::nullopt : std::optional(dialogs.fields.first()), c.request);
    }
    // Under these plug-in settings both setup commands report themselves as disabled. The cases
    // above could still run them, because run() calls the handler without asking for its state.
    for (const int disabled : {CVantaDBView::IcEncodingSetup, CVantaDBView::RfEncodingSetup}) {
        CommandState s;
        (*view->commands().updateOf(disabled))(s);
        EXPECT_FALSE(s.enabled) << disabled;
    }

    dialogs.magneticOk = false;
    run(CVantaDBView::MagneticSetup);
    EXPECT_TRUE(host.calls.isEmpty()) << "Cancel stores nothing";
    dialogs.magneticOk = true;
    run(CVantaDBView::MagneticSetup);
    EXPECT_EQ(host.calls, QStringList{u"storeMagneticSetup"_s});

    host.calls.clear();
    run(CVantaDBView::FileSave);
    run(CVantaDBView::FindCard);
    EXPECT_EQ(db.m_modified, 1);
    EXPECT_EQ(host.calls, (QStringList{u"run 1179"_s, u"run 1182"_s}));
}

TEST(SearchHitModel, SplitsAHitIntoAtMostThreeParts)
{
    // A hit is the record's number, the field and the value with bars between them. Only the first
    // two separators split it, so whatever follows the second belongs to the value.
    const struct {
        QString hit;
        QStringList parts;
    } cases[] = {
        {u"12|NAME|Lee"_s, {u"12"_s, u"NAME"_s, u"Lee"_s}},
        {u"12|NAME|"_s, {u"12"_s, u"NAME"_s}},          // an empty value shows row and field only
        {u"12|NAME|a|b||c"_s, {u"12"_s, u"NAME"_s, u"a|b||c"_s}}, // a '|' of the value stays
        {u"12||NAME|x"_s, {u"12"_s, u"NAME"_s, u"x"_s}}, // a run of bars counts as one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hit.toStdString());
        EXPECT_EQ(SearchHitModel::partsOf(c.hit), c.parts);
    }
}

TEST_F(DatabaseViewTest, SearchDialogFindsListsAndJumps)
{
    {
        CSearchDlg dialog(db, CSearchDlg::TextMode, &host);
        dialog.OnSearch();
        EXPECT_EQ(prompts.keys(), QStringList{u"M0022"_s});
        // The text matches anywhere in the tens from N110 to N119 but not in N011, where a zero
        // follows the N. The result list has a heading row, hence 11 rows for 10 hits.
        dialog.input()->setText(u"N11"_s);
        dialog.OnSearch();
        ASSERT_EQ(dialog.hits().hits().size(), 10) << "N110 to N119";
        EXPECT_EQ(dialog.total()->text(), u"Total : 10"_s);
        EXPECT_EQ(dialog.results()->rows(), 11);
        EXPECT_EQ(dialog.results()->textMatrix(1, 2), u"FIRST NAME"_s);
        // Column 1 of the results is the record's number. Its grid row is one higher, and the 1 at
        // the end of the call asks for that row to be selected.
        const int number = dialog.results()->textMatrix(1, 1).toInt();
        host.calls.clear();
        dialog.OnResultClick(1);
        EXPECT_EQ(host.calls, QStringList{u"showRecord %1 1"_s.arg(number + 1)});
        EXPECT_EQ(grid().textMatrix(number + 1, 3), dialog.results()->textMatrix(1, 3));
        host.calls.clear();
        dialog.OnResultClick(0);
        EXPECT_EQ(host.calls, QStringList{u"showRecord 2 1"_s}) << "the header row: the first record";
    }
    {
        prompts.clear();
        CSearchDlg dialog(db, CSearchDlg::NumberMode, &host);
        EXPECT_TRUE(dialog.results()->isHidden());
        dialog.OnSearch();
        EXPECT_EQ(prompts.keys(), QStringList{u"M0022"_s});
        // Number mode goes straight to the record without listing hits: record 77 is in row 78.
        dialog.input()->setText(u"77"_s);
        dialog.OnSearch();
        EXPECT_EQ(db.m_currentRow, 78);
    }
    for (const auto &[mode, count] : {std::pair{int(CSearchDlg::PrintedMode), 40}, std::pair{int(CSearchDlg::UnprintedMode), 80}}) {
        SCOPED_TRACE(mode);
        CSearchDlg dialog(db, mode, &host);
        dialog.show();
        EXPECT_FALSE(dialog.input()->isVisible());
        // The hits arrive after the dialog is shown, so the test waits for them. The two counts,
        // 40 and 80, add up to the 120 records.
        waitUntil([&] { return dialog.hits().hits().size() > 0; });
        EXPECT_EQ(dialog.hits().hits().size(), count) << "listed without any input";
    }
}

TEST_F(DatabaseViewTest, Screenshots)
{
    const struct {
        const char *shot;
        int language;
        QString pack;
        QString filterCaption;
    } languages[] = {
        {"database_view_eng", 0, QString(), u"Filter"_s},
        {"database_view_jpn", kJapanese, TestPaths::japanesePack(), u"フィルター"_s},
        {"database_view_per", kPersian, QString(), QString()},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        // The texts and the pack live for one turn of the loop, so they stay in place until both
        // pictures of that language are taken.
        ProgramTexts texts(language.language);
        ASSERT_TRUE(texts.loaded());
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        view->refreshTexts();
        if (!language.filterCaption.isEmpty())
            EXPECT_EQ(page().filterLabel()->text(), language.filterCaption);
        EXPECT_FALSE(WidgetShot::save(view.get(), QString::fromLatin1(language.shot)).isNull());
        CSearchDlg search(db, CSearchDlg::TextMode, &host);
        search.input()->setText(u"N10"_s);
        search.OnSearch();
        search.show();
        EXPECT_FALSE(WidgetShot::save(&search, QString::fromLatin1(language.shot) + u"_search"_s).isNull());
    }
    // The last language's texts and pack are gone by now, so the view takes its captions up once
    // more.
    view->refreshTexts();
}

TEST_F(DatabaseViewTest, ShowingARecordWithTheSelectFlagSelectsItsRow)
{
    grid().SelectRow(3);
    // The return value tells whether the row holds a record: rows 7 and 9 give 1. Row 122 equals
    // the row count, so it gives 0 and the selection stays at row 9.
    EXPECT_EQ(db.ShowRecordInPane(7, false), 1);
    EXPECT_EQ(grid().GetSelectedRows(), QList<int>{3}) << "without the flag the selection stays";
    EXPECT_EQ(db.ShowRecordInPane(9, true), 1);
    EXPECT_EQ(grid().GetSelectedRows(), QList<int>{9});
    EXPECT_EQ(grid().row(), 9);
    EXPECT_EQ(db.ShowRecordInPane(122, true), 0) << "past the last record";
    EXPECT_EQ(grid().GetSelectedRows(), QList<int>{9});
}

TEST_F(DatabaseViewTest, ALockedOrRemovedTableKeepsTheGridSound)
{
    // Another program holds the database while the operator scrolls: the message, and
    // the grid keeps its last window.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db.m_databasePath.toUtf8().constData(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the loader from reading. It is rolled
    // back and closed before the checks, because the second half of the test changes the table.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    grid().setTopRow(100);
    waitUntil([&] { return !prompts.keys().isEmpty(); });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0123"_s});
    // Row 10 is still in the first window, [0, 50), whose beginning is unchanged, while row 100
    // was never loaded and stays empty.
    EXPECT_EQ(grid().textMatrix(10, 3), nameOfKey(9)) << "the last window stays";
    EXPECT_TRUE(grid().textMatrix(100, 3).isEmpty());
    EXPECT_EQ(db.m_record_begin_index.load(), 0);

    // The card table is gone: the message, and an empty grid.
    prompts.clear();
    runSql(u"DROP TABLE Card_tbl"_s);
    // The table was dropped by direct SQL, so the database object is told about the change before
    // it loads again.
    db.recordsChanged();
    db.m_currentRow = 2;
    db.LoadDBData();
    EXPECT_TRUE(prompts.keys().contains(u"M0123"_s));
    EXPECT_EQ(grid().rows(), 2);
    page().filterEdit()->setText(u"Name [=] 'N001'"_s);
    page().applyButton()->click();
    EXPECT_EQ(grid().rows(), 2) << "no records to filter: Apply does nothing";
}

TEST_F(DatabaseViewTest, HostileFieldNamesStayNames)
{
    // Both names contain quotes and a whole statement. The column name is quoted as an identifier
    // where this test builds SQL itself, and the view has to carry both names through headings,
    // filter and search as plain text.
    const QString column = uR"(x"; DROP TABLE Card_tbl; --)"_s;
    const QString field = uR"(Nm'); DELETE FROM Card_tbl; --)"_s;
    runSql(u"ALTER TABLE Card_tbl ADD COLUMN %1 TEXT"_s.arg(SqlText::quoteIdentifier(column)));
    runSql(u"UPDATE Card_tbl SET %1 = 'v' || INDEX_"_s.arg(SqlText::quoteIdentifier(column)));
    ASSERT_TRUE(db.CheckDBFieldInfo());
    // The binding and the two field lists, divided by bars, are extended together so that they
    // keep the same order. The new field takes column 5, right after the photo.
    db.m_bindings.append({field, column, 100, 10, 10, 0});
    db.m_vdzFields += u'|' + field;
    db.m_tblFields += u'|' + column;
    load();
    EXPECT_EQ(grid().textMatrix(0, 5), field);
    EXPECT_EQ(grid().textMatrix(1, 5), column);
    EXPECT_EQ(grid().textMatrix(2, 5), u"v1"_s);

    // The values are "v" and the key, so the filter leaves only key 7, whose name is N114.
    page().filterEdit()->setText(field + u" [=] 'v7'"_s);
    page().applyButton()->click();
    EXPECT_TRUE(prompts.keys().isEmpty()) << prompts.keys().join(u',').toStdString();
    ASSERT_EQ(grid().rows(), 3);
    EXPECT_EQ(grid().textMatrix(2, 3), nameOfKey(7));

    QStringList hits;
    ASSERT_TRUE(db.SearchRecordText(u"v7"_s, hits));
    // The hit begins with 1, not 7: the number is the record's place among the filtered records,
    // and only one is left.
    EXPECT_TRUE(hits.contains(u"1|%1|v7"_s.arg(column))) << hits.join(u'\n').toStdString();
    int count = 0;
    ASSERT_TRUE(db.cardDatabase().PrepareQueryGetInt(u"SELECT COUNT(*) FROM Card_tbl"_s, count));
    EXPECT_EQ(count, 120);
}

TEST_F(DatabaseViewTest, ResizedColumnsAreKeptInTheProjectFile)
{
    // The grid's widths are divided by 20 on the way back: 3000 gives 150 and 1800 gives 90. They
    // are stored in the order of the bindings.
    grid().setColWidth(3, 3000);
    grid().setColWidth(4, 1800);
    page().SaveColumnWidths();
    EXPECT_EQ(db.m_bindings[0].columnWidth, 150);
    EXPECT_EQ(db.m_bindings[1].columnWidth, 90);
    EXPECT_EQ(key(u"BIND"_s, u"Col_Widths"_s), u"150|90"_s);
}

namespace {

// The record preview's side of saving card pictures, as a log of what it was asked.
class RecordingPreviews : public RecordPreviewHooks
{
public:
    QList<qint64> keys;
    QList<int> rows;
    int saves = 0;
    bool refreshDesign() override { return true; }
    // Counts the call and keeps the keys and rows it was given, so a test can tell a save with no
    // records from no save at all.
    int savePreviewBitmaps(const QList<qint64> &k, const QList<int> &r) override
    {
        ++saves;
        keys = k;
        rows = r;
        return 1;
    }
    void loadPreviewPage(int) override {}
    void drawPreviewPage(int) override {}
};

} // namespace

// "Save Card Pictures" from the grid's menu saves the pictures of the selected records
// (every record when every row is selected), and says M0050 when none is selected.
TEST_F(DatabaseViewTest, SaveCardPicturesFromTheMenuTakesTheSelectedRecords)
{
    RecordingPreviews previews;
    db.setPreviewHooks(&previews);
    QList<qint64> everyKey;
    QList<int> everyRow;
    // The full selection is rows 2 to 121, matching keys 1 to 120. In the smaller case rows 4 and
    // 9 stand for keys 3 and 8.
    for (int key = 1; key <= 120; ++key) {
        everyKey << key;
        everyRow << key + 1;
    }
    const struct {
        const char *what;
        QList<int> selected;
        QList<qint64> keys;
        QList<int> rows;
        QStringList prompts;
    } cases[] = {
        {"two rows", {4, 9}, {3, 8}, {4, 9}, {}},
        {"every row", everyRow, everyKey, everyRow, {}},
        {"none", {}, {}, {}, {u"M0050"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a fresh object empties the log but keeps its address, so the hook set in db
        // stays valid for each case.
        previews = RecordingPreviews();
        prompts.clear();
        // Clears what the case before left selected, so that the last case really starts with no
        // row selected.
        grid().SetIsSelected(-1, false);
        grid().RestoreSelectedRows(c.selected);
        page().OnPopupCommand(CVantaDBMainView::PopupSaveCardImages);
        EXPECT_EQ(previews.saves, c.prompts.isEmpty() ? 1 : 0);
        EXPECT_EQ(previews.keys, c.keys);
        EXPECT_EQ(previews.rows, c.rows);
        EXPECT_EQ(prompts.keys(), c.prompts);
    }
    // previews is local to this test, so db must let go of it before it is destroyed.
    db.setPreviewHooks(nullptr);
}

// The card dialogs' view of the page: the grid's own rows and selection; a reload
// around a row places the window there with that row alone selected; a record is shown
// through the host.
TEST_F(DatabaseViewTest, TheCardDialogsSeeTheGridsRowsAndSelection)
{
    RecordGridCardPage cards(db, page().recordView(), &host);
    EXPECT_EQ(cards.rowCount(), 122);
    // The selection and the current row are separate in the grid, so both are set and both are
    // read back through the page.
    grid().SelectRow(5);
    grid().setRow(5);
    EXPECT_EQ(cards.selectedRows(), QList<int>{5});
    EXPECT_EQ(cards.currentRow(), 5);

    ASSERT_TRUE(cards.reloadAround(121));
    EXPECT_EQ(cards.selectedRows(), QList<int>{121});
    EXPECT_EQ(cards.currentRow(), 121);
    EXPECT_EQ(grid().textMatrix(121, 3), nameOfKey(120)) << "the window holds the row";
    // Selecting through the page also moves the database's current row, not just the marking in
    // the grid.
    cards.selectRow(7);
    EXPECT_EQ(cards.selectedRows(), QList<int>{7});
    EXPECT_EQ(db.m_currentRow, 7);
    host.calls.clear();
    cards.showRecord(7, true);
    EXPECT_EQ(host.calls, QStringList{u"showRecord 7 1"_s});
}
