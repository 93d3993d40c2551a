// The rules of the text frame, image and barcode pages without their windows: what the
// selection scan shares, what the gathers report, and the pages' tables.

#include "PropertyFixture.h"

#include "properties/BarcodePage.h"
#include "properties/ImagePage.h"
#include "properties/ObjPropBits.h"
#include "properties/TextPage.h"

using namespace ObjPropBits;

namespace {

// Margins are stored relative to the text and shown relative to the card. At 90 degrees the card's
// left is the stored top, its top the stored right, its right the stored bottom and its bottom the
// stored left, giving {2, 3, 4, 1}. An angle that is no quarter turn, such as 45, is read as if
// unturned.
TEST(TextPageRules, StoredSpacesShowInCardDirections)
{
    struct Case {
        int rotation;
        std::array<int, 4> shown; // left, top, right, bottom on the card
    } cases[] = {
        {0, {1, 2, 3, 4}}, {90, {2, 3, 4, 1}}, {180, {3, 4, 1, 2}}, {270, {4, 1, 2, 3}}, {45, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rotation);
        CGTxt text;
        text.marginLeft = 1;
        text.marginTop = 2;
        text.marginRight = 3;
        text.marginBottom = 4;
        text.rotation = c.rotation;
        EXPECT_EQ(TextPage::cardSpaces(text), c.shown);
    }
}

// Sharing is decided on the card-side spaces, not on the stored fields: the two texts store
// different numbers in every margin and still agree on all four.
TEST(TextPageRules, TextsAgreeingOnTheCardShareTheirSpaces)
{
    CardSelection t;
    CGTxt &upright = t.addAs<CGTxt>(ObjectType::Text);
    CGTxt &turned = t.addAs<CGTxt>(ObjectType::Text);
    upright.marginLeft = 30, upright.marginTop = 60, upright.marginRight = 90, upright.marginBottom = 120;
    turned.rotation = 90;
    // Stored so that card left reads its top, and so on.
    turned.marginTop = 30, turned.marginRight = 60, turned.marginBottom = 90, turned.marginLeft = 120;
    t.scan();
    const std::uint32_t spaces = PropW1::MarginLeft | PropW1::MarginTop | PropW1::MarginRight | PropW1::MarginBottom;
    EXPECT_EQ(t.state.ObjPropSameMask.words[W1] & spaces, spaces);
    // Dots become hundredths of a millimetre: 30 * 2540 / 300 = 254, and 120 dots give 1016.
    EXPECT_EQ(t.state.Values.text.read.spaceLeft, MulDiv(30, 2540, 300));
    EXPECT_EQ(t.state.Values.text.read.spaceBottom, MulDiv(120, 2540, 300));

    // The turned text's stored left is its bottom on the card, so one dot more breaks the shared
    // bottom and leaves the card's left alone. A space that is no longer shared reads 0.
    turned.marginLeft = 121;
    t.scan();
    EXPECT_FALSE(t.state.ObjPropSameMask.has(W1, PropW1::MarginBottom));
    EXPECT_TRUE(t.state.ObjPropSameMask.has(W1, PropW1::MarginLeft));
    EXPECT_EQ(t.state.Values.text.read.spaceBottom, 0);
}

// A rectangle has no text frame, so the values of the single text cannot count as common to the
// whole selection and their bits must stay clear.
TEST(TextPageRules, TextWithARectangleSharesNoTextFrameValue)
{
    CardSelection t;
    CGTxt &text = t.addAs<CGTxt>(ObjectType::Text);
    text.textOptions = 5;
    t.add(ObjectType::Rectangle);
    t.scan();
    EXPECT_FALSE(t.state.ObjPropSameMask.has(W1, PropW1::MarginLeft | PropW1::MarginTop | PropW1::MarginRight
                                                     | PropW1::MarginBottom | PropW1::TextHAlign));
    EXPECT_FALSE(t.state.ObjPropSameMask.has(W2, PropW2::TextVAlign | PropW2::TextOptions));
}

// fromRead() takes whether the selection shares its option, and the option itself. Without a
// shared value the number is ignored: (false, 4) still gives two indeterminate boxes. Option 4
// checks fit, 5 checks wrap, and any state without a checked box yields 0.
TEST(TextPageRules, WrapBoxesAreNeverCheckedTogether)
{
    using TextPage::WrapBoxes;
    constexpr int U = CheckState::Unchecked, C = CheckState::Checked, I = CheckState::Indeterminate;
    struct Case {
        const char *name;
        WrapBoxes start;
        std::vector<char> clicks; // 'f' fit, 'w' wrap
        int fit, wrap, option;
    };
    const Case cases[] = {
        {"wrap while fit is checked", WrapBoxes::fromRead(true, 4), {'w'}, U, C, 5},
        {"fit while wrap is checked", WrapBoxes::fromRead(true, 5), {'f'}, C, U, 4},
        {"a checked box unchecks", WrapBoxes::fromRead(true, 5), {'w'}, U, U, 0},
        {"indeterminate turns checked", WrapBoxes::fromRead(false, 0), {'f'}, C, U, 4},
        {"untouched mixed selection", WrapBoxes::fromRead(false, 4), {}, I, I, 0},
        {"another option leaves both unchecked", WrapBoxes::fromRead(true, 1), {}, U, U, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clicks change the boxes, so they work on a copy of the case's start state.
        WrapBoxes boxes = c.start;
        for (char click : c.clicks)
            click == 'f' ? boxes.clickFit() : boxes.clickWrap();
        EXPECT_EQ(boxes.fit(), c.fit);
        EXPECT_EQ(boxes.wrap(), c.wrap);
        EXPECT_EQ(boxes.option(), c.option);
    }
}

TEST(TextPageRules, GatherReportsWhatTheControlsHold)
{
    // Two font bits are set beforehand to show that the gather clears what belongs to the font
    // commands instead of merely adding its own bits.
    ObjPropState state;
    state.ObjPropChangeMask.words[W1] = PropW1::FontSize | PropW1::Bold;
    TextPage::Controls controls;
    // A space is a pair of a known flag and a value. The spaces and the horizontal alignment that
    // are not set here must leave no bit, which the comparisons of whole words below check.
    controls.spaces[TextPage::Top] = {true, 250};
    controls.alignY = 2;
    controls.wrap = TextPage::WrapBoxes::fromRead(true, 4);
    controls.wrap.clickWrap();
    TextPage::GetChanges(state, controls);
    // The font bits are the font commands' business: the page clears them.
    EXPECT_EQ(state.ObjPropChangeMask.words[W1], PropW1::MarginTop);
    EXPECT_EQ(state.ObjPropChangeMask.words[W2], PropW2::TextVAlign | PropW2::TextOptions);
    EXPECT_EQ(state.Values.text.edited.spaceTop, 250);
    EXPECT_EQ(state.Values.text.edited.alignY, 2);
    EXPECT_EQ(state.Values.text.edited.option, 5);
}

// The two directions are not exact inverses. Brightness 244 maps back to 97, as (244 + 255) * 100
// / 510 = 97.8 is cut to a whole number, and contrast 1 gives (1 + 100) / 2 = 50. Code that feeds
// a box back into its bar would therefore move the bar.
TEST(ImagePageRules, BarsAndBoxesMapAsShown)
{
    struct Case {
        int (*map)(int);
        int in, out;
    } cases[] = {
        {ImagePage::brightnessOfBar, 0, -256}, {ImagePage::brightnessOfBar, 100, 244},
        {ImagePage::brightnessOfBar, 50, -6},  {ImagePage::contrastOfBar, 0, -100},
        {ImagePage::contrastOfBar, 100, 100},  {ImagePage::contrastOfBar, 50, 0},
        {ImagePage::brightnessBarOf, 255, 100}, {ImagePage::brightnessBarOf, -255, 0},
        {ImagePage::brightnessBarOf, 244, 97}, {ImagePage::contrastBarOf, -100, 0},
        {ImagePage::contrastBarOf, 100, 100},  {ImagePage::contrastBarOf, 1, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.map(c.in), c.out);
    }
}

// An empty result means that the partner list stays as it is. Choosing 3 pulls the partner to 3;
// leaving 3 sends a partner still at 3 to the centre, index 1. With 2 and 1 neither list is free,
// so nothing moves.
TEST(ImagePageRules, AlignmentListsPairOnNoAlignment)
{
    struct Case {
        int chosen, other;
        std::optional<int> otherBecomes;
    } cases[] = {{3, 0, 3}, {3, 3, std::nullopt}, {1, 3, 1}, {0, 3, 1}, {2, 1, std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen * 10 + c.other);
        EXPECT_EQ(ImagePage::pairedAlignment(c.chosen, c.other), c.otherBecomes);
    }
    // The list index and the stored horizontal code part at the last entry: index 3 is code 4,
    // while 2 is the same in both. Writing an index straight into the element would store a
    // different alignment.
    EXPECT_EQ(ImagePage::horizontalCodeOfIndex(3), 4);
    EXPECT_EQ(ImagePage::horizontalIndexOfCode(4), 3);
    EXPECT_EQ(ImagePage::horizontalIndexOfCode(2), 2);
}

// The state sums up equal or unequal over all the images, not the ratios themselves: 10000/10000
// with 5000/5000 is still checked. Once both kinds have occurred the result stays indeterminate,
// whatever image comes last.
TEST(ImagePageRules, KeepAspectFollowsEqualRatiosOfEveryImage)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> ratios; // {0, 0} for a rectangle
        int keepAspect;
    };
    const Case cases[] = {
        {"equal ratios", {{10000, 10000}}, CheckState::Checked},
        {"unequal ratios", {{10000, 5000}}, CheckState::Unchecked},
        {"all equal, different values", {{10000, 10000}, {5000, 5000}}, CheckState::Checked},
        {"equal and unequal", {{10000, 10000}, {10000, 5000}}, CheckState::Indeterminate},
        {"unequal, then equal, then unequal", {{2000, 5000}, {5000, 5000}, {1000, 3000}}, CheckState::Indeterminate},
        {"an image with a rectangle", {{10000, 10000}, {0, 0}}, CheckState::Indeterminate},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardSelection t;
        for (const auto &[x, y] : c.ratios) {
            // A zero ratio marks a rectangle in the table. It has no aspect of its own, so its
            // presence alone makes the state indeterminate.
            if (x == 0) {
                t.add(ObjectType::Rectangle);
                continue;
            }
            CGImg &image = t.addAs<CGImg>(ObjectType::Image);
            image.scaleX = x;
            image.scaleY = y;
        }
        t.scan();
        EXPECT_EQ(t.state.Values.image.read.keepAspect, c.keepAspect);
    }
}

