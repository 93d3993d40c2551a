// The sequence formulas a row brings: collected into the card database's shared
// sequence table as the engine takes the row, for the print window to show.

#include "EngineBench.h"
#include "EngineFakes.h"

#include "printqueue/SequenceCollection.h"

#include "database/CVantaDB.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps only the field names, in the order of the list, so a comparison checks both which fields
// were collected and their order.
QStringList namesOf(const QList<SequenceEntry> &sequences)
{
    QStringList names;
    for (const SequenceEntry &entry : sequences)
        names << entry.fieldName;
    return names;
}

} // namespace

TEST(SequenceCollection, OnlyValuesTheDatabaseTakesAsFormulasAreCollected)
{
    struct Case {
        const char *what;
        QStringList values;
        QStringList collected;
    };
    // Values pair with these names by position: in the third case the formulas at positions 0 and
    // 2 give NO and CODE, and in the last one the formula at position 3 has no name to go with.
    const QStringList names{u"NO"_s, u"NAME"_s, u"CODE"_s};
    const Case cases[] = {
        {"a formula among plain values", {uR"(=SEQ("No.%04d", 7, 100, 1))"_s, u"Ada"_s, u"X"_s}, {u"NO"_s}},
        {"\"=SEQ\" that is no formula stays a value", {u"=SEQ(broken"_s, uR"(=SEQ("%d%d", 1, 2, 1))"_s, u""_s}, {}},
        {"formulas in two fields", {uR"(=SEQ("%d", 1, 9, 1))"_s, u"Bo"_s, uR"(=SEQ("C%03d", 5, 1, -1))"_s},
         {u"NO"_s, u"CODE"_s}},
        {"a value without a field is left out", {u"1"_s, u"2"_s, u"3"_s, uR"(=SEQ("%d", 1, 9, 1))"_s}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(namesOf(SequenceCollection::collect(names, c.values)), c.collected);
    }

    // Start, end and step all differ here, so a mix-up between them would show.
    const QList<SequenceEntry> one = SequenceCollection::collect({u"NO"_s}, {uR"(=SEQ("No.%04d", 7, 100, 3))"_s});
    // Must stop the test on a wrong size, since the lines below index the first entry.
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].format, u"No.%04d"_s);
    EXPECT_EQ(one[0].start, 7);
    EXPECT_EQ(one[0].end, 100);
    EXPECT_EQ(one[0].step, 3);
    EXPECT_EQ(one[0].current, 7) << "a sequence starts at its first value";

    // The table holds ten.
    QStringList many;
    QStringList manyNames;
    // Every one of the twelve pairs is a valid formula with its own field, so only the table's
    // limit can shorten the result.
    for (int i = 0; i < 12; ++i) {
        manyNames << u"S%1"_s.arg(i);
        many << uR"(=SEQ("%d", 1, 9, 1))"_s;
    }
    EXPECT_EQ(SequenceCollection::collect(manyNames, many).size(), SequenceCollection::MaxSequences);
}

// Each row the engine takes replaces the shared table with that row's sequences.
TEST(SequenceCollection, TheEngineFillsTheSharedTableFromEachRow)
{
    SimProgramFolder folder("[P31]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n");
    RecordingManager manager;
    RecordingWindow window;
    RecordingLaser laser;
    StepClock clock;
    PrintProcess engine(folder.path(), PrintProcess::Ports{&manager, &window, &laser}, clock);
    window.engine = &engine;
    // The names have to be set before any row: a row carries bare values, and its first one is
    // known as NO only through this list.
    engine.SetFieldInfo({{u"NO"_s, QString()}, {u"NAME"_s, QString()}});

    engine.SetFieldData({4, {uR"(=SEQ("No.%04d", 7, 100, 1))"_s, u"Ada"_s}});
    EXPECT_EQ(namesOf(theVantaDB.m_sequences), QStringList{u"NO"_s});
    EXPECT_EQ(window.rows.size(), 1) << "the row still reaches the window";
    // Both values are plain text, so this row collects nothing and must leave the table empty.
    engine.SetFieldData({5, {u"No.0008"_s, u"Bo"_s}});
    EXPECT_TRUE(theVantaDB.m_sequences.isEmpty()) << "the previous row's sequences are gone";
    PrintProcess::resetForTests();
    // The table outlives this test's engine, so it is emptied here even when an expectation above
    // has failed.
    theVantaDB.m_sequences.clear();
}
