// The format commands: line and fill on objects with and without a line, the colour
// dialogs' start colours and cancel, text styles and alignment on mixed selections,
// the font combos as type chooser and their shown text, the font size unit and the
// default format.

#include "EditFixture.h"

#include "view/CToolBase.h"
#include "view/ViewGlobals.h"

#include "document/barcode/BarcodeTypeTable.h"

using namespace EditCommandIds;

namespace {

// The tests place objects, select some, set what the fake frame's controls hold, run a command by
// its id and then read the objects, the step count or the fingerprint. The last object given to
// select() is the primary selection, and several results depend on it, so the order in those lists
// matters. stateOf() is more than a query: asking for a combo's state also writes the text to show
// into the frame.
class FormatCommandsTest : public EditFixture
{
protected:
    CWObj *addText(const QString &content = QStringLiteral("Text"))
    {
        CWObj *t = add(ObjectType::Text, RECT{10, 10, 200, 60});
        text(t).text = content;
        return t;
    }
    // The object stores a type tag, not the enum value, so the type goes in through tagOf() and
    // the tests read it back through typeOfTag(). The data ends in a valid EAN-13 check digit: 26
    // from the odd places plus 3 * 22 from the even ones is 92, and 8 is missing to 100.
    CWObj *addBarcode(BarcodeType type)
    {
        CWObj *b = add(ObjectType::Barcode, RECT{10, 100, 300, 200}, Panel::Black);
        bar(b).typeTag = BarcodeTypeTable::tagOf(type);
        bar(b).data = QStringLiteral("1234567890128");
        return b;
    }
    // ViewGlobals is one instance for the whole process, so the draw tool stays current after this
    // call. A test that goes on to look at the selection has to put the select tool back first.
    void drawing(int kind)
    {
        ViewGlobals &g = ViewGlobals::instance();
        g.DrawTool().setShapeKind(kind);
        g.CurrentTool = &g.DrawTool();
    }
};

} // namespace

TEST_F(FormatCommandsTest, LineColourGivesAnObjectWithoutLineAContinuousOne)
{
    CWObj *r = add(ObjectType::Rectangle, RECT{0, 0, 50, 50});
    el(r).lineStyle = LineStyle::None;
    // A width other than 0 on an object without a line lets the test tell a kept width from one
    // that the command resets.
    el(r).lineWidth = 3;
    frame.lineColour = RGB(0, 0, 255);
    select({r});
    EXPECT_FALSE(stateOf(LineColor).checked);
    EXPECT_TRUE(stateOf(NoLine).checked);
    run(LineColor);
    EXPECT_EQ(el(r).lineStyle, LineStyle::Continuous);
    EXPECT_EQ(el(r).lineWidth, 3) << "the present width stays";
    EXPECT_EQ(el(r).lineColor, RGB(0, 0, 255));

    // NoLine clears the width as well as the style, so the second LineColor brings back a
    // continuous line of width 0, not the former 3. All three runs change the object and record a
    // step each.
    run(NoLine);
    run(LineColor);
    EXPECT_EQ(el(r).lineStyle, LineStyle::Continuous);
    EXPECT_EQ(el(r).lineWidth, 0) << "no line took the width";
    EXPECT_EQ(steps(), 3u);
}