// A value that differs is replaced by a neutral one the page can show as blank: -1 for a list, 0
// for the angle, indeterminate for a check box. Shared values come through as stored, such as
// opacity 40.
TEST(ImagePageRules, DifferingImagesReadTheDefaultsAndSharedOnesTheFirst)
{
    CardSelection t;
    CGImg &a = t.addAs<CGImg>(ObjectType::Image);
    CGImg &b = t.addAs<CGImg>(ObjectType::Image);
    a.zoomMethod = 0;
    b.zoomMethod = 3;
    a.rotation = 90;
    // The low digit 4 is read as the horizontal code and the high digit 3 as the vertical one.
    a.alignment = 0x34;
    b.alignment = 0x34;
    a.opacity = b.opacity = 40;
    a.flipX = 1;
    t.scan();
    const ImageBlock &read = t.state.Values.image.read;
    EXPECT_FALSE(t.state.ObjPropSameMask.has(W2, PropW2::ZoomMethod));
    EXPECT_FALSE(t.state.ObjPropSameMask.has(W1, PropW1::Rotation | PropW1::FlipX));
    EXPECT_EQ(read.zoomMethod, -1);
    EXPECT_EQ(read.rotation, 0);
    EXPECT_EQ(read.flipX, CheckState::Indeterminate);
    EXPECT_EQ(read.flipY, 0);
    EXPECT_EQ(read.alignX, 4);
    EXPECT_EQ(read.alignY, 3);
    EXPECT_EQ(read.opacity, 40);
}

