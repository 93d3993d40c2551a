// The record grid: a million-row model that maps rows to INDEX_ and numbers rows without
// storing them, shows only the window's values, asks once per pause for the rows it
// lacks, keeps a colour per row; and the grid side of the record view over a real
// card table, with pictures, colours and both header rows on screen.

#include "database/DatabaseConstants.h"
#include "database/RecordThumbnails.h"
#include "database/RecordWindowLoader.h"
#include "database/ui/RecordGridView.h"

#include "foundation/DropOffGuiThread.h"
#include "foundation/controls/ui/SpreadList.h"

#include "ProjectFixture.h"
#include "WidgetShot.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <future>
#include <numeric>
#include <thread>

namespace {

using namespace Qt::StringLiterals;

constexpr int kMillion = 1000000;

// INDEX_ values 7, 14, 21, ... in grid order.
IndexSnapshot spacedSnapshot(int count)
{
    auto keys = std::make_shared<std::vector<qint64>>(size_t(count));
    for (int i = 0; i < count; ++i)
        (*keys)[size_t(i)] = qint64(i + 1) * 7;
    return keys;
}

RecordWindowData windowAt(const IndexSnapshot &snapshot, int begin, int size)
{
    RecordWindowData window;
    window.begin = begin;
    window.columns = {u"INDEX_"_s, u"PRTMARK"_s, u"NAME"_s};
    for (int i = 0; i < size; ++i) {
        const qint64 key = (*snapshot)[size_t(begin + i)];
        window.keys.append(key);
        window.rows.append({QString::number(key), QString(), u"N%1"_s.arg(key)});
    }
    return window;
}

QList<RecordGridColumn> nameColumns()
{
    return {{u"VDZ"_s, {}, u"DB"_s, 10, false, 700},
            {{}, u"PRTMARK"_s, u"PRTMARK"_s, 10, true, 2000},
            {{}, u"PRTINFO"_s, u"PRTINFO"_s, 10, true, 2000},
            {u"Name"_s, u"NAME"_s, u"NAME"_s, 10, false, 2000}};
}

// Whether the values handed to the dropping worker so far are let go of: it takes them in
// order, so a marker handed over last is let go of after them.
bool earlierDropsDone()
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> marked = done->get_future();
    DropOffGuiThread(std::shared_ptr<const int>(new int(0), [done](const int *marker) {
        delete marker;
        done->set_value();
    }));
    return marked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

QString text(const RecordGridModel &model, int row, int col)
{
    return model.index(row, col).data().toString();
}

} // namespace

