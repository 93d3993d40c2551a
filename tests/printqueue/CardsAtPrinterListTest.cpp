// The list of cards at a printer beside a project: each hand-over listed by what the card
// is (record, printer, Print press), a result taking out the earliest listing, a printed
// card whose mark was refused kept on the list, a list that cannot be written told before
// the card goes; and the open's judgement of what a list names, card by card.

#include "CardTable.h"
#include "HeldDatabase.h"

#include "printqueue/HandedCards.h"
#include "printqueue/PrintedMarkWriter.h"
#include "printqueue/VantaPrintJob.h"

#include "database/CardsLeftAtPrinter.h"
#include "database/HandedCardsFile.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "platform/win/NoLinkFile.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace {

using namespace Qt::StringLiterals;

const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

struct ListFixture
{
    ListFixture() : cards(folder.file(u"card.db"_s), 4, "NO")
    {
        EXPECT_TRUE(database.Open(folder.file(u"card.db"_s), u"Card_tbl"_s));
        EXPECT_TRUE(database.PrepareQuery(u"UPDATE Card_tbl SET NO = CAST(INDEX_ - 1000 AS TEXT)"_s));
    }
    ~ListFixture() { database.Close(); }

    // The card of record 1000 + n as a run queues it.
    PrintJobRef job(int n, uint64_t run = 7) const
    {
        auto card = std::make_shared<VantaPrintJob>(kPrinter, 1000 + n, run);
        card->addFieldItem(std::make_unique<JobFieldItem>(u"NAME"_s, u"Card %1"_s.arg(n), run));
        card->addFieldItem(std::make_unique<JobFieldItem>(u"NO"_s, QString::number(n), run));
        card->addFieldItem(std::make_unique<JobFieldItem>(u"PHOTO_CONFIG"_s, u"0,0,100"_s, run));
        card->setHandedCardsList(folder.path(), list());
        return card;
    }
    QString list() const { return HandedCardsFile::pathFor(folder.path(), u"Desk"_s); }
    QList<HandedCardsFile::Card> listed() const
    {
        QString reason;
        const auto read = HandedCardsFile::read(folder.path(), list(), &reason);
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        return read.value_or(QList<HandedCardsFile::Card>());
    }
    // Each listed card as "record:printed".
    QStringList listedKeys() const
    {
        QStringList keys;
        for (const HandedCardsFile::Card &card : listed())
            keys.append(u"%1:%2"_s.arg(card.recordIndex)
                            .arg(card.printed  ? u"printed"_s
                                 : card.failed ? u"failed"_s
                                               : u"at printer"_s));
        return keys;
    }

    TempFolder folder;
    CardTable cards;
    SQLiteWrapper database{SQLiteWrapper::Role::CardDatabase};
};

} // namespace

// The card is known by what it is: a Retry lists it a second time, and the first
// attempt's result takes out only the first listing, whenever it is recorded. The same
// record printed by another Print press is another card.
TEST(CardsAtPrinterList, ARetriedCardStaysListedAfterTheFirstAttemptsResult)
{
    ListFixture f;
    const PrintJobRef card = f.job(2);
    const PrintJobRef again = f.job(2, 8);
    ASSERT_TRUE(HandedCards::handedOver(*card));
    ASSERT_TRUE(HandedCards::handedOver(*again));
    ASSERT_TRUE(HandedCards::handedOver(*card)); // the Retry
    ASSERT_EQ(f.listed().size(), 3);
    const HandedCardsFile::Card first = f.listed().value(0);
    EXPECT_EQ(first.fields, (QList<std::pair<QString, QString>>{{u"NAME"_s, u"Card 2"_s}, {u"NO"_s, u"2"_s}}))
        << "the picture settings say nothing of the person";
    EXPECT_EQ(first.run, 7u);
    EXPECT_LT(first.sequence, f.listed().value(2).sequence);

    HandedCards::settled(*card); // the first attempt's failure
    ASSERT_EQ(f.listed().size(), 2);
    EXPECT_EQ(f.listed().value(0).run, 8u);
    EXPECT_GT(f.listed().value(1).sequence, first.sequence) << "the retried card left the list";
    HandedCards::settled(*card);
    HandedCards::settled(*again);
    EXPECT_FALSE(QFileInfo::exists(f.list())) << "the list goes with its last card";
}

