#include "document/CGBar.h"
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

// An EAN-13 symbol too wide for its frame: the printer draws it without touching the
// element; on screen the frame grows to the symbol, the symbol answers hits, each
// printed digit has a position, and repaints do not keep growing it.
TEST(BarcodeRender, FitToFrameGrowsTheFrameOnScreenOnly)
{
    DesignState state;
    CGBar bar;
    bar.typeTag = BarcodeTypeTable::tagOf(BarcodeType::Ean13);
    bar.data = QStringLiteral("590123412345");
    bar.flags = BarcodeFlag::FitToFrame | BarcodeFlag::ShowText;
    bar.x = 300;
    bar.y = 100;
    bar.width = 12;
    bar.height = 300;
    bar.lineStyle = LineStyle::None;
    const RECT narrow = bar.rect();
    const RECT before{1, 2, 3, 4};
    bar.symbolRect = before;

    {
        TempFolder folder;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.file(QStringLiteral("card.pdf")));
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        bar.Draw(painter, state);
    }
    EXPECT_EQ(bar.rect(), narrow);
    EXPECT_EQ(bar.symbolRect, before);
    EXPECT_TRUE(bar.charPositions.isEmpty());

    const QImage card = drawOnCard(bar, state);
    const RECT grown = bar.rect();
    EXPECT_GT(grown.width(), narrow.width());
    EXPECT_EQ(grown.top, narrow.top);
    EXPECT_EQ(grown.bottom, narrow.bottom);
    EXPECT_EQ(unionRect(grown, bar.symbolRect), grown);
    EXPECT_EQ(bar.charPositions.size(), 13);
    const int cx = (bar.symbolRect.left + bar.symbolRect.right) / 2;
    const int cy = (bar.symbolRect.top + bar.symbolRect.bottom) / 2;
    EXPECT_EQ(bar.HitTest(cx, cy), HitResult::Content);
    EXPECT_TRUE(inkInside(card, bar.symbolRect));

    // Refitting to the grown frame may round it up by a unit once; repaints then
    // leave it as it is.
    drawOnCard(bar, state);
    const RECT settled = bar.rect();
    EXPECT_LE(settled.width() - grown.width(), 1);
    for (int i = 0; i < 3; ++i)
        drawOnCard(bar, state);
    EXPECT_EQ(bar.rect(), settled);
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
