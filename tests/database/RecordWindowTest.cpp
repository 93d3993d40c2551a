// The record window: the record query as statements with bound values, where the window
// lands for a current row, row colours, windows read by key across sort and filter
// changes, the paged loader dropping stale results, and a table gone meanwhile.

#include "ProjectFixture.h"

#include "database/CardStates.h"
#include "database/DatabaseConstants.h"
#include "database/RecordQuery.h"
#include "database/RecordRowColours.h"
#include "database/RecordThumbnails.h"
#include "database/RecordView.h"
#include "database/RecordWindowLoader.h"

#include "foundation/SettingsFile.h"
#include "foundation/sqlite/DbLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QBuffer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace Qt::StringLiterals;

// The record grid page as a log of what it was given.
class FakeRecordView : public RecordView
{
public:
    int rowCount = -1;
    int topRow = -1;
    QStringList headers;
    QStringList hidden;
    QList<RecordWindowData> windows;
    QList<QList<std::optional<std::uint32_t>>> colours;

    void setRowCount(int rows) override { rowCount = rows; }
    void setHeaders(const QList<BindingEntry> &bindings, const QStringList &hiddenColumns) override
    {
        headers.clear();
        for (const BindingEntry &binding : bindings)
            headers.append(binding.designField);
        hidden = hiddenColumns;
        columns = 3 + int(bindings.size() + hiddenColumns.size());
    }
    int columns = 3;
    int columnCount() const override { return columns; }
    void showWindow(const RecordWindowData &window, const QList<std::optional<std::uint32_t>> &c) override
    {
        windows.append(window);
        colours.append(c);
    }
    void setTopRow(int row) override { topRow = row; }
    void saveSelection() override {}
    void restoreSelection() override {}
    void initFilterCombos() override {}
    QList<int> selectedRows;
    void SelectRow(int row) override { selectedRows.append(row); }
    void clearSelection() override { selectedRows.clear(); }

    // Column values of the last window, row by row.
    QStringList lastColumn(const QString &column) const
    {
        QStringList values;
        if (windows.isEmpty())
            return values;
        for (int r = 0; r < windows.last().rows.size(); ++r)
            values.append(windows.last().value(r, column));
        return values;
    }
};

