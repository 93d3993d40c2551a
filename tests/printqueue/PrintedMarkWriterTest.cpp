// The printed-mark writer's own rules: marks written in the order they came, one
// refused mark costing no other its own, another thread's open transaction never
// joined, nothing added left unwritten when the writer goes, a deleted record's card
// marking nobody, and a failure leaving a mark set by hand.

#include "CardTable.h"
#include "HeldDatabase.h"

#include "printqueue/PrintedMarkWriter.h"
#include "printqueue/VantaPrintJob.h"

#include "database/CardStates.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct WriterFixture
{
    WriterFixture() : cards(folder.file(QStringLiteral("card.db")), 3)
    {
        EXPECT_TRUE(database.Open(folder.file(QStringLiteral("card.db")), QStringLiteral("Card_tbl")));
    }
    ~WriterFixture() { database.Close(); }

    static PrintedMarkWriter::Entry mark(qint64 index, const char *value)
    {
        return {index, QString::fromUtf8(value), {}, nullptr, QStringLiteral("INDEX_ %1").arg(index)};
    }

    TempFolder folder;
    CardTable cards;
    SQLiteWrapper database{SQLiteWrapper::Role::CardDatabase};
};

TEST(PrintedMarkWriter, MarksQueuedTogetherAreWrittenInOrderAndARefusedOneCostsNoOther)
{
    WriterFixture f;
    // Record 1002 refuses any change of its mark.
    ASSERT_TRUE(f.database.PrepareQuery(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE OF PRTMARK ON Card_tbl WHEN NEW.INDEX_ = 1002 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    PrintedMarkWriter writer(f.database);
    {
        // Held, the writer waits with its first mark: the others queue up behind it and
        // are written as one batch.
        HeldDatabase held(f.folder.file(QStringLiteral("card.db")));
        ASSERT_TRUE(held.holding());
        writer.add(WriterFixture::mark(1001, "*"));
        writer.add(WriterFixture::mark(1003, "*"));
        writer.add(WriterFixture::mark(1002, "*"));
        writer.add(WriterFixture::mark(1003, ""));
        writer.add(WriterFixture::mark(1001, "*"));
        EXPECT_FALSE(writer.written());
    }
    writer.waitUntilWritten();
    EXPECT_TRUE(writer.written());
    EXPECT_EQ(f.cards.marks(), QStringList({QStringLiteral("*"), QString(), QString()}));
    QStringList refused;
    for (const PrintedMarkWriter::Outcome &outcome : writer.takeOutcomes()) {
        if (!outcome.marked)
            refused.append(outcome.card);
    }
    EXPECT_EQ(refused, QStringList{QStringLiteral("INDEX_ 1002")});
    EXPECT_TRUE(writer.takeOutcomes().isEmpty()) << "each outcome is taken once";
}

// A transaction another thread has open may still roll back: a mark joining it would be
// lost with it, the writer believing it written.
TEST(PrintedMarkWriter, AnotherWritesTransactionIsWaitedOutNotJoined)
{
    WriterFixture f;
    PrintedMarkWriter writer(f.database);
    ASSERT_TRUE(f.database.BeginTransaction());
    ASSERT_TRUE(f.database.PrepareQuery(QStringLiteral("UPDATE Card_tbl SET NAME = 'gone' WHERE INDEX_ = 1001")));
    writer.add(WriterFixture::mark(1002, "*"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(writer.written()) << "the mark went into the other transaction";
    ASSERT_TRUE(f.database.RollBack());
    writer.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList({QString(), QStringLiteral("*"), QString()}));
    EXPECT_EQ(f.cards.column("SELECT NAME FROM Card_tbl WHERE INDEX_ = 1001"), QStringList{QStringLiteral("Card 1")});
}

TEST(PrintedMarkWriter, WhatWasAddedIsWrittenBeforeTheWriterGoes)
{
    WriterFixture f;
    // Another connection holds the database: the marks are still waiting when the writer goes.
    HeldDatabase held(f.folder.file(QStringLiteral("card.db")));
    ASSERT_TRUE(held.holding());
    {
        PrintedMarkWriter writer(f.database);
        for (qint64 index = 1001; index <= 1003; ++index)
            writer.add(WriterFixture::mark(index, "*"));
        held.letGo();
    }
    EXPECT_EQ(f.cards.marks(), QStringList(3, QStringLiteral("*")));
}

// A card queued before its record was deleted is nobody's: its result neither sets nor
// clears the mark of a record given the key since, and it is named; the owner hears
// nothing of it. A card of the newcomer is marked as any other.
TEST(PrintedMarkWriter, AResultOfADeletedRecordsCardChangesNoNewcomer)
{
    WriterFixture f;
    // 1001's newcomer is marked already; 1003's is not.
    ASSERT_TRUE(f.database.PrepareQuery(QStringLiteral("UPDATE Card_tbl SET PRTMARK = '*' WHERE INDEX_ = 1001")));
    const auto states = std::make_shared<CardStates>();
    const auto result = [&](qint64 index, const char *value, quint64 queuedAt) {
        PrintedMarkWriter::Entry entry = WriterFixture::mark(index, value);
        entry.settledJob = std::make_shared<VantaPrintJob>(QStringLiteral("P1"), index, 1);
        entry.cardStates = states;
        entry.deletionsWhenQueued = queuedAt;
        return entry;
    };
    PrintedMarkWriter writer(f.database);
    // The results wait before their commit until both records are deleted.
    std::promise<void> deleted;
    const std::shared_future<void> told = deleted.get_future().share();
    writer.setBeforeCommitHook([told](const PrintedMarkWriter::Entry &) { told.wait(); });
    const quint64 queued = states->deletions();
    writer.add(result(1001, "", queued));  // failed
    writer.add(result(1003, "*", queued)); // printed
    writer.add(result(1002, "*", queued)); // a record no one deleted
    states->deleted(1001);
    states->deleted(1003);
    deleted.set_value();
    writer.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList({QStringLiteral("*"), QStringLiteral("*"), QString()}));
    QStringList named;
    for (const PrintedMarkWriter::Outcome &outcome : writer.takeOutcomes()) {
        if (outcome.recordDeleted)
            named.append(outcome.card);
    }
    EXPECT_EQ(named, QStringList({QStringLiteral("INDEX_ 1001"), QStringLiteral("INDEX_ 1003")}));
    EXPECT_EQ(states->cardOf(1001, true).kind, CardStates::Kind::Printed) << "the failed card cleared the newcomer";
    EXPECT_EQ(states->cardOf(1003, false).kind, CardStates::Kind::NotPrinted) << "the printed card marked the newcomer";

    writer.add(result(1003, "*", states->deletions()));
    writer.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList(3, QStringLiteral("*")));
}

// A card that fails after its record was marked by hand leaves that mark, where another
// failed card's mark is cleared; the owner keeps the record printed.
TEST(PrintedMarkWriter, AFailureLeavesAMarkSetByHand)
{
    WriterFixture f;
    ASSERT_TRUE(f.database.PrepareQuery(QStringLiteral("UPDATE Card_tbl SET PRTMARK = '*'")));
    const auto states = std::make_shared<CardStates>();
    states->markedByHand(1002, true);
    PrintedMarkWriter writer(f.database);
    for (const qint64 index : {1001, 1002}) {
        PrintedMarkWriter::Entry failed = WriterFixture::mark(index, "");
        failed.settledJob = std::make_shared<VantaPrintJob>(QStringLiteral("P1"), index, 1);
        failed.cardStates = states;
        failed.markedByHand = index == 1002;
        writer.add(std::move(failed));
    }
    writer.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList({QString(), QStringLiteral("*"), QStringLiteral("*")}));
    EXPECT_EQ(states->cardOf(1001, true).kind, CardStates::Kind::NotPrinted);
    EXPECT_EQ(states->cardOf(1002, false).kind, CardStates::Kind::Printed);
}

} // namespace