TEST(RecordGridModel, MillionRowsMapToIndexAndNumberThemselves)
{
    RecordGridModel model;
    model.setColumns(nameColumns());
    const IndexSnapshot snapshot = spacedSnapshot(kMillion);
    model.setRecords(snapshot, kMillion + 2);
    ASSERT_EQ(model.rowCount(), kMillion + 2);
    const struct {
        int row;
        qint64 index;
    } cases[] = {{0, -1}, {1, -1}, {2, 7}, {3, 14}, {kMillion + 1, qint64(kMillion) * 7}, {kMillion + 2, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(model.recordIndex(c.row), c.index);
        if (c.index >= 0)
            EXPECT_EQ(model.rowOfRecord(c.index), c.row);
    }
    EXPECT_EQ(model.rowOfRecord(8), -1) << "a key that is not in the query";
    EXPECT_EQ(text(model, kMillion + 1, 0), u"1000000"_s);
    EXPECT_EQ(text(model, 0, 0), u"VDZ"_s);
    EXPECT_EQ(text(model, 1, 3), u"NAME"_s);
    EXPECT_LT(model.bytesPerRow(), 1.0) << "a row costs nothing until it is given a colour";
}

TEST(RecordGridModel, ShowsTheWindowAndAsksOncePerPauseForOtherRows)
{
    constexpr int kPauseMs = 200;
    RecordGridModel model;
    model.setPauseMs(kPauseMs);
    model.setColumns(nameColumns());
    const IndexSnapshot snapshot = spacedSnapshot(500);
    model.setRecords(snapshot, 502);
    model.showWindow(windowAt(snapshot, 100, 50), {});
    // Each request is stamped, so the test judges the order of asking and wanting, not
    // how fast the machine happens to be.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> wanted;
    QObject::connect(&model, &RecordGridModel::windowWanted, [&] { wanted.append(clock.elapsed()); });

    EXPECT_EQ(text(model, 102, 3), u"N707"_s);
    EXPECT_EQ(text(model, 151, 3), u"N1050"_s);
    QTest::qWait(kPauseMs + 50);
    EXPECT_TRUE(wanted.isEmpty()) << "rows inside the window want nothing";

    // Scrolling for longer than the pause: rows outside are empty and every ask restarts
    // the pause, so a request never comes sooner than a whole pause after an ask.
    QList<qint64> asked;
    for (int row = 200; row < 260; row += 5) {
        EXPECT_TRUE(text(model, row, 3).isEmpty());
        asked.append(clock.elapsed());
        QTest::qWait(kPauseMs / 8);
    }
    ASSERT_GT(asked.back() - asked.front(), kPauseMs) << "the scrolling outlasts one pause";
    QTRY_VERIFY_WITH_TIMEOUT(!wanted.isEmpty() && wanted.back() > asked.back(), 10000);
    // A coarse timer may fire up to 5 % early.
    const qint64 earliest = kPauseMs * 95 / 100 - 1;
    for (qint64 at : wanted) {
        const auto before = std::find_if(asked.rbegin(), asked.rend(), [&](qint64 a) { return a <= at; });
        ASSERT_NE(before, asked.rend());
        EXPECT_GE(at - *before, earliest) << "a request came before the asking paused";
    }
    QTest::qWait(kPauseMs + 50);
    EXPECT_EQ(std::count_if(wanted.begin(), wanted.end(), [&](qint64 at) { return at > asked.back(); }), 1)
        << "one request after the pause, and no more";

    model.showWindow(windowAt(snapshot, 250, 50), {});
    EXPECT_EQ(text(model, 252, 3), u"N1757"_s);
    EXPECT_TRUE(text(model, 102, 3).isEmpty()) << "only the window holds values";
}

TEST(RecordGridModel, ColoursStayWithTheirRowsAcrossWindows)
{
    RecordGridModel model;
    model.setColumns(nameColumns());
    const IndexSnapshot snapshot = spacedSnapshot(300);
    model.setRecords(snapshot, 302);
    QList<std::optional<std::uint32_t>> colours(50);
    colours[0] = 0xC0F4FAu;
    colours[1] = 0x00FF00u;
    model.showWindow(windowAt(snapshot, 0, 50), colours);
    colours = QList<std::optional<std::uint32_t>>(50);
    colours[0] = 0x0000FFu;
    model.showWindow(windowAt(snapshot, 1, 50), colours); // from row 3 on: nothing for row 4
    EXPECT_EQ(model.rowColour(2), 0xC0F4FAu) << "a row the new window does not paint keeps its colour";
    EXPECT_EQ(model.rowColour(3), 0x0000FFu);
    EXPECT_EQ(model.rowColour(4), RecordGridModel::kNoColour) << "never painted";
    EXPECT_EQ(model.index(2, 3).data(FlexGrid::BackColorRole).toUInt(), 0xC0F4FAu);
    model.setRecords(snapshot, 302);
    EXPECT_EQ(model.rowColour(2), 0xC0F4FAu) << "a reload keeps the colours of the rows that stay";
}

// A sort or a filter of a million records gives the grid a new key list, and freeing the
// one it gave up held the window for a tenth of a second. That list is freed on a
// worker: while a hook holds the worker the grid already shows the new order, the old
// list is still there, and it is freed off the window thread once let go.
TEST(RecordGridModel, TheListGivenUpIsFreedOffTheWindowThread)
{
    using namespace std::chrono_literals;
    RecordGridModel model;
    model.setColumns(nameColumns());
    const struct
    {
        const char *what;
        int records; // of the new list
    } cases[] = {{"a filter: other records", 1000}, {"a sort: as many records", 1000}, {"emptied", 0}};
    const std::thread::id windowThread = std::this_thread::get_id();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int oldCount = std::string_view(c.what).starts_with("a sort") ? c.records : kMillion;
        std::promise<std::thread::id> freed;
        std::future<std::thread::id> freedOn = freed.get_future();
        auto *keys = new std::vector<qint64>(size_t(oldCount), 1);
        IndexSnapshot old(keys, [&freed](const std::vector<qint64> *list) {
            freed.set_value(std::this_thread::get_id());
            delete list;
        });
        model.setRecords(old, oldCount + 2);
        const std::weak_ptr<const std::vector<qint64>> watch = old;
        old.reset();
        ASSERT_TRUE(earlierDropsDone());

        std::promise<void> holding;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        const struct HookScope
        {
            ~HookScope() { DropOffGuiThreadHooks::setBeforeDrop({}); }
        } hookScope;
        DropOffGuiThreadHooks::setBeforeDrop([&holding, released] {
            holding.set_value();
            released.wait_for(10s); // a hang guard, not a pace
        });
        model.setRecords(spacedSnapshot(c.records), c.records + 2);
        EXPECT_EQ(model.rowCount(), c.records + 2);
        EXPECT_EQ(model.recordIndex(2), c.records > 0 ? 7 : -1) << "the new list shows while the old one waits";
        ASSERT_EQ(holding.get_future().wait_for(10s), std::future_status::ready) << "no worker took the old list";
        EXPECT_FALSE(watch.expired()) << "freed before the worker let go of it";
        release.set_value();
        ASSERT_EQ(freedOn.wait_for(10s), std::future_status::ready) << "the old list was never freed";
        EXPECT_NE(freedOn.get(), windowThread);
    }
}

