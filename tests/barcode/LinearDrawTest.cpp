#include "RenderHelpers.h"

#include "document/barcode/BarcodeBuilder.h"
#include "document/barcode/LinearEncoder.h"
#include "document/barcode/LinearLayout.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(LinearLayout, Code39WidthModes)
{
    const LinearCode code = *LinearEncoder::code39(QStringLiteral("abc"));
    ASSERT_EQ(code.text, QStringLiteral("*ABC*"));

    // Whole units: 50 / 13.6 = 3.68 gives 3 (39 per character) or 4 (52): 4 is closer.
    const LinearGeometry whole = LinearLayout::layout(code, 12, false, 2);
    EXPECT_EQ(whole.narrow, 4);
    EXPECT_EQ(whole.wide, 8);
    EXPECT_EQ(whole.length, 5 * 52);

    const LinearGeometry fit = LinearLayout::layout(code, 12, true, 2);
    EXPECT_DOUBLE_EQ(fit.wide / fit.narrow, 2.2);
    EXPECT_EQ(fit.length, 250);
    // A size of 12 points is a character pitch of 50 card units.
    for (int i = 1; i < fit.cells.size(); ++i)
        EXPECT_NEAR(fit.cells[i].first - fit.cells[i - 1].first, 50.0, 1e-9) << i;

    // Ratio 3: 50 / 16 = 3.125 gives 3 (48 per character) before 4 (64).
    const LinearGeometry ratio3 = LinearLayout::layout(code, 12, false, 3);
    EXPECT_EQ(ratio3.narrow, 3);
    EXPECT_EQ(ratio3.wide, 9);
    EXPECT_EQ(ratio3.length, 5 * 48);
}

TEST(LinearLayout, SymbolLengths)
{
    struct Case
    {
        const char *name;
        Result<LinearCode> code;
        bool fit;
        int length;
    };
    const Case cases[] = {
        // E8 = MulDiv(12, 300, 144) = 25; 13 x 25 / 95 = 3.42 -> 3 (285) nearer 325 than 4 (380).
        {"EAN-13 whole", LinearEncoder::ean13(QStringLiteral("123")), false, 285},
        {"EAN-13 fit", LinearEncoder::ean13(QStringLiteral("123")), true, 325},
        // 8 x 25 / 67 = 2.99 -> 3: 67 x 3.
        {"EAN-8 whole", LinearEncoder::ean8(QStringLiteral("1234567")), false, 201},
        // 4 digits: 36 narrow of 50 / 7 = 7.14 -> 7.
        {"ITF whole", LinearEncoder::itf(QStringLiteral("1234")), false, 36 * 7},
        {"ITF fit", LinearEncoder::itf(QStringLiteral("1234")), true, 257},
        // u = 3 (two data characters and the check): 50 x 3 / 57 = 2.63 -> 3 (171 vs 150)
        // loses to 2 (114)? |171 - 150| = 21 < |114 - 150| = 36: 3.
        {"Code 128 whole", LinearEncoder::code128(QStringLiteral("Ab"), 'B'), false, 171},
        // 9 + 10 + 9 characters plus two gaps of n: n from 50 / 9 = 5.56; 6 gives 180
        // against 3 x 50 + 2 x 5.56 = 161.1, 5 gives 150: 5 is closer.
        {"Codabar whole", LinearEncoder::codabar(QStringLiteral("1:2"), 0, 0), false, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.code.ok());
        EXPECT_EQ(LinearLayout::layout(*c.code, 12, c.fit, 2).length, c.length);
    }
}

TEST(LinearLayout, FitSizeIsLargestThatFits)
{
    const LinearCode ean = *LinearEncoder::ean13(QStringLiteral("490123456789"));
    // 13 x MulDiv(11, 300, 144) = 13 x 23 = 299 fits 300; size 12 needs 325.
    EXPECT_EQ(LinearLayout::fitSize(ean, 300, false), 11);
    // With the text the first digit's cell needs room too.
    const int withText = LinearLayout::fitSize(ean, 300, true);
    EXPECT_LT(withText, 11);
    EXPECT_LE(LinearLayout::fitLength(ean, withText, true), 300);
    EXPECT_GT(LinearLayout::fitLength(ean, withText + 1, true), 300);
    EXPECT_EQ(LinearLayout::fitSize(ean, 5, false), 1);

    const LinearCode code128 = *LinearEncoder::code128(QStringLiteral("KALVIO-0042"), 'B');
    const int size = LinearLayout::fitSize(code128, 700, false);
    EXPECT_LE(LinearLayout::fitLength(code128, size, false), 700);
    EXPECT_GT(LinearLayout::fitLength(code128, size + 1, false), 700);
}

