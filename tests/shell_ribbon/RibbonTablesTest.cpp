/*
 * Pins the ribbon's static tables and its text helpers to known values, without building any
 * widget. The layout, icon strip and state tables are read through static accessors and checked
 * for totals, order, unique ids and selected entries. The parsing and term-swapping helpers run
 * over small case lists. The numbers are the tables' contract, so a deliberate change to a table
 * needs the matching number changed here as well.
 */
#include "shell/ribbon/PanelTerms.h"
#include "shell/ribbon/RibbonIconStrips.h"
#include "shell/ribbon/RibbonLayoutTable.h"
#include "shell/ribbon/RibbonStateTable.h"
#include "shell/ribbon/RibbonText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

TEST(RibbonText, TriplesAndPlainCaptions)
{
    struct Case
    {
        const char *name;
        QString text;
        QString caption, toolTip, keyTip;
        bool hasParts;
    };
    // Text order is tooltip, caption, key tip, while the expected columns start with the caption.
    // One comma is enough to set hasParts, so ",," reports parts although every string in it is
    // empty. "Home" has no comma and becomes a caption with no tooltip at all.
    const std::vector<Case> cases{
        {"tooltip, caption, key tip", QStringLiteral("Open a project,Open,O"), QStringLiteral("Open"),
         QStringLiteral("Open a project"), QStringLiteral("O"), true},
        {"empty caption part falls back to the tooltip", QStringLiteral("Open a project,,O"),
         QStringLiteral("Open a project"), QStringLiteral("Open a project"), QStringLiteral("O"), true},
        {"no comma: the caption alone", QStringLiteral("Home"), QStringLiteral("Home"), QString(), QString(), false},
        {"two parts: no key tip", QStringLiteral("Tip,Cap"), QStringLiteral("Cap"), QStringLiteral("Tip"), QString(), true},
        {"parts beyond the third are ignored", QStringLiteral("T,C,K,extra"), QStringLiteral("C"), QStringLiteral("T"),
         QStringLiteral("K"), true},
        {"empty text", QString(), QString(), QString(), QString(), false},
        {"only commas", QStringLiteral(",,"), QString(), QString(), QString(), true},
    };
    for (const Case &c : cases) {
        // The trace puts the case name into each failure message, since one line checks all the
        // rows.
        SCOPED_TRACE(c.name);
        const RibbonText text = RibbonText::parse(c.text);
        EXPECT_EQ(text.caption, c.caption);
        EXPECT_EQ(text.toolTip, c.toolTip);
        EXPECT_EQ(text.keyTip, c.keyTip);
        EXPECT_EQ(text.hasParts, c.hasParts);
    }
}

TEST(RibbonLayoutTable, EightTabsFortyTwoGroupsAndAllPlacements)
{
    const auto &tabs = RibbonLayoutTable::tabs();
    EXPECT_EQ(tabs.size(), 8u);
    // Placements are counted per group, so a control id that sits in two groups would count twice
    // towards the 167.
    size_t placements = 0;
    int lastTabIndex = 0;
    for (const RibbonGroupSpec &group : RibbonLayoutTable::groups()) {
        SCOPED_TRACE(group.groupId);
        const auto tab = std::find(tabs.begin(), tabs.end(), group.tabId);
        // A group with an unknown tab id must stop the test here, because the position computed
        // below would otherwise be that of the end iterator.
        ASSERT_NE(tab, tabs.end());
        // Groups come tab by tab, in the tabs' order.
        EXPECT_GE(int(tab - tabs.begin()), lastTabIndex);
        // Remembering the last position turns the check into a non-decreasing order. Positions 0,
        // 0, 1 pass, while 0, 1, 0 fails at the third group because 0 is less than 1.
        lastTabIndex = int(tab - tabs.begin());
        EXPECT_FALSE(group.controls.empty());
        placements += group.controls.size();
    }
    EXPECT_EQ(RibbonLayoutTable::groups().size(), 42u);
    EXPECT_EQ(placements, 167u);
}

TEST(RibbonLayoutTable, GalleryItemForEveryShapeKind)
{
    // The items do not follow the kinds by a fixed offset: kind 2 gives 1429, 3 gives 1431 and 4
    // gives 1430. Kinds on either side of the range 0 to 7 give 0, which -1 and 8 check.
    const std::vector<std::pair<int, int>> cases{{0, 1438}, {1, 1439}, {2, 1429}, {3, 1431}, {4, 1430},
                                                 {5, 1441}, {6, 1425}, {7, 1426}, {-1, 0},   {8, 0}};
    for (const auto &[kind, item] : cases) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(RibbonLayoutTable::galleryItemForShapeKind(kind), item);
    }
}

TEST(RibbonIconStrips, ThirtyEightStripsOfTwoSizes)
{
    const auto &strips = RibbonIconStrips::strips();
    EXPECT_EQ(strips.size(), 38u);
    std::set<int> ids;
    for (const RibbonIconStrip &strip : strips) {
        SCOPED_TRACE(strip.stripId);
        EXPECT_TRUE(strip.size == 16 || strip.size == 32);
        // The set drops repeats, so its size equals the number of strips only when no id occurs
        // twice.
        ids.insert(strip.stripId);
    }
    EXPECT_EQ(ids.size(), strips.size()) << "every strip id once";
    // The large language strip has no entry for 1232.
    const auto large = std::find_if(strips.begin(), strips.end(), [](const auto &s) { return s.stripId == 2251; });
    // Stops before the iterator is dereferenced if strip 2251 is gone from the table.
    ASSERT_NE(large, strips.end());
    EXPECT_EQ(std::count(large->commands.begin(), large->commands.end(), 1232), 0);
}