TEST(RecordQuery, BuildsStatementsWithBoundValues)
{
    using Join = UserFilterTerm::Join;
    const QList<UserFilterTerm> mixed = {{Join::And, u"Name"_s, SqlOperator::Equal, u"A"_s},
                                         {Join::Or, u"City"_s, SqlOperator::Like, u"O'%"_s},
                                         {Join::And, u"a\"b"_s, SqlOperator::NotEqual, u"x"_s}};
    const struct
    {
        const char *what;
        int printFilter;
        QList<UserFilterTerm> filter;
        int sortState;
        bool detail;
        int language;
        QString sql;
        SqlValues values;
    } cases[] = {
        {"everything", 0, {}, 0, false, 0, uR"(SELECT * FROM "Card_tbl" ORDER BY INDEX_;)"_s, {}},
        {"printed", 1, {}, 0, false, 0, uR"(SELECT * FROM "Card_tbl" WHERE PRTMARK = '*' ORDER BY INDEX_;)"_s, {}},
        {"not printed", 2, {}, 0, false, 0,
         uR"(SELECT * FROM "Card_tbl" WHERE (PRTMARK <> '*' OR PRTMARK IS NULL) ORDER BY INDEX_;)"_s, {}},
        {"printed and a user filter", 1, {mixed[0]}, 0, false, 0,
         uR"(SELECT * FROM "Card_tbl" WHERE PRTMARK = '*' AND ("Name" = ?) ORDER BY INDEX_;)"_s, {u"A"_s}},
        {"mixed AND and OR kept inside the print filter", 2, mixed, 0, false, 0,
         uR"(SELECT * FROM "Card_tbl" WHERE (PRTMARK <> '*' OR PRTMARK IS NULL) AND ("Name" = ? OR "City" LIKE ? AND "a""b" <> ?) ORDER BY INDEX_;)"_s,
         {u"A"_s, u"O'%"_s, u"x"_s}},
        {"ascending by collation", 0, {}, 1, true, 9,
         uR"(SELECT * FROM "Card_tbl" ORDER BY "Sort ]col" COLLATE LANG_JPN ASC;)"_s, {}},
        {"descending without collation", 0, {}, 2, false, 9, uR"(SELECT * FROM "Card_tbl" ORDER BY "Sort ]col" DESC;)"_s, {}},
        {"user filter and sort", 0, {mixed[1]}, 2, true, 1,
         uR"(SELECT * FROM "Card_tbl" WHERE ("City" LIKE ?) ORDER BY "Sort ]col" COLLATE LANG_KOR DESC;)"_s, {u"O'%"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordQueryState state{u"Card_tbl"_s, c.printFilter, c.filter, u"Sort ]col"_s, c.sortState, c.detail, c.language};
        const SqlStatement query = RecordQueries::recordQuery(state, u"*"_s);
        EXPECT_EQ(query.sql, c.sql);
        EXPECT_EQ(query.values, c.values);
        // The index query keeps the print filter alone, in key order.
        const SqlStatement index = RecordQueries::indexQuery(state, u"COUNT(*)"_s);
        EXPECT_TRUE(index.values.isEmpty());
        EXPECT_TRUE(index.sql.endsWith(u" ORDER BY INDEX_;"));
        EXPECT_EQ(index.sql.contains(u"PRTMARK"), c.printFilter != 0);
        // The printed-mark query sorts like the record query without the user filter.
        const SqlStatement marks = RecordQueries::printMarkQuery(state, u"INDEX_"_s, 1);
        EXPECT_TRUE(marks.values.isEmpty());
        EXPECT_TRUE(marks.sql.contains(u"WHERE PRTMARK = '*' ORDER BY"));
    }
    EXPECT_EQ(RecordQueries::collationFor(42), u"LANG_ENG");
}

TEST(RecordWindowPlacement, WindowLandsAroundTheCurrentRow)
{
    const struct
    {
        const char *what;
        int count, row;
        RecordWindow window;
        int keptRow;
    } cases[] = {
        {"120 records, row 50", 120, 50, {48, 98}, 50},
        {"120 records, row 100", 120, 100, {70, 120}, 100},
        {"120 records, row 500", 120, 500, {70, 120}, 121},
        {"30 records, row 10", 30, 10, {0, 30}, 10},
        {"empty table", 0, 7, {0, 0}, 2},
        {"row above the records", 120, 0, {0, 50}, 2},
        {"first record row", 120, 2, {0, 50}, 2},
        {"exactly 50 records", 50, 40, {0, 50}, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CVantaDB::Placement placement = CVantaDB::placeWindow(c.count, c.row);
        EXPECT_EQ(placement.window, c.window);
        EXPECT_EQ(placement.row, c.keptRow);
    }
}

TEST(RecordRowColour, PrintStateAndJobStatusGiveTheRowColour)
{
    using namespace RecordRowColours;
    const struct
    {
        const char *what;
        QString mark;
        int status;
        std::optional<std::uint32_t> colour;
    } cases[] = {
        {"printed, job printing", u"*"_s, Printing, 0x00FF00},
        {"printed, no job", u"*"_s, NoJob, 0xC0F4FA},
        {"printed, job failed", u"*"_s, Error, 0xC0F4FA},
        {"not printed, no job", QString(), NoJob, 0xFFFFFF},
        {"not printed, job none", QString(), None, 0xFFFFFF},
        {"not printed, ready", QString(), Ready, 0xF0F0F0},
        {"not printed, spooled", QString(), Spool, 0xF0F0F0},
        {"not printed, cancelled", QString(), Cancel, 0x0066FF},
        {"not printed, error", QString(), Error, 0x0000FF},
        {"not printed, paused keeps its colour", QString(), Pause, std::nullopt},
        {"not printed, printing keeps its colour", QString(), Printing, std::nullopt},
        {"not printed, success keeps its colour", QString(), Success, std::nullopt},
        {"other mark counts as not printed", u"x"_s, NoJob, 0xFFFFFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(colourFor(c.mark, c.status), c.colour);
    }
}

// A card table of 120 records: Name runs backwards to the keys, every third is printed.
class RecordWindowTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        createSampleCardTable();
        db.m_bindings = {{u"Name"_s, u"FIRST NAME"_s, 1500, 10, 10, 0}, {u"Photo"_s, u"Photo"_s, 1500, 11, 11, 0}};
        db.setRecordView(&view);
    }
    void TearDown() override
    {
        db.setRecordView(nullptr);
        ProjectFixture::TearDown();
    }
    void run(const QString &sql) { ASSERT_TRUE(db.cardDatabase().PrepareQuery(sql)) << sql.toStdString(); }

    FakeRecordView view;
};