namespace {

struct DrawCase
{
    const char16_t *type;
    QString data;
};

const DrawCase DrawCases[] = {
    {u"Code39(1:2)", QStringLiteral("abc")},
    {u"Code39(1:3)", QStringLiteral("K-42")},
    {u"Code39Ext(1:2)", QStringLiteral("Kalvio")},
    {u"EAN8", QStringLiteral("1234567")},
    {u"EAN13", QStringLiteral("490123456789")},
    {u"ITF", QStringLiteral("123")},
    {u"EAN128", QStringLiteral("(01)12345678901231(10)AB1")},
    {u"Code128(A)", QStringLiteral("KALVIO")},
    {u"Code128(B)", QStringLiteral("Ab")},
    {u"Code128(C)", QStringLiteral("12345")},
    {u"Codabar", QStringLiteral("A1234B")},
};

LinearCode encoderOutput(const DrawCase &c)
{
    const QString name = QString::fromUtf16(c.type);
    if (name.startsWith(u"Code39Ext"))
        return *LinearEncoder::code39Extended(c.data);
    if (name.startsWith(u"Code39"))
        return *LinearEncoder::code39(c.data);
    if (name == u"EAN8")
        return *LinearEncoder::ean8(c.data);
    if (name == u"EAN13")
        return *LinearEncoder::ean13(c.data);
    if (name == u"ITF")
        return *LinearEncoder::itf(c.data);
    if (name == u"EAN128")
        return *LinearEncoder::ean128(c.data);
    if (name == u"Codabar")
        return *LinearEncoder::codabar(c.data, 0, 0);
    return *LinearEncoder::code128(c.data, char(name.at(8).unicode()));
}

// Wide elements are whole multiples of the narrow one in whole-number mode; scaled by
// the narrow width the rendered runs are the encoder's modules.
QVector<int> scaled(const QVector<int> &runs, const QVector<int> &modules)
{
    int total = 0;
    for (int r : runs)
        total += r;
    int units = 0;
    for (int m : modules)
        units += m;
    QVector<int> out;
    for (int r : runs)
        out.append(units && total % units == 0 ? r / (total / units) : -r);
    return out;
}

} // namespace

TEST(LinearDraw, RenderedBarsReadBackAsTheEncodedModulesAtEveryRotation)
{
    const RECT frame{20, 30, 720, 330};
    for (const DrawCase &c : DrawCases) {
        QVector<int> expected = moduleRuns(encoderOutput(c).modules());
        // The 1:3 type prints its wide elements three narrow wide.
        if (QString::fromUtf16(c.type) == u"Code39(1:3)")
            std::replace(expected.begin(), expected.end(), 2, 3);
        for (int rotation : {0, 90, 180, 270}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 at %3").arg(QString::fromUtf16(c.type), c.data).arg(rotation).toStdString());
            const bool horizontal = rotation == 0 || rotation == 180;
            const RECT turned = horizontal ? frame : RECT{frame.left, frame.top, frame.left + 300, frame.top + 700};
            BarcodeRequest request = requestFor(c.type, c.data, turned, 8);
            request.rotation = rotation;
            const BarcodeDrawing drawing = BarcodeBuilder::build(request);
            ASSERT_TRUE(drawing.hasSymbol);
            const QImage image = renderDrawing(drawing, QSize(760, 760));
            QVector<int> runs;
            switch (rotation) {
            case 0: runs = darkRuns(image, QPoint(0, turned.top + 5), QPoint(1, 0), 760); break;
            case 180: runs = darkRuns(image, QPoint(759, turned.bottom - 5), QPoint(-1, 0), 760); break;
            case 90: runs = darkRuns(image, QPoint(turned.right - 5, 0), QPoint(0, 1), 760); break;
            default: runs = darkRuns(image, QPoint(turned.left + 5, 759), QPoint(0, -1), 760); break;
            }
            EXPECT_EQ(scaled(runs, expected), expected);
        }
    }
}

