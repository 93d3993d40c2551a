// A statement that meets the commit of the connection of a writer's own (the printed
// marks', its sync held by the test's SQLite layer) waits it out holding no statement
// lock: not its own, nor an outer operation's, whether its step or its prepare (the
// schema not read yet) met the commit.

#include "SqliteFixture.h"

#include "HeldSyncVfs.h"

#include "foundation/sqlite/DbLock.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

using namespace Qt::StringLiterals;

using OwnWriteWaitTest = SqliteTest;

// Whether another thread takes the statement lock within the time.
bool anotherThreadTakesTheLock(std::chrono::seconds within)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < std::chrono::milliseconds(within).count()) {
        bool took = false;
        std::thread other([&] {
            took = DbLock::mutex().try_lock();
            if (took)
                DbLock::mutex().unlock();
        });
        other.join();
        if (took)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

TEST_F(OwnWriteWaitTest, AReaderHoldingAnOuterLockLetsItGoWhileItWaitsOutTheCommit)
{
    HeldSyncVfs::install();
    {
        SQLiteWrapper setup;
        ASSERT_TRUE(setup.Open(dbPath(), u"T"_s));
        ASSERT_TRUE(setup.PrepareQuery(u"CREATE TABLE T (INDEX_ INTEGER, NAME TEXT, PRTMARK TEXT);"_s));
        ASSERT_TRUE(setup.PrepareQuery(u"INSERT INTO T VALUES (1, 'One', ''), (2, 'Two', '');"_s));
        ASSERT_TRUE(setup.Close());
    }
    for (const bool schemaRead : {true, false}) {
        SCOPED_TRACE(schemaRead ? "its step meets the commit" : "its prepare meets the commit");
        SQLiteWrapper db;
        ASSERT_TRUE(db.Open(dbPath(), u"T"_s));
        if (schemaRead) {
            int count = 0;
            ASSERT_TRUE(db.PrepareQueryGetInt(u"SELECT COUNT(*) FROM T;"_s, count));
        }
        const QString mark = schemaRead ? u"*"_s : u"**"_s;
        HeldSyncVfs::holdNextDatabaseSync();
        const HeldSyncVfs::LetGoAtEnd letGoAtEnd;
        std::thread writer([&] {
            db.writeOnOwnConnection([&](SQLiteWrapper &own) { return own.WriteTextsQuietly(u"PRTMARK"_s, {{1, mark}}); });
        });
        ASSERT_TRUE(HeldSyncVfs::waitUntilHeld(std::chrono::seconds(20)));

        std::atomic<bool> outerHeld = false;
        bool read = false;
        QString seen;
        int depthAfter = -1;
        std::thread reader([&] {
            const DbLock outer;
            outerHeld = true;
            read = db.SelectRows(u"SELECT PRTMARK FROM T WHERE INDEX_ = 1;"_s, {},
                                 [&](const QVariantList &cells) { seen = cells.value(0).toString(); });
            depthAfter = DbLock::depth();
        });
        while (!outerHeld)
            std::this_thread::yield();
        EXPECT_TRUE(anotherThreadTakesTheLock(std::chrono::seconds(20)))
            << "the reader waited out the commit holding the statement lock";
        HeldSyncVfs::letGo();
        writer.join();
        reader.join();
        EXPECT_TRUE(read);
        EXPECT_EQ(seen, mark) << "the read did not come after the commit";
        EXPECT_EQ(depthAfter, 1) << "the outer lock was not taken again";
        EXPECT_EQ(m_prompt.keys(), QStringList());
        db.Close();
    }
}