// Controls left at their defaults hold no known value and must produce no bit; setting the
// horizontal ratio, for example, does not report the vertical one.
TEST(ImagePageRules, GatherWritesTheNoAlignmentCodeAndOnlyKnownValues)
{
    ObjPropState state;
    ImagePage::Controls c;
    c.alignX = 3;
    c.alignY = 3;
    c.ratioX = {true, 15000};
    // 300 does not fit in a byte, and 300 & 0xFF leaves 44. Input is cut here, not limited to the
    // largest value.
    c.opacity = {true, 300};
    // Unchecked is a definite state and is reported, unlike the flip boxes, which are left at
    // their defaults and set no bit in W1.
    c.findPortrait = CheckState::Unchecked;
    ImagePage::GetChanges(state, c);
    EXPECT_EQ(state.ObjPropChangeMask.words[W1], 0u);
    EXPECT_EQ(state.ObjPropChangeMask.words[W2], PropW2::ImageHAlign | PropW2::ImageVAlign | PropW2::ScaleX
                                                     | PropW2::Opacity | PropW2::FindPortrait);
    EXPECT_EQ(state.Values.image.edited.alignX, 4);
    EXPECT_EQ(state.Values.image.edited.ratioX, 15000);
    // The element keeps the opacity in a byte.
    EXPECT_EQ(state.Values.image.edited.opacity, 300 & 0xFF);
}