TEST(LinearDraw, SymbolIsCentredAlongItsDirection)
{
    const RECT frame{100, 50, 900, 250};
    const BarcodeDrawing drawing = BarcodeBuilder::build(requestFor(u"Code39(1:2)", QStringLiteral("abc"), frame));
    // L = 260: start = 100 + (800 - 260) / 2 = 370; the symbol rectangle starts one unit in.
    EXPECT_EQ(drawing.symbolRect, (RECT{371, 51, 630, 250}));
    EXPECT_EQ(drawing.frame, frame);
    EXPECT_EQ(drawing.bars.front().left(), 370);
}

TEST(LinearDraw, TextBandAndGlyphs)
{
    const RECT frame{0, 0, 800, 200};
    BarcodeRequest request = requestFor(u"EAN13", QStringLiteral("490123456789"), frame);
    request.flags = BarcodeFlag::ShowText;
    const BarcodeDrawing ean = BarcodeBuilder::build(request);
    const int band = BarcodeBuilder::textBandHeight(12, false);
    ASSERT_GT(band, 0);
    int fullHeight = 0;
    for (const QRectF &bar : ean.bars) {
        if (bar.bottom() == frame.bottom)
            ++fullHeight;
        else
            EXPECT_EQ(bar.bottom(), frame.bottom - band);
    }
    EXPECT_EQ(fullHeight, 6); // the start, centre and end guards
    ASSERT_EQ(ean.glyphs.size(), 13);
    EXPECT_EQ(ean.glyphs.front().character, QLatin1Char('4'));
    EXPECT_EQ(ean.glyphs.back().character, QLatin1Char('4')); // check digit
    EXPECT_LT(ean.glyphs.front().baseline.x(), ean.symbolRect.left); // left of the start guard
    for (const BarcodeGlyph &glyph : ean.glyphs)
        EXPECT_EQ(glyph.baseline.y(), frame.bottom);
    // The text is drawn: dark pixels in the band under the digits.
    const QImage image = renderDrawing(ean, QSize(800, 240));
    int darkInBand = 0;
    for (int x = ean.symbolRect.left + 20; x < ean.symbolRect.right - 20; ++x)
        darkInBand += isDark(image, x, frame.bottom - band / 3);
    EXPECT_GT(darkInBand, 10);
}

TEST(LinearDraw, CodabarLeavesRoomForTextItDoesNotDraw)
{
    BarcodeRequest request = requestFor(u"Codabar", QStringLiteral("A1234B"), RECT{0, 0, 800, 200});
    request.flags = BarcodeFlag::ShowText;
    const BarcodeDrawing drawing = BarcodeBuilder::build(request);
    ASSERT_TRUE(drawing.hasSymbol);
    EXPECT_TRUE(drawing.glyphs.isEmpty());
    EXPECT_EQ(drawing.bars.front().bottom(), 200 - BarcodeBuilder::textBandHeight(12, false));
}

TEST(LinearDraw, GlyphsFollowRotation)
{
    const RECT frame{0, 0, 300, 800};
    struct Case
    {
        int rotation;
        int edge; // the frame edge the baselines sit on
    };
    for (const Case &c : {Case{90, frame.left}, Case{270, frame.right}}) {
        SCOPED_TRACE(c.rotation);
        BarcodeRequest request = requestFor(u"Code128(B)", QStringLiteral("Ab"), frame);
        request.flags = BarcodeFlag::ShowText;
        request.rotation = c.rotation;
        const BarcodeDrawing drawing = BarcodeBuilder::build(request);
        ASSERT_EQ(drawing.glyphs.size(), 3);
        for (const BarcodeGlyph &glyph : drawing.glyphs) {
            EXPECT_EQ(glyph.baseline.x(), c.edge);
            EXPECT_EQ(glyph.rotation, c.rotation);
        }
        // 90 reads top to bottom, 270 bottom to top.
        const bool downwards = drawing.glyphs[0].baseline.y() < drawing.glyphs[2].baseline.y();
        EXPECT_EQ(downwards, c.rotation == 90);
    }
}

