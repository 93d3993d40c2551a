#include "document/CGBar.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/CardRenderer.h"
#include "document/barcode/BarcodeBuilder.h"
#include "document/barcode/MatrixLayout.h"
#include "document/barcode/ZintEncoder.h"
#include "document/DesignState.h"

#include "TempFolder.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <set>

namespace {

const QRgb Paper = qRgb(255, 255, 255);

CGBar code39(const QString &text)
{
    CGBar bar;
    bar.x = 100;
    bar.y = 100;
    bar.width = 600;
    bar.height = 200;
    bar.lineStyle = LineStyle::None;
    bar.fill = 0;
    bar.data = text;
    return bar;
}

QImage drawOnCard(CGBar &bar, const DesignState &state)
{
    QImage card(1012, 636, QImage::Format_RGB32);
    card.fill(Paper);
    QPainter painter(&card);
    bar.Draw(painter, state);
    return card;
}

// Whether anything but paper lies strictly inside the rectangle, one unit in from its
// edges (where an outline would be).
bool inkInside(const QImage &card, const RECT &r)
{
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        for (int x = r.left + 1; x < r.right - 1; ++x) {
            if (card.pixel(x, y) != Paper)
                return true;
        }
    }
    return false;
}

} // namespace

// A Code 39 symbol drawn on each panel: the middle row of the symbol holds exactly
// the bar colour and the space colour the panel rules give. Greys of 128 and 129 sit
// on the two panels' different thresholds.
TEST(BarcodeRender, BarsAndSpacesTakeThePanelColours)
{
    struct Case {
        const char *name;
        int panel;
        int overlayFlag, fluorescentFlag;
        COLORREF barColor;
        bool filled;
        COLORREF fillColor;
        QRgb bar, space;
    };
    const Case cases[] = {
        {"colour, no fill", 1, 1, 1, RGB(255, 0, 0), false, 0, qRgb(255, 0, 0), Paper},
        {"colour, filled", 1, 1, 1, RGB(0, 0, 255), true, RGB(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)},
        {"black: the grey of red", 2, 1, 1, RGB(255, 0, 0), false, 0, qRgb(83, 83, 83), Paper},
        {"overlay, flag set, grey 128 is dark", 4, 1, 1, RGB(128, 128, 128), false, 0, qRgb(0, 0, 0), Paper},
        {"overlay, flag set, grey 129 is light", 4, 1, 1, RGB(129, 129, 129), true, RGB(0, 0, 0), qRgb(255, 255, 255),
         qRgb(0, 0, 0)},
        {"overlay, flag cleared, inverted", 4, 0, 1, RGB(128, 128, 128), true, RGB(255, 255, 255),
         qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"fluorescent, flag set, grey 128 is light", 8, 1, 1, RGB(128, 128, 128), true, RGB(0, 0, 0),
         qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"fluorescent, flag set, grey 127 is dark", 8, 1, 1, RGB(127, 127, 127), false, 0, qRgb(0, 0, 0), Paper},
        {"fluorescent, flag cleared, inverted", 8, 1, 0, RGB(0, 0, 0), true, RGB(255, 255, 255), qRgb(255, 255, 255),
         qRgb(0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        state.OverlayPanelFlag = c.overlayFlag;
        state.FluorescentPanelFlag = c.fluorescentFlag;
        CGBar bar = code39(QStringLiteral("AB12"));
        bar.panel = std::uint8_t(c.panel);
        bar.barColor = c.barColor;
        bar.fill = c.filled ? 1 : 0;
        bar.fillColor = c.fillColor;
        const QImage card = drawOnCard(bar, state);

        ASSERT_FALSE(bar.symbolRect.isEmpty());
        const int row = (bar.symbolRect.top + bar.symbolRect.bottom) / 2;
        std::set<QRgb> colours;
        for (int x = bar.symbolRect.left; x < bar.symbolRect.right; ++x)
            colours.insert(card.pixel(x, row) | 0xFF000000);
        EXPECT_EQ(colours, (std::set<QRgb>{c.bar, c.space}));
        // The symbol starts with a bar.
        EXPECT_EQ(card.pixel(bar.symbolRect.left, row) | 0xFF000000, c.bar);
    }
}

// Barcodes on a card side as it is rendered: whatever their size, data and fit option,
// no ink lands outside the frame the operator drew, and drawing leaves the frame as it
// is. Fault guarded: a PDF 417 of the default size ran past its frame and the card's
// right edge, and a symbol larger than its frame widened the frame.
TEST(BarcodeRender, SymbolsStayInsideTheirFramesOnTheSide)
{
    struct Case {
        const char *name;
        BarcodeType type;
        QString data;
        int size;
        std::uint32_t flags;
        int rotation;
        RECT frame;
    };
    const QString longText = QStringLiteral("KALVIO ID card 0042 / member since 2019 / valid until 2031");
    const Case cases[] = {
        {"PDF 417 at the card's right edge", BarcodeType::Pdf417, longText, 12, 0, 0, RECT{760, 300, 1000, 380}},
        {"PDF 417 turned", BarcodeType::Pdf417, longText, 12, 0, 90, RECT{900, 100, 980, 340}},
        {"PDF 417 smaller than one module allows", BarcodeType::Pdf417, longText, 12, 0, 0, RECT{900, 20, 1000, 60}},
        {"QR Code of a large size", BarcodeType::QrCode, longText, 72, 0, 0, RECT{800, 400, 960, 520}},
        {"QR Code fitted to a tall frame", BarcodeType::QrCode, longText, 12, BarcodeFlag::FitToFrame, 0,
         RECT{40, 100, 100, 500}},
        {"DataMatrix of a large size", BarcodeType::DataMatrix, longText, 48, 0, 180, RECT{20, 20, 120, 90}},
        {"MaxiCode in a small frame", BarcodeType::MaxiCode, QStringLiteral("KALVIO MAXICODE"), 24, 0, 0,
         RECT{600, 500, 700, 600}},
        {"Code 128 of long data", BarcodeType::Code128B, longText, 12, 0, 0, RECT{200, 500, 500, 600}},
        {"Code 128 pressed below its smallest module", BarcodeType::Code128B, longText, 12, 0, 0,
         RECT{200, 40, 260, 100}},
        {"EAN-13 fitted to a frame too narrow", BarcodeType::Ean13, QStringLiteral("590123412345"), 12,
         BarcodeFlag::FitToFrame, 0, RECT{300, 300, 330, 400}},
        {"Code 39 turned", BarcodeType::Code39Ratio2, QStringLiteral("KALVIO0042"), 24, 0, 270, RECT{500, 100, 560, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Colour, 0, ObjectType::Barcode, c.frame,
                                               LineSettings{LineStyle::None, 0}, FillSettings{0, 0, 0});
        auto &bar = static_cast<CGBar &>(*obj->element());
        bar.typeTag = BarcodeTypeTable::tagOf(c.type);
        bar.setData(c.data);
        bar.size = c.size;
        bar.flags = c.flags;
        bar.rotation = c.rotation;
        state.LayerObjectLists[0][0].push_back(std::move(obj));

        const QImage side = CardRenderer::renderSide(state, 0);
        ASSERT_FALSE(bar.symbolRect.isEmpty()) << "a symbol was drawn";
        EXPECT_EQ(bar.rect(), c.frame) << "the frame stays as drawn";
        const QRect frame(c.frame.left, c.frame.top, c.frame.width(), c.frame.height());
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < side.height(); ++y) {
            for (int x = 0; x < side.width(); ++x) {
                if (side.pixel(x, y) == Paper)
                    continue;
                (frame.contains(x, y) ? inside : outside) += 1;
            }
        }
        EXPECT_EQ(outside, 0) << "ink outside the frame";
        const int shorter = std::min(frame.width(), frame.height());
        EXPECT_GT(inside, shorter * shorter / 10) << "the symbol takes a fair part of its frame";
    }
}

// Switching a barcode to another two-dimensional type gives the new symbol the size that
// fills its frame, in every direction the frame allows; a linear type keeps its size.
// Fault guarded: a PDF 417 switched to QR Code came out as a small square in a frame
// made for the wide symbol.
TEST(BarcodeRender, ASwitchedTwoDimensionalTypeFillsItsFrame)
{
    struct Case {
        const char *name;
        BarcodeType from, to;
        RECT frame;
    };
    const Case cases[] = {
        {"PDF 417 to QR Code in a wide frame", BarcodeType::Pdf417, BarcodeType::QrCode, RECT{100, 100, 500, 240}},
        {"QR Code to DataMatrix in a square", BarcodeType::QrCode, BarcodeType::DataMatrix, RECT{100, 100, 400, 400}},
        {"QR Code to PDF 417 in a square", BarcodeType::QrCode, BarcodeType::Pdf417, RECT{100, 100, 400, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        CGBar bar;
        bar.x = c.frame.left;
        bar.y = c.frame.top;
        bar.width = c.frame.width();
        bar.height = c.frame.height();
        bar.lineStyle = LineStyle::None;
        bar.typeTag = BarcodeTypeTable::tagOf(c.from);
        bar.setData(QStringLiteral("https://kalvio.example/card/42"));
        bar.setType(BarcodeTypeTable::tagOf(c.to));
        EXPECT_NE(bar.size, 12);
        const QImage card = drawOnCard(bar, state);
        ASSERT_FALSE(bar.symbolRect.isEmpty());
        const RECT &s = bar.symbolRect;
        EXPECT_EQ(unionRect(c.frame, s), c.frame) << "inside the frame";
        // The next module size would not fit.
        BarcodeRequest request;
        request.tag = bar.typeTag;
        request.data = bar.data;
        request.size = bar.size;
        request.frame = c.frame;
        const int k = BarcodeBuilder::build(request).moduleSize;
        const ModuleMatrix matrix = *ZintEncoder::encode(c.to, bar.data, bar.option1, bar.option2);
        const QSize next = MatrixLayout::measure(c.to, matrix, k + 1, 0);
        EXPECT_TRUE(next.width() > c.frame.width() || next.height() > c.frame.height())
            << s.width() << " x " << s.height() << " at module size " << k;
        EXPECT_TRUE(inkInside(card, s));
    }
    // A linear type keeps the size the operator gave.
    CGBar linear;
    linear.width = 400;
    linear.height = 100;
    linear.setData(QStringLiteral("12345"));
    linear.size = 20;
    linear.setType(BarcodeTypeTable::tagOf(BarcodeType::Code128B));
    EXPECT_EQ(linear.size, 20);
}

// Whatever cannot be drawn leaves only the outline, and the last good symbol's
// rectangle no longer answers hits.
TEST(BarcodeRender, NothingButTheOutlineWhenNoSymbolComesOut)
{
    struct Case {
        const char *name;
        BarcodeTag tag;
        QString data;
    };
    const Case cases[] = {
        {"no type", BarcodeTag{}, QStringLiteral("123")},
        {"a letter in EAN-13", BarcodeTypeTable::tagOf(BarcodeType::Ean13), QStringLiteral("59012341234X")},
        {"no data", BarcodeTypeTable::tagOf(BarcodeType::QrCode), QString()},
        {"Code 39 without one of its characters", BarcodeTypeTable::tagOf(BarcodeType::Code39Ratio2),
         QStringLiteral("~#&")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        CGBar bar = code39(QStringLiteral("AB12"));
        bar.lineStyle = LineStyle::Continuous;
        bar.lineWidth = 1;
        drawOnCard(bar, state);
        ASSERT_FALSE(bar.symbolRect.isEmpty());

        bar.typeTag = c.tag;
        bar.data = c.data;
        const QImage card = drawOnCard(bar, state);
        EXPECT_FALSE(inkInside(card, bar.rect()));
        EXPECT_NE(card.pixel(bar.x, bar.y + bar.height / 2), Paper); // the outline
        EXPECT_TRUE(bar.symbolRect.isEmpty());
        EXPECT_NE(bar.HitTest(bar.x + bar.width / 2, bar.y + bar.height / 2), HitResult::Content);
    }
}
