/*
 * Checks how text is split, wrapped, sized and placed, without drawing anything. A measurer with
 * fixed metrics takes the place of real fonts, so each expected number can be worked out by hand
 * and does not depend on the fonts installed. Most layout cases fill a TextLayoutInput through
 * input(), change a few of its fields and examine the lines, anchors and font that
 * TextLayout::layout returns. The last tests turn to CGTxt's font and colour rules and to the
 * replacement of font faces.
 */
#include "document/CGTxt.h"
#include "document/DesignState.h"
#include "document/FontSubstitution.h"
#include "document/TextLayout.h"
#include "document/TextMeasurer.h"

#include <gtest/gtest.h>

namespace {

// Fixed metrics: every character advances half the font height (or the requested
// average width), a line is as high as the font.
class FixedMeasurer : public TextMeasurer
{
public:
    int lineHeight(const TextFont &f) const override { return f.height; }
    int averageCharWidth(const TextFont &f) const override { return advance(f); }
    // The values are running totals, not single widths: entry i is the width of the first i + 1
    // characters. At height 20, "abc" gives 10, 20, 30.
    std::vector<int> extents(const TextFont &f, QStringView text) const override
    {
        std::vector<int> e;
        for (qsizetype i = 1; i <= text.size(); ++i)
            e.push_back(int(i) * advance(f));
        return e;
    }
    // A requested width wins over the height. The division drops the half, so heights 100 and 101
    // both advance 50, which matters for the largest height that fits; the lower limit of 1 keeps
    // tiny fonts from having no width.
    static int advance(const TextFont &f) { return f.width > 0 ? f.width : std::max(1, f.height / 2); }
};

// Fields not set here keep their initial values, and the tests change them afterwards.
TextLayoutInput input(const QString &text, RECT inner, int height = 20)
{
    TextLayoutInput in;
    in.text = text;
    in.inner = inner;
    in.font.face = QStringLiteral("Arial");
    in.font.height = height;
    return in;
}

} // namespace