namespace {

// The enabled state a state gives a command, or -1 when the state leaves it alone.
int enabledIn(int state, int id)
{
    // The first entry for an id decides; a second entry for the same id in one state would not be
    // seen here.
    for (const RibbonStateChange &change : RibbonStateTable::changes(state))
        if (change.id == id)
            return change.enabled ? 1 : 0;
    return -1;
}

} // namespace

TEST(RibbonStateTable, EnabledStatePerStateAndCommand)
{
    struct Case
    {
        int id;
        int state0, state2, state3, state4;
    };
    // Each row holds an id and its result in states 0, 2, 3 and 4. Row 1070 reads: disabled in 0,
    // enabled in 2, disabled in 3, left alone in 4. Among these rows only 1179 is touched by state
    // 4, and 1177 is touched by none of the four.
    const std::vector<Case> cases{
        {1173, 0, 0, 1, -1}, {1170, 0, 0, 1, -1}, {1181, 0, 0, 1, -1}, {1166, 0, 0, 1, -1},
        {1070, 0, 1, 0, -1}, {1072, 0, 0, 1, -1}, {1415, 0, 0, 1, -1}, {1414, 0, 0, 0, -1},
        {2379, 0, 0, 1, -1}, {1176, 0, 0, 1, -1}, {1179, -1, 1, 1, 1},  {2211, 0, 0, 0, -1},
        {2331, 0, 0, 0, -1}, {1248, 0, 0, 1, -1}, {1410, 0, 0, 0, -1},  {1188, 0, 0, 0, -1},
        {2208, 0, 0, 0, -1}, {2209, 0, 0, 0, -1}, {1177, -1, -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(enabledIn(0, c.id), c.state0);
        EXPECT_EQ(enabledIn(2, c.id), c.state2);
        EXPECT_EQ(enabledIn(3, c.id), c.state3);
        EXPECT_EQ(enabledIn(4, c.id), c.state4);
    }
    // States without a table entry, including a negative one, must give an empty list rather than
    // fail.
    for (int state : {1, 5, 6, -1}) {
        SCOPED_TRACE(state);
        EXPECT_TRUE(RibbonStateTable::changes(state).empty());
    }
}

TEST(RibbonStateTable, FlagsTypesAndTheFilterCheckMark)
{
    for (int state : {0, 2, 3, 4})
        for (const RibbonStateChange &change : RibbonStateTable::changes(state)) {
            SCOPED_TRACE(testing::Message() << "state " << state << " id " << change.id);
            // The one exception to the manual flag: state 3 still disables 1188, as its row above
            // shows, but with flags 0.
            const bool backToUpdates = state == 3 && change.id == 1188;
            EXPECT_EQ(change.flags, backToUpdates ? 0 : int(Ribbon::ManualUpdate));
            // The comparison works both ways: 1170 in state 2 must clear its check mark, and no
            // other change in the four states may do so.
            EXPECT_EQ(change.uncheck, state == 2 && change.id == 1170);
            const Ribbon::ControlType expected = (change.id == 2211 || change.id == 2331) ? Ribbon::ControlType::SplitButton
                                                 : (change.id == 2208 || change.id == 2209) ? Ribbon::ControlType::Popup
                                                                                            : Ribbon::ControlType::Button;
            EXPECT_EQ(change.type, expected);
        }
}

TEST(PanelTerms, SwapInAllThreeLetterCases)
{
    struct Case
    {
        const char *name;
        QString text, from, to, expected;
    };
    // One call replaces the term as given, in lower case and in upper case, and the replacement
    // takes the matching case. An empty search term must return the text untouched.
    const std::vector<Case> cases{
        {"as written", QStringLiteral("Overlay Panel"), QStringLiteral("Overlay"), QStringLiteral("Varnish"),
         QStringLiteral("Varnish Panel")},
        {"lower case", QStringLiteral("print the overlay"), QStringLiteral("Overlay"), QStringLiteral("Varnish"),
         QStringLiteral("print the varnish")},
        {"upper case", QStringLiteral("OVERLAY ON"), QStringLiteral("Overlay"), QStringLiteral("Varnish"),
         QStringLiteral("VARNISH ON")},
        {"all three at once", QStringLiteral("Overlay overlay OVERLAY"), QStringLiteral("Overlay"),
         QStringLiteral("Varnish"), QStringLiteral("Varnish varnish VARNISH")},
        {"term absent", QStringLiteral("Colour"), QStringLiteral("Overlay"), QStringLiteral("Varnish"),
         QStringLiteral("Colour")},
        {"empty term changes nothing", QStringLiteral("Colour"), QString(), QStringLiteral("Varnish"),
         QStringLiteral("Colour")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelTerms::swap(c.text, c.from, c.to), c.expected);
    }
    // Of the three ribbon types tried, 9 selects the second term, while 0 and its neighbour 8 do
    // not.
    EXPECT_TRUE(PanelTerms::usesTermB(9));
    EXPECT_FALSE(PanelTerms::usesTermB(0));
    EXPECT_FALSE(PanelTerms::usesTermB(8));
}