// The mark writer takes a card off the list once its mark is written; a printed card
// whose mark the database refuses stays listed, as printed, and a failed card whose
// mark could not be cleared stays listed as failed, as an open leaves such a card, so the
// next open clears the mark (listed as a card of unknown fate, the next open named it
// printed). A Retry handed over while the writer is held stays listed after the first
// attempt's result is written.
TEST(CardsAtPrinterList, TheMarkWriterKeepsARefusedPrintedCardListed)
{
    ListFixture f;
    ASSERT_TRUE(f.database.PrepareQuery(
        u"CREATE TRIGGER refuse BEFORE UPDATE OF PRTMARK ON Card_tbl WHEN NEW.INDEX_ IN (1002, 1004) "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    const PrintJobRef printed = f.job(1), refused = f.job(2), retried = f.job(3), failed = f.job(4);
    for (const PrintJobRef &card : {printed, refused, retried, failed})
        ASSERT_TRUE(HandedCards::handedOver(*card));
    PrintedMarkWriter writer(f.database);
    const auto entry = [](const PrintJobRef &card, const char *mark) {
        return PrintedMarkWriter::Entry{card->recordIndex(), QString::fromLatin1(mark), {}, card, u"card"_s};
    };
    {
        DbLock held;
        writer.add(entry(printed, "*"));
        writer.add(entry(refused, "*"));
        writer.add(entry(retried, ""));
        writer.add(entry(failed, ""));
        ASSERT_TRUE(HandedCards::handedOver(*retried));
    }
    writer.waitUntilWritten();
    EXPECT_EQ(f.listedKeys(), (QStringList{u"1002:printed"_s, u"1004:failed"_s, u"1003:at printer"_s}));
    EXPECT_EQ(f.cards.marks(), (QStringList{u"*"_s, QString(), QString(), QString()}));
}

// A failed card is listed as failed while its mark's clear is committed, so a program
// killed then has the next open clear the mark; written, the clear takes it off the list.
TEST(CardsAtPrinterList, AFailedCardIsListedAsFailedUntilItsClearIsWritten)
{
    ListFixture f;
    ASSERT_TRUE(f.database.PrepareQuery(u"UPDATE Card_tbl SET PRTMARK = '*' WHERE INDEX_ = 1001"_s));
    const PrintJobRef failed = f.job(1), next = f.job(2);
    for (const PrintJobRef &card : {failed, next})
        ASSERT_TRUE(HandedCards::handedOver(*card));
    PrintedMarkWriter writer(f.database);
    QStringList atCommit;
    writer.setBeforeCommitHook([&](const PrintedMarkWriter::Entry &) { atCommit = f.listedKeys(); });
    writer.add({1001, QString(), {}, failed, u"card"_s});
    writer.waitUntilWritten();
    EXPECT_EQ(atCommit, (QStringList{u"1001:failed"_s, u"1002:at printer"_s}));
    EXPECT_EQ(f.listedKeys(), QStringList{u"1002:at printer"_s});
    EXPECT_EQ(f.cards.marks().value(0), QString());
}

// The open after a failed card's clear was cut short: the mark its record still has is
// cleared and the card named nowhere; one cleared before the end is left alone; a later
// card of the record (a Retry) decides its mark; a clear the database refuses keeps the
// card listed, as failed, with the database's reason.
TEST(CardsAtPrinterList, TheOpenClearsTheMarkOfACardThatFailedBeforeTheEnd)
{
    ListFixture f;
    ASSERT_TRUE(f.database.PrepareQuery(u"UPDATE Card_tbl SET PRTMARK = '*' WHERE INDEX_ IN (1001, 1003, 1004)"_s));
    ASSERT_TRUE(f.database.PrepareQuery(
        u"CREATE TRIGGER refuse BEFORE UPDATE OF PRTMARK ON Card_tbl WHEN NEW.INDEX_ = 1003 "
        "BEGIN SELECT RAISE(ABORT, 'refused here'); END"_s));
    using Card = HandedCardsFile::Card;
    const auto card = [](qint64 index, quint64 sequence, bool failed) {
        Card card{index, kPrinter, {u"Card %1"_s.arg(index - 1000)}, 7, sequence, {{u"Name"_s, u"Card %1"_s.arg(index - 1000)}}};
        card.failed = failed;
        return card;
    };
    const QList<Card> listed = {card(1001, 1, true), card(1002, 2, true), card(1003, 3, true), card(1004, 4, true),
                                card(1004, 5, false)};
    const CardsLeftAtPrinter::Report report =
        CardsLeftAtPrinter::mark(f.database, u"Card_tbl"_s, u"PRTMARK"_s, {{u"Name"_s, u"NAME"_s}}, listed);
    EXPECT_EQ(report.cleared, QList<Card>{listed[0]});
    EXPECT_EQ(report.notCleared, QList<Card>{listed[2]});
    EXPECT_TRUE(report.refusal.contains(u"refused here"_s)) << report.refusal.toStdString();
    EXPECT_EQ(report.alreadyMarked, QList<Card>{listed[4]});
    EXPECT_TRUE(report.marked.isEmpty() && report.refused.isEmpty() && report.notMatching.isEmpty());
    EXPECT_EQ(f.cards.marks(), (QStringList{QString(), QString(), u"*"_s, u"*"_s}));
}

// A failed card clears its record's mark only where the record is the card's person: a
// failed card of another person (a list of another project) or of a record gone leaves
// the marks as they are and is named; a list of the previous version judges by its values.
TEST(CardsAtPrinterList, AFailedCardOfAnotherPersonClearsNoMark)
{
    ListFixture f;
    ASSERT_TRUE(f.database.PrepareQuery(u"UPDATE Card_tbl SET PRTMARK = '*'"_s));
    using Card = HandedCardsFile::Card;
    const auto failed = [](qint64 index, const QString &name, bool namesFields = true) {
        Card card{index, kPrinter, {name}, 7, quint64(index), {}};
        if (namesFields)
            card.fields = {{u"Name"_s, name}};
        card.failed = true;
        return card;
    };
    const QList<Card> listed = {
        failed(1001, u"Card 1"_s),        // this project's: cleared
        failed(1002, u"Someone Else"_s),  // another person: kept
        failed(1009, u"Card 9"_s),        // no record: nothing to clear
        failed(1003, u"Card 3"_s, false), // the previous version's, its value the record's: cleared
        failed(1004, u"Card 1"_s, false), // the previous version's, another's value: kept
    };
    const CardsLeftAtPrinter::Report report =
        CardsLeftAtPrinter::mark(f.database, u"Card_tbl"_s, u"PRTMARK"_s, {{u"Name"_s, u"NAME"_s}}, listed);
    EXPECT_EQ(report.cleared, (QList<Card>{listed[0], listed[3]}));
    EXPECT_EQ(report.failedNotMatching, (QList<Card>{listed[1], listed[2], listed[4]}));
    EXPECT_TRUE(report.notCleared.isEmpty() && report.notMatching.isEmpty());
    EXPECT_EQ(f.cards.marks(), (QStringList{QString(), u"*"_s, QString(), u"*"_s}));
}

// A spooled run as the worker and the mark writer go: each card handed over before the
// previous one's result, one of four whose mark is refused and one that failed. Each card
// costs the list one wait for the disk (its hand-over); a result is noted without one.
// The list as a kill would leave it, at every step and cut at every byte of what the step
// added, reads whole and names every card still at the printer; a settled card at most
// until the next write.
TEST(CardsAtPrinterList, ACardCostsTheListOneSyncAndAKillAtAnyStepLosesNone)
{
    ListFixture f;
    ASSERT_TRUE(f.database.PrepareQuery(
        u"CREATE TRIGGER refuse BEFORE UPDATE OF PRTMARK ON Card_tbl WHEN NEW.INDEX_ = 1002 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    std::atomic<int> syncs{0};
    NoLinkFile::setSyncObserver([&](const QString &path) { syncs += path == f.list() ? 1 : 0; });
    PrintedMarkWriter writer(f.database);
    const PrintJobRef cards[] = {f.job(1), f.job(2), f.job(3), f.job(4)};
    std::set<qint64> atPrinter; // handed over, result not recorded
    std::set<qint64> mayBeListed; // atPrinter, the refused card and the settled not yet rewritten
    TempFolder killed;
    const QString killedList = HandedCardsFile::pathFor(killed.path(), u"Desk"_s);
    QByteArray before;
    const auto killHere = [&](const char *step) {
        QFile file(f.list());
        const QByteArray now = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // A write replaces the file whole in one step; a note is appended and can be cut.
        const qsizetype from = now.startsWith(before) && !before.isEmpty() ? before.size() : now.size();
        for (qsizetype cut = from; cut <= now.size(); ++cut) {
            killed.write(QFileInfo(killedList).fileName(), now.left(cut));
            QString reason;
            const auto left = HandedCardsFile::read(killed.path(), killedList, &reason);
            ASSERT_TRUE(left || now.isEmpty()) << step << " cut at " << cut << ": " << reason.toStdString();
            std::set<qint64> named;
            for (const HandedCardsFile::Card &card : left.value_or(QList<HandedCardsFile::Card>()))
                named.insert(card.recordIndex);
            for (qint64 index : atPrinter)
                EXPECT_TRUE(named.count(index)) << step << " cut at " << cut << ": lost " << index;
            for (qint64 index : named)
                EXPECT_TRUE(mayBeListed.count(index)) << step << " cut at " << cut << ": named " << index;
        }
        before = now;
    };
    const auto handOver = [&](int n) {
        ASSERT_TRUE(HandedCards::handedOver(*cards[n - 1]));
        atPrinter.insert(1000 + n);
        mayBeListed = atPrinter;
        mayBeListed.insert(1002);
        killHere("hand-over");
    };
    const auto result = [&](int n, const char *mark) {
        writer.add({1000 + n, QString::fromLatin1(mark), {}, cards[n - 1], u"card"_s});
        writer.waitUntilWritten();
        atPrinter.erase(1000 + n);
        killHere("result");
    };
    handOver(1);
    handOver(2);
    result(1, "*");
    handOver(3);
    result(2, "*"); // refused: kept as printed
    handOver(4);
    result(3, "");
    result(4, "*");
    NoLinkFile::setSyncObserver({});
    EXPECT_EQ(syncs.load(), 4) << "one sync a card";
    EXPECT_EQ(f.listedKeys(), QStringList{u"1002:printed"_s});
    EXPECT_EQ(f.cards.marks(), (QStringList{u"*"_s, QString(), QString(), u"*"_s}));
}

// The list a hand-over or a result works on is the one on the disk: written or noted
// meanwhile by another hand (the open, Clear Printed Mark), it is read again; damaged,
// it is set aside under a name that says so, its bytes kept, before the card is listed.
TEST(CardsAtPrinterList, AHandOverWorksOnTheListAsTheDiskHoldsIt)
{
    ListFixture f;
    const auto keys = [&] {
        QList<qint64> listed;
        for (const HandedCardsFile::Card &card : f.listed())
            listed.append(card.recordIndex);
        return listed;
    };
    ASSERT_TRUE(HandedCards::handedOver(*f.job(1)));
    const HandedCardsFile::Card other{1009, kPrinter, {u"Card 9"_s}, 3, 1, {{u"NAME"_s, u"Card 9"_s}}, false};
    ASSERT_TRUE(HandedCardsFile::write(f.folder.path(), f.list(), {other}));
    ASSERT_TRUE(HandedCards::handedOver(*f.job(2)));
    EXPECT_EQ(keys(), (QList<qint64>{1009, 1002}));

    ASSERT_TRUE(HandedCardsFile::note(f.folder.path(), f.list(), other, HandedCardsFile::Note::Settled));
    ASSERT_TRUE(HandedCards::handedOver(*f.job(3)));
    EXPECT_EQ(keys(), (QList<qint64>{1002, 1003}));
    HandedCards::settled(*f.job(2));
    EXPECT_EQ(keys(), QList<qint64>{1003});

    const QByteArray damaged = R"({"cards":[{"index":"1003","prin)";
    f.folder.write(QFileInfo(f.list()).fileName(), damaged);
    ASSERT_TRUE(HandedCards::handedOver(*f.job(4)));
    EXPECT_EQ(keys(), QList<qint64>{1004});
    const QStringList aside = QDir(f.folder.path()).entryList({QFileInfo(f.list()).fileName() + u".unreadable-*"_s},
                                                              QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(f.folder.path()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

// A list that cannot be written (a folder in its place) is told before the card goes on,
// naming the card, and told again only after a write succeeded in between.
TEST(CardsAtPrinterList, AListThatCannotBeWrittenIsToldAtOnceBeforeTheCard)
{
    ListFixture f;
    RecordingPrompt prompt;
    Prompts::ScopedService scoped(&prompt);
    ASSERT_TRUE(QDir().mkpath(f.list()));
    EXPECT_FALSE(HandedCards::handedOver(*f.job(1)));
    ASSERT_EQ(prompt.keys(), QStringList{u"CARDS_LIST_NOT_WRITTEN"_s});
    EXPECT_TRUE(prompt.requests().value(0).arguments.value(0).contains(QDir::toNativeSeparators(f.list())));
    EXPECT_TRUE(prompt.requests().value(0).arguments.value(1).contains(u"Card 1"_s));
    EXPECT_FALSE(HandedCards::handedOver(*f.job(2)));
    EXPECT_EQ(prompt.keys().size(), 1) << "a box a card";

    ASSERT_TRUE(QDir().rmdir(f.list()));
    EXPECT_TRUE(HandedCards::handedOver(*f.job(3)));
    ASSERT_TRUE(QFile::remove(f.list()));
    ASSERT_TRUE(QDir().mkpath(f.list()));
    EXPECT_FALSE(HandedCards::handedOver(*f.job(4)));
    EXPECT_EQ(prompt.keys().size(), 2) << "a failure after a good write was not told";
}

// The list reads back as written, new fields included; a list the previous version wrote
// (record, printer and values only) still reads.
TEST(CardsAtPrinterList, ListsOfThisAndThePreviousVersionRead)
{
    TempFolder folder;
    const QString path = HandedCardsFile::pathFor(folder.path(), u"Desk"_s);
    const QList<HandedCardsFile::Card> cards = {
        {7, kPrinter, {u"Ada"_s, u"7"_s}, 18446744073709551615u, 3, {{u"NAME"_s, u"Ada"_s}, {u"NO"_s, u""_s}}, true},
        {9007199254740993, kPrinter, {}, 1, 4, {}, false}};
    ASSERT_TRUE(HandedCardsFile::write(folder.path(), path, cards));
    QString reason;
    EXPECT_EQ(HandedCardsFile::read(folder.path(), path, &reason), std::optional(cards)) << reason.toStdString();

    folder.write(QFileInfo(path).fileName(),
                 R"({"cards":[{"index":"4","printer":"Corvel VANTA-31 Card Printer","values":["Dee","4"]}]})");
    const auto previous = HandedCardsFile::read(folder.path(), path, &reason);
    ASSERT_TRUE(previous) << reason.toStdString();
    ASSERT_EQ(previous->size(), 1);
    EXPECT_EQ(previous->value(0).recordIndex, 4);
    EXPECT_EQ(previous->value(0).values, (QStringList{u"Dee"_s, u"4"_s}));
    EXPECT_TRUE(previous->value(0).fields.isEmpty());

    folder.write(QFileInfo(path).fileName(), R"({"cards":[{"index":"4","run":"x","sequence":"1","fields":[]}]})");
    EXPECT_FALSE(HandedCardsFile::read(folder.path(), path, &reason));
    EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(path))) << reason.toStdString();
}

// The open's judgement, card by card: a card whose record holds its values is marked (or
// found marked already); one whose record holds other values, or has no record, is not
// this project's and never marked; a card of a list of the previous version, which named
// no fields, by its values among the record's texts, and one that carried no values by
// its key alone; a refused mark costs no other card its own.
TEST(CardsAtPrinterList, TheOpenMarksOnlyCardsWhoseRecordsHoldTheirValues)
{
    ListFixture f;
    ASSERT_TRUE(f.database.PrepareQuery(u"UPDATE Card_tbl SET PRTMARK = '*' WHERE INDEX_ = 1003"_s));
    ASSERT_TRUE(f.database.PrepareQuery(
        u"CREATE TRIGGER refuse BEFORE UPDATE OF PRTMARK ON Card_tbl WHEN NEW.INDEX_ = 1004 "
        "BEGIN SELECT RAISE(ABORT, 'refused here'); END"_s));
    using Card = HandedCardsFile::Card;
    const auto card = [](qint64 index, QList<std::pair<QString, QString>> fields, QStringList values = {}) {
        return Card{index, kPrinter, values, 7, quint64(index), fields, false};
    };
    const QList<Card> listed = {
        card(1001, {{u"Name"_s, u"Card 1"_s}, {u"NO"_s, u"1"_s}}),   // this project's
        card(1002, {{u"Name"_s, u"Card 9"_s}, {u"NO"_s, u"2"_s}}),   // another person
        card(1003, {{u"Name"_s, u"Card 3"_s}, {u"NO"_s, u"3"_s}}),   // marked already
        card(1004, {{u"Name"_s, u"Card 4"_s}, {u"NO"_s, u"4"_s}}),   // refused
        card(1009, {{u"Name"_s, u"Card 9"_s}}),                      // no record
        card(1002, {}, {u"Card 2"_s, u"2"_s}),                       // the previous version's
        card(1001, {}, {u"Card 1"_s, u"5"_s}),                       // the same, another person
        card(1003, {}, {}),                                          // no values: its key alone
        card(1002, {{u"PICTURE"_s, u"Card 2"_s}}),                   // a field bound to nothing now
    };
    const QHash<QString, QString> columns{{u"Name"_s, u"NAME"_s}, {u"NO"_s, u"NO"_s}};
    const CardsLeftAtPrinter::Report report =
        CardsLeftAtPrinter::mark(f.database, u"Card_tbl"_s, u"PRTMARK"_s, columns, listed);
    const auto indexes = [](const QList<Card> &cards) {
        QList<qint64> keys;
        for (const Card &card : cards)
            keys.append(card.recordIndex);
        return keys;
    };
    EXPECT_EQ(indexes(report.marked), (QList<qint64>{1001, 1002}));
    EXPECT_EQ(indexes(report.alreadyMarked), (QList<qint64>{1003, 1003}));
    EXPECT_EQ(indexes(report.refused), QList<qint64>{1004});
    EXPECT_TRUE(report.refusal.contains(u"refused here"_s)) << report.refusal.toStdString();
    EXPECT_EQ(indexes(report.notMatching), (QList<qint64>{1002, 1009, 1001, 1002}));
    EXPECT_EQ(f.cards.marks(), (QStringList{u"*"_s, u"*"_s, u"*"_s, QString()}));
}