// Revert refuses the value, Keep accepts it without treating it as a change, and Remember accepts
// it as the new setting. The rows sit on the edges of the ranges: PDF 417 takes 8 but not 9 for
// option 1, and 30 but not 31 for option 2. Linear types and None put no limit on the values
// tried, even 999 or -50.
TEST(BarcodePageRules, AcceptedOptionValuesPerTwoDimensionalType)
{
    using BarcodePage::OptionVerdict;
    struct Case {
        BarcodeType type;
        int option, value;
        OptionVerdict verdict;
    } cases[] = {
        {BarcodeType::QrCode, 1, 7, OptionVerdict::Revert},      {BarcodeType::QrCode, 1, 6, OptionVerdict::Keep},
        {BarcodeType::QrCode, 1, 5, OptionVerdict::Keep},        {BarcodeType::QrCode, 1, 0, OptionVerdict::Revert},
        {BarcodeType::QrCode, 2, 0, OptionVerdict::Keep},        {BarcodeType::QrCode, 2, 1, OptionVerdict::Revert},
        {BarcodeType::Pdf417, 1, 9, OptionVerdict::Revert},      {BarcodeType::Pdf417, 1, 8, OptionVerdict::Remember},
        {BarcodeType::Pdf417, 1, -2, OptionVerdict::Revert},     {BarcodeType::Pdf417, 2, 30, OptionVerdict::Remember},
        {BarcodeType::Pdf417, 2, 31, OptionVerdict::Revert},     {BarcodeType::MicroPdf417, 1, 0, OptionVerdict::Revert},
        {BarcodeType::MicroPdf417, 2, 4, OptionVerdict::Keep},   {BarcodeType::MicroPdf417, 2, 5, OptionVerdict::Revert},
        {BarcodeType::DataMatrix, 1, -1, OptionVerdict::Keep},   {BarcodeType::DataMatrix, 2, 1, OptionVerdict::Revert},
        {BarcodeType::MaxiCode, 1, 1, OptionVerdict::Revert},    {BarcodeType::MaxiCode, 1, 2, OptionVerdict::Keep},
        {BarcodeType::MaxiCode, 1, 7, OptionVerdict::Revert},    {BarcodeType::None, 1, 999, OptionVerdict::Remember},
        {BarcodeType::Code128B, 2, -50, OptionVerdict::Remember},
    };
    for (const Case &c : cases) {
        // The type is converted to a number so that the trace can print it.
        SCOPED_TRACE(testing::Message() << int(c.type) << " option " << c.option << " = " << c.value);
        EXPECT_EQ(BarcodePage::checkOption(c.type, c.option, c.value), c.verdict);
    }
}

TEST(BarcodePageRules, HelpTextsNameTheTypesOptions)
{
    const BarcodePage::HelpTexts qr = BarcodePage::helpTextsOf(BarcodeType::QrCode);
    EXPECT_TRUE(qr.option1.contains(QStringLiteral(" 5 : Case insensitive\n")));
    EXPECT_TRUE(qr.option1.contains(QStringLiteral(" 6 : Case sensitive\n")));
    EXPECT_EQ(qr.option2, QStringLiteral(" 0 : Automatic\n"));
    // Every line of a help text ends in a line break, so counting the breaks counts the lines.
    EXPECT_EQ(BarcodePage::helpTextsOf(BarcodeType::MaxiCode).option1.count(u'\n'), 7);
    EXPECT_TRUE(BarcodePage::helpTextsOf(BarcodeType::Ean13).option1.isEmpty());
    EXPECT_TRUE(BarcodePage::helpTextsOf(BarcodeType::None).option2.isEmpty());
}

