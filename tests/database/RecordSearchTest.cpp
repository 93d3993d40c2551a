// Record look-ups and the three searches: text found literally in every text column
// (quotes, "%", "_" and quoted names included), hits placed by their position in the
// record query, the record number search and the printed-mark search.

#include "ProjectFixture.h"

#include "foundation/sqlite/DbLock.h"

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace {

using namespace Qt::StringLiterals;

class RecordSearchTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(db.OpenDatabase());
        run(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, \"FIRST NAME\" TEXT, "
            "\"it's\" TEXT, Photo BLOB, Photo_CONFIG TEXT)"_s);
        // key, printed, print information, name, note, picture, settings
        run(uR"(INSERT INTO Card_tbl VALUES
            (10, '*', '', 'an', 'Anna', x'616E', 'plain'),
            (20, NULL, '', 'Jan', '50% off', NULL, 'an in settings'),
            (30, '', '', 'O''Brien', 'a_b', NULL, NULL),
            (40, '*', '', 'Zed', 'axb', NULL, NULL))"_s);
        ASSERT_TRUE(db.CheckDBFieldInfo());
        db.m_bindings = {{u"Name"_s, u"FIRST NAME"_s, 1500, 10, 10, 0}, {u"Photo"_s, u"Photo"_s, 1500, 11, 11, 0}};
    }
    void run(const QString &sql) { ASSERT_TRUE(db.cardDatabase().PrepareQuery(sql)) << sql.toStdString(); }
};

TEST_F(RecordSearchTest, TextIsFoundLiterallyInEveryTextColumn)
{
    const struct
    {
        const char *what;
        QString text;
        QStringList hits;
    } cases[] = {
        {"letters in any case, two columns of one record", u"an"_s,
         {u"1|FIRST NAME|an"_s, u"2|FIRST NAME|Jan"_s, u"1|it's|Anna"_s, u"2|Photo_CONFIG|an in settings"_s}},
        {"a quote", u"O'Brien"_s, {u"3|FIRST NAME|O'Brien"_s}},
        {"a percent sign is no wildcard", u"50%"_s, {u"2|it's|50% off"_s}},
        {"an underscore is no wildcard", u"a_b"_s, {u"3|it's|a_b"_s}},
        {"a backslash", u"\\"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        QStringList hits{u"left from before"_s};
        EXPECT_EQ(db.SearchRecordText(c.text, hits), !c.hits.isEmpty());
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(prompts.keys(), c.hits.isEmpty() ? QStringList{u"M0019"_s} : QStringList());
    }
}

TEST_F(RecordSearchTest, HitsFollowTheRecordQuery)
{
    // Sorted by name ascending (upper case before lower case) and filtered to printed
    // records: Zed is record 1, "an" record 2, and Jan (not printed) is never reported.
    db.m_bindings[0].sortState = 1;
    db.m_printFilter = 1;
    QStringList hits;
    EXPECT_TRUE(db.SearchRecordText(u"an"_s, hits));
    EXPECT_EQ(hits, (QStringList{u"2|FIRST NAME|an"_s, u"2|it's|Anna"_s}));
    // A user filter hides a record even where it matches.
    db.m_printFilter = 0;
    db.m_userFilter = {{UserFilterTerm::Join::And, u"FIRST NAME"_s, SqlOperator::NotEqual, u"Jan"_s}};
    EXPECT_TRUE(db.SearchRecordText(u"Jan"_s, hits) == false);
    EXPECT_TRUE(hits.isEmpty());
}

// Each sort makes a new record order: a search right after it places its hits by the
// new order, with the card keys close together or far apart.
TEST_F(RecordSearchTest, HitsRightAfterEachSortTakeTheNewOrder)
{
    const struct {
        const char *what;
        QString record; // one more record
        QStringList bySort[3];
    } cases[] = {
        {"keys close together, one below zero",
         u"(-5, NULL, '', 'Dan', NULL, NULL, NULL)"_s,
         {{u"1|FIRST NAME|Dan"_s, u"2|FIRST NAME|an"_s, u"3|FIRST NAME|Jan"_s, u"2|it's|Anna"_s,
           u"3|Photo_CONFIG|an in settings"_s},
          // ascending: Dan, Jan, O'Brien, Zed, an (capitals first)
          {u"1|FIRST NAME|Dan"_s, u"5|FIRST NAME|an"_s, u"2|FIRST NAME|Jan"_s, u"5|it's|Anna"_s,
           u"2|Photo_CONFIG|an in settings"_s},
          {u"5|FIRST NAME|Dan"_s, u"1|FIRST NAME|an"_s, u"4|FIRST NAME|Jan"_s, u"1|it's|Anna"_s,
           u"4|Photo_CONFIG|an in settings"_s}}},
        {"keys far apart",
         u"(9000000, NULL, '', 'Nan', NULL, NULL, NULL)"_s,
         {{u"1|FIRST NAME|an"_s, u"2|FIRST NAME|Jan"_s, u"5|FIRST NAME|Nan"_s, u"1|it's|Anna"_s,
           u"2|Photo_CONFIG|an in settings"_s},
          // ascending: Jan, Nan, O'Brien, Zed, an
          {u"5|FIRST NAME|an"_s, u"1|FIRST NAME|Jan"_s, u"2|FIRST NAME|Nan"_s, u"5|it's|Anna"_s,
           u"1|Photo_CONFIG|an in settings"_s},
          {u"1|FIRST NAME|an"_s, u"5|FIRST NAME|Jan"_s, u"4|FIRST NAME|Nan"_s, u"1|it's|Anna"_s,
           u"5|Photo_CONFIG|an in settings"_s}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run(u"DELETE FROM Card_tbl WHERE INDEX_ NOT IN (10, 20, 30, 40)"_s);
        run(u"INSERT INTO Card_tbl VALUES "_s + c.record);
        db.recordsChanged();
        // Twice round: a sort state met again is a new snapshot all the same.
        for (const int sortState : {0, 1, 2, 0, 1, 2}) {
            SCOPED_TRACE(sortState);
            db.m_bindings[0].sortState = sortState;
            QStringList hits;
            EXPECT_TRUE(db.SearchRecordText(u"an"_s, hits));
            EXPECT_EQ(hits, c.bySort[sortState]);
        }
    }
}

// A project can come from anywhere: card keys at both ends of the 64-bit range (and a
// few between) are placed as any others, in either order.
TEST_F(RecordSearchTest, KeysAtBothEndsOfTheRangeAreFound)
{
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    const struct
    {
        const char *what;
        QList<qint64> keys; // named k0, k1, ... in this order
    } cases[] = {
        {"both ends", {lowest, highest}},
        {"both ends and a few between", {lowest, lowest + 1, -1, 0, 10, highest - 1, highest}},
        {"the lowest end alone", {lowest, lowest + 1, lowest + 2}},
        {"the highest end alone", {highest - 2, highest - 1, highest}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run(u"DELETE FROM Card_tbl"_s);
        for (qsizetype k = 0; k < c.keys.size(); ++k)
            run(u"INSERT INTO Card_tbl VALUES (%1, NULL, '', 'k%2', NULL, NULL, NULL)"_s.arg(c.keys[k]).arg(k));
        db.recordsChanged();
        // By key, then by name descending: k<last> is record 1.
        for (const int sortState : {0, 2}) {
            SCOPED_TRACE(sortState);
            db.m_bindings[0].sortState = sortState;
            for (qsizetype k = 0; k < c.keys.size(); ++k) {
                const qsizetype number = sortState == 0 ? k + 1 : c.keys.size() - k;
                QStringList hits;
                EXPECT_TRUE(db.SearchRecordText(u"k%1"_s.arg(k), hits));
                EXPECT_EQ(hits, QStringList{u"%1|FIRST NAME|k%2"_s.arg(number).arg(k)});
            }
        }
    }
}

// The search reads the table off the window's thread: while another thread holds the
// database, the window's event loop keeps running (here: a timer that lets it go).
TEST_F(RecordSearchTest, TheWindowIsServedWhileASearchWaitsForTheDatabase)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool served = false;
    std::thread holder([&] {
        DbLock lock;
        std::unique_lock guard(mutex);
        held = true;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(5), [&] { return served; });
    });
    {
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return held; });
    }
    QTimer::singleShot(0, [&] {
        const std::lock_guard guard(mutex);
        served = true;
        changed.notify_all();
    });
    QStringList hits;
    EXPECT_TRUE(db.SearchRecordText(u"an"_s, hits));
    holder.join();
    EXPECT_TRUE(served) << "the window's loop did not run while the search waited";
    EXPECT_EQ(hits.size(), 4);
}