TEST(TextLayout, LineBreaksAndWordWrap)
{
    struct Split {
        const char *name;
        QString text;
        QStringList lines;
    };
    // The first text holds a backslash and the letter n as two characters, which count as a break
    // too. CR LF has to be taken as one break, or an empty line would appear between a and b.
    const std::vector<Split> splits = {
        {"backslash n as typed", QStringLiteral("A\\nB"), {QStringLiteral("A"), QStringLiteral("B")}},
        {"CR LF, lone CR and LF", QStringLiteral("a\r\nb\rc\nd"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {"empty text is one empty line", QString(), {QString()}},
    };
    for (const Split &s : splits) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(TextLayout::splitLines(s.text), s.lines);
    }

    // Six characters of 10 units fit in 60.
    const FixedMeasurer m;
    TextFont font;
    font.height = 20;
    struct Wrap {
        const char *name;
        QString paragraph;
        QStringList lines;
    };
    // In "abc defgh" the first six characters end inside the second word, so the break moves back
    // to the space. In "  ab    cdefgh" the blanks on both sides of the break go, and "cdefgh"
    // then fills the 60 units exactly.
    const std::vector<Wrap> wraps = {
        {"break at the space before the word that does not fit", QStringLiteral("abc defgh"),
         {QStringLiteral("abc"), QStringLiteral("defgh")}},
        {"a word longer than a line is cut", QStringLiteral("abcdefgh"), {QStringLiteral("abcdef"), QStringLiteral("gh")}},
        {"leading blanks dropped, blank paragraph is one empty line", QStringLiteral("   "), {QString()}},
        {"blanks around the break are trimmed", QStringLiteral("  ab    cdefgh"),
         {QStringLiteral("ab"), QStringLiteral("cdefgh")}},
    };
    for (const Wrap &w : wraps) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(TextLayout::wrapParagraph(w.paragraph, 60, m, font), w.lines);
    }
    SCOPED_TRACE("a frame narrower than one character still takes one per line");
    // Each character needs 10 units and the frame has 3. A line must still take one character,
    // since a line that took none would never get further through the text.
    EXPECT_EQ(TextLayout::wrapParagraph(QStringLiteral("ab"), 3, m, font), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(TextLayout, FitChoosesTheLargestHeightThatFitsAndNeverBelowEight)
{
    const FixedMeasurer m;
    TextFont font;
    // Two lines of 4 characters: width 2h <= 100 and 2h <= 60 give h = 30.
    EXPECT_EQ(TextLayout::fitHeight({QStringLiteral("abcd"), QStringLiteral("ef")}, 100, 60, m, font), 30);
    // No height fits here, as four characters need at least 4 units and there are 3. The result is
    // the lower limit of 8, although text of that height is 16 wide.
    EXPECT_EQ(TextLayout::fitHeight({QStringLiteral("abcd")}, 3, 3, m, font), 8);

    TextLayoutInput in = input(QStringLiteral("abcd"), RECT{0, 0, 5, 5});
    in.textOptions = TextOption::FitToFrame;
    EXPECT_EQ(TextLayout::layout(in, m).font.height, 8);
    // Turned a quarter, the frame's height is the line's extent.
    in.inner = RECT{0, 0, 40, 200};
    // The line now runs along the 200 units and its height is limited by the 40. Without the
    // exchange of the two sides the answer would be 21, where four advances of 10 fill a width of
    // 40.
    in.rotation = 90;
    EXPECT_EQ(TextLayout::layout(in, m).font.height, 40);
}

TEST(TextLayout, AnchorsFollowAlignmentAndRotation)
{
    // Inner rectangle 100,50 - 400,250; two lines "ab" (width 20) and "abcd" (40) of
    // height 20: block height 40.
    const FixedMeasurer m;
    // The low four bits of the alignment place a line along its direction (0 left, 1 centre, 2
    // right) and the high four bits place the block (0 top, 1 centre, 2 bottom). Centred, "ab"
    // starts at 100 + (300 - 20) / 2 = 240 and the block at 50 + (200 - 40) / 2 = 130.
    const RECT r{100, 50, 400, 250};
    struct Case {
        const char *name;
        int rotation;
        std::uint8_t alignment;
        std::uint32_t options;
        POINT first, second;
        RECT textRect;
    };
    // The text rectangle takes the full extent of the frame along the lines and the block's own
    // size across them. At 90 degrees the lines run down and each next one lies further left, so
    // with right alignment "ab" starts at 250 - 20 = 230. In the fit row the stacking alone would
    // allow a height of 150; the line length holds it at 101.
    const std::vector<Case> cases = {
        {"top left", 0, 0x00, 0, {100, 50}, {100, 70}, {100, 50, 400, 90}},
        {"centre both", 0, 0x11, 0, {240, 130}, {230, 150}, {100, 130, 400, 170}},
        {"bottom right", 0, 0x22, 0, {380, 210}, {360, 230}, {100, 210, 400, 250}},
        {"90, top: block at the right", 90, 0x00, 0, {400, 50}, {380, 50}, {360, 50, 400, 250}},
        // "abcd" at h = 101 advances 4 x 50 = 200, just fitting the frame's height.
        {"90, top in fit mode: block at the left (lines grow to 101)", 90, 0x00, TextOption::FitToFrame, {302, 50},
         {201, 50}, {100, 50, 302, 250}},
        {"90, right: line ends at the bottom", 90, 0x02, 0, {400, 230}, {380, 210}, {360, 50, 400, 250}},
        {"270, top left: block at the left, lines end at the bottom", 270, 0x00, 0, {100, 250}, {120, 250},
         {100, 50, 140, 250}},
        {"180, top left: starts at the right bottom", 180, 0x00, 0, {400, 250}, {400, 230}, {100, 210, 400, 250}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextLayoutInput in = input(QStringLiteral("ab\nabcd"), r);
        in.rotation = c.rotation;
        in.alignment = c.alignment;
        in.textOptions = c.options;
        const TextLayoutResult out = TextLayout::layout(in, m);
        // An assertion that ends the test here, because the checks below index both lines.
        ASSERT_EQ(out.lines.size(), 2u);
        EXPECT_EQ(out.lines[0].anchor, c.first);
        EXPECT_EQ(out.lines[1].anchor, c.second);
        EXPECT_EQ(out.textRect, c.textRect);
    }
}

// Justifying adds the spare width to the characters that have a gap after them, so the last one
// keeps its own advance and 3 x 31 + 10 fills the 103 units. For a spare of 4 over 3 gaps the
// running share is 1, 2 and 4 in whole units, so the gaps get 1, 1 and 2 and nothing is lost to
// rounding.
TEST(TextLayout, JustifySpreadsTheSpareOverTheGaps)
{
    const FixedMeasurer m;
    // 4 characters of 10 in 103 units: 63 spare over 3 gaps, 21 each.
    TextLayoutInput in = input(QStringLiteral("abcd"), RECT{0, 0, 103, 40});
    in.alignment = 0x03;
    TextLayoutResult out = TextLayout::layout(in, m);
    EXPECT_TRUE(out.lines[0].justified);
    EXPECT_EQ(out.lines[0].advances, (std::vector<int>{31, 31, 31, 10}));
    // A remainder goes to the gaps where the running share crosses a whole unit.
    EXPECT_EQ(TextLayout::justify({10, 10, 10, 10}, 4), (std::vector<int>{11, 11, 12, 10}));
    // Without spare width the advances come back unchanged.
    EXPECT_EQ(TextLayout::justify({10, 10}, 0), (std::vector<int>{10, 10}));

    SCOPED_TRACE("one character stays at the left, unjustified");
    in.text = QStringLiteral("a");
    // One character has no gap to share the spare width, so the line falls back to plain left
    // placement.
    out = TextLayout::layout(in, m);
    EXPECT_FALSE(out.lines[0].justified);
    EXPECT_EQ(out.lines[0].anchor, (POINT{0, 0}));
}

TEST(TextLayout, EmptyLinesKeepTheirPlace)
{
    const FixedMeasurer m;
    TextLayoutInput in = input(QStringLiteral("a\n\nb"), RECT{0, 0, 200, 200});
    in.alignment = 0x00;
    const TextLayoutResult out = TextLayout::layout(in, m);
    ASSERT_EQ(out.lines.size(), 3u);
    EXPECT_TRUE(out.lines[1].text.isEmpty());
    // The empty line takes up a full line height, so "b" starts at 2 x 20 = 40.
    EXPECT_EQ(out.lines[2].anchor, (POINT{0, 40}));
}

TEST(TextLayout, FontSizeWidthAndDoubling)
{
    DesignState state;
    CGTxt text;
    text.fontSize = 12;
    text.styleBits = TextStyle::Bold | TextStyle::Italic;
    state.FontSizeUnit = 72;
    // The values fit points x 300 / unit: 12 x 300 / 72 = 50, and 12 x 300 / 96 = 37.5, rounded to
    // 38. The minus sign follows the Windows convention for a height that means the characters and
    // not the whole line cell.
    EXPECT_EQ(text.logFontHeight(state), -50);
    state.FontSizeUnit = 96;
    EXPECT_EQ(text.logFontHeight(state), -38);
    const TextFont font = text.GetLogFont(state, false);
    EXPECT_TRUE(font.bold && font.italic);
    EXPECT_FALSE(font.antialias) << "only the colour panel is smoothed";
    // The panel decides first: smoothing needs panel 1. Even there, passing true as the second
    // argument turns it off.
    text.panel = 1;
    EXPECT_TRUE(text.GetLogFont(state, false).antialias);
    EXPECT_FALSE(text.GetLogFont(state, true).antialias);

    const FixedMeasurer m;
    TextLayoutInput in = input(QStringLiteral("abc"), RECT{0, 0, 300, 300});
    in.printerXResolution = 300;
    in.printerYResolution = 300;
    // With equal resolutions the width stays 0, which leaves the font its natural proportions.
    EXPECT_EQ(TextLayout::layout(in, m).font.width, 0);
    // 300 x 600: width = h * (width at 0) / (width at h) = 20 * 30 / 60.
    in.printerYResolution = 600;
    EXPECT_EQ(TextLayout::layout(in, m).font.width, 10);
    in.printerYResolution = 0;
    EXPECT_EQ(TextLayout::layout(in, m).font.width, 0) << "unknown resolutions change nothing";
    in.doubleWidth = true;
    in.doubleHeight = true;
    // The resolutions are still unknown here, so only the doubling acts: the 10 units a character
    // has at height 20 become 20, and the height 20 becomes 40.
    const TextFont doubled = TextLayout::layout(in, m).font;
    EXPECT_EQ(doubled.width, 20);
    EXPECT_EQ(doubled.height, 40);
}

TEST(TextLayout, TextColourOnTheOverlayCountsGrey128AsDark)
{
    // Grey 128 exactly: R*42+G*64+B*22 = 128*128.
    const COLORREF grey128 = RGB(128, 128, 128);
    // The weights add up to 128, so the grey value is exactly 128, the one point where text and
    // shapes are told apart here. Text counts as dark and gives black with flag 1 and white with
    // flag 0, while a shape of the same colour gives white with flag 1.
    EXPECT_EQ(CGTxt::TextPanelColor(grey128, 4, 1), RGB(0, 0, 0));
    EXPECT_EQ(CGTxt::TextPanelColor(grey128, 4, 0), RGB(255, 255, 255));
    EXPECT_EQ(CGBase::PanelOutputColor(grey128, 4, 1), RGB(255, 255, 255)) << "shapes count it as light";
    EXPECT_EQ(CGTxt::TextPanelColor(RGB(255, 0, 0), 2, 0), RGB(83, 83, 83));
}

TEST(FontSubstitution, WindowsFacesMapToInstalledFamilies)
{
    // The lower-case name shows that the case of a face name does not matter. A face without an
    // entry, as in the last check, comes back unchanged.
    EXPECT_EQ(FontSubstitution::familyFor(QStringLiteral("arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(FontSubstitution::familyFor(QStringLiteral("MS Gothic")), QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(FontSubstitution::familyFor(QStringLiteral("Malgun Gothic")), QStringLiteral("Noto Sans CJK KR"));
    EXPECT_EQ(FontSubstitution::familyFor(QStringLiteral("Unknown Face")), QStringLiteral("Unknown Face"));
}