TEST(LinearDraw, Code128SetCShowsLastDigitUnderItsOwnCharacter)
{
    BarcodeRequest request = requestFor(u"Code128(C)", QStringLiteral("12345"), RECT{0, 0, 800, 200});
    request.flags = BarcodeFlag::ShowText;
    const BarcodeDrawing drawing = BarcodeBuilder::build(request);
    ASSERT_EQ(drawing.charPositions.size(), 5);
    // "1" and "2" share a symbol character, each taking half of it.
    // (Halves of an odd width round apart by a unit.)
    EXPECT_NEAR(drawing.charPositions[0].first + drawing.charPositions[0].second, drawing.charPositions[1].first, 1);
    EXPECT_NEAR(drawing.charPositions[0].second, drawing.charPositions[1].second, 1);
    // "5" follows the code-set switch: a whole character of its own.
    EXPECT_NEAR(drawing.charPositions[4].second, 2 * drawing.charPositions[3].second, 1);
}

TEST(LinearDraw, FullAsciiTextIsCentredUnderTheBars)
{
    BarcodeRequest request = requestFor(u"Code39Ext(1:2)", QStringLiteral("abc"), RECT{0, 0, 1200, 200});
    request.flags = BarcodeFlag::ShowText;
    const BarcodeDrawing drawing = BarcodeBuilder::build(request);
    ASSERT_EQ(drawing.charPositions.size(), 5); // "*abc*" over nine symbol characters
    const auto &first = drawing.charPositions.front();
    const auto &last = drawing.charPositions.back();
    const double textMiddle = (first.first + last.first + last.second) / 2.0;
    const double barsMiddle = (drawing.bars.front().left() + drawing.bars.back().right()) / 2.0;
    EXPECT_NEAR(textMiddle, barsMiddle, 2.0);
}

// A symbol never reaches past its frame: too long at its size, it takes the largest
// size that fits, in whole units; too long even at the smallest, it is pressed into the
// frame. The frame itself never grows.
TEST(LinearDraw, TheSymbolStaysInItsFrame)
{
    const QString digits = QStringLiteral("490123456789");
    BarcodeRequest request = requestFor(u"EAN13", digits, RECT{100, 0, 250, 100});
    const BarcodeDrawing smaller = BarcodeBuilder::build(request);
    ASSERT_TRUE(smaller.hasSymbol);
    EXPECT_EQ(smaller.frame, request.frame);
    EXPECT_EQ(unionRect(request.frame, smaller.symbolRect), request.frame);
    for (const QRectF &bar : smaller.bars)
        EXPECT_EQ(bar.width(), std::round(bar.width())) << "whole units at a smaller size";

    const RECT narrow{100, 0, 160, 100};
    for (std::uint32_t flags : {0u, BarcodeFlag::FitToFrame}) {
        SCOPED_TRACE(flags);
        request = requestFor(u"EAN13", digits, narrow);
        request.flags = flags;
        const BarcodeDrawing pressed = BarcodeBuilder::build(request);
        ASSERT_TRUE(pressed.hasSymbol);
        EXPECT_EQ(pressed.frame, narrow);
        EXPECT_EQ(unionRect(narrow, pressed.symbolRect), narrow);
        const QImage image = renderDrawing(pressed, QSize(300, 120));
        for (int x : {99, 160})
            for (int y = 0; y < 100; ++y)
                ASSERT_FALSE(isDark(image, x, y)) << x << ", " << y;
    }

    // A frame with room: the fit size fills it and the frame stays.
    request.frame = RECT{0, 0, 600, 100};
    const BarcodeDrawing roomy = BarcodeBuilder::build(request);
    EXPECT_EQ(roomy.frame, request.frame);
    EXPECT_GT(roomy.symbolRect.right - roomy.symbolRect.left, 500);
}

TEST(LinearDraw, TextHeightOnScreenAndPrinter)
{
    // On screen a font height is the character cell, on a printer the character itself:
    // 2 x 12 = 24 units either way, measured differently.
    const QFont screen = BarcodeBuilder::textFont(12, false);
    const QFont printer = BarcodeBuilder::textFont(12, true);
    EXPECT_NEAR(QFontMetricsF(screen).height(), 24.0, 1.0);
    EXPECT_EQ(printer.pixelSize(), 24);
    EXPECT_TRUE(screen.bold());
    // The band: a cell of 2 x 12 x 100 / 111.71 = 21 units on screen; on a printer 21 is
    // the character height and the cell is taller.
    EXPECT_EQ(BarcodeBuilder::textBandHeight(12, false), 21);
    EXPECT_GT(BarcodeBuilder::textBandHeight(12, true), 21);
}
