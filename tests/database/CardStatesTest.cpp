// The one answer to what a person's card is: a card at a printer outranks one waiting,
// both outrank a hold and a mark; a mark written or a hold after a job was queued leaves
// that job out, and a job's end or a release takes back what it said.

#include "database/CardStates.h"

#include <gtest/gtest.h>

namespace {

using Kind = CardStates::Kind;
using Place = CardStates::Place;

} // namespace

TEST(CardStatesTest, EachRecordHasOneAnswer)
{
    CardStates states;
    const int jobA = 0, jobB = 0, jobC = 0;
    states.jobAt(&jobA, 1, QStringLiteral("P1"), QStringLiteral("Record 1: Ada (P1)"), Place::Queued);
    states.jobAt(&jobB, 1, QStringLiteral("P2"), QStringLiteral("Record 1: Ada (P2)"), Place::AtPrinter);
    EXPECT_EQ(states.cardOf(1).kind, Kind::AtPrinter);
    EXPECT_EQ(states.cardOf(1).printer, QStringLiteral("P2"));
    states.jobAt(&jobB, 1, QStringLiteral("P2"), {}, Place::Done);
    EXPECT_EQ(states.cardOf(1).kind, Kind::Waiting);
    EXPECT_EQ(states.cardOf(1).line, QStringLiteral("Record 1: Ada (P1)"));

    // Marked while queued: the job is left out, and the record reads printed; not by its
    // own result's mark (handed over again after a failure).
    states.markWritten(1, true, &jobA);
    EXPECT_FALSE(states.printedSinceQueued(&jobA));
    states.markWritten(1, true);
    EXPECT_TRUE(states.printedSinceQueued(&jobA));
    EXPECT_EQ(states.cardOf(1).kind, Kind::Printed);
    states.jobGone(&jobA);
    states.markWritten(1, false);
    EXPECT_EQ(states.cardOf(1, true).kind, Kind::NotPrinted) << "the mark this session wrote wins over the one read";

    // A hold outlasts every job and the mark read; only a written mark or a release ends it.
    states.jobAt(&jobC, 2, QStringLiteral("P1"), {}, Place::Queued);
    states.hold(2);
    EXPECT_TRUE(states.printedSinceQueued(&jobC));
    states.jobGone(&jobC);
    EXPECT_EQ(states.cardOf(2).kind, Kind::Held);
    EXPECT_EQ(states.held(), QSet<qint64>{2});
    states.release(2);
    EXPECT_EQ(states.cardOf(2, true).kind, Kind::NotPrinted);
    states.hold(3);
    states.markWritten(3, true);
    EXPECT_EQ(states.cardOf(3).kind, Kind::Printed);
    EXPECT_TRUE(states.held().isEmpty());
    EXPECT_EQ(states.cardOf(4, true).kind, Kind::Printed) << "a record this session never touched reads as read";
}

// A record changed while its cards wait or are at a printer: those cards carry the values
// they were sent with, a card queued after the change does not, and the change answers
// with the card the record has so that it can be told.
TEST(CardStatesTest, AChangeReachesOnlyTheCardsSentBeforeIt)
{
    CardStates states;
    const int waiting = 0, atPrinter = 0, other = 0, later = 0;
    states.jobAt(&waiting, 1, QStringLiteral("P1"), QStringLiteral("Record 1: Ada (P1)"), Place::Queued);
    states.jobAt(&atPrinter, 1, QStringLiteral("P2"), QStringLiteral("Record 1: Ada (P2)"), Place::AtPrinter);
    states.jobAt(&other, 2, QStringLiteral("P1"), QStringLiteral("Record 2: Bo (P1)"), Place::Queued);
    const CardStates::Card told = states.edited(1);
    EXPECT_EQ(told.kind, Kind::AtPrinter);
    EXPECT_EQ(told.line, QStringLiteral("Record 1: Ada (P2)"));
    EXPECT_TRUE(states.editedSinceQueued(&waiting));
    EXPECT_TRUE(states.editedSinceQueued(&atPrinter));
    EXPECT_FALSE(states.editedSinceQueued(&other));
    states.jobAt(&later, 1, QStringLiteral("P1"), QStringLiteral("Record 1: Ada Neu (P1)"), Place::Queued);
    EXPECT_FALSE(states.editedSinceQueued(&later)) << "a card queued after the change carries the new values";
    states.jobAt(&atPrinter, 1, QStringLiteral("P2"), {}, Place::AtPrinter);
    EXPECT_TRUE(states.editedSinceQueued(&atPrinter)) << "a job's next state forgot the change";
    EXPECT_EQ(states.edited(3).kind, Kind::NotPrinted);
}