TEST_F(RecordWindowTest, WindowsAreReadByKeyInTheQueryOrder)
{
    db.m_currentRow = 50;
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(view.rowCount, 122);
    EXPECT_EQ(view.topRow, 50);
    ASSERT_EQ(view.windows.size(), 1);
    const RecordWindowData &first = view.windows.last();
    EXPECT_EQ(first.begin, 48);
    EXPECT_EQ(first.keys.first(), 49);
    EXPECT_EQ(first.keys.size(), 50);
    EXPECT_FALSE(first.columns.contains(u"Photo"_s)); // pictures are not read with the window
    EXPECT_EQ(view.headers, (QStringList{u"Name"_s, u"Photo"_s}));
    EXPECT_EQ(view.hidden, QStringList{u"Photo_CONFIG"_s});
    EXPECT_EQ(first.value(0, u"Photo_CONFIG"_s), u"cfg");
    EXPECT_EQ(db.GetRecordIndex(50), 49);
    EXPECT_EQ(db.GetRecordIndex(1), -1);
    EXPECT_EQ(db.GetRecordIndex(122), -1);
    EXPECT_TRUE(neighbours.calls.contains(u"showRecordInPane 50 0"_s));
    // Without a binding the grid keeps only its header rows.
    const QList<BindingEntry> bindings = db.m_bindings;
    db.m_bindings.clear();
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(view.rowCount, 2);
    EXPECT_EQ(view.windows.size(), 1);
    db.m_bindings = bindings;

    // Sorted by name: the same rows are the last keys first.
    db.m_bindings[0].sortState = 1;
    db.m_currentRow = 2;
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(view.lastColumn(u"FIRST NAME"_s).mid(0, 3), (QStringList{u"N001"_s, u"N002"_s, u"N003"_s}));
    EXPECT_EQ(view.windows.last().keys.first(), 120);
    EXPECT_EQ(db.GetRecordIndex(2), 120);

    // A user filter inside the print filter: printed records named N1.. only.
    db.m_printFilter = 1;
    db.m_userFilter = {{UserFilterTerm::Join::And, u"FIRST NAME"_s, SqlOperator::Like, u"N1%"_s}};
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(view.rowCount, 2 + 7);
    for (const QString &mark : view.lastColumn(u"PRTMARK"_s))
        EXPECT_EQ(mark, u"*");
    for (const auto &colour : view.colours.last())
        EXPECT_EQ(colour, std::optional<std::uint32_t>(0xC0F4FA));

    // A write changes the generation: the next load reads the new record.
    db.m_printFilter = 0;
    db.m_userFilter.clear();
    db.m_bindings[0].sortState = 0;
    ASSERT_TRUE(db.LoadDBData());
    run(u"INSERT INTO Card_tbl (INDEX_, \"FIRST NAME\") VALUES (500, 'New')"_s);
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(view.rowCount, 122); // the snapshot is kept until a write says otherwise
    db.recordsChanged();
    db.m_currentRow = 500;
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(view.rowCount, 123);
    EXPECT_EQ(view.windows.last().keys.last(), 500);
    EXPECT_EQ(db.m_currentRow, 122);
}