TEST_F(RecordSearchTest, PrintedMarkSearch)
{
    QStringList hits;
    EXPECT_TRUE(db.SearchPrintMark(1, hits));
    EXPECT_EQ(hits, (QStringList{u"1|FIRST NAME|an"_s, u"4|FIRST NAME|Zed"_s}));
    EXPECT_TRUE(db.SearchPrintMark(0, hits));
    EXPECT_EQ(hits, (QStringList{u"2|FIRST NAME|Jan"_s, u"3|FIRST NAME|O'Brien"_s}));
    // The grid shows printed records only: looking for unprinted ones finds nothing at once.
    db.m_printFilter = 1;
    prompts.clear();
    EXPECT_FALSE(db.SearchPrintMark(0, hits));
    EXPECT_EQ(prompts.keys(), QStringList{u"M0019"_s});
}

TEST_F(RecordSearchTest, EmptyTableHasNothingToSearch)
{
    run(u"DELETE FROM Card_tbl"_s);
    db.recordsChanged();
    QStringList hits;
    EXPECT_FALSE(db.SearchRecordText(u"an"_s, hits));
    EXPECT_FALSE(db.SearchPrintMark(1, hits));
    EXPECT_EQ(prompts.keys(), (QStringList{u"M0059"_s, u"M0059"_s}));
}

TEST_F(RecordSearchTest, GoToRecordByNumber)
{
    run(u"DELETE FROM Card_tbl WHERE INDEX_ = 40"_s);
    db.recordsChanged();
    const struct
    {
        int number;
        bool shown;
        int row;
    } cases[] = {{4, true, 4}, {5, false, 4}, {0, true, 2}, {2, true, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        prompts.clear();
        EXPECT_EQ(db.GoToRecord(c.number), c.shown);
        EXPECT_EQ(db.m_currentRow, c.row);
        EXPECT_EQ(prompts.keys(), c.shown ? QStringList() : QStringList{u"M0019"_s});
    }
}

TEST_F(RecordSearchTest, ValuesAreReadByKeyThroughTheBinding)
{
    EXPECT_EQ(db.GetRecordValue(u"FIRST NAME"_s, 30), u"O'Brien");
    EXPECT_EQ(db.GetRecordValue(u"it's"_s, 20), u"50% off");
    EXPECT_EQ(db.GetRecordValue(u"FIRST NAME"_s, 99), QString());
    // Every kind reads the table, whatever the grid shows; no binding gives nothing.
    EXPECT_EQ(db.GetFieldValue(u"Name"_s, 10, 5, 20), u"Jan");
    EXPECT_EQ(db.GetFieldValue(u"Photo"_s, 11, 2, 10), u"an");
    EXPECT_EQ(db.GetFieldValue(u"Unbound"_s, 10, 2, 10), QString());
}

} // namespace
