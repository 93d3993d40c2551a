// The keys read ahead beside an open's file work: read on a connection of their own, so
// the card connection may close meanwhile, and taken once, only for the query and the
// records they were read for; a commit held meanwhile is waited out with the window served.

#include "database/KeyPrefetch.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include "HeldSyncVfs.h"
#include "TempFolder.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

const SqlStatement kKeys{u"SELECT INDEX_ FROM Desk_tbl ORDER BY INDEX_ DESC"_s, {}};

} // namespace

TEST(KeyPrefetch, TheKeysAreTakenOnceForTheirQueryAndRecordsWhileTheCardConnectionIsClosed)
{
    TempFolder folder;
    SQLiteWrapper database(SQLiteWrapper::Role::CardDatabase);
    ASSERT_TRUE(database.Open(folder.file(u"card.db"_s), u"Desk_tbl"_s));
    ASSERT_TRUE(database.PrepareQuery(u"CREATE TABLE Desk_tbl (INDEX_ INTEGER PRIMARY KEY, NAME TEXT)"_s));
    ASSERT_TRUE(database.PrepareQuery(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                      "INSERT INTO Desk_tbl SELECT i, 'Person ' || i FROM n"_s));
    std::vector<qint64> expected;
    for (qint64 key = 5000; key >= 1; --key)
        expected.push_back(key);

    KeyPrefetch prefetch;
    prefetch.start(database, kKeys, 7);
    // The Backup copy closes the card connection while the keys are read.
    ASSERT_TRUE(database.Close());
    const auto keys = prefetch.take(kKeys, 7);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(*keys, expected);
    EXPECT_EQ(prefetch.take(kKeys, 7), nullptr) << "taken twice";

    // Records written since, or another query (a filter, a sort): read anew, not taken.
    ASSERT_TRUE(database.Open(folder.file(u"card.db"_s), u"Desk_tbl"_s));
    prefetch.start(database, kKeys, 7);
    EXPECT_EQ(prefetch.take(kKeys, 8), nullptr);
    prefetch.start(database, kKeys, 7);
    EXPECT_EQ(prefetch.take({u"SELECT INDEX_ FROM Desk_tbl ORDER BY NAME"_s, {}}, 7), nullptr);
    // A read that failed (no such table) gives nothing.
    const SqlStatement wrong{u"SELECT INDEX_ FROM Missing_tbl"_s, {}};
    prefetch.start(database, wrong, 7);
    EXPECT_EQ(prefetch.take(wrong, 7), nullptr);
    // Nothing to read from a closed connection.
    ASSERT_TRUE(database.Close());
    prefetch.start(database, kKeys, 7);
    EXPECT_EQ(prefetch.take(kKeys, 7), nullptr);
}

// The card database's commit held at its sync by another writer, as a slow disk keeps it:
// the keys' read waits it out with the window served, and takes the keys once it goes on.
TEST(KeyPrefetch, TheWaitForTheKeysServesTheWindowWhileACommitIsHeld)
{
    HeldSyncVfs::install();
    TempFolder folder;
    SQLiteWrapper database(SQLiteWrapper::Role::CardDatabase);
    ASSERT_TRUE(database.Open(folder.file(u"card.db"_s), u"Desk_tbl"_s));
    ASSERT_TRUE(database.PrepareQuery(u"CREATE TABLE Desk_tbl (INDEX_ INTEGER PRIMARY KEY, NAME TEXT)"_s));
    ASSERT_TRUE(database.PrepareQuery(u"INSERT INTO Desk_tbl VALUES (1, 'One'), (2, 'Two')"_s));

    HeldSyncVfs::holdNextDatabaseSync();
    const HeldSyncVfs::LetGoAtEnd letGoAtEnd;
    std::thread writer([&] {
        database.writeOnOwnConnection(
            [](SQLiteWrapper &own) { return own.PrepareQuery(u"INSERT INTO Desk_tbl VALUES (3, 'Three')"_s); });
    });
    ASSERT_TRUE(HeldSyncVfs::waitUntilHeld());
    // The window's events: the commit goes on only once a few were served.
    int served = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (++served == 5)
            HeldSyncVfs::letGo();
    });
    tick.start(10);
    KeyPrefetch prefetch;
    prefetch.start(database, kKeys, 7);
    const auto keys = prefetch.take(kKeys, 7);
    tick.stop();
    writer.join();
    EXPECT_GE(served, 5) << "the commit was not waited for with the window served";
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(*keys, (std::vector<qint64>{3, 2, 1}));
}