// The record grid laid out for the bindings means a card database is open: the ribbon
// is told so the first time, and again only after the grid lost its columns (a
// closed and reopened project); without a binding nothing is open to work on.
TEST_F(RecordWindowTest, BindingsLaidOutAnewOpenTheCardDatabaseOnTheRibbon)
{
    ASSERT_TRUE(db.LoadDBData());
    EXPECT_EQ(neighbours.ribbonStates, QList<int>{3});
    ASSERT_TRUE(db.LoadDBData());
    ASSERT_TRUE(db.ShowBindingInGrid());
    EXPECT_EQ(neighbours.ribbonStates, QList<int>{3}) << "the same columns again";

    const QList<BindingEntry> bindings = db.m_bindings;
    db.m_bindings.clear();
    ASSERT_TRUE(db.ShowBindingInGrid());
    EXPECT_EQ(neighbours.ribbonStates, QList<int>{3}) << "no binding";
    db.m_bindings = bindings;
    ASSERT_TRUE(db.ShowBindingInGrid());
    EXPECT_EQ(neighbours.ribbonStates, (QList<int>{3, 3})) << "laid out anew";
}

TEST_F(RecordWindowTest, PrintingRowsShowTheirJobs)
{
    neighbours.jobStatus = {{1, RecordRowColours::Ready}, {3, RecordRowColours::Printing}, {4, RecordRowColours::Pause}};
    ASSERT_TRUE(db.LoadDBData());
    const auto &colours = view.colours.last();
    EXPECT_EQ(colours[0], std::optional<std::uint32_t>(0xF0F0F0)); // key 1, ready
    EXPECT_EQ(colours[2], std::optional<std::uint32_t>(0x00FF00)); // key 3 printed, printing
    EXPECT_EQ(colours[3], std::nullopt);                         // key 4, paused
}

// A page's rows show printed as the owner of the cards' states knows them, not only as the
// page read the marks: a record marked by hand while its card was queued (its job taken
// out, cancelled) shows printed at once, not cancelled until a repaint; a mark cleared
// this session shows cleared though the page read it set; a held record and one whose
// card came out with its mark not yet written show printed, green while a card prints.
TEST_F(RecordWindowTest, RowsShowPrintedAsTheOwnerOfTheCardsKnowsThem)
{
    CardStates &states = *db.cardStates();
    const int cameOut = 0;
    states.markedByHand(1, true);
    states.markedByHand(3, false);
    states.hold(2);
    states.jobAt(&cameOut, 4, u"VANTA-31"_s, u"Record 4"_s, CardStates::Place::CameOut);
    states.hold(7);
    neighbours.jobStatus = {{1, RecordRowColours::Cancel},  {3, RecordRowColours::NoJob},
                            {4, RecordRowColours::Success}, {5, RecordRowColours::Ready},
                            {6, RecordRowColours::Printing}, {7, RecordRowColours::Printing}};
    ASSERT_TRUE(db.LoadDBData());
    const struct
    {
        const char *what;
        qint64 key;
        std::optional<std::uint32_t> colour;
    } rows[] = {
        {"marked by hand while its card was queued", 1, 0xC0F4FA},
        {"held", 2, 0xC0F4FA},
        {"its mark cleared this session, read set", 3, 0xFFFFFF},
        {"came out, its mark not yet written", 4, 0xC0F4FA},
        {"waiting", 5, 0xF0F0F0},
        {"marked in the card database, printing", 6, 0x00FF00},
        {"held, printing", 7, 0x00FF00},
    };
    const RecordWindowData &window = view.windows.last();
    const auto &colours = view.colours.last();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const qsizetype at = window.keys.indexOf(row.key);
        ASSERT_GE(at, 0);
        EXPECT_EQ(colours.value(at), row.colour);
    }
}