TEST_F(FormatCommandsTest, ColourDialogsStartFromTheSharedColourAndACancelRecordsNothing)
{
    CWObj *a = add(ObjectType::Rectangle, RECT{0, 0, 50, 50});
    CWObj *b = add(ObjectType::Oval, RECT{60, 0, 110, 50});
    el(a).fillColor = el(b).fillColor = RGB(10, 20, 30);
    el(a).lineColor = RGB(1, 1, 1);
    el(b).lineColor = RGB(2, 2, 2);
    select({a, b});
    const QByteArray before = fingerprint();
    // An empty answer makes the fake dialog cancel. The start colours are still noted, in the
    // order the dialogs open: fill, line, then font.
    colours.answer.reset();
    for (int id : {FillColorDialog, LineColorDialog})
        run(id);
    // The rectangle alone has no text colour to start from, so the font dialog falls back on the
    // frame's font colour control.
    select({a});
    run(FontColorDialog);
    EXPECT_EQ(colours.starts, (std::vector<COLORREF>{RGB(10, 20, 30), 0, frame.fontColour}))
        << "shared fill; lines differ, so black; the font colour control";
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(fingerprint(), before);

    // The fill colour of b still equals that of a; only its fill is switched off. The start colour
    // is black all the same, so equal colour values are not enough to count as shared. Choosing a
    // colour then switches the fill of b on again.
    el(b).fill = 0;
    select({a, b});
    colours.answer = RGB(9, 9, 9);
    run(FillColorDialog);
    EXPECT_EQ(colours.starts.back(), 0u) << "one object without fill: black";
    EXPECT_EQ(el(b).fill, 1);
    EXPECT_EQ(el(b).fillColor, RGB(9, 9, 9));
    EXPECT_EQ(frame.fillColour, RGB(9, 9, 9)) << "the control takes the chosen colour";
}

TEST_F(FormatCommandsTest, TextStylesToggleEachTextAndCheckWhenAllShareThem)
{
    CWObj *boldOne = addText();
    CWObj *plain = addText();
    CWObj *shape = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});
    text(boldOne).styleBits = TextStyle::Bold;
    // The plain text comes last and is the primary selection, which enables the command although a
    // rectangle is selected too. Bold is not checked because one of the two texts lacks it.
    select({shape, boldOne, plain});
    EXPECT_TRUE(stateOf(Bold).enabled);
    EXPECT_FALSE(stateOf(Bold).checked);
    // The bit is flipped in each text by itself, not set to one common value: the bold text loses
    // it and the plain one gains it.
    run(Bold);
    EXPECT_EQ(text(boldOne).styleBits, 0) << "a mixed selection stays mixed, swapped";
    EXPECT_EQ(text(plain).styleBits, TextStyle::Bold);

    select({boldOne, plain, shape});
    EXPECT_FALSE(stateOf(Italic).enabled) << "the primary selection is no text";
    select({shape});
    run(Underline);
    EXPECT_EQ(steps(), 1u) << "no text: the step is dropped";
}

TEST_F(FormatCommandsTest, AlignmentChecksFollowTheSharedByte)
{
    CWObj *a = addText();
    CWObj *b = addText();
    // The alignment byte holds the horizontal choice in its low nibble (0 left, 1 centre, 2 right,
    // 3 spread) and the vertical one in its high nibble (0 top, 1 middle, 2 bottom). 0x34 stands
    // for the free position, where neither half is a fixed side.
    struct Case {
        const char *name;
        int alignA, alignB;
        std::vector<int> checked;
    };
    // The bytes are compared whole. In the first case 0x00 and 0x01 are both at the top, yet
    // VAlignTop is not checked either, since the horizontal halves differ.
    const Case cases[] = {
        {"left and centred", 0x00, 0x01, {}},
        {"both left, top", 0x00, 0x00, {AlignTextLeft, VAlignTop}},
        {"both right, bottom", 0x22, 0x22, {AlignTextRight, VAlignBottom}},
        {"both spread, middle", 0x13, 0x13, {AlignTextSpread, VAlignMiddle}},
        {"the free value", 0x34, 0x34, {AlignFree}},
    };
    // The checked ids are collected in this order, and the vectors in the cases are compared with
    // it element by element. A new id or case has to keep horizontal before vertical.
    const int ids[] = {AlignTextLeft, AlignTextRight, AlignTextCenter, AlignTextSpread, VAlignTop,
                       VAlignMiddle,  VAlignBottom,   AlignNoChange,   AlignFree};
    select({a, b});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        text(a).alignment = std::uint8_t(c.alignA);
        text(b).alignment = std::uint8_t(c.alignB);
        std::vector<int> checked;
        for (int id : ids)
            if (stateOf(id).checked)
                checked.push_back(id);
        EXPECT_EQ(checked, c.checked);
    }
    // The second text still has 0x34 from the last case. AlignTextRight sets its low nibble to 2
    // and VAlignTop clears its high one, which gives the 0x02 expected below.
    text(a).alignment = 0x21;
    run(AlignTextRight);
    EXPECT_EQ(text(a).alignment, 0x22) << "the vertical nibble stays";
    run(VAlignTop);
    EXPECT_EQ(text(b).alignment, 0x02);
    run(AlignFree);
    EXPECT_EQ(text(a).alignment, 0x34);
    const std::size_t before = steps();
    run(AlignNoChange);
    EXPECT_EQ(steps(), before) << "no change, no step";
}

