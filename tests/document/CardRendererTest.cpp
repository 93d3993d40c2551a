// A card side as it prints: background colour, objects in layer order, no deleted
// objects and none of the on-screen decorations; the card's size from the design's
// printer and orientation.

#include "document/CGBar.h"
#include "document/CGBase.h"
#include "document/CGImg.h"
#include "document/CGTxt.h"
#include "document/DrawingFingerprint.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/CardRenderer.h"
#include "document/DesignState.h"
#include "document/barcode/BarcodeTypeTable.h"

#include "PictureBytes.h"

#include <QImage>
#include <QPainterPath>
#include <QPainter>
#include <QTransform>

#include <cstring>
#include <functional>
#include <map>
#include <string>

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

// Card, overlay and fluorescent masks alike: white with a chip cut-out.
CardRenderer::MediaMasks chipCutOutMasks()
{
    CardRenderer::MediaMasks masks;
    masks.card = QImage(1012, 636, QImage::Format_RGB32);
    masks.card.fill(Qt::white);
    QPainter(&masks.card).fillRect(QRect(60, 220, 140, 110), Qt::black);
    masks.overlay = masks.card;
    masks.fluorescent = masks.card;
    return masks;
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
    // The overlay panel prints on a page of its own: it never paints over the card.
    addObject(state, ObjectType::Rectangle, RECT{150, 150, 250, 250}, RGB(255, 255, 0), Panel::Overlay);
    addObject(state, ObjectType::Rectangle, RECT{300, 100, 400, 200}, RGB(0, 255, 0))->setDeleted(true);
    // An empty picture shows a dotted frame and a caption on screen, nothing on a card.
    addObject(state, ObjectType::Image, RECT{500, 300, 700, 500}, RGB(255, 255, 255));

    const QImage side = CardRenderer::renderSide(state, 0);
    ASSERT_EQ(side.size(), QSize(1012, 636));
    EXPECT_EQ(side.pixel(120, 120), qRgb(255, 0, 0));
    EXPECT_EQ(side.pixel(170, 170), qRgb(255, 0, 0));
    EXPECT_EQ(side.pixel(240, 240), qRgb(0, 0, 255));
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
        // The larger card is larger both ways.
        {u"Corvel VANTA-71 Card Printer", 2, {1040, 664}},
        {u"Corvel VANTA-71 Card Printer", 1, {664, 1040}},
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

namespace {

// One row of pixels, W white and B black.
QImage maskRow(const char *pattern)
{
    const int width = int(std::strlen(pattern));
    QImage image(width, 1, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        image.setPixel(x, 0, pattern[x] == 'W' ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// The surface's row 0 read back as W, B or ? per card pixel, sampled at scale.
std::string readRow(const QImage &surface, int width, int scale)
{
    std::string row;
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = surface.pixel(x * scale, 0);
        row += pixel == qRgb(255, 255, 255) ? 'W' : pixel == qRgb(0, 0, 0) ? 'B' : '?';
    }
    return row;
}

bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string rgbText(QRgb c)
{
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
}

} // namespace

// Each row probes all four combinations of card mask (WWBB) and panel mask (WBWB).
TEST(CardRendererTest, PanelSurfacesCombineTheMasks)
{
    struct Case {
        const char *name;
        bool fluorescent;
        int flag;
        bool cardMask;
        bool panelMask;
        int scale;
        const char *expected;
    };
    const Case cases[] = {
        {"overlay drawn as is", false, 0, true, true, 1, "WBWW"},
        {"overlay inverted", false, 1, true, true, 1, "BWWW"},
        {"overlay at 200 %", false, 0, true, true, 2, "WBWW"},
        {"overlay without card mask, flag 0", false, 0, false, true, 1, "BBBB"},
        {"overlay without its mask, flag 1", false, 1, true, false, 1, "WWWW"},
        {"fluorescent plain", true, 1, true, true, 1, "BWWW"},
        {"fluorescent inverted", true, 0, true, true, 1, "WBWW"},
        {"fluorescent at 200 %", true, 1, true, true, 2, "BWWW"},
        {"fluorescent without masks, flag 1", true, 1, false, false, 1, "WWWW"},
        {"fluorescent without its mask, flag 0", true, 0, true, false, 1, "BBBB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardRenderer::MediaMasks masks;
        if (c.cardMask)
            masks.card = maskRow("WWBB");
        const QImage panel = maskRow("WBWB");
        if (c.panelMask)
            (c.fluorescent ? masks.fluorescent : masks.overlay) = panel;
        QImage surface(4 * c.scale, c.scale, QImage::Format_RGB32);
        surface.fill(qRgb(128, 128, 128));
        {
            QPainter painter(&surface);
            painter.scale(c.scale, c.scale);
            if (c.fluorescent)
                CardRenderer::prepareFluorescentSurface(painter, QRect(0, 0, 4, 1), &masks, c.flag);
            else
                CardRenderer::prepareOverlaySurface(painter, QRect(0, 0, 4, 1), &masks, c.flag);
        }
        EXPECT_EQ(readRow(surface, 4, c.scale), c.expected);
    }
}

// A full-card overlay rectangle (fill colour 0) once made the printed card all black.
// As it prints, the card keeps its colour objects; in the view the overlay shows as a
// tint, and fluorescent objects as a blue tint.
TEST(CardRendererTest, OverlayAndFluorescentShowAsTintsNotAsColour)
{
    DesignState state;
    state.PanelAllowed[0] = {1, 1, 1, 1};
    addObject(state, ObjectType::Rectangle, RECT{100, 100, 200, 200}, RGB(255, 0, 0));
    addObject(state, ObjectType::Rectangle, RECT{0, 0, 1012, 636}, RGB(0, 0, 0), Panel::Overlay);
    addObject(state, ObjectType::Rectangle, RECT{300, 100, 400, 200}, RGB(0, 0, 0), Panel::Fluorescent);

    const QImage printed = CardRenderer::renderSide(state, 0);
    EXPECT_EQ(printed.pixel(150, 150), qRgb(255, 0, 0));
    EXPECT_EQ(printed.pixel(350, 150), qRgb(255, 255, 255));
    EXPECT_EQ(printed.pixel(600, 400), qRgb(255, 255, 255));

    QImage screen(1012, 636, QImage::Format_RGB32);
    CardRenderer::PanelSurfaces surfaces;
    surfaces.resize(screen.size(), 1.0);
    CardRenderer::SideView view;
    view.screen = true;
    view.surfaces = &surfaces;
    {
        QPainter painter(&screen);
        CardRenderer::composeSide(painter, QTransform(), state, 0, view);
    }
    // Overlay flag 0 with no masks: the surface starts black and the rectangle's
    // inverted output (white) covers it; the fluorescent surface is white outside its
    // object. Both blend over the whole card, a light tint twice.
    const auto tinted = [](int card, int tint) { return (card * (255 - 63) + tint * 63 + 127) / 255; };
    const int lightened = tinted(tinted(0, 255), 255);
    const QRgb red = qRgb(255, lightened, lightened);
    EXPECT_TRUE(near(screen.pixel(150, 150), red)) << rgbText(screen.pixel(150, 150));
    // Fluorescent flag 1: white surface, black output turned blue.
    const QRgb blue = qRgb(tinted(255, 0), tinted(255, 0), 255);
    EXPECT_TRUE(near(screen.pixel(350, 150), blue)) << rgbText(screen.pixel(350, 150));
    EXPECT_TRUE(near(screen.pixel(600, 400), qRgb(255, 255, 255))) << rgbText(screen.pixel(600, 400));

    // Panels hidden by the view's mask draw nothing, tints included.
    view.panelMask = Panel::Black;
    {
        QPainter painter(&screen);
        CardRenderer::composeSide(painter, QTransform(), state, 0, view);
    }
    EXPECT_EQ(screen.pixel(150, 150), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(350, 150), qRgb(255, 255, 255));
}

TEST(CardRendererTest, LargerCardDarkensItsEdgeBandOnce)
{
    DesignState state;
    state.DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-71 Card Printer"));
    QImage screen(CardRenderer::cardSize(state), QImage::Format_RGB32);
    CardRenderer::SideView view;
    view.panelMask = Panel::Colour | Panel::Black;
    {
        QPainter painter(&screen);
        CardRenderer::composeSide(painter, QTransform(), state, 0, view);
    }
    const int dark = (255 * (255 - 63) + 127) / 255;
    struct Probe {
        QPoint at;
        int grey;
    };
    // Corners belong to one band only: darkened once, like the middle of each band.
    const Probe probes[] = {{{0, 0}, dark},      {{13, 13}, dark},  {{520, 5}, dark}, {{5, 300}, dark},
                            {{1039, 663}, dark}, {{1030, 5}, dark}, {{14, 14}, 255},  {{520, 332}, 255}};
    for (const Probe &p : probes) {
        SCOPED_TRACE(std::to_string(p.at.x()) + "," + std::to_string(p.at.y()));
        EXPECT_NEAR(qRed(screen.pixel(p.at)), p.grey, 1);
    }
}

// The prepared surfaces follow the masks, the flags and the mapping; a paint after a
// change never shows the previous composition.
TEST(CardRendererTest, PreparedSurfacesFollowTheirInputs)
{
    CardRenderer::PanelSurfaces surfaces;
    surfaces.resize(QSize(8, 2), 1.0);
    CardRenderer::MediaMasks masks;
    masks.card = maskRow("WWBB");
    masks.overlay = maskRow("WBWB");
    const QRect card(0, 0, 4, 1);
    const auto row = [&](const QImage &surface, int scale) { return readRow(surface, 4, scale); };
    EXPECT_EQ(row(surfaces.begin(CardLayer::Overlay, QTransform(), card, &masks, 0), 1), "WBWW");
    // Objects drawn into the surface do not stay for the next paint.
    surfaces.begin(CardLayer::Overlay, QTransform(), card, &masks, 0).fill(Qt::red);
    EXPECT_EQ(row(surfaces.begin(CardLayer::Overlay, QTransform(), card, &masks, 0), 1), "WBWW");
    EXPECT_EQ(row(surfaces.begin(CardLayer::Overlay, QTransform(), card, &masks, 1), 1), "BWWW") << "flag";
    masks.overlay = maskRow("BBBB");
    EXPECT_EQ(row(surfaces.begin(CardLayer::Overlay, QTransform(), card, &masks, 1), 1), "WWWW") << "mask";
    EXPECT_EQ(row(surfaces.begin(CardLayer::Overlay, QTransform::fromScale(2, 2), card, &masks, 1), 2), "WWWW")
        << "mapping";
    EXPECT_EQ(row(surfaces.begin(CardLayer::Fluorescent, QTransform(), card, nullptr, 0), 1), "BBBB")
        << "the fluorescent surface is its own";
}

TEST(CardRendererTest, CardMaskShowsMaskedOutPartsWhite)
{
    DesignState state;
    addObject(state, ObjectType::Rectangle, RECT{0, 0, 1012, 636}, RGB(255, 0, 0));
    CardRenderer::MediaMasks masks;
    masks.card = QImage(1012, 636, QImage::Format_RGB32);
    masks.card.fill(Qt::white);
    // A chip cut-out at the left.
    QPainter(&masks.card).fillRect(QRect(100, 200, 150, 120), Qt::black);
    // Straight onto the card, and through the view's prepared mask at 50 %.
    QImage screen(1012, 636, QImage::Format_RGB32);
    CardRenderer::SideView view;
    view.masks = &masks;
    {
        QPainter painter(&screen);
        CardRenderer::composeSide(painter, QTransform(), state, 0, view);
    }
    EXPECT_EQ(screen.pixel(150, 250), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(50, 50), qRgb(255, 0, 0));
    CardRenderer::PanelSurfaces surfaces;
    surfaces.resize(screen.size(), 1.0);
    view.surfaces = &surfaces;
    view.panelMask = Panel::Colour;
    screen.fill(Qt::green);
    {
        QPainter painter(&screen);
        CardRenderer::composeSide(painter, QTransform::fromScale(0.5, 0.5), state, 0, view);
    }
    EXPECT_EQ(screen.pixel(75, 125), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(600, 400), qRgb(0, 255, 0)) << "nothing outside the card";
}

namespace {

// Side 0 as the view composes it on a 900 x 600 screen of the colour around; a clip
// keeps the renderer to the painter's steps.
QImage screenOf(const DesignState &state, const CardRenderer::MediaMasks &masks, const QTransform &mapping,
                CardRenderer::PanelSurfaces &surfaces, bool clipped, QRgb around, qreal ratio = 1.0)
{
    QImage screen((QSizeF(900, 600) * ratio).toSize(), QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    screen.fill(around);
    QPainter painter(&screen);
    if (clipped)
        painter.setClipRect(screen.rect());
    CardRenderer::SideView view;
    view.screen = true;
    view.masks = &masks;
    view.surfaces = &surfaces;
    CardRenderer::composeSide(painter, mapping, state, 0, view);
    painter.end();
    return screen;
}

} // namespace

// The view composes the card mask and both tints in one pass over the card's pixels.
// It must give exactly what the painter's steps give one after the other, at any zoom
// and scroll, and a second paint after an object moved must not show the first one's
// objects (the pass puts the tint surfaces back).
TEST(CardRendererTest, OnePassCompositionGivesThePainterStepsPixels)
{
    DesignState state;
    state.PanelAllowed[0] = {1, 1, 1, 1};
    state.FluorescentPanelFlag = 1;
    addObject(state, ObjectType::Rectangle, RECT{0, 0, 1012, 150}, RGB(20, 60, 140));
    addObject(state, ObjectType::Oval, RECT{600, 200, 900, 500}, RGB(250, 200, 0));
    addObject(state, ObjectType::RoundRect, RECT{40, 200, 380, 600}, RGB(90, 90, 90), Panel::Black);
    CWObj *overlay = addObject(state, ObjectType::Rectangle, RECT{30, 140, 330, 560}, RGB(0, 0, 0), Panel::Overlay);
    addObject(state, ObjectType::Oval, RECT{500, 300, 700, 420}, RGB(0, 0, 0), Panel::Fluorescent);
    CardRenderer::MediaMasks masks;
    masks.card = QImage(1012, 636, QImage::Format_RGB32);
    masks.card.fill(Qt::white);
    QPainter(&masks.card).fillRect(QRect(60, 220, 140, 110), Qt::black); // chip cut-out
    masks.overlay = QImage(1012, 636, QImage::Format_RGB32);
    masks.overlay.fill(Qt::white);
    masks.fluorescent = masks.card;
    // A fluorescent object reaching into the overlay object's columns, and a flat stretch
    // beside a busy one (the pass reuses the result of repeated pixels).
    addObject(state, ObjectType::Rectangle, RECT{200, 520, 520, 600}, RGB(0, 0, 0), Panel::Fluorescent);
    CWObj *code = addObject(state, ObjectType::Barcode, RECT{420, 160, 620, 360}, RGB(255, 255, 255), Panel::Black);
    static_cast<CGBar *>(code->element())->typeTag = BarcodeTypeTable::tagOf(BarcodeType::QrCode);
    static_cast<CGBar *>(code->element())->data = QStringLiteral("https://example.org/staff/004711");

    struct Case {
        const char *name;
        QTransform mapping;
    };
    const Case cases[] = {
        {"100 %", QTransform()},
        {"75 %, scrolled", QTransform::fromTranslate(13, 7).scale(0.75, 0.75)},
        {"33 %", QTransform::fromTranslate(10, 10).scale(0.33, 0.33)},
        {"200 %, the card larger than the view", QTransform::fromTranslate(-200, -100).scale(2, 2)},
    };
    // Overlay rows of one colour (an all-white mask) and rows of several; screens with
    // and without high-DPI scaling.
    for (const qreal ratio : {1.0, 2.0})
    for (const bool greyBand : {false, true})
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(greyBand ? "overlay mask with a grey band" : "plain overlay mask");
        SCOPED_TRACE(ratio);
        if (greyBand)
            QPainter(&masks.overlay).fillRect(QRect(700, 0, 312, 636), qRgb(100, 100, 100));
        CardRenderer::PanelSurfaces onePass;
        CardRenderer::PanelSurfaces steps;
        const QSize pixels = (QSizeF(900, 600) * ratio).toSize();
        onePass.resize(pixels, ratio);
        steps.resize(pixels, ratio);
        const auto paint = [&](CardRenderer::PanelSurfaces &surfaces, bool clipped) {
            return screenOf(state, masks, c.mapping, surfaces, clipped, qRgb(128, 128, 128), ratio);
        };
        overlay->element()->x = 30;
        EXPECT_EQ(paint(onePass, false), paint(steps, true)) << "first paint";
        overlay->element()->x = 400;
        EXPECT_EQ(paint(onePass, false), paint(steps, true)) << "after the overlay object moved";
        // Rows the object leaves must be composed from the surface as prepared again.
        overlay->element()->y = 20;
        EXPECT_EQ(paint(onePass, false), paint(steps, true)) << "after the overlay object moved up";
        overlay->element()->y = 140;
        EXPECT_EQ(paint(onePass, false), paint(steps, true)) << "after it moved back down";
    }
}

// At a fractional pixel ratio the card's edges fall between pixels: the pass must cut
// them where the painter's steps do. (Only straight edges here: under a clip, which
// keeps the renderer to its steps, the raster engine draws curves a little
// differently at such ratios.)
TEST(CardRendererTest, OnePassCompositionAtAFractionalPixelRatio)
{
    DesignState state;
    state.PanelAllowed[0] = {1, 1, 1, 1};
    state.FluorescentPanelFlag = 1;
    addObject(state, ObjectType::Rectangle, RECT{0, 0, 1012, 150}, RGB(20, 60, 140));
    addObject(state, ObjectType::Rectangle, RECT{600, 200, 900, 500}, RGB(250, 200, 0));
    addObject(state, ObjectType::Rectangle, RECT{30, 140, 330, 560}, RGB(0, 0, 0), Panel::Overlay);
    addObject(state, ObjectType::Rectangle, RECT{200, 300, 700, 420}, RGB(0, 0, 0), Panel::Fluorescent);
    const CardRenderer::MediaMasks masks = chipCutOutMasks();
    for (const qreal ratio : {1.25, 1.5, 1.75})
        for (const QTransform &mapping : {QTransform::fromTranslate(13, 7).scale(0.75, 0.75),
                                          QTransform::fromTranslate(10, 10).scale(0.33, 0.33),
                                          QTransform::fromTranslate(-21, -9).scale(1.37, 1.37)}) {
            SCOPED_TRACE(ratio);
            SCOPED_TRACE(mapping.m11());
            CardRenderer::PanelSurfaces onePass;
            CardRenderer::PanelSurfaces steps;
            const QSize pixels = (QSizeF(900, 600) * ratio).toSize();
            onePass.resize(pixels, ratio);
            steps.resize(pixels, ratio);
            EXPECT_EQ(screenOf(state, masks, mapping, onePass, false, qRgb(128, 128, 128), ratio),
                      screenOf(state, masks, mapping, steps, true, qRgb(128, 128, 128), ratio));
        }
}

// The view puts a side back as it last composed it while nothing it draws has changed.
// Every kind of change must show at once: each row changes one thing, and the paints
// after it (the third from what was kept) must equal the painter's steps.
TEST(CardRendererTest, AKeptSideFollowsEveryChangeOfItsDrawing)
{
    DesignState state;
    state.PanelAllowed[0] = {1, 1, 1, 1};
    CWObj *header = addObject(state, ObjectType::Rectangle, RECT{0, 0, 1012, 150}, RGB(20, 60, 140));
    CWObj *name = addObject(state, ObjectType::Text, RECT{400, 200, 900, 260}, RGB(255, 255, 255), Panel::Black);
    auto &text = static_cast<CGTxt &>(*name->element());
    text.text = QStringLiteral("Ada Lovelace");
    CWObj *photo = addObject(state, ObjectType::Image, RECT{40, 200, 340, 560}, RGB(255, 255, 255));
    auto &image = static_cast<CGImg &>(*photo->element());
    ASSERT_TRUE(image.LoadFromMemory(pngBytes(60, 80, QColor(40, 90, 160))));
    image.ProcessImage(state);
    CWObj *overlay = addObject(state, ObjectType::Rectangle, RECT{30, 140, 330, 560}, RGB(0, 0, 0), Panel::Overlay);
    CardRenderer::MediaMasks masks;
    masks.card = QImage(1012, 636, QImage::Format_RGB32);
    masks.card.fill(Qt::white);

    QTransform mapping = QTransform::fromTranslate(10, 10).scale(0.75, 0.75);
    QColor around(128, 128, 128);
    CardRenderer::PanelSurfaces kept;
    kept.resize(QSize(900, 600), 1.0);
    const auto paint = [&](CardRenderer::PanelSurfaces &surfaces, bool clipped) {
        return screenOf(state, masks, mapping, surfaces, clipped, around.rgb());
    };
    const auto steps = [&] {
        CardRenderer::PanelSurfaces fresh;
        fresh.resize(QSize(900, 600), 1.0);
        return paint(fresh, true);
    };
    struct Change {
        const char *what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"an object moved", [&] { header->element()->y = 20; }},
        {"a fill colour", [&] { header->element()->fillColor = RGB(200, 0, 0); }},
        {"a text", [&] { text.text = QStringLiteral("Grace Hopper"); }},
        {"the picture", [&] {
             image.LoadFromMemory(pngBytes(60, 80, QColor(200, 30, 30)));
             image.ProcessImage(state);
         }},
        {"an overlay object", [&] { overlay->element()->x = 500; }},
        {"the overlay flag", [&] { state.OverlayPanelFlag = 1; }},
        {"the card mask", [&] { QPainter(&masks.card).fillRect(QRect(60, 220, 140, 110), Qt::black); }},
        {"an object deleted", [&] { header->setDeleted(true); }},
        {"the zoom", [&] { mapping = QTransform::fromTranslate(10, 10).scale(0.5, 0.5); }},
        {"the view around the card", [&] { around = QColor(90, 90, 90); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        const QImage expected = steps();
        EXPECT_EQ(paint(kept, false), expected) << "composed";
        EXPECT_EQ(paint(kept, false), expected) << "composed again and kept";
        EXPECT_EQ(paint(kept, false), expected) << "put back";
    }
}

namespace {

// The side composed on a screen of that size (in the painter's units) and pixel ratio,
// the colour around filled in first, as the view paints.
// The side composed over what the screen holds (of size, in the painter's units); a clip
// of the whole screen makes it take the painter's steps.
void composeOver(QImage &screen, const DesignState &state, const CardRenderer::MediaMasks &masks,
                 const QTransform &mapping, CardRenderer::PanelSurfaces &surfaces, QSize size, bool clipped)
{
    QPainter painter(&screen);
    if (clipped)
        painter.setClipRect(QRect(QPoint(), size));
    CardRenderer::SideView view;
    view.screen = true;
    view.masks = &masks;
    view.surfaces = &surfaces;
    CardRenderer::composeSide(painter, mapping, state, 0, view);
}

QImage composedOn(const DesignState &state, const CardRenderer::MediaMasks &masks, const QTransform &mapping,
                  CardRenderer::PanelSurfaces &surfaces, QSize size, qreal ratio, QRgb around, bool clipped)
{
    QImage screen(size * ratio, QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    screen.fill(around);
    composeOver(screen, state, masks, mapping, surfaces, size, clipped);
    return screen;
}

QImage freshlyComposed(const DesignState &state, const CardRenderer::MediaMasks &masks, const QTransform &mapping,
                       QSize size, qreal ratio, QRgb around)
{
    CardRenderer::PanelSurfaces fresh;
    fresh.resize(size * ratio, ratio);
    return composedOn(state, masks, mapping, fresh, size, ratio, around, true);
}

} // namespace

// A kept side composes again only the pixels of what changed: every step of a drag
// (of an object reaching past the card too), objects added, reordered and restyled,
// texts and tints, must give the pixels of a side composed afresh, at pixel ratio 1
// and 2; so must a paint after the view around the card changed under an object.
TEST(CardRendererTest, AKeptSideComposesOnlyWhatChangedAndShowsAllOfIt)
{
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        DesignState state;
        state.PanelAllowed[0] = {1, 1, 1, 1};
        state.FluorescentPanelFlag = 1;
        addObject(state, ObjectType::Rectangle, RECT{0, 0, 1012, 150}, RGB(20, 60, 140));
        CWObj *bleed = addObject(state, ObjectType::Oval, RECT{-60, 400, 120, 700}, RGB(250, 200, 0));
        CWObj *name = addObject(state, ObjectType::Text, RECT{400, 200, 900, 260}, RGB(255, 255, 255), Panel::Black);
        auto &text = static_cast<CGTxt &>(*name->element());
        text.text = QStringLiteral("Ada Lovelace");
        CWObj *code = addObject(state, ObjectType::Barcode, RECT{420, 300, 620, 500}, RGB(255, 255, 255), Panel::Black);
        static_cast<CGBar *>(code->element())->typeTag = BarcodeTypeTable::tagOf(BarcodeType::QrCode);
        static_cast<CGBar *>(code->element())->data = QStringLiteral("https://example.org/staff/004711");
        CWObj *overlay = addObject(state, ObjectType::Rectangle, RECT{30, 140, 330, 560}, RGB(0, 0, 0), Panel::Overlay);
        CWObj *glow = addObject(state, ObjectType::Oval, RECT{700, 300, 900, 420}, RGB(0, 0, 0), Panel::Fluorescent);
        const CardRenderer::MediaMasks masks = chipCutOutMasks();

        const QSize size(900, 600);
        const QTransform mapping = QTransform::fromTranslate(40, 10).scale(0.75, 0.75);
        QColor around(128, 128, 128);
        CardRenderer::PanelSurfaces kept;
        kept.resize(size * ratio, ratio);
        auto &layer = state.LayerObjectLists[0][std::size_t(CardLayer::ColourAndBlack)];
        struct Step {
            const char *what;
            std::function<void()> apply;
        };
        const Step steps[] = {
            {"the first paint", [] {}},
            {"nothing", [] {}},
            {"a drag, first step", [&] { bleed->element()->x += 7; }},
            {"a drag, second step", [&] { bleed->element()->y -= 5; }},
            {"a drag, third step", [&] { bleed->element()->x -= 30; }},
            {"the view around the card", [&] { around = QColor(90, 90, 90); }},
            {"a text", [&] { text.text = QStringLiteral("Grace Hopper"); }},
            {"a fill colour under a text", [&] { layer.front()->element()->fillColor = RGB(200, 0, 0); }},
            {"an object added in the middle",
             [&] {
                 OwnedPtr<CWObj> added = CreateCardObject(0, Panel::Colour, 0, ObjectType::Rectangle,
                                                          RECT{500, 100, 700, 250}, NoOutline,
                                                          FillSettings{1, RGB(0, 160, 0), 0});
                 layer.insert(layer.begin() + 2, std::move(added));
             }},
            {"objects reordered", [&] { std::swap(layer[0], layer[1]); }},
            {"an overlay object", [&] { overlay->element()->x = 500; }},
            {"a fluorescent object deleted", [&] { glow->setDeleted(true); }},
            {"the barcode moved", [&] { code->element()->x = 300; }},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            step.apply();
            const QImage expected = freshlyComposed(state, masks, mapping, size, ratio, around.rgb());
            EXPECT_EQ(composedOn(state, masks, mapping, kept, size, ratio, around.rgb(), false), expected);
        }
    }
}

// The kept side after the view's surfaces were made again for another size or pixel
// ratio paints the side afresh, never the side kept for the old size.
TEST(CardRendererTest, AKeptSideAfterAResizeOrRatioChange)
{
    DesignState state;
    state.PanelAllowed[0] = {1, 1, 1, 1};
    addObject(state, ObjectType::Rectangle, RECT{0, 0, 1012, 150}, RGB(20, 60, 140));
    CWObj *moved = addObject(state, ObjectType::Oval, RECT{600, 200, 900, 500}, RGB(250, 200, 0));
    addObject(state, ObjectType::Rectangle, RECT{30, 140, 330, 560}, RGB(0, 0, 0), Panel::Overlay);
    CardRenderer::MediaMasks masks;
    const QTransform mapping = QTransform::fromTranslate(10, 10).scale(0.5, 0.5);
    const QRgb around = qRgb(128, 128, 128);
    CardRenderer::PanelSurfaces kept;
    const struct {
        QSize size;
        qreal ratio;
    } screens[] = {{{900, 600}, 1.0}, {{700, 500}, 1.0}, {{700, 500}, 2.0}, {{900, 600}, 2.0}, {{900, 600}, 1.0}};
    int step = 0;
    for (const auto &screen : screens) {
        SCOPED_TRACE(screen.size.width());
        SCOPED_TRACE(screen.ratio);
        kept.resize(screen.size * screen.ratio, screen.ratio);
        for (int paint = 0; paint < 2; ++paint) {
            moved->element()->x = 600 + 10 * ++step; // the kept side is not the one to show
            EXPECT_EQ(composedOn(state, masks, mapping, kept, screen.size, screen.ratio, around, false),
                      freshlyComposed(state, masks, mapping, screen.size, screen.ratio, around));
        }
    }
}

// A card on whole device pixels, on a screen that still holds the last paint (nothing
// fills it in between): a drag that changes the card's edge pixels, an object reaching
// past the card, and the view around the card filled anew must each give the pixels of a
// side composed afresh over what the screen held, at pixel ratio 1 and 2, with the card
// filling the screen or inside it.
TEST(CardRendererTest, AKeptSideOnWholePixelsOverTheLastPaint)
{
    for (const qreal ratio : {1.0, 2.0})
        for (const bool filling : {true, false}) {
            SCOPED_TRACE(ratio);
            SCOPED_TRACE(filling);
            DesignState state;
            state.PanelAllowed[0] = {1, 1, 1, 1};
            CWObj *band = addObject(state, ObjectType::Rectangle, RECT{0, 0, 1012, 120}, RGB(20, 60, 140));
            CWObj *bleed = addObject(state, ObjectType::Oval, RECT{900, 500, 1060, 680}, RGB(250, 200, 0));
            CWObj *name = addObject(state, ObjectType::Text, RECT{400, 200, 900, 260}, RGB(255, 255, 255), Panel::Black);
            static_cast<CGTxt &>(*name->element()).text = QStringLiteral("Ada Lovelace");
            addObject(state, ObjectType::Rectangle, RECT{30, 140, 330, 560}, RGB(0, 0, 0), Panel::Overlay);
            const CardRenderer::MediaMasks masks = chipCutOutMasks();

            const QSize size = filling ? QSize(1012, 636) : QSize(1100, 700);
            const QTransform mapping = filling ? QTransform() : QTransform::fromTranslate(30, 20);
            QImage screen(size * ratio, QImage::Format_RGB32);
            screen.setDevicePixelRatio(ratio);
            screen.fill(qRgb(128, 128, 128));
            CardRenderer::PanelSurfaces kept;
            kept.resize(screen.size(), ratio);
            struct Step {
                const char *what;
                std::function<void()> apply;
            };
            const Step steps[] = {
                {"the first paint", [] {}},
                {"the band dragged off the left edge", [&] { band->element()->x = 5; }},
                {"the band dragged further", [&] { band->element()->x = 12; }},
                {"the band back on the edge", [&] { band->element()->x = 0; }},
                {"an object past the card moved", [&] { bleed->element()->x = 930; }},
                {"nothing", [] {}},
                {"the view around the card filled anew", [&] { screen.fill(qRgb(90, 90, 90)); }},
                {"the object past the card moved back", [&] { bleed->element()->x = 900; }},
            };
            for (const Step &step : steps) {
                SCOPED_TRACE(step.what);
                step.apply();
                QImage expected = screen.copy();
                CardRenderer::PanelSurfaces fresh;
                fresh.resize(screen.size(), ratio);
                composeOver(expected, state, masks, mapping, fresh, size, true);
                composeOver(screen, state, masks, mapping, kept, size, false);
                EXPECT_EQ(screen, expected);
            }
        }
}

// Drawings differing in any one thing have different fingerprints; the same drawing
// has the same one.
TEST(CardRendererTest, DrawingFingerprintsTellDrawingsApart)
{
    const QImage like(200, 100, QImage::Format_RGB32);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, 50, 50));
    using Drawing = std::function<void(QPainter &)>;
    const std::pair<const char *, Drawing> drawings[] = {
        {"a rectangle", [](QPainter &p) { p.fillRect(QRect(1, 2, 30, 40), Qt::blue); }},
        {"moved by one", [](QPainter &p) { p.fillRect(QRect(2, 2, 30, 40), Qt::blue); }},
        {"another colour", [](QPainter &p) { p.fillRect(QRect(1, 2, 30, 40), Qt::green); }},
        {"mapped", [](QPainter &p) {
             p.scale(2, 2);
             p.fillRect(QRect(1, 2, 30, 40), Qt::blue);
         }},
        {"clipped", [&](QPainter &p) {
             p.setClipPath(clip);
             p.fillRect(QRect(1, 2, 30, 40), Qt::blue);
         }},
        {"a wider pen", [](QPainter &p) {
             p.setPen(QPen(Qt::black, 3));
             p.drawLine(0, 0, 50, 50);
         }},
        {"a thin pen", [](QPainter &p) {
             p.setPen(QPen(Qt::black, 1));
             p.drawLine(0, 0, 50, 50);
         }},
        {"a text", [](QPainter &p) { p.drawText(QPointF(5, 20), QStringLiteral("Ada")); }},
        {"another text", [](QPainter &p) { p.drawText(QPointF(5, 20), QStringLiteral("Adb")); }},
        {"a picture", [&](QPainter &p) { p.drawImage(QRectF(0, 0, 8, 8), picture); }},
        {"antialiased", [](QPainter &p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.fillRect(QRect(1, 2, 30, 40), Qt::blue);
         }},
    };
    const auto fingerprintOf = [&](const Drawing &draw) {
        DrawingFingerprint print(like);
        QPainter painter(&print);
        draw(painter);
        painter.end();
        return print.value();
    };
    std::map<std::uint64_t, std::string> seen;
    for (const auto &[name, draw] : drawings) {
        SCOPED_TRACE(name);
        const std::uint64_t value = fingerprintOf(draw);
        EXPECT_EQ(fingerprintOf(draw), value) << "the same drawing";
        const auto [at, fresh] = seen.emplace(value, name);
        EXPECT_TRUE(fresh) << "same fingerprint as " << at->second;
    }
    // A picture's pixels changing changes the fingerprint.
    const std::uint64_t before = fingerprintOf(drawings[9].second);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    EXPECT_NE(fingerprintOf(drawings[9].second), before);
}

// What a drawing may touch bounds every pixel it paints, whatever the pen, mapping,
// antialiasing or glyphs; nothing drawn reaches nothing.
TEST(CardRendererTest, ADrawingsReachHoldsEveryPixelItPaints)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    using Drawing = std::function<void(QPainter &)>;
    const std::pair<const char *, Drawing> drawings[] = {
        {"a thick pen around a rectangle", [](QPainter &p) {
             p.setPen(QPen(Qt::black, 9));
             p.drawRect(QRect(40, 30, 50, 20));
         }},
        {"a mapped, antialiased ellipse", [](QPainter &p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.translate(20.5, 10.25);
             p.scale(1.7, 0.6);
             p.setPen(QPen(Qt::blue, 4));
             p.drawEllipse(QRectF(10, 10, 40, 60));
         }},
        {"a rotated polygon", [](QPainter &p) {
             p.translate(100, 60);
             p.rotate(33);
             const QPointF points[] = {{0, 0}, {50, 5}, {20, 40}};
             p.setBrush(Qt::green);
             p.drawPolygon(points, 3);
         }},
        {"a square-capped line", [](QPainter &p) {
             p.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::SquareCap));
             p.drawLine(QPointF(30, 90), QPointF(150, 90));
         }},
        {"text with accents and descenders", [](QPainter &p) {
             QFont font = p.font();
             font.setPixelSize(28);
             p.setFont(font);
             p.drawText(QPointF(20, 60), QStringLiteral("Åjgy Ödman 設計"));
         }},
        {"a stretched picture", [&](QPainter &p) { p.drawImage(QRectF(33.5, 21.5, 60, 30), picture); }},
    };
    for (const auto &[name, draw] : drawings) {
        SCOPED_TRACE(name);
        QImage drawn(220, 140, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            draw(painter);
        }
        QRect painted;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != qRgb(255, 255, 255))
                    painted |= QRect(x, y, 1, 1);
        ASSERT_FALSE(painted.isEmpty());
        DrawingFingerprint print(drawn);
        {
            QPainter painter(&print);
            draw(painter);
        }
        const QRect reach = print.takeReach();
        EXPECT_TRUE(reach.contains(painted)) << "reach " << reach.x() << "," << reach.y() << " " << reach.width()
                                             << "x" << reach.height() << ", painted " << painted.x() << ","
                                             << painted.y() << " " << painted.width() << "x" << painted.height();
        EXPECT_TRUE(print.takeReach().isEmpty()) << "taken";
    }
    DrawingFingerprint print(QImage(10, 10, QImage::Format_RGB32));
    {
        QPainter painter(&print);
        painter.setPen(QPen(Qt::black, 5));
    }
    EXPECT_TRUE(print.takeReach().isEmpty()) << "a painter that draws nothing";
}