TEST_F(RecordWindowTest, PagedLoaderDeliversOnlyTheNewestWindow)
{
    ASSERT_TRUE(db.LoadDBData());
    view.windows.clear();
    RecordWindowLoader &loader = db.loader();
    QSignalSpy ready(&loader, &RecordWindowLoader::windowReady);
    // Three requests in a row while the first is still reading: only the last arrives.
    db.requestWindow(12);
    db.requestWindow(30);
    db.requestWindow(72);
    QElapsedTimer timer;
    timer.start();
    while (loader.isLoading() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    ASSERT_EQ(ready.count(), 1);
    ASSERT_EQ(view.windows.size(), 1);
    EXPECT_EQ(view.windows.last().begin, 70);
    EXPECT_EQ(db.m_record_begin_index.load(), 70);

    // A read made before a write belongs to the old records: the new snapshot drops it.
    db.requestWindow(20);
    db.recordsChanged();
    ASSERT_TRUE(db.refreshIndexSnapshot());
    timer.restart();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(view.windows.size(), 1);

    // A read stopped for a close never arrives.
    db.requestWindow(40);
    loader.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.windows.size(), 1);
}

TEST(RecordWindowLoaderOrder, StaleResultIsDropped)
{
    RecordWindowLoader loader;
    QSignalSpy ready(&loader, &RecordWindowLoader::windowReady);
    loader.request([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        RecordWindowData window;
        window.begin = 1;
        return window;
    });
    loader.request([] {
        RecordWindowData window;
        window.begin = 2;
        return window;
    });
    QElapsedTimer timer;
    timer.start();
    while (ready.count() < 1 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.first().first().value<RecordWindowData>().begin, 2);
}

// Each page move's read runs off the GUI thread on a thread that stays, not on one
// started for it; a loader that goes with a read in flight waits for it first.
TEST(RecordWindowLoaderOrder, ReadsRunOnAKeptThreadOffTheGuiThread)
{
    // How many reads the reading thread had run, as each read sees it: a thread started
    // for each read sees only its own.
    static thread_local int t_reads = 0;
    QList<QThread *> readers;
    QList<int> readsSeen;
    {
        RecordWindowLoader loader;
        QSignalSpy ready(&loader, &RecordWindowLoader::windowReady);
        for (int read = 0; read < 3; ++read) {
            loader.request([&readers, &readsSeen, read] {
                readers.append(QThread::currentThread());
                readsSeen.append(++t_reads);
                RecordWindowData window;
                window.begin = read;
                return window;
            });
            QElapsedTimer timer;
            timer.start();
            while (ready.count() < read + 1 && timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_EQ(ready.count(), read + 1);
            EXPECT_EQ(ready.last().first().value<RecordWindowData>().begin, read);
        }
        // Gone while its last read still runs: the destructor waits for it.
        loader.request([&readers, &readsSeen] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            readers.append(QThread::currentThread());
            readsSeen.append(++t_reads);
            return RecordWindowData();
        });
    }
    ASSERT_EQ(readers.size(), 4);
    for (QThread *reader : std::as_const(readers))
        EXPECT_NE(reader, QCoreApplication::instance()->thread());
    // Four reads one after another on kept threads: one of them ran an earlier read too.
    EXPECT_GE(*std::max_element(readsSeen.cbegin(), readsSeen.cend()), 2);
    // A result still queued for the loader that went is never delivered.
    QCoreApplication::processEvents();
}

