// A card side as it prints: background colour, objects in layer order, no deleted
// objects and none of the on-screen decorations; the card's size from the design's
// printer and orientation.

#include "document/CGBase.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/CardRenderer.h"
#include "document/DesignState.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

const COLORREF Blue = RGB(0, 0, 255);
const LineSettings NoOutline{LineStyle::None, 0};

CWObj *addObject(DesignState &state, int type, const RECT &r, COLORREF fill, int panel = Panel::Colour)
{
    OwnedPtr<CWObj> obj = CreateCardObject(0, panel, 0, type, r, NoOutline, FillSettings{1, fill, 0});
    CWObj *raw = obj.get();
    state.LayerObjectLists[0][std::size_t(CardLayer::forPanel(panel))].push_back(std::move(obj));
    return raw;
}

int pixelsOtherThan(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != colour;
    return count;
}

} // namespace

TEST(CardRendererTest, DrawsTheSideAsItPrints)
{
    DesignState state;
    state.BackgroundObjectLists[0].color = Blue;
    addObject(state, ObjectType::Rectangle, RECT{100, 100, 200, 200}, RGB(255, 0, 0));
    // Drawn later, on the overlay layer: covers the red one where they meet.
    addObject(state, ObjectType::Rectangle, RECT{150, 150, 250, 250}, RGB(255, 255, 0), Panel::Overlay);
    addObject(state, ObjectType::Rectangle, RECT{300, 100, 400, 200}, RGB(0, 255, 0))->setDeleted(true);
    // An empty picture shows a dotted frame and a caption on screen, nothing on a card.
    addObject(state, ObjectType::Image, RECT{500, 300, 700, 500}, RGB(255, 255, 255));

    const QImage side = CardRenderer::renderSide(state, 0);
    ASSERT_EQ(side.size(), QSize(1012, 636));
    EXPECT_EQ(side.pixel(120, 120), qRgb(255, 0, 0));
    // The overlay panel has its own output colour; where the two meet it shows.
    EXPECT_EQ(side.pixel(170, 170), side.pixel(240, 240));
    EXPECT_NE(side.pixel(170, 170), qRgb(255, 0, 0));
    EXPECT_EQ(side.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(pixelsOtherThan(side, QRect(300, 100, 100, 100), qRgb(0, 0, 255)), 0) << "deleted object drawn";
    EXPECT_EQ(pixelsOtherThan(side, QRect(495, 295, 210, 210), qRgb(0, 0, 255)), 0) << "decorations drawn";
}

TEST(CardRendererTest, SidesNotInUseGiveNoPicture)
{
    DesignState state;
    state.SideInUse = {1, 0, 1, 0};
    EXPECT_FALSE(CardRenderer::renderSide(state, 0).isNull());
    EXPECT_TRUE(CardRenderer::renderSide(state, 1).isNull());
    EXPECT_FALSE(CardRenderer::renderSide(state, 2).isNull());
    EXPECT_TRUE(CardRenderer::renderSide(state, -1).isNull());
    EXPECT_TRUE(CardRenderer::renderSide(state, 4).isNull());
}

TEST(CardRendererTest, CardSizeFollowsPrinterAndOrientation)
{
    struct Case {
        const char16_t *printer;
        int orientation;
        QSize size;
    };
    const Case cases[] = {
        {u"", 0, {1012, 636}},
        {u"Corvel VANTA-31 Card Printer", 2, {1012, 636}},
        {u"Corvel VANTA-31 Card Printer", 1, {636, 1012}},
        {u"Corvel VANTA-71 Card Printer", 2, {1040, 636}},
        {u"Corvel VANTA-71 Card Printer", 1, {636, 1040}},
    };
    for (const Case &c : cases) {
        DesignState state;
        state.DocDevModeRecord.setDeviceName(QString::fromUtf16(c.printer));
        state.DocDevModeRecord.setU16(DocDevMode::Orientation, std::uint16_t(c.orientation));
        SCOPED_TRACE(state.DocDevModeRecord.deviceName().toStdString() + " " + std::to_string(c.orientation));
        EXPECT_EQ(CardRenderer::cardSize(state), c.size);
        EXPECT_EQ(CardRenderer::renderSide(state, 0).size(), c.size);
    }
}