TEST_F(FormatCommandsTest, TheFontFaceComboChangesABarcodeOnlyWithinItsGroup)
{
    struct Case {
        const char *name;
        BarcodeType start;
        const char16_t *typed;
        BarcodeType expected;
    };
    // The linear and the two-dimensional types form the two groups. A typed name changes the
    // barcode when it names a type of the barcode's own group; a name from the other group or a
    // plain font name leaves the type as it was.
    const Case cases[] = {
        {"QR Code on a Code128(B): other group", BarcodeType::Code128B, u"QR Code", BarcodeType::Code128B},
        {"EAN13 on a Code128(B)", BarcodeType::Code128B, u"EAN13", BarcodeType::Ean13},
        {"Codabar is listed one-dimensional", BarcodeType::Ean8, u"Codabar", BarcodeType::Codabar},
        {"MaxiCode is listed two-dimensional", BarcodeType::QrCode, u"MaxiCode", BarcodeType::MaxiCode},
        {"MaxiCode on a linear code", BarcodeType::Itf, u"MaxiCode", BarcodeType::Itf},
        {"a font name", BarcodeType::Itf, u"Arial", BarcodeType::Itf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CWObj *b = addBarcode(c.start);
        CWObj *t = addText();
        // The barcode comes last and is primary, so the combo acts as a type chooser for this
        // selection, even where the typed name is a font.
        select({t, b});
        frame.fontFace = QString::fromUtf16(c.typed);
        run(FontFace);
        EXPECT_EQ(BarcodeTypeTable::typeOfTag(bar(b).typeTag), c.expected);
        EXPECT_EQ(text(t).faceName, QStringLiteral("Arial")) << "a barcode primary leaves texts alone";
        b->setDeleted(true);
        t->setDeleted(true);
    }
    CWObj *t = addText();
    select({t});
    // 40 characters are cut to 31, the room a Windows LOGFONT has for a face name beside its
    // closing zero.
    frame.fontFace = QString(40, u'x');
    run(FontFace);
    EXPECT_EQ(text(t).faceName.size(), 31) << "a face name holds 31 characters";
}

TEST_F(FormatCommandsTest, TheFontFaceComboShowsWhatTheSelectionOrTheDrawToolUses)
{
    // listKind tells what the combo lists: 1 for fonts, 2 for linear types, 3 for two-dimensional
    // types and 0 when the selection has no common list.
    struct Case {
        const char *name;
        int drawKind;          // -1: the select tool
        const char16_t *combo; // before the update pass
        const char16_t *shown;
        int listKind;
    };
    // A text in the combo that belongs to the tool's list stays, as Codabar does for a linear
    // barcode. One from another list is replaced by an entry that fits, so Tahoma gives way to
    // Code39(1:2).
    const Case cases[] = {
        {"drawing a linear barcode over a font", 6, u"Tahoma", u"Code39(1:2)", 2},
        {"drawing a matrix code over a linear type", 7, u"EAN13", u"PDF 417", 3},
        {"drawing a text over a barcode type", 5, u"QR Code", u"Tahoma", 1},
        {"drawing a text keeps a font", 5, u"Times New Roman", u"Times New Roman", 1},
        {"drawing a linear barcode keeps Codabar", 6, u"Codabar", u"Codabar", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drawing(c.drawKind);
        frame.fontFace = QString::fromUtf16(c.combo);
        // This call has to come before the frame is read, because it is what replaces the combo's
        // text and list.
        const CommandState state = stateOf(FontFace);
        EXPECT_TRUE(state.enabled);
        EXPECT_EQ(frame.fontFace, QString::fromUtf16(c.shown));
        EXPECT_EQ(frame.fontListKind, c.listKind);
    }
    // With the draw tool still current the combo would go on following the tool, and the checks
    // below on the selection would mean nothing.
    ViewGlobals::instance().CurrentTool = &ViewGlobals::instance().SelectTool();

    CWObj *t = addText();
    text(t).faceName = QStringLiteral("Courier New");
    select({t});
    // While the combo has the focus the update pass must not write to it, or a half-typed name
    // would be overwritten between two key strokes.
    frame.faceFocused = true;
    frame.fontFace = QStringLiteral("Cour");
    stateOf(FontFace);
    EXPECT_EQ(frame.fontFace, QStringLiteral("Cour")) << "the operator is typing";
    frame.faceFocused = false;
    stateOf(FontFace);
    EXPECT_EQ(frame.fontFace, QStringLiteral("Courier New"));
    EXPECT_EQ(frame.fontListKind, 1);

    CWObj *b = addBarcode(BarcodeType::MaxiCode);
    select({b});
    stateOf(FontFace);
    EXPECT_EQ(frame.fontListKind, 3) << "MaxiCode lists with the two-dimensional types";
    select({b, t});
    stateOf(FontFace);
    EXPECT_TRUE(frame.fontFace.isEmpty()) << "text and barcode share no name";
    EXPECT_EQ(frame.fontListKind, 0);

    DesignSelection::ClearSelection(design());
    EXPECT_FALSE(stateOf(FontFace).enabled);
    EXPECT_EQ(frame.fontFace, model().defaults.text.faceName);
}

TEST_F(FormatCommandsTest, FontSizeSetsTextsAndBarcodeDigitsAndGivesWayToFitting)
{
    CWObj *t = addText();
    CWObj *b = addBarcode(BarcodeType::Ean13);
    select({t, b});
    // The fake keeps the two directions apart: comboSize is what the command reads, fontSize is
    // what the update pass shows.
    frame.comboSize = 18;
    run(FontSize);
    EXPECT_EQ(text(t).fontSize, 18);
    EXPECT_EQ(bar(b).size, 18);
    EXPECT_TRUE(stateOf(FontSize).enabled);
    EXPECT_EQ(frame.fontSize, 18) << "the combo shows the common size";

    // Bit 0x2 is the fit to the frame width. The size then follows from the frame, and one such
    // object in the selection is enough to disable the combo, though the text beside it could
    // still take a size.
    bar(b).flags |= 0x2;
    EXPECT_FALSE(stateOf(FontSize).enabled) << "a linear code fitted to its frame";
    bar(b).typeTag = BarcodeTypeTable::tagOf(BarcodeType::DataMatrix);
    EXPECT_TRUE(stateOf(FontSize).enabled) << "fitting concerns linear codes only";
    // The barcode no longer blocks the command here, so the disabled state comes from the text's
    // option alone.
    text(t).textOptions = 4;
    EXPECT_FALSE(stateOf(FontSize).enabled) << "a text drawn all in its frame";
}

TEST_F(FormatCommandsTest, TheFontSizeUnitDecidesTheFontHeight)
{
    CWObj *t = addText();
    text(t).fontSize = 12;
    struct Case {
        int command;
        int unit;
        int height;
    };
    // The heights follow from 300 dots per inch: 12 * 300 / 72 is 50, and 12 * 300 / 96 is 37.5,
    // rounded to 38. The minus sign is the Windows way to ask for a character height instead of a
    // cell height.
    for (const Case &c : {Case{FontUnitPoint, 72, -50}, Case{FontUnitPixel, 96, -38}}) {
        SCOPED_TRACE(c.unit);
        run(c.command);
        EXPECT_EQ(design().FontSizeUnit, c.unit);
        EXPECT_EQ(text(t).logFontHeight(design()), c.height);
        EXPECT_TRUE(stateOf(c.command).checked);
        EXPECT_EQ(frame.relabelled.back(), c.command);
    }
    CWObj *r = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});
    select({r});
    EXPECT_FALSE(stateOf(FontUnitPoint).enabled) << "a shape is the primary selection";
}