TEST_F(RecordWindowTest, PicturesAreDecodedOffTheGuiThreadAndCached)
{
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET Photo = ? WHERE INDEX_ = 1"_s, {png}));

    RecordThumbnails thumbnails(db.cardDatabase(), 4);
    QSignalSpy ready(&thumbnails, &RecordThumbnails::thumbnailReady);
    const auto waitFor = [&](int count) {
        QElapsedTimer timer;
        timer.start();
        while (ready.count() < count && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    const struct
    {
        const char *what;
        qint64 index;
        bool picture;
    } cases[] = {{"a picture", 1, true}, {"bytes that are no picture", 2, false}, {"no record", 999, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = int(ready.count());
        EXPECT_FALSE(thumbnails.thumbnail(u"Card_tbl"_s, u"Photo"_s, c.index, 1).has_value());
        waitFor(before + 1);
        ASSERT_EQ(ready.count(), before + 1);
        // Asked again, it comes from the cache without another read.
        const auto cached = thumbnails.thumbnail(u"Card_tbl"_s, u"Photo"_s, c.index, 1);
        ASSERT_TRUE(cached.has_value());
        EXPECT_EQ(!cached->isNull(), c.picture);
        if (c.picture)
            EXPECT_EQ(cached->size(), QSize(160, RecordThumbnails::kHeight));
        EXPECT_EQ(ready.count(), before + 1);
    }
    // After a write the records' generation differs: the picture is read again. Its
    // arrival is waited for, so it is not taken for the next read's.
    const int afterCases = int(ready.count());
    EXPECT_FALSE(thumbnails.thumbnail(u"Card_tbl"_s, u"Photo"_s, 1, 2).has_value());
    waitFor(afterCases + 1);
    ASSERT_EQ(ready.count(), afterCases + 1);

    // A column named with what a text format would replace is read by its own name.
    const QString oddName = u"Pic %3 %1"_s;
    ASSERT_TRUE(db.cardDatabase().AddColumn(oddName, u"BLOB"_s));
    ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET \"Pic %3 %1\" = ? WHERE INDEX_ = 1"_s, {png}));
    const int before = int(ready.count());
    EXPECT_FALSE(thumbnails.thumbnail(u"Card_tbl"_s, oddName, 1, 2).has_value());
    waitFor(before + 1);
    const auto odd = thumbnails.thumbnail(u"Card_tbl"_s, oddName, 1, 2);
    ASSERT_TRUE(odd.has_value());
    EXPECT_FALSE(odd->isNull());
}

// Picture reads wait for the database lock. While a long read holds it, however many
// pictures the grid asks for, Qt's shared pool (on which the painter fills) keeps
// threads free; once the lock is let go every picture arrives.
TEST_F(RecordWindowTest, PictureReadsWaitingForTheDatabaseLeaveQtsPoolFree)
{
    RecordThumbnails thumbnails(db.cardDatabase(), 512);
    QSignalSpy ready(&thumbnails, &RecordThumbnails::thumbnailReady);
    const int asked = 2 * QThreadPool::globalInstance()->maxThreadCount() + 2;
    std::atomic<bool> held = false, release = false;
    std::thread holder([&] {
        DbLock lock;
        held = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int index = 1; index <= asked; ++index)
        EXPECT_FALSE(thumbnails.thumbnail(u"Card_tbl"_s, u"Photo"_s, index, 1).has_value());
    QSemaphore ran;
    QThreadPool::globalInstance()->start([&ran] { ran.release(); });
    EXPECT_TRUE(ran.tryAcquire(1, 5000)) << "Qt's pool had no thread free while the pictures waited";
    release = true;
    holder.join();
    QElapsedTimer timer;
    timer.start();
    while (ready.count() < asked && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ready.count(), asked);
}

TEST_F(RecordWindowTest, TableDroppedMeanwhileGivesAMessageAndAnEmptyGrid)
{
    ASSERT_TRUE(db.LoadDBData());
    run(u"DROP TABLE Card_tbl"_s);
    db.recordsChanged();
    prompts.clear();
    EXPECT_TRUE(db.LoadDBData());
    EXPECT_EQ(prompts.keys(), QStringList{u"M0123"_s});
    EXPECT_EQ(view.rowCount, 2);
    EXPECT_TRUE(view.windows.last().rows.isEmpty());
}

} // namespace
