/*
 * Builds small selections of card objects in memory, scans them and checks the state the property
 * pages read from. A scan turns the selection into three things: a mask of the values the objects
 * share, a summary of their types, and a set of read values. Unit conversion, the choice of tabs
 * and the comparison of typed content all work on that state, so the tests call scan() before
 * them, except where they fill the values by hand. The last tests cover two helpers of the size
 * page: the guard against boxes that update each other, and the arithmetic between a length and
 * its scale.
 */
#include "PropertyFixture.h"

#include "properties/ObjPropBits.h"
#include "properties/SizePage.h"

#include <functional>

using namespace ObjPropBits;

namespace {

using SelectionScan = CardSelection;

TEST(SelectionScan, SelectionsSetTheSharedBitsSummaryAndReadValues)
{
    // One row of the table. select fills an empty selection, the loop at the end of the test scans
    // it, and check sees nothing but the finished state, so a row cannot depend on the row before
    // it.
    struct Case {
        const char *name;
        std::function<void(SelectionScan &)> select;
        std::function<void(const ObjPropState &)> check;
    };
    const std::vector<Case> cases = {
        {"a single rectangle shares everything but content",
         [](SelectionScan &t) { t.add(ObjectType::Rectangle); },
         [](const ObjPropState &s) {
             EXPECT_EQ(s.Values.summary.singleType, ObjectType::Rectangle);
             // Comparing the masked word with the mask itself demands every bit of the group. A
             // plain test for non-zero would pass with a single bit left.
             EXPECT_EQ(s.ObjPropSameMask.words[W1] & (ObjPropBits::FillLine | SizeCompared), ObjPropBits::FillLine | SizeCompared);
             // A rectangle carries neither text nor barcode data, so the content bits must be off
             // even though one object trivially agrees with itself.
             EXPECT_FALSE(s.ObjPropSameMask.has(W2, TextContent | PropW2::FileBits));
             EXPECT_FALSE(s.ObjPropSameMask.has(W3, BarcodeContent));
         }},
        {"a single text keeps its content bits and reads the text",
         [](SelectionScan &t) { t.addAs<CGTxt>(ObjectType::Text).text = QStringLiteral("Jane Doe"); },
         [](const ObjPropState &s) {
             EXPECT_EQ(s.ObjPropSameMask.words[W2] & TextContent, TextContent);
             EXPECT_EQ(s.Values.data.readText, QStringLiteral("Jane Doe"));
             // The length counts characters without a terminator: four letters, a space and three
             // letters make 8.
             EXPECT_EQ(s.Values.data.readLength, 8);
         }},
        {"a single barcode keeps its data and zip code bits",
         [](SelectionScan &t) {
             // addAs hands back the object as its concrete class, which gives access to the
             // barcode's own setters. Data and postal code are separate values, each with a read
             // field of its own.
             auto &bar = t.addAs<CGBar>(ObjectType::Barcode);
             bar.setData(QStringLiteral("12345"));
             bar.setPostalCode(QStringLiteral("90210"));
         },
         [](const ObjPropState &s) {
             EXPECT_EQ(s.ObjPropSameMask.words[W3] & BarcodeContent, BarcodeContent);
             EXPECT_EQ(s.Values.data.readText, QStringLiteral("12345"));
             EXPECT_EQ(s.Values.data.readZip, QStringLiteral("90210"));
         }},
        {"two texts: no content is edited",
         [](SelectionScan &t) {
             t.add(ObjectType::Text);
             t.add(ObjectType::Text);
         },
         [](const ObjPropState &s) {
             EXPECT_EQ(s.Values.summary.singleType, 9);
             // Several objects of one type still have a common type, but their texts are not
             // offered for editing, even when both are equal as here.
             EXPECT_EQ(s.Values.summary.commonType, ObjectType::Text);
             EXPECT_FALSE(s.ObjPropSameMask.has(W2, TextContent));
         }},
        {"text over the buffer is read cut",
         [](SelectionScan &t) { t.addAs<CGTxt>(ObjectType::Text).text = QString(1500, u'x'); },
         [](const ObjPropState &s) {
             // The stored text has 1500 characters. The length must describe the cut copy and not
             // the stored text, otherwise a reader would run past what was copied.
             EXPECT_EQ(s.Values.data.readLength, ObjPropDataBlock::TextCapacity);
             EXPECT_EQ(s.Values.data.readText.size(), ObjPropDataBlock::TextCapacity);
         }},
        {"differing fill and line values read as the defaults",
         [](SelectionScan &t) {
             // The objects differ in all six values of the block: the fill colour is set on both,
             // the other five on the first object alone, so they stand against the values a new
             // rectangle has.
             CGBase &a = t.add(ObjectType::Rectangle);
             CGBase &b = t.add(ObjectType::Rectangle);
             a.fillColor = 0x0000FF;
             b.fillColor = 0x00FF00;
             a.fill = 0;
             a.lineStyle = 2;
             a.lineWidth = 7;
             a.lineColor = 0x123456;
             a.fillTransparency = 30;
         },
         [](const ObjPropState &s) {
             EXPECT_FALSE(s.ObjPropSameMask.has(W1, ObjPropBits::FillLine));
             // The block lists fill, fill colour, fill transparency, line style, line colour and
             // line width. A value that differs is replaced by its default and not by the first
             // object's: the width reads 1 and not 7, the fill colour white and not 0x0000FF.
             EXPECT_EQ(s.Values.fillLine.read, (FillLineBlock{0, 0xFFFFFF, 0, 255, 0, 1}));
         }},
        {"shared fill and line values are read from the first object",
         [](SelectionScan &t) {
             for (int i = 0; i < 2; ++i) {
                 // Both ovals get the same values, so each comparison succeeds and the first
                 // object can speak for the selection.
                 CGBase &e = t.add(ObjectType::Oval);
                 e.fillColor = 0x0000FF;
                 e.lineStyle = 3;
                 e.lineWidth = 5;
                 e.lineColor = 0x00FF00;
                 e.fillTransparency = 40;
             }
         },
         [](const ObjPropState &s) {
             EXPECT_EQ(s.ObjPropSameMask.words[W1] & ObjPropBits::FillLine, ObjPropBits::FillLine);
             // The leading 1 is the fill switch. The loop does not set it, so it is the value a
             // new oval starts with.
             EXPECT_EQ(s.Values.fillLine.read, (FillLineBlock{1, 0x0000FF, 40, 3, 0x00FF00, 5}));
         }},
        {"different widths: width reads 0, the rest of the frame is shared",
         [](SelectionScan &t) {
             // The widths are 400 - 100 = 300 and 700 - 100 = 600 dots, while left, top and the
             // height of 150 dots agree.
             t.add(ObjectType::Rectangle, RECT{100, 100, 400, 250});
             t.add(ObjectType::Rectangle, RECT{100, 100, 700, 250});
         },
         [](const ObjPropState &s) {
             EXPECT_FALSE(s.ObjPropSameMask.has(W1, PropW1::Width));
             EXPECT_TRUE(s.ObjPropSameMask.has(W1, PropW1::Height));
             // A size that differs has no default to fall back on and reads 0.
             // SizePage::scaleForLength relies on that 0 to recognise a length without a base.
             EXPECT_EQ(s.Values.size.read.width, 0);
             // 2540 hundredths of a millimetre make an inch and the card has 300 dots to the inch,
             // so 150 dots give 150 * 2540 / 300 = 1270.
             EXPECT_EQ(s.Values.size.read.height, MulDiv(150, 2540, 300));
         }},
        {"lines with images have the common type of a line",
         [](SelectionScan &t) {
             // The image stands between two lines, so neither the first nor the last object alone
             // could reveal a scan that lets the image change the common type.
             t.add(ObjectType::Line);
             t.add(ObjectType::Image);
             t.add(ObjectType::Line);
         },
         [](const ObjPropState &s) { EXPECT_EQ(s.Values.summary.commonType, ObjectType::Line); }},
        {"an image with a rectangle has no common type",
         [](SelectionScan &t) {
             // The counterpart of the row above: an image adapts to lines but not to a rectangle,
             // and 0 stands for no common type.
             t.add(ObjectType::Image);
             t.add(ObjectType::Rectangle);
         },
         [](const ObjPropState &s) { EXPECT_EQ(s.Values.summary.commonType, 0); }},
        {"a background image anywhere in the selection sets the flag",
         [](SelectionScan &t) {
             t.add(ObjectType::Rectangle);
             // The background image is the second object, so a scan that looked at the first one
             // alone would miss it.
             t.addAs<CGImg>(ObjectType::Image).background = 1;
         },
         [](const ObjPropState &s) { EXPECT_EQ(s.Values.summary.backgroundImage, 1); }},
        {"an ordinary image does not",
         [](SelectionScan &t) { t.add(ObjectType::Image); },
         [](const ObjPropState &s) { EXPECT_EQ(s.Values.summary.backgroundImage, 0); }},
        {"pages that do not apply to the whole selection leave nothing of theirs shared",
         [](SelectionScan &t) {
             // The rectangle has no image, text or barcode properties. Bits of those pages must be
             // cleared for the whole selection, or a page could offer a value that one of the
             // objects does not have.
             t.add(ObjectType::Image);
             t.add(ObjectType::Rectangle);
         },
         [](const ObjPropState &s) {
             EXPECT_FALSE(s.ObjPropSameMask.has(W1, ImageW1));
             EXPECT_FALSE(s.ObjPropSameMask.has(W1, PropW1::MarginLeft | PropW1::MarginTop | PropW1::MarginRight
                                                        | PropW1::MarginBottom | PropW1::TextHAlign));
             EXPECT_FALSE(s.ObjPropSameMask.has(W2, ImageW2 | TextW2 | BarcodeW2));
             EXPECT_FALSE(s.ObjPropSameMask.has(W3, BarcodeW3));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectionScan t;
        c.select(t);
        // scan() returns the type of the first selected object. front() needs a selection that is
        // not empty, so each row has to add at least one object.
        EXPECT_EQ(t.scan(), t.selection.front()->objectType());
        c.check(t.state);
    }
}

TEST(SelectionScan, EmptySelectionSharesNothing)
{
    CardSelection t;
    // The mask starts full on purpose. With a fresh, empty mask the test would pass even if the
    // scan returned early without clearing it.
    t.state.ObjPropSameMask = ObjPropMask::all();
    EXPECT_EQ(t.scan(), 0);
    EXPECT_EQ(t.state.ObjPropSameMask, ObjPropMask());
}

TEST(SelectionScan, KeepAspectOutlastsScansAndResetClearsIt)
{
    CardSelection t;
    // KeepAspect is a choice of the operator and cannot be derived from the objects. A scan that
    // began by resetting the whole state would lose it at each change of selection.
    t.state.KeepAspect = 1;
    t.add(ObjectType::Rectangle);
    t.scan();
    EXPECT_EQ(t.state.KeepAspect, 1);
    t.state.reset();
    EXPECT_EQ(t.state.KeepAspect, 0);
}

TEST(SelectionScan, LengthsSurviveTheRoundTripThroughHundredthsOfAMillimetre)
{
    // Negative left and top: objects partly off the card.
    struct Case {
        // The rows cover negative positions, a large frame and the smallest one, 1 by 1 dot, where
        // a rounding error would weigh most.
        RECT rect;
    } cases[] = {{RECT{-35, -1, 0, 5}}, {RECT{-600, -299, 413, 1}}, {RECT{0, 0, 1011, 638}}, {RECT{7, 13, 8, 14}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rect.left);
        SelectionScan t;
        t.add(ObjectType::Rectangle, c.rect);
        t.scan();
        ObjPropValues &v = t.state.Values;
        // MulDiv rounds to the nearest whole number: -35 dots are -296.33 and become -296. On the
        // way back -296 * 300 / 2540 = -34.96 becomes -35 again, where cutting off the fraction
        // would give -34. One dot is about 8.47 hundredths, so an error of half a hundredth cannot
        // shift a dot.
        EXPECT_EQ(v.size.read.left, MulDiv(c.rect.left, 2540, 300));
        // The scan fills the read set. The edited set is what gets converted back, so it needs the
        // values first, as if the operator had confirmed them unchanged.
        v.size.edited = v.size.read;
        // With 1, 1 the edited set goes from hundredths of a millimetre back to dots; the next
        // test uses 0, 0 for the read set in the other direction.
        ObjPropScan::ConvertPropertyUnits(v, 1, 1, 300);
        EXPECT_EQ(v.size.edited.left, c.rect.left);
        EXPECT_EQ(v.size.edited.top, c.rect.top);
        EXPECT_EQ(v.size.edited.width, c.rect.right - c.rect.left);
        EXPECT_EQ(v.size.edited.height, c.rect.bottom - c.rect.top);
    }
}

TEST(SelectionScan, ConversionTouchesOnlyTheSetAsked)
{
    ObjPropValues v;
    // Both sets start with the same 300, so whichever was converted shows by its value. At 300
    // dots per inch, 300 becomes 2540, -600 becomes -5080 and 30 becomes 254.
    v.size.read.width = 300;
    v.size.edited.width = 300;
    v.image.read.offsetX = -600;
    v.text.read.spaceBottom = 30;
    ObjPropScan::ConvertPropertyUnits(v, 0, 0, 300);
    EXPECT_EQ(v.size.read.width, 2540);
    EXPECT_EQ(v.image.read.offsetX, -5080);
    EXPECT_EQ(v.text.read.spaceBottom, 254);
    EXPECT_EQ(v.size.edited.width, 300);
}

TEST(SelectionScan, TabsFollowTheSelection)
{
    namespace K = ObjPropPageKind;
    struct Case {
        const char *name;
        std::vector<int> types;
        std::vector<int> tabs;
    };
    // The tabs are compared in order, not just as a set. The data tab appears for a single text or
    // barcode. Mixed types keep the three general tabs, and lines with images count as lines and
    // so lose the image tab.
    const std::vector<Case> cases = {
        {"a text", {ObjectType::Text}, {K::Data, K::FillLine, K::Size, K::Text, K::Laser}},
        {"a rectangle", {ObjectType::Rectangle}, {K::FillLine, K::Size, K::Laser}},
        {"a barcode", {ObjectType::Barcode}, {K::Data, K::FillLine, K::Size, K::Barcode, K::Laser}},
        {"an image", {ObjectType::Image}, {K::FillLine, K::Size, K::Image, K::Laser}},
        {"two texts: no data tab", {ObjectType::Text, ObjectType::Text}, {K::FillLine, K::Size, K::Text, K::Laser}},
        {"lines and images: no image tab", {ObjectType::Line, ObjectType::Image}, {K::FillLine, K::Size, K::Laser}},
        {"a text and a barcode", {ObjectType::Text, ObjectType::Barcode}, {K::FillLine, K::Size, K::Laser}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectionScan t;
        for (int type : c.types)
            t.add(type);
        t.scan();
        // The summary is the one scan() has just filled, so the scan has to come first. The count
        // and the type bits come straight from the selection.
        EXPECT_EQ(ObjPropScan::VisibleTabs(t.state.Values.summary, int(t.selection.size()), t.selectedTypeBits()),
                  c.tabs);
    }
}

TEST(SelectionScan, ContentIsReportedOnlyWhenItChanged)
{
    struct Case {
        const char *name;
        int type;
        QString stored;
        QString typed;
        QString zip;
        // The four words of the mask in order, W1 first: text content sits in the second word,
        // barcode data and postal code in the third.
        ObjPropMask expected;
    };
    const QString longText(1500, u'y');
    // In the first row the box held just the first 1023 of 1500 characters. Typed text therefore
    // has to be compared with the cut copy that was read. Compared with the stored text it would
    // look changed, and applying it would lose the remaining 477 characters.
    const std::vector<Case> cases = {
        {"untouched long text: never shortened", ObjectType::Text, longText, longText.left(1023), {}, {}},
        {"changed text", ObjectType::Text, QStringLiteral("a"), QStringLiteral("b"), {}, {0, TextContent, 0, 0}},
        {"barcode data changed", ObjectType::Barcode, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Z"),
         {0, 0, BarcodeData, 0}},
        {"only the zip code changed", ObjectType::Barcode, QStringLiteral("1"), QStringLiteral("1"),
         QStringLiteral("12345"), {0, 0, PropW3::PostalCode, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectionScan t;
        CGBase &e = t.add(c.type);
        // The cast is unchecked and each type other than text is taken for a barcode, so a row
        // with a third type needs a branch of its own.
        if (c.type == ObjectType::Text)
            static_cast<CGTxt &>(e).text = c.stored;
        else {
            static_cast<CGBar &>(e).setData(c.stored);
            // Each barcode starts with the postal code Z. The row that changes the data passes Z
            // again and must not set the postal code bit; the last row passes 12345 and must set
            // nothing else.
            static_cast<CGBar &>(e).setPostalCode(QStringLiteral("Z"));
        }
        t.scan();
        ObjPropScan::GatherContent(t.state, &c.typed, &c.zip);
        EXPECT_EQ(t.state.ObjPropChangeMask, c.expected);
        EXPECT_LE(t.state.Values.data.editedText.size(), ObjPropDataBlock::TextCapacity);
    }
}

} // namespace

namespace {

// A linked update that set its partner box must not be set back by the partner's own
// update, and the guard must be free again afterwards.
TEST(LinkedUpdateGuard, OnlyTheFirstControlDrivesAndReleasesOnLeaving)
{
    ObjPropState state;
    {
        LinkedUpdate width(state, 1821);
        EXPECT_TRUE(width.owns());
        // The guard already holds 1821, so the second update does not become the owner and must
        // leave the number as it is.
        LinkedUpdate scale(state, 1860);
        EXPECT_FALSE(scale.owns());
        EXPECT_EQ(state.LinkedUpdateGuard, 1821);
    }
    // The two objects leave in reverse order. scale goes first and, not being the owner, must not
    // free the guard; width then sets it back to 0.
    EXPECT_EQ(state.LinkedUpdateGuard, 0);
    LinkedUpdate next(state, 1860);
    EXPECT_TRUE(next.owns());
}

TEST(SizeScale, ATypedLengthGivesNoScaleAgainstADifferingLength)
{
    // A current length of 0 means the selected objects differ, so there is nothing to divide by
    // and the result is empty. Otherwise the scale is a percentage: 2000 against 1000 gives 200,
    // and 250 percent of 1000 gives 2500.
    EXPECT_FALSE(SizePage::scaleForLength(2000, 0).has_value());
    EXPECT_DOUBLE_EQ(*SizePage::scaleForLength(2000, 1000), 200.0);
    EXPECT_DOUBLE_EQ(SizePage::lengthForScale(1000, 250), 2500.0);
}

} // namespace
