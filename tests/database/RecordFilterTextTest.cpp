// The record grid's filter text and paging decisions: conditions built by ADD, filter
// texts parsed into bound terms (hostile text never reaches SQL as text), and the record
// window chosen after a scroll pauses.

#include "database/RecordFilterText.h"
#include "database/RecordPaging.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// NAME differs from its column FIRST NAME, so a term that kept the design field's name instead of
// the column would show up in the comparisons. AGE is spelled the same on both sides and could not
// show that. Photo is bound too, but its kind 11 is not a text kind, which is why a condition on
// it ends in M0011 like an unbound field.
QList<BindingEntry> bindings()
{
    // Design field, table column, width, kind: two text fields and a picture.
    return {{u"NAME"_s, u"FIRST NAME"_s, 100, 10, 10, 0},
            {u"AGE"_s, u"AGE"_s, 100, 10, 10, 0},
            {u"Photo"_s, u"Photo"_s, 100, 11, 11, 0}};
}

} // namespace

// Each refused row breaks one rule and keeps its other inputs valid, so its code can come from
// that rule alone. The repeated condition stands first of two in the text, so the duplicate check
// has to look further back than the last condition.
TEST(RecordFilterText, AddBuildsOneConditionAtATime)
{
    const struct {
        const char *what;
        QString text, conjunction, field, op, value;
        // Read just for rows without an error; a refused row is compared with its own input text.
        QString expected;
        QString error;
    } cases[] = {
        {"first condition, no conjunction needed", {}, {}, u"NAME"_s, u"="_s, u"Lee"_s, u"NAME [=] 'Lee'"_s, {}},
        {"joined by the conjunction", u"NAME [=] 'Lee'"_s, u"OR"_s, u"AGE"_s, u">"_s, u"30"_s,
         u"NAME [=] 'Lee' [OR] AGE [>] '30'"_s, {}},
        {"a filter without a conjunction stays", u"NAME [=] 'Lee'"_s, {}, u"AGE"_s, u">"_s, u"30"_s,
         u"NAME [=] 'Lee'"_s, {}},
        {"no field", {}, {}, {}, u"="_s, u"x"_s, {}, u"M0017"_s},
        {"no operator", {}, {}, u"NAME"_s, {}, u"x"_s, {}, u"M0016"_s},
        {"no value", {}, {}, u"NAME"_s, u"="_s, {}, {}, u"M0015"_s},
        {"a point fails the name rule", {}, {}, u"AGE"_s, u"="_s, u"3.5"_s, {}, u"M0014"_s},
        {"a quote fails the name rule", {}, {}, u"NAME"_s, u"="_s, u"O'Neil"_s, {}, u"M0014"_s},
        {"the same condition again", u"NAME [=] 'Lee' [AND] AGE [>] '30'"_s, u"AND"_s, u"NAME"_s, u"="_s, u"Lee"_s,
         u"NAME [=] 'Lee' [AND] AGE [>] '30'"_s, u"M0013"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const RecordFilterText::Build built = RecordFilterText::addCondition(c.text, c.conjunction, c.field, c.op, c.value);
        EXPECT_EQ(built.error, c.error);
        EXPECT_EQ(built.text, c.error.isEmpty() ? c.expected : c.text);
        // No error does not mean a change: the row that has a filter but no conjunction reports
        // none, yet adds nothing, so changed must be false there.
        EXPECT_EQ(built.changed, c.error.isEmpty() && c.expected != c.text);
    }
}

TEST(RecordFilterText, ParsesIntoBoundTermsOverTheBindings)
{
    using Join = UserFilterTerm::Join;
    const auto parsed = RecordFilterText::parse(u"NAME [=] 'Lee' [AND] AGE [>] '30'"_s, bindings());
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    // Stops the test here on a wrong count, because terms[1] is indexed below.
    ASSERT_EQ(parsed.terms.size(), 2);
    EXPECT_EQ(RecordFilterText::describe(parsed.terms), u"FIRST NAME = 'Lee' AND AGE > '30'"_s)
        << "the field reaches SQL as its binding's column";
    EXPECT_EQ(parsed.terms[1].op, SqlOperator::Greater);
    // The quotes belong to the filter text and are not part of the value; describe puts them back
    // for display.
    EXPECT_EQ(parsed.terms[1].value, u"30"_s) << "bound as text";

    const struct {
        const char *what;
        QString text;
        QString error;
        // The first term carries Join::And although nothing precedes it. Refused texts expect an
        // empty list, even "NAME [=] 'x' [AND]", whose first condition is complete: a filter is
        // taken whole or not at all.
        QList<UserFilterTerm> terms;
    } cases[] = {
        {"typed LIKE keeps its wildcards", u"NAME [LIKE] '%a%'"_s, {}, {{Join::And, u"FIRST NAME"_s, SqlOperator::Like, u"%a%"_s}}},
        {"lower-case words", u"NAME [like] 'L%' [or] AGE [<>] 5"_s, {},
         {{Join::And, u"FIRST NAME"_s, SqlOperator::Like, u"L%"_s}, {Join::Or, u"AGE"_s, SqlOperator::NotEqual, u"5"_s}}},
        {"a doubled quote inside a quoted value", u"NAME [=] 'O''Neil'"_s, {},
         {{Join::And, u"FIRST NAME"_s, SqlOperator::Equal, u"O'Neil"_s}}},
        {"an empty text removes the filter", u"  "_s, {}, {}},
        {"field not among the text bindings", u"SURNAME [=] 'x'"_s, u"M0011"_s, {}},
        {"picture field", u"Photo [=] 'x'"_s, u"M0011"_s, {}},
        {"field names are case-sensitive", u"name [=] 'x'"_s, u"M0011"_s, {}},
        {"no operator", u"NAME 'x'"_s, u"M0012"_s, {}},
        {"operator first", u"[=] 'x'"_s, u"M0012"_s, {}},
        {"trailing conjunction", u"NAME [=] 'x' [AND]"_s, u"M0012"_s, {}},
        {"no value", u"NAME [=]"_s, u"M0015"_s, {}},
        {"statement after the value", u"NAME [=] 'x'; DELETE FROM Card_tbl"_s, u"M0014"_s, {}},
        {"comment after the value", u"NAME [=] 'x' --"_s, u"M0014"_s, {}},
        {"quote left open", u"NAME [=] 'x"_s, u"M0014"_s, {}},
        {"quote inside a bare value", u"NAME [=] x' OR '1'='1"_s, u"M0014"_s, {}},
        {"hostile field text", u"NAME\"; DROP TABLE Card_tbl; -- [=] 'x'"_s, u"M0011"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = RecordFilterText::parse(c.text, bindings());
        EXPECT_EQ(result.error, c.error);
        // Must stop the test on a mismatch, since the loop below indexes the result by the
        // expected size.
        ASSERT_EQ(result.terms.size(), c.terms.size());
        for (qsizetype i = 0; i < c.terms.size(); ++i) {
            EXPECT_EQ(result.terms[i].join, c.terms[i].join);
            EXPECT_EQ(result.terms[i].column, c.terms[i].column);
            EXPECT_EQ(result.terms[i].op, c.terms[i].op);
            EXPECT_EQ(result.terms[i].value, c.terms[i].value);
        }
    }
}

// Going down, a window is due once 15 or fewer records remain below the top row, and it starts 2
// above that row: top 35 of {0, 50} leaves 15 and gives {33, 83}, while top 34 leaves 16 and gives
// none. Going up, it starts 35 above, held at 0: top 200 gives 165, top 20 gives 0.
TEST(RecordPaging, LoadsNearAnEdgeOnly)
{
    const struct {
        const char *what;
        // oldTop and newTop give the direction, top the distance. In the last row newTop 40 would
        // leave 10 records and load, but top 20 leaves 30, so nothing is loaded.
        int oldTop, newTop, top;
        RecordWindow current;
        std::optional<RecordWindow> expected;
    } cases[] = {
        {"down from the first page", 10, 40, 40, {0, 50}, RecordWindow{38, 88}},
        {"down, still clear of the end", 10, 30, 34, {0, 50}, std::nullopt},
        {"down, exactly 15 from the end", 10, 35, 35, {0, 50}, RecordWindow{33, 83}},
        {"up to the first page", 130, 20, 20, {100, 150}, RecordWindow{0, 50}},
        {"up, 33 records above the top", 300, 200, 200, {190, 240}, RecordWindow{165, 215}},
        {"up, still clear of the beginning", 130, 120, 120, {100, 150}, std::nullopt},
        {"no movement counts as up", 60, 60, 60, {100, 150}, RecordWindow{25, 75}},
        {"the top row read later decides", 10, 40, 20, {0, 50}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RecordPaging::nextWindow(c.oldTop, c.newTop, c.top, c.current), c.expected);
    }
}

// nextWindow is not told the record count, so its window can run past the end; clampWindow settles
// that. The window is shifted rather than cut while 50 records exist: {38, 88} of 70 becomes {20,
// 70}.
TEST(RecordPaging, WindowsAreHeldToTheRecords)
{
    const struct {
        RecordWindow wanted;
        int count;
        RecordWindow expected;
    } cases[] = {
        {{38, 88}, 30, {0, 30}},     // fewer than 50 records: all of them
        {{38, 88}, 70, {20, 70}},    // past the end: the last 50
        {{38, 88}, 100000, {38, 88}},
        {{-15, 35}, 100000, {0, 50}},
        {{0, 50}, 0, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(RecordPaging::clampWindow(c.wanted, c.count), c.expected);
    }
}