TEST_F(FormatCommandsTest, FontColourAndItsResetReachTheControlsAndTexts)
{
    CWObj *t = addText();
    CWObj *r = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});
    // With nothing selected the reset still turns the control black, but there is no object to
    // change and so no step.
    run(FontColorReset);
    EXPECT_EQ(frame.fontColour, 0u);
    EXPECT_EQ(steps(), 0u);
    select({r, t});
    frame.fontColour = RGB(0, 128, 0);
    run(FontColor);
    EXPECT_EQ(text(t).textColor, RGB(0, 128, 0));
    EXPECT_EQ(el(r).lineColor, 0u) << "shapes keep their colours";
    colours.answer = RGB(5, 6, 7);
    run(FontColorDialog);
    EXPECT_EQ(text(t).textColor, RGB(5, 6, 7));
    EXPECT_EQ(frame.fontColour, RGB(5, 6, 7));
    EXPECT_EQ(steps(), 2u);
}

TEST_F(FormatCommandsTest, SetAsDefaultCopiesThePrimarySelectionsFormat)
{
    CWObj *t = addText();
    text(t).faceName = QStringLiteral("Tahoma");
    text(t).fontSize = 20;
    text(t).styleBits = TextStyle::Italic;
    text(t).textOptions = 5;
    el(t).lineStyle = LineStyle::None;
    el(t).fillColor = RGB(1, 2, 3);
    el(t).fill = 0;
    CWObj *b = addBarcode(BarcodeType::Ean13);
    // Both low bits are set so that the test sees one of them dropped: the default takes 0x3 &
    // 0x2, which is 2.
    bar(b).flags = 0x3;
    // The text is primary here and its format is copied; further down the order is turned round so
    // that the barcode is.
    select({b, t});
    const QByteArray before = fingerprint();
    run(SetDefaultFormat);
    const DefaultFormat &d = model().defaults;
    EXPECT_EQ(d.text.faceName, QStringLiteral("Tahoma"));
    EXPECT_EQ(d.text.fontSize, 20);
    EXPECT_EQ(d.text.styleBits, TextStyle::Italic);
    EXPECT_EQ(d.textOption, 5);
    EXPECT_EQ(d.lineStyle, LineStyle::None);
    EXPECT_EQ(d.fill, 0);
    EXPECT_EQ(d.drawing.fillColor, RGB(1, 2, 3));
    select({t, b});
    run(SetDefaultFormat);
    EXPECT_EQ(model().defaults.barcodeOption, 2) << "fit to frame width, as 0 or 2";
    EXPECT_EQ(steps(), 0u);
    // The defaults belong to the model and not to the design, so setting them leaves no step, no
    // modified mark and the same fingerprint.
    EXPECT_FALSE(model().isModified());
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(FormatCommandsTest, LineTypeAndWidthGalleriesSetTheSelection)
{
    CWObj *r = add(ObjectType::Rectangle, RECT{0, 0, 10, 10});
    select({r});
    EXPECT_TRUE(view().galleryChosen(LineStyleGallery, 3));
    EXPECT_EQ(el(r).lineStyle, 3);
    EXPECT_TRUE(view().galleryChosen(LineWidthGallery, 7));
    EXPECT_EQ(el(r).lineWidth, 7);
    EXPECT_EQ(steps(), 2u);
    // The return value says whether the gallery belongs to the view, not whether something
    // changed. That is why the locked call below still answers true while the width stays 7.
    EXPECT_FALSE(view().galleryChosen(4242, 1)) << "not the view's gallery";
    model().BackgroundEditMode[0] = 1;
    EXPECT_TRUE(view().galleryChosen(LineWidthGallery, 9));
    EXPECT_EQ(el(r).lineWidth, 7) << "locked while a background is edited";
}