// An edit is a change only to the cards whose carried values the record no longer holds
// (the judge is the same-person rule's): Modify with nothing changed told the operator
// of a change, and the run's end invited a second card. A card whose values the record
// holds again is unchanged once more.
TEST(CardStatesTest, AnEditChangesOnlyTheCardsWhoseValuesDiffer)
{
    using Fields = CardStates::Fields;
    const Fields ada = {{QStringLiteral("NAME"), QStringLiteral("Ada")}};
    const struct
    {
        const char *name;
        QString recordHolds;
        bool changed;
    } cases[] = {
        {"nothing changed", QStringLiteral("Ada"), false},
        {"the name corrected", QStringLiteral("Ada Lovelace"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CardStates states;
        const int waiting = 0;
        states.jobAt(&waiting, 1, QStringLiteral("P1"), QStringLiteral("Record 1: Ada (P1)"), Place::Queued, ada);
        QList<Fields> judged;
        const CardStates::Card told = states.edited(1, [&](const Fields &carried) {
            judged.append(carried);
            return carried.value(0).second != c.recordHolds;
        });
        EXPECT_EQ(judged, QList<Fields>{ada}) << "the card was not judged by the values it carries";
        EXPECT_EQ(told.kind, c.changed ? Kind::Waiting : Kind::NotPrinted);
        EXPECT_EQ(states.editedSinceQueued(&waiting), c.changed);
    }
    CardStates states;
    const int waiting = 0;
    states.jobAt(&waiting, 1, QStringLiteral("P1"), QStringLiteral("Record 1: Ada (P1)"), Place::Queued, ada);
    states.edited(1, [](const Fields &) { return true; });
    states.edited(1, [](const Fields &) { return false; });
    EXPECT_FALSE(states.editedSinceQueued(&waiting)) << "changed back, the card is the record's again";
}

// An edit told while a card waited was forgotten when the card failed and its clear was
// written: the Retry then printed it unnamed. The failed job stays known, with its edit,
// until it leaves its queue.
TEST(CardStatesTest, AnEditFollowsAFailedCardThroughItsRetry)
{
    CardStates states;
    const int job = 0;
    const QString line = QStringLiteral("Record 1: Ada (P1)");
    states.jobAt(&job, 1, QStringLiteral("P1"), line, Place::Queued);
    EXPECT_EQ(states.edited(1).kind, Kind::Waiting);
    states.jobAt(&job, 1, QStringLiteral("P1"), line, Place::AtPrinter);
    states.jobAt(&job, 1, QStringLiteral("P1"), line, Place::Failed);
    states.markWritten(1, false, &job);
    states.resultWritten(&job, false);
    states.jobAt(&job, 1, QStringLiteral("P1"), line, Place::Queued);
    EXPECT_TRUE(states.editedSinceQueued(&job)) << "the Retry's card was taken for one sent after the edit";
    EXPECT_EQ(states.cardOf(1).kind, Kind::Waiting);
    // An edit while it lies failed reaches it too.
    const int other = 0;
    states.jobAt(&other, 2, QStringLiteral("P1"), QStringLiteral("Record 2: Bo (P1)"), Place::Failed);
    states.resultWritten(&other, false);
    EXPECT_EQ(states.edited(2).kind, Kind::NotPrinted) << "a failed card is not told as one sent";
    EXPECT_TRUE(states.editedSinceQueued(&other));
    states.jobGone(&other);
    EXPECT_FALSE(states.editedSinceQueued(&other)) << "a job gone from its queue is forgotten";
}

// A card that came out is printed until the mark writer tells of its mark, whatever
// becomes of its job meanwhile (taken out of the queue, gone); one that failed answers
// as the record's mark does. Each ends with the writer's word for that result alone.
TEST(CardStatesTest, AResultAnswersUntilItsMarkIsWritten)
{
    CardStates states;
    const int printed = 0, queuedBefore = 0, failed = 0;
    states.jobAt(&queuedBefore, 1, QStringLiteral("P2"), QStringLiteral("Record 1: Ada (P2)"), Place::Queued);
    states.jobAt(&printed, 1, QStringLiteral("P1"), QStringLiteral("Record 1: Ada (P1)"), Place::AtPrinter);
    states.jobAt(&printed, 1, QStringLiteral("P1"), QStringLiteral("Record 1: Ada (P1)"), Place::CameOut);
    EXPECT_TRUE(states.printedSinceQueued(&queuedBefore)) << "a second card of a person whose card is out";
    states.jobGone(&queuedBefore);
    const CardStates::Card out = states.cardOf(1);
    EXPECT_EQ(out.kind, Kind::Printed);
    EXPECT_EQ(out.line, QStringLiteral("Record 1: Ada (P1)"));
    EXPECT_EQ(states.treatedAsPrinted(), QSet<qint64>{1});
    // Taken out of the queue and freed: still out.
    states.jobAt(&printed, 1, QStringLiteral("P1"), {}, Place::Done);
    states.jobGone(&printed);
    EXPECT_EQ(states.cardOf(1).kind, Kind::Printed);
    // A word of a failed result is not this one's: the card stays out.
    states.resultWritten(&printed, false);
    EXPECT_EQ(states.cardOf(1).kind, Kind::Printed);
    // Refused: held as printed; the result no longer answers.
    states.hold(1, &printed);
    states.resultWritten(&printed, true);
    EXPECT_EQ(states.cardOf(1).kind, Kind::Held);
    states.release(1);
    EXPECT_EQ(states.cardOf(1).kind, Kind::NotPrinted);
    EXPECT_TRUE(states.treatedAsPrinted().isEmpty());

    // Failed, told twice (its box, then its result): one clear to wait for. Until it is
    // written the record reads as its mark does; a Retry waits as any card.
    states.jobAt(&failed, 2, QStringLiteral("P1"), QStringLiteral("Record 2: Bo (P1)"), Place::AtPrinter);
    states.markWritten(2, true, &failed);
    states.jobAt(&failed, 2, QStringLiteral("P1"), QStringLiteral("Record 2: Bo (P1)"), Place::Failed);
    states.jobAt(&failed, 2, QStringLiteral("P1"), QStringLiteral("Record 2: Bo (P1)"), Place::Failed);
    EXPECT_EQ(states.cardOf(2).kind, Kind::Printed) << "the mark its start wrote";
    EXPECT_TRUE(states.treatedAsPrinted().isEmpty());
    states.jobAt(&failed, 2, QStringLiteral("P1"), QStringLiteral("Record 2: Bo (P1)"), Place::Queued);
    EXPECT_EQ(states.cardOf(2).kind, Kind::Waiting);
    states.markWritten(2, false, &failed);
    states.resultWritten(&failed, false);
    EXPECT_EQ(states.cardOf(2).kind, Kind::Waiting);
    states.jobAt(&failed, 2, QStringLiteral("P1"), {}, Place::Done);
    EXPECT_EQ(states.cardOf(2, true).kind, Kind::NotPrinted) << "the clear this session wrote";
}

// The card database replaced under the open project (restored, imported, closed): the
// marks written before are not what the file holds, so its marks decide again; a card
// waiting, one out with its mark unwritten and a hold are kept.
TEST(CardStatesTest, AReplacedDatabaseIsReadAgainAndTheCardsInPrintKeepTheirStates)
{
    CardStates states;
    const int waiting = 0, out = 0;
    states.markWritten(1, true);
    states.markWritten(2, false);
    states.jobAt(&waiting, 3, QStringLiteral("P1"), QStringLiteral("Record 3: Cy (P1)"), Place::Queued);
    states.jobAt(&out, 4, QStringLiteral("P1"), QStringLiteral("Record 4: Di (P1)"), Place::CameOut);
    states.hold(5);
    states.databaseReplaced();
    const struct
    {
        qint64 record;
        bool markedInFile;
        Kind expected;
    } cases[] = {
        {1, false, Kind::NotPrinted}, {2, true, Kind::Printed}, {3, true, Kind::Waiting},
        {4, false, Kind::Printed},    {5, false, Kind::Held},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(states.cardOf(c.record, c.markedInFile).kind, c.expected);
    }
}

// A deleted record's key starts afresh for a newcomer: no written mark, no hold, and no
// card of the deleted person answers for it, even one that says where it is next. Only
// a card waiting or at a printer keeps a record from a delete.
TEST(CardStatesTest, ADeletedKeyIsANewcomers)
{
    CardStates states;
    const int atPrinter = 0, newcomers = 0;
    states.markWritten(1, true);
    states.hold(2);
    states.jobAt(&atPrinter, 3, QStringLiteral("P1"), QStringLiteral("Record 3: Cy (P1)"), Place::AtPrinter);
    states.jobAt(&newcomers, 4, QStringLiteral("P2"), QStringLiteral("Record 4: Di (P2)"), Place::Queued);
    const QList<CardStates::Card> inRun = states.cardsInRun({1, 2, 3, 4, 5});
    ASSERT_EQ(inRun.size(), 2);
    EXPECT_EQ(inRun[0].line, QStringLiteral("Record 3: Cy (P1)"));
    EXPECT_EQ(inRun[1].line, QStringLiteral("Record 4: Di (P2)"));

    const quint64 before = states.deletions();
    for (const qint64 record : {1, 2, 3})
        states.deleted(record);
    EXPECT_EQ(states.cardOf(1, false).kind, Kind::NotPrinted);
    EXPECT_EQ(states.cardOf(2, false).kind, Kind::NotPrinted);
    EXPECT_TRUE(states.held().isEmpty());
    states.jobAt(&atPrinter, 3, QStringLiteral("P1"), QStringLiteral("Record 3: Cy (P1)"), Place::AtPrinter);
    EXPECT_EQ(states.cardOf(3).kind, Kind::NotPrinted) << "the deleted person's card answers for the key";
    EXPECT_TRUE(states.cardsInRun({1, 2, 3}).isEmpty());
    for (const qint64 record : {1, 3})
        EXPECT_TRUE(states.deletedSince(record, before)) << record;
    EXPECT_FALSE(states.deletedSince(4, before));
    EXPECT_FALSE(states.deletedSince(3, states.deletions())) << "a card queued after the delete is the newcomer's";
}