TEST(RecordGridModel, OnlyShrinksWithTheGrid)
{
    RecordGridModel model;
    model.setColumns(nameColumns());
    model.setRecords(spacedSnapshot(10), 12);
    EXPECT_FALSE(model.resizeGrid(20, 4)) << "rows come from the records";
    EXPECT_FALSE(model.resizeGrid(12, 6));
    EXPECT_TRUE(model.resizeGrid(2, 3)) << "an emptied grid: header rows and three columns";
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
}

// The record view without the page's filter strip, which counts its refills.
class GridOnlyView : public RecordGridView
{
public:
    using RecordGridView::RecordGridView;
    int filterCombosFilled = 0;
    void initFilterCombos() override { ++filterCombosFilled; }
};

// The record tests' card table with real pictures in every fifth record, no picture in
// others and pictures that do not decode in the rest.
class RecordGridViewTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        createSampleCardTable(); // every picture a broken PNG header
        run(u"UPDATE Card_tbl SET Photo = NULL WHERE INDEX_ % 5 = 4"_s);
        QImage face(120, 150, QImage::Format_RGB32);
        face.fill(QColor(0x30, 0x80, 0xC0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        face.save(&buffer, "PNG");
        for (int key = 1; key <= 120; key += 5) {
            ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo = ? WHERE INDEX_ = ?"_s,
                                                       {png, key}));
        }
        db.m_bindings = {{u"Name"_s, u"FIRST NAME"_s, 100, 10, 10, 0}, {u"Photo"_s, u"Photo"_s, 120, 11, 11, 0}};
        grid.resize(640, 420);
        grid.show();
        db.setRecordView(&view);
    }
    void TearDown() override
    {
        db.setRecordView(nullptr);
        db.loader().stop();
        db.thumbnails().waitForReads();
        ProjectFixture::TearDown();
    }
    void run(const QString &sql) { ASSERT_TRUE(db.cardDatabase().PrepareQuery(sql)) << sql.toStdString(); }
    void waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000)
            QTest::qWait(10);
    }

    SpreadList grid;
    GridOnlyView view{grid, db};
};