namespace {

// Closing the card database: the commit under way finishes, the marks waiting behind it
// are not written (refused for the reason given, their records held as printed), and a
// mark added after the close is written again as any other; with no commit under way,
// the close refuses nothing.
TEST(PrintedMarkWriter, AtACloseTheCommitUnderWayFinishesAndTheMarksBehindItAreHeld)
{
    WriterFixture f;
    auto states = std::make_shared<CardStates>();
    PrintedMarkWriter writer(f.database);
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, letGo = false;
    writer.setBeforeCommitHook([&](const PrintedMarkWriter::Entry &entry) {
        if (entry.recordIndex != 1001)
            return;
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return letGo; });
    });
    const auto add = [&](qint64 index) {
        PrintedMarkWriter::Entry entry = WriterFixture::mark(index, "*");
        entry.cardStates = states;
        writer.add(entry);
    };
    add(1001);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    add(1002);
    add(1003);
    writer.refuseWaiting(QStringLiteral("closed"));
    {
        std::lock_guard lock(mutex);
        letGo = true;
    }
    changed.notify_all();
    writer.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList({QStringLiteral("*"), QString(), QString()}));
    QStringList told;
    for (const PrintedMarkWriter::Outcome &outcome : writer.takeOutcomes())
        told.append(outcome.card + u' ' + (outcome.marked ? QStringLiteral("written") : outcome.reason));
    EXPECT_EQ(told, QStringList({QStringLiteral("INDEX_ 1001 written"), QStringLiteral("INDEX_ 1002 closed"),
                                 QStringLiteral("INDEX_ 1003 closed")}));
    EXPECT_EQ(states->held(), (QSet<qint64>{1002, 1003}));

    add(1002);
    writer.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList({QStringLiteral("*"), QStringLiteral("*"), QString()}));
    EXPECT_EQ(states->held(), QSet<qint64>{1003});

    writer.refuseWaiting(QStringLiteral("closed"));
    add(1003);
    writer.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList(3, QStringLiteral("*")));
    EXPECT_TRUE(states->held().isEmpty());
}

} // namespace
