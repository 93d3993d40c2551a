// The template wizard's rules: where a click chooses a card type, the summary of an
// encoding kind and the printer chosen in advance.

#include "shell/templates/TemplateWizardRules.h"

#include "simulators/spooler/SpoolerTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace TemplateWizard;

// A 400 x 300 page at (100, 50): centre (300, 200); the quarters end 2 pixels before
// the centre lines and before the right and bottom edges.
TEST(TemplateWizardRules, ClickChoosesTheQuarterOutsideTheGaps)
{
    const RECT page{100, 50, 500, 350};
    // The expected value is 1 top left, 2 top right, 3 bottom left, 4 bottom right and 0 for no
    // choice. Across, the left quarter covers x 100 to 297, the gap starts at 300 - 2 = 298, the
    // right quarter starts at 302 and its strip at 500 - 2 = 498. Downwards the same holds around
    // 200, with the bottom strip from 348.
    const struct
    {
        const char *where;
        POINT click;
        int cardType;
    } cases[] = {
        {"top left corner", {100, 50}, 1},
        {"last pixel before the gap", {297, 197}, 1},
        {"in the vertical gap", {298, 100}, 0},
        {"centre", {300, 200}, 0},
        {"first pixel after the gap", {302, 100}, 2},
        {"right strip", {498, 100}, 0},
        {"bottom left", {100, 347}, 3},
        {"bottom strip", {100, 348}, 0},
        {"bottom right", {497, 347}, 4},
        {"horizontal gap", {400, 199}, 0},
        {"left of the page", {99, 100}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(cardTypeAt(page, c.click), c.cardType);
    }
}

TEST(TemplateWizardRules, SummaryAndFlagsFollowTheEncodingKind)
{
    // The summary lists magnetic (W0029), contact (W0030) and contactless (W0031) in that order,
    // while the flags are initialised in the reverse order. Kind 6 is magnetic and contact: W0029,
    // W0030 and {false, true, true}. Kind 1 has a text of its own and no flag.
    const struct
    {
        int kind;
        QStringList summary;
        EncodingFlags flags; // contactless, contact, magnetic
    } cases[] = {
        {1, {QStringLiteral("W0028")}, {false, false, false}},
        {2, {QStringLiteral("W0030")}, {false, true, false}},
        {3, {QStringLiteral("W0030"), QStringLiteral("W0031")}, {true, true, false}},
        {4, {QStringLiteral("W0031")}, {true, false, false}},
        {5, {QStringLiteral("W0029")}, {false, false, true}},
        {6, {QStringLiteral("W0029"), QStringLiteral("W0030")}, {false, true, true}},
        {7, {QStringLiteral("W0029"), QStringLiteral("W0030"), QStringLiteral("W0031")}, {true, true, true}},
        {8, {QStringLiteral("W0029"), QStringLiteral("W0031")}, {true, false, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(encodingSummaryIds(c.kind), c.summary);
        const EncodingFlags flags = encodingFlags(c.kind);
        EXPECT_EQ(flags.contactless, c.flags.contactless);
        EXPECT_EQ(flags.contact, c.flags.contact);
        EXPECT_EQ(flags.magnetic, c.flags.magnetic);
    }
    EXPECT_EQ(encodingTiles().front().kind, 1) << "Blank is the first tile";
    // The number of sides changes between types 2 and 3, while the orientation alternates: odd
    // types share W0024 and even ones W0025. Type 4 therefore gives W0027 and W0025.
    const QString sides[] = {sidesTextId(1), sidesTextId(2), sidesTextId(3), sidesTextId(4)};
    const QString orientations[] = {orientationTextId(1), orientationTextId(2), orientationTextId(3), orientationTextId(4)};
    EXPECT_EQ(QStringList(std::begin(sides), std::end(sides)),
              (QStringList{QStringLiteral("W0026"), QStringLiteral("W0026"), QStringLiteral("W0027"), QStringLiteral("W0027")}));
    EXPECT_EQ(QStringList(std::begin(orientations), std::end(orientations)),
              (QStringList{QStringLiteral("W0024"), QStringLiteral("W0025"), QStringLiteral("W0024"), QStringLiteral("W0025")}));
}

TEST(TemplateWizardRules, PrinterChosenInAdvance)
{
    using namespace PrinterAttribute;
    // listed decides first: the last entry that is exactly Default wins, whatever reread says.
    // Only without one does reread count, and the first readable entry lacking EnableDevq is
    // taken. In the second case Default | Local is not exact and entry 0 is queued, so the result
    // is 1.
    const struct
    {
        const char *what;
        QList<uint32_t> listed;
        QList<std::optional<uint32_t>> reread;
        int chosen;
    } cases[] = {
        {"the last plain default", {Default, Local, Default}, {Local, Local, Local}, 2},
        {"a default with more bits is no plain default", {Default | Local, Local}, {Local | EnableDevq, Local}, 1},
        {"the first without queued printing", {Local, Local, Local}, {Local | EnableDevq, Local, Local}, 1},
        {"an unreadable printer is passed over", {Local, Local}, {std::nullopt, Local}, 1},
        {"none fits: the first entry", {Local | EnableDevq}, {Local | EnableDevq}, 0},
        {"no printer: the laser entry", {}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // With nothing suitable the result is 0, even for empty lists, so a caller needs at least
        // one entry to select.
        EXPECT_EQ(preselectedPrinter(c.listed, c.reread), c.chosen);
    }
}

} // namespace