TEST_F(RecordGridViewTest, FillsTheGridFromTheRecordWindow)
{
    db.m_bindings[0].sortState = 2;
    db.m_currentRow = 2;
    ASSERT_TRUE(db.LoadDBData());
    ASSERT_EQ(grid.rows(), 122);
    const struct {
        const char *what;
        int row;
        int col;
        QString text;
    } cells[] = {
        {"number column heading", 0, 0, u"VDZ"_s},
        {"table heading", 1, 0, u"DB"_s},
        {"hidden printed mark heading", 1, 1, u"PRTMARK"_s},
        {"design field", 0, 3, u"Name"_s},
        {"column sorted descending", 1, 3, u"FIRST NAME \u25BC"_s},
        {"settings column heading", 0, 5, u"Photo_CONFIG"_s},
        {"first record number", 2, 0, u"1"_s},
        {"first record, descending names", 2, 3, u"N120"_s},
        {"printed mark of INDEX_ 3 (row 4)", 4, 1, u"*"_s},
        {"settings value", 2, 5, u"cfg"_s},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(grid.textMatrix(c.row, c.col), c.text);
    }
    for (const int hidden : {1, 2, 5})
        EXPECT_TRUE(grid.colHidden(hidden)) << hidden;
    EXPECT_EQ(grid.cols(), 6);
    EXPECT_EQ(grid.GetRowBackColor(4), 0xC0F4FAu) << "printed";
    EXPECT_EQ(grid.GetRowBackColor(2), 0xFFFFFFu) << "not printed, no job";
    EXPECT_EQ(grid.rowHeight(2), 1200);
    EXPECT_EQ(grid.colWidth(3), 2000);
    EXPECT_EQ(grid.colWidth(4), 2400);
    EXPECT_EQ(view.model().recordIndex(2), 1);

    // The grid wrapper's row count on the record grid: numbers stay computed.
    grid.SetRowCount(122);
    EXPECT_EQ(grid.textMatrix(121, 0), u"120"_s);
    EXPECT_FALSE(grid.SetIsSelected(122, true)) << "no row past the records";
    grid.SetRowCount(2);
    EXPECT_EQ(grid.rows(), 2) << "emptied to its header rows";
    EXPECT_EQ(grid.textMatrix(1, 3), u"FIRST NAME \u25BC"_s);

    db.m_bindings.clear();
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(grid.rows(), 2) << "no binding: the header rows only, whatever the table holds";
    EXPECT_EQ(grid.cols(), 3);
}

TEST_F(RecordGridViewTest, ScrollingPastTheWindowLoadsTheRowsShown)
{
    view.model().setPauseMs(30);
    db.m_currentRow = 2;
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(grid.textMatrix(51, 3), u"N071"_s);
    ASSERT_TRUE(grid.setTopRow(100));
    grid.viewport()->repaint();
    EXPECT_TRUE(grid.textMatrix(101, 3).isEmpty()) << "not loaded yet";
    // Reading a cell outside the window is asking for it: wait without reading.
    waitUntil([&] { return view.model().windowHolds(101); });
    EXPECT_EQ(grid.textMatrix(101, 3), u"N021"_s);
    EXPECT_EQ(db.m_record_begin_index.load(), 70) << "the window placed from the top row, clamped to the end";
}

TEST_F(RecordGridViewTest, SelectionSurvivesAReloadAndAllRowsAreDetected)
{
    db.m_currentRow = 2;
    ASSERT_TRUE(db.LoadDBData());
    grid.setRow(6);
    grid.RestoreSelectedRows({5, 6, 9});
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(grid.GetSelectedRows(), (QList<int>{5, 6, 9}));
    db.m_currentRow = 40; // a jump to a record
    grid.dropSelection();
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(grid.row(), 40) << "the load's current row is not replaced by the grid's old one";
    EXPECT_EQ(grid.GetSelectedRows(), QList<int>{40});
    EXPECT_FALSE(view.allRowsSelected());
    grid.SelectAllCells();
    EXPECT_TRUE(view.allRowsSelected());
    grid.SetIsSelected(121, false);
    EXPECT_FALSE(view.allRowsSelected());
}

// The writes reach the operator's grid: a cell edit shows in its cell and in the window,
// marks paint the rows of every selected record, and the selection stays.
TEST_F(RecordGridViewTest, WritesShowInTheGrid)
{
    db.setRecordCells(&view);
    db.m_currentRow = 2;
    ASSERT_TRUE(db.LoadDBData());
    ASSERT_TRUE(db.EditRecordCell(4, 3, u"O'Brien"_s));
    EXPECT_EQ(grid.textMatrix(4, 3), u"O'Brien"_s);

    grid.RestoreSelectedRows({3, 5});
    ASSERT_EQ(db.MarkSelectedRecords(1), 1);
    EXPECT_EQ(view.model().rowColour(3), 0xC0F4FAu);
    EXPECT_EQ(view.model().rowColour(5), 0xC0F4FAu);
    EXPECT_EQ(grid.GetSelectedRows(), (QList<int>{3, 5}));
    db.setRecordCells(nullptr);
}