// Two barcodes can belong to the same group, linear or two-dimensional, without having the same
// type. The group decides whether the type lists can be used at all, the type whether one entry
// can be shown, so the scan keeps a separate bit for each.
TEST(BarcodePageRules, ScanSharesTheBarcodeValuesAndTheirGroup)
{
    struct Case {
        const char *name;
        BarcodeType a, b;
        bool sameGroup, sameType;
    } cases[] = {
        {"two QR codes", BarcodeType::QrCode, BarcodeType::QrCode, true, true},
        {"two linear types", BarcodeType::Code39Ratio2, BarcodeType::Ean13, true, false},
        {"Codabar with EAN13 is one group", BarcodeType::Codabar, BarcodeType::Ean13, true, false},
        {"MaxiCode with PDF 417 is one group", BarcodeType::MaxiCode, BarcodeType::Pdf417, true, false},
        {"Code128(B) with PDF 417", BarcodeType::Code128B, BarcodeType::Pdf417, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardSelection t;
        t.addAs<CGBar>(ObjectType::Barcode).typeTag = BarcodeTypeTable::tagOf(c.a);
        t.addAs<CGBar>(ObjectType::Barcode).typeTag = BarcodeTypeTable::tagOf(c.b);
        t.scan();
        EXPECT_EQ(t.state.ObjPropSameMask.has(W2, BarcodeGroupEqual), c.sameGroup);
        EXPECT_EQ(t.state.ObjPropSameMask.has(W2, PropW2::BarcodeType), c.sameType);
        const BarcodeTag read = BarcodePage::tagOf(t.state.Values.barcode.read.typeTag);
        // With different types the read block must not carry the first barcode's tag, or the page
        // would show it as common to both.
        EXPECT_EQ(read == BarcodeTypeTable::tagOf(c.a), c.sameType);
    }

    CardSelection flags;
    CGBar &a = flags.addAs<CGBar>(ObjectType::Barcode);
    CGBar &b = flags.addAs<CGBar>(ObjectType::Barcode);
    // Bit 0 is show digit, bit 1 fit to frame, and the four-bit fields from bits 24 and 28 hold
    // the two list options. Both barcodes have 2 in the first field, which is read as index 2; the
    // second holds 3 and 4, which differ and give -1.
    a.flags = 0x1 | 0x2 | (2u << 24) | (3u << 28);
    b.flags = 0x2 | (2u << 24) | (4u << 28);
    a.option1 = b.option1 = 5;
    flags.scan();
    const BarcodeBlock &read = flags.state.Values.barcode.read;
    EXPECT_EQ(read.showDigit, CheckState::Indeterminate);
    EXPECT_EQ(read.fitToFrame, CheckState::Checked);
    EXPECT_EQ(read.option1Index, 2);
    EXPECT_EQ(read.option2Index, -1);
    EXPECT_EQ(read.option1Value, 5);
}

// What counts is whether the 1D list is enabled, not whether it has a choice: enabled and empty,
// it still shuts out the 2D list and nothing is reported. A disabled list is ignored even if it
// shows a name.
TEST(BarcodePageRules, AnEnabledOneDimensionalListDecidesTheType)
{
    struct Case {
        const char *name;
        bool oneDEnabled;
        const char *oneD;
        bool twoDEnabled;
        const char *twoD;
        std::optional<BarcodeType> reported;
    } cases[] = {
        {"enabled 1D without a choice ignores 2D", true, "", true, "QR Code", std::nullopt},
        {"enabled 1D", true, "EAN13", true, "QR Code", BarcodeType::Ean13},
        {"disabled 1D reads 2D", false, "EAN13", true, "QR Code", BarcodeType::QrCode},
        {"both disabled", false, "EAN13", false, "QR Code", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The state is new for each case, so an unreported type can be recognised by the edited
        // tag still being the default one.
        ObjPropState state;
        BarcodePage::Controls controls;
        controls.oneDEnabled = c.oneDEnabled;
        controls.oneDName = QString::fromLatin1(c.oneD);
        controls.twoDEnabled = c.twoDEnabled;
        controls.twoDName = QString::fromLatin1(c.twoD);
        BarcodePage::GetChanges(state, controls);
        EXPECT_EQ(state.ObjPropChangeMask.has(W2, PropW2::BarcodeType), c.reported.has_value());
        const BarcodeTag tag = BarcodePage::tagOf(state.Values.barcode.edited.typeTag);
        EXPECT_EQ(tag, c.reported ? BarcodeTypeTable::tagOf(*c.reported) : BarcodeTag());
    }
}

} // namespace