// Mark as Printed reloads the grid and chooses the same rows again: a thousand rows, none
// beside another, come back as one change of the selection, not one change a row.
TEST_F(RecordGridViewTest, MarkAsPrintedOnAThousandRecordsChoosesThemAgainInOneChange)
{
    run(u"WITH RECURSIVE n(i) AS (SELECT 121 UNION ALL SELECT i + 1 FROM n WHERE i < 2120) "
        "INSERT INTO Card_tbl SELECT i, '', '', printf('N%04d', i), NULL, '' FROM n"_s);
    db.setRecordCells(&view);
    db.m_currentRow = 2;
    ASSERT_TRUE(db.LoadDBData());
    ASSERT_EQ(grid.rows(), 2122);
    QList<int> chosen;
    for (int row = 3; chosen.size() < 1000; row += 2)
        chosen.append(row);
    grid.RestoreSelectedRows(chosen);
    ASSERT_EQ(grid.GetSelectedRows(), chosen);

    QSignalSpy changes(grid.selectionModel(), &QItemSelectionModel::selectionChanged);
    ASSERT_EQ(db.MarkSelectedRecords(1), 1);
    EXPECT_EQ(grid.GetSelectedRows(), chosen);
    EXPECT_LE(changes.size(), 2) << "cleared, then chosen again";
    EXPECT_EQ(view.model().rowColour(chosen.last()), 0xC0F4FAu);
    QString marked;
    ASSERT_TRUE(db.cardDatabase().PrepareQueryGeString(
        u"SELECT count(*) FROM Card_tbl WHERE PRTMARK = '*' AND INDEX_ >= 121"_s, marked));
    EXPECT_EQ(marked, u"940"_s) << "the chosen records past the sample's 120";
    db.setRecordCells(nullptr);
}

TEST_F(RecordGridViewTest, Screenshot)
{
    db.m_currentRow = 2;
    neighbours.jobStatus[4] = 7; // an error on INDEX_ 4, grid row 5
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(grid.GetSelectedRows(), QList<int>{2}) << "the current row is selected after a load";
    grid.viewport()->repaint();
    const auto answered = [&](qint64 index) {
        return db.thumbnails().thumbnail(db.m_tableName, u"Photo"_s, index, db.recordGeneration()).has_value();
    };
    waitUntil([&] { return answered(1) && answered(2) && answered(4) && answered(6); });
    grid.viewport()->repaint();
    ASSERT_FALSE(grid.cellPicture(2, 4).isNull()) << "the picture of INDEX_ 1";
    EXPECT_FALSE(grid.cellPicture(7, 4).isNull()) << "the picture of INDEX_ 6";
    EXPECT_TRUE(grid.cellPicture(3, 4).isNull()) << "a picture that does not decode leaves the cell empty";
    EXPECT_TRUE(grid.cellPicture(5, 4).isNull()) << "a record without a picture";
    EXPECT_EQ(grid.cellPicture(2, 4).height(), 80);
    const QImage shot = WidgetShot::save(&grid, u"record_grid"_s);
    EXPECT_EQ(shot.pixelColor(grid.cellRect(4, 3).topLeft() + QPoint(4, 4)), QColor(0xFA, 0xF4, 0xC0));
    EXPECT_EQ(shot.pixelColor(grid.cellRect(5, 3).topLeft() + QPoint(4, 4)), QColor(0xFF, 0x00, 0x00));
    EXPECT_NE(shot.pixelColor(grid.cellRect(5, 0).topLeft() + QPoint(4, 4)), QColor(0xFF, 0x00, 0x00))
        << "the number column is not painted";

    // Japanese design field names, sorted ascending.
    db.m_bindings[0].designField = u"氏名"_s;
    db.m_bindings[1].designField = u"顔写真"_s;
    db.m_bindings[0].sortState = 1;
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(grid.textMatrix(1, 3), u"FIRST NAME \u25B2"_s);
    EXPECT_FALSE(WidgetShot::save(&grid, u"record_grid_jpn"_s).isNull());
}
