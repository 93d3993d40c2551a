/*
 * Draws a card side as a stack: background, colour and black objects, card mask, two translucent
 * tints and, on a wide card, a darkened band. composeSide has two routes. A plain image that
 * matches the surfaces goes to composeKept, which fingerprints the drawing, compares it with the
 * last one and recomposes the pixels that differ; other painters get the layers one after another.
 * The tint surfaces are shared state: begin fills them from prepared copies, objects are drawn on
 * them, and composeOnto puts them back. PanelSurfaces::resize has to run first, since it allocates
 * these images.
 */
#include "CardRenderer.h"

#include "CGBase.h"
#include "CGTrack.h"
#include "CWObj.h"
#include "DesignState.h"
#include "DrawingFingerprint.h"
#include "ModelCodes.h"
#include "ShapePainter.h"
#include "TintComposer.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>


namespace {

constexpr int CardWidth = 1012;
constexpr int WideCardWidth = 1040;
constexpr int CardHeight = 636;
constexpr int WideCardHeight = 664;
constexpr int PortraitOrientation = 1;
// The tint layers are drawn with this full mask, because composeSide has already used the view's
// mask to decide whether a tint appears.
constexpr int AllPanels = Panel::Colour | Panel::Black | Panel::Overlay | Panel::Fluorescent;
// Index of the overlay and fluorescent flags in a side's panel availability.
constexpr std::size_t OverlayOffered = 2;
constexpr std::size_t FluorescentOffered = 3;

bool validSide(int side)
{
    return side >= 0 && side < CardSide::Count;
}

// The side's background colour and picture.
void drawBackground(QPainter &painter, const DesignState &state, int side, bool screen, bool showBackground)
{
    const SideBackground &background = state.BackgroundObjectLists[std::size_t(side)];
    painter.fillRect(QRect(QPoint(0, 0), CardRenderer::cardSize(state)), ShapePainter::toQColor(background.color));
    if (showBackground && background.current) {
        if (screen)
            background.current->Draw(painter, state);
        else
            background.current->DrawContent(painter, state);
    }
}

// Background colour and picture, then the colour and black panels.
void drawBase(QPainter &painter, const DesignState &state, int side, int panelMask, bool screen,
              bool showBackground)
{
    drawBackground(painter, state, side, screen, showBackground);
    CardRenderer::drawLayer(painter, state, side, CardLayer::ColourAndBlack, panelMask, screen);
}

// Every object of a layer drawLayer draws, in its order.
template <typename Each>
void forEachDrawn(const DesignState &state, int side, int layer, int panelMask, Each each)
{
    // Drawing and fingerprinting both go through this loop. drawLayerWithin matches objects to
    // their recorded parts by position, so the order and the filter below must be the same for
    // both; a skip added to one alone would shift the pairs and leave the wrong objects undrawn.
    for (const OwnedPtr<CWObj> &obj : state.LayerObjectLists[std::size_t(side)][std::size_t(layer)]) {
        if (obj->isDeleted() || !obj->element() || (obj->element()->GetPanel() & panelMask) == 0)
            continue;
        each(*obj);
    }
}

// One object as drawLayer draws it.
void drawObject(QPainter &painter, const DesignState &state, const CWObj &obj, bool screen)
{
    if (!screen) {
        obj.DrawContent(painter, state);
        return;
    }
    obj.Draw(painter, state);
    // Drawing may change a barcode's size.
    if (obj.objectType() == ObjectType::Barcode)
        obj.track().UpdateHandles();
}

// The objects of a layer whose parts (from the drawing, in the same order, starting
// at first) reach into within; the others would draw nothing there.
void drawLayerWithin(QPainter &painter, const DesignState &state, int side, int layer, int panelMask, bool screen,
                     const std::vector<CardRenderer::PanelSurfaces::DrawnPart> &parts, std::size_t first,
                     const QRect &within)
{
    // Layer 0 starts at 1, because its part 0 is the background; the tint layers start at 0. The
    // counter advances for skipped objects too, which keeps it in step with the loop. An object
    // without a recorded part is drawn rather than dropped.
    std::size_t part = first;
    forEachDrawn(state, side, layer, panelMask, [&](const CWObj &obj) {
        if (part >= parts.size() || parts[part].reach.intersects(within))
            drawObject(painter, state, obj, screen);
        ++part;
    });
}

// The painter state an object's drawing starts from; an object must leave it so.
struct PainterState {
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;
    QPainter::RenderHints hints;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    qreal opacity = 1;
    bool clipping = false;
    QBrush background;
    Qt::BGMode backgroundMode = Qt::TransparentMode;
    QPointF brushOrigin;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    explicit PainterState(const QPainter &p)
        : pen(p.pen()), brush(p.brush()), font(p.font()), transform(p.worldTransform()), hints(p.renderHints()),
          composition(p.compositionMode()), opacity(p.opacity()), clipping(p.hasClipping()),
          background(p.background()), backgroundMode(p.backgroundMode()), brushOrigin(p.brushOrigin()),
          direction(p.layoutDirection())
    {
    }
    bool operator==(const PainterState &o) const
    {
        return pen == o.pen && brush == o.brush && font == o.font && transform == o.transform && hints == o.hints
            && composition == o.composition && opacity == o.opacity && clipping == o.clipping
            && background == o.background && backgroundMode == o.backgroundMode && brushOrigin == o.brushOrigin
            && direction == o.direction;
    }
};

// A painter on target with the state composeSide's caller gave its painter.
void takeState(QPainter &to, const QPainter &from)
{
    // Transform, clip, opacity and composition mode are not copied. The callers set the transform
    // themselves, and onePassTarget has turned away painters whose other three differ from the
    // defaults.
    to.setRenderHints(from.renderHints());
    to.setPen(from.pen());
    to.setBrush(from.brush());
    to.setBrushOrigin(from.brushOrigin());
    to.setFont(from.font());
    to.setBackground(from.background());
    to.setBackgroundMode(from.backgroundMode());
    to.setLayoutDirection(from.layoutDirection());
}

// One tint's surface readied from its prepared copy with the layer drawn into it; the
// fluorescent surface turned blue unless the one-pass composition does that. A clip
// (device units) keeps the drawing to the pixels composed again.
QImage &drawTint(const QTransform &toDevice, CardRenderer::PanelSurfaces &surfaces, const DesignState &state,
                 int side, int layer, bool screen, const CardRenderer::MediaMasks *masks, int flag,
                 bool tintInPass = false, const QRect *clip = nullptr,
                 const std::vector<CardRenderer::PanelSurfaces::DrawnPart> *parts = nullptr)
{
    const QRect card(QPoint(0, 0), CardRenderer::cardSize(state));
    QImage &surface = surfaces.begin(layer, toDevice, card, masks, flag);
    QPainter tint(&surface);
    // Set before the transform, so that the rectangle is taken in the surface's own units. After
    // setTransform it would be mapped through toDevice as well.
    if (clip)
        tint.setClipRect(*clip);
    tint.setTransform(toDevice);
    // Parts record their reach in device pixels while the clip is in painter units, hence the
    // scaling: at a ratio of 2 a clip at (10, 5) of 20 x 10 becomes (20, 10) of 40 x 20.
    if (parts && clip)
        drawLayerWithin(tint, state, side, layer, AllPanels, screen, *parts, 0,
                        QRect(clip->topLeft() * surface.devicePixelRatio(), clip->size() * surface.devicePixelRatio()));
    else
        CardRenderer::drawLayer(tint, state, side, layer, AllPanels, screen);
    // The tint goes over the finished layer, so that it colours the objects as well as the
    // prepared ground. In the one-pass route the row composer takes this over, and doing it here
    // too would change the pixels it expects.
    if (layer == CardLayer::Fluorescent && !tintInPass)
        CardRenderer::tintFluorescentSurface(tint, card);
    return surface;
}

// The route for painters that cannot be written to directly. The card's rectangle is mapped and
// cut to the surface in painter units, which is why the surface size is divided by its ratio;
// blendSurface scales it back to pixels for the source.
void composeTint(QPainter &painter, const QTransform &toDevice, CardRenderer::PanelSurfaces &surfaces,
                 const DesignState &state, int side, int layer, bool screen, const CardRenderer::MediaMasks *masks,
                 int flag)
{
    const QImage &surface = drawTint(toDevice, surfaces, state, side, layer, screen, masks, flag);
    const QRect card(QPoint(0, 0), CardRenderer::cardSize(state));
    const QRect device = toDevice.mapRect(card).intersected(QRect(QPoint(0, 0), surface.size() / surface.devicePixelRatio()));
    CardRenderer::blendSurface(painter, surface, device);
}

// The drawing composeSide makes of this side, part by part: the background and the
// layer-0 objects as the base painter draws them (inheriting the caller's painter
// state), the tint layers' objects, and what the composition takes besides (masks,
// flags, mapping, device) in the settings.
CardRenderer::PanelSurfaces::SideDrawing sideDrawing(const QPainter &painter, const QTransform &toDevice,
                                                     const DesignState &state, int side,
                                                     const CardRenderer::SideView &view, bool overlay,
                                                     bool fluorescent, const QImage &target)
{
    // Runs the same drawing code as the real composition, but on a fingerprint device, so that a
    // change in what an object draws shows up as a different print without the objects having to
    // report changes. This pass is made on each call of composeKept, even when nothing has
    // changed.
    CardRenderer::PanelSurfaces::SideDrawing drawing;
    DrawingFingerprint print(target);
    const auto part = [&print] {
        const QRect reach = print.takeReach();
        return CardRenderer::PanelSurfaces::DrawnPart{print.takeValue(), reach};
    };
    const auto drawParts = [&](QPainter &p, int layer, int panelMask, std::vector<CardRenderer::PanelSurfaces::DrawnPart> &parts) {
        const PainterState before(p);
        forEachDrawn(state, side, layer, panelMask, [&](const CWObj &obj) {
            drawObject(p, state, obj, view.screen);
            parts.push_back(part());
            // An object that leaves another pen, transform or other state behind affects those
            // drawn after it. Skipping it in a partial redraw would then change its neighbours, so
            // a single such case marks the drawing as not isolated and composeKept redraws the
            // whole area.
            if (!(PainterState(p) == before))
                drawing.isolated = false;
        });
    };
    {
        QPainter base(&print);
        takeState(base, painter);
        base.setTransform(toDevice);
        const PainterState before(base);
        drawBackground(base, state, side, view.screen, view.showBackground);
        // The background takes index 0 of layer 0, ahead of the objects. drawLayerWithin relies on
        // this offset.
        drawing.layers[0].push_back(part());
        if (!(PainterState(base) == before))
            drawing.isolated = false;
        drawParts(base, CardLayer::ColourAndBlack, view.panelMask, drawing.layers[0]);
    }
    // Drops what the print gathered after the last part, such as during the end of the base
    // painter, so that it does not count towards the first tint object.
    print.takeReach();
    print.takeValue();
    int t = 0;
    // The index t is 0 for the overlay and 1 for the fluorescent tint, and their parts go to
    // layers 1 and 2. A tint that is not drawn keeps an empty list and an empty reach.
    for (const auto &[layer, drawn] : {std::pair{CardLayer::Overlay, overlay}, std::pair{CardLayer::Fluorescent, fluorescent}}) {
        if (drawn) {
            // Starts from a fresh painter's defaults, without takeState, because drawTint paints
            // its layer that way too. A different start here would give prints that do not
            // describe the real drawing.
            QPainter tint(&print);
            tint.setTransform(toDevice);
            drawParts(tint, layer, AllPanels, drawing.layers[t + 1]);
        }
        for (const auto &drawnPart : drawing.layers[t + 1])
            drawing.tintReach[t] |= drawnPart.reach;
        ++t;
    }
    print.takeReach();
    print.takeValue();
    // The painter state the base starts from (also in the background's part, which
    // flushes it), masks, flags, mapping and device.
    const CardRenderer::MediaMasks *masks = view.masks;
    // An image's cache key changes when its pixels are modified, so masks are compared without
    // reading them. Here 0 stands for a missing mask.
    for (std::int64_t key : {masks ? masks->card.cacheKey() : 0, masks ? masks->overlay.cacheKey() : 0,
                             masks ? masks->fluorescent.cacheKey() : 0})
        print.add(std::uint64_t(key));
    const QSize card = CardRenderer::cardSize(state);
    // These values affect the whole side rather than one object. If one of them differs from the
    // kept drawing, composeKept gives up the comparison by parts and composes everything again.
    for (std::int64_t v : {std::int64_t(side), std::int64_t(state.OverlayPanelFlag),
                           std::int64_t(state.FluorescentPanelFlag), std::int64_t(CardRenderer::isWideCard(state)),
                           std::int64_t(card.width()), std::int64_t(card.height()), std::int64_t(target.width()),
                           std::int64_t(target.height()), std::int64_t(target.format()), std::int64_t(overlay),
                           std::int64_t(fluorescent), std::int64_t(view.panelMask), std::int64_t(view.screen),
                           std::int64_t(view.showBackground), std::int64_t(painter.renderHints()),
                           std::int64_t(painter.backgroundMode()), std::int64_t(painter.layoutDirection())})
        print.add(std::uint64_t(v));
    for (qreal v : {toDevice.m11(), toDevice.m12(), toDevice.m13(), toDevice.m21(), toDevice.m22(), toDevice.m23(),
                    toDevice.m31(), toDevice.m32(), toDevice.m33(), target.devicePixelRatio()}) {
        // The bits of the number are hashed, not its integer value, which would lose fractions:
        // scales of 0.5 and 0.25 would both become 0 and look unchanged.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        print.add(bits);
    }
    drawing.settings = print.takeValue();
    return drawing;
}

// The device pixels the parts that differ between two drawings may touch, before and
// after: the parts between the first and the last difference of each layer.
QRect changedReach(const CardRenderer::PanelSurfaces::SideDrawing &before,
                   const CardRenderer::PanelSurfaces::SideDrawing &after)
{
    // Trims the equal parts at both ends of each layer and unites the reaches of what is left.
    // With A B C before and A N B C after, the prefix is 1 and the suffix 2, so just N counts. If
    // the first and the last part both differ, everything between them counts as well, even where
    // it is equal.
    QRect changed;
    for (int layer = 0; layer < 3; ++layer) {
        const auto &o = before.layers[layer];
        const auto &n = after.layers[layer];
        std::size_t prefix = 0;
        while (prefix < o.size() && prefix < n.size() && o[prefix].print == n[prefix].print)
            ++prefix;
        std::size_t suffix = 0;
        // The suffix may use just what the prefix has left, or a part would be matched twice. From
        // A A to A the prefix takes one part and the suffix none, so the removed second A is still
        // found.
        while (suffix < o.size() - prefix && suffix < n.size() - prefix
               && o[o.size() - 1 - suffix].print == n[n.size() - 1 - suffix].print)
            ++suffix;
        // The old reach is needed too: an object that moved away leaves pixels that must be drawn
        // again.
        for (std::size_t i = prefix; i < o.size() - suffix; ++i)
            changed |= o[i].reach;
        for (std::size_t i = prefix; i < n.size() - suffix; ++i)
            changed |= n[i].reach;
    }
    return changed;
}

// A rectangle of device pixels grown to whole pixels of the painter's units.
QRect toWholeUnits(const QRect &pixels, int ratio)
{
    if (pixels.isEmpty() || ratio <= 1)
        return pixels;
    // Rounds down to a multiple of the ratio, also below zero, where integer division would round
    // towards zero: with a ratio of 2, 3 becomes 2 and -3 becomes -4.
    const auto down = [ratio](int v) { return (v >= 0 ? v : v - ratio + 1) / ratio * ratio; };
    const QPoint topLeft(down(pixels.left()), down(pixels.top()));
    // The right and bottom edges are inclusive, so they go to the last pixel of their unit: at a
    // ratio of 2, columns 3 to 6 grow to 2 to 7.
    const QPoint bottomRight(down(pixels.right()) + ratio - 1, down(pixels.bottom()) + ratio - 1);
    return QRect(topLeft, bottomRight);
}

// The rectangles of area outside inner: above, below, left and right of it.
std::vector<QRect> aroundOf(const QRect &area, const QRect &inner)
{
    std::vector<QRect> around;
    const QRect core = inner.intersected(area);
    if (core.isEmpty()) {
        if (!area.isEmpty())
            around.push_back(area);
        return around;
    }
    // The strips above and below take the full width, the side strips just the rows of the core,
    // so none overlap. For a 10 x 10 area with a core from 2 to 7, these are rows 0-1 and 8-9,
    // then columns 0-1 and 8-9 of rows 2-7. A core touching an edge gives an empty strip, which is
    // dropped.
    for (const QRect &r : {QRect(QPoint(area.left(), area.top()), QPoint(area.right(), core.top() - 1)),
                           QRect(QPoint(area.left(), core.bottom() + 1), QPoint(area.right(), area.bottom())),
                           QRect(QPoint(area.left(), core.top()), QPoint(core.left() - 1, core.bottom())),
                           QRect(QPoint(core.right() + 1, core.top()), QPoint(area.right(), core.bottom()))})
        if (!r.isEmpty())
            around.push_back(r);
    return around;
}

// The card's pixels its background fill covers whole: all of them when the card's edges
// fall on pixel edges (an unturned mapping to whole pixels), else all but the edge ones.
QRect wholeCardPixels(const QTransform &toDevice, const QRect &card, qreal ratio, const QRect &cardArea)
{
    const QRectF edges = toDevice.mapRect(QRectF(card));
    // Tests the edge in device pixels: at a ratio of 1.5 an edge at 10 lands on 15 and passes, one
    // at 11 lands on 16.5 and fails.
    const auto whole = [ratio](qreal v) { return qFuzzyIsNull(v * ratio - qRound(v * ratio)); };
    if (toDevice.type() <= QTransform::TxScale && whole(edges.left()) && whole(edges.top()) && whole(edges.right())
        && whole(edges.bottom()))
        return cardArea;
    // Edge pixels may be partly covered and then mix with what lies beneath, so they are left to
    // the surrounding strips, whose old contents composeKept saves and compares.
    return cardArea.adjusted(1, 1, -1, -1);
}

// Copies the pixels of r between two 32-bit images of one size.
void copyRect(const QImage &from, QImage &to, const QRect &r)
{
    if (r.isEmpty())
        return;
    // Four bytes per pixel, as in Format_RGB32. The rectangle is not cut here, so it must lie
    // inside both images.
    const qsizetype bytes = qsizetype(r.width()) * 4;
    const uchar *source = from.constBits();
    uchar *target = to.bits();
    const qsizetype fromStride = from.bytesPerLine();
    const qsizetype toStride = to.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(target + y * toStride + r.left() * 4, source + y * fromStride + r.left() * 4, std::size_t(bytes));
}

bool samePixels(const QImage &a, const QImage &b, const QRect &r)
{
    // The unused fourth byte is compared too. A difference there costs a full composition but does
    // not spoil the picture.
    const qsizetype bytes = qsizetype(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        if (std::memcmp(a.constScanLine(y) + r.left() * 4, b.constScanLine(y) + r.left() * 4, std::size_t(bytes)) != 0)
            return false;
    return true;
}

} // namespace

QSize CardRenderer::cardSize(const DesignState &state)
{
    const DocDevMode &record = state.DocDevModeRecord;
    const QSize landscape = isWideCard(state) ? QSize(WideCardWidth, WideCardHeight) : QSize(CardWidth, CardHeight);
    // Portrait swaps the sides: 1012 x 636 becomes 636 x 1012.
    if (record.orientation() == PortraitOrientation)
        return landscape.transposed();
    return landscape;
}

bool CardRenderer::isWideCard(const DesignState &state)
{
    // A case-sensitive substring test, so the device name may carry more text on either side.
    return state.DocDevModeRecord.deviceName().contains(u"VANTA-71");
}

void CardRenderer::drawLayer(QPainter &painter, const DesignState &state, int side, int layer, int panelMask,
                             bool screen)
{
    // Both indexes go straight into the object lists, so values out of range end here and draw
    // nothing.
    if (!validSide(side) || layer < 0 || layer >= CardLayer::Count)
        return;
    forEachDrawn(state, side, layer, panelMask, [&](const CWObj &obj) { drawObject(painter, state, obj, screen); });
}

// The plain side: background with the colour and black objects, drawn without screen decorations.
// Masks, tints and the wide card's band belong to composeSide.
void CardRenderer::drawSide(QPainter &painter, const DesignState &state, int side)
{
    if (!validSide(side))
        return;
    painter.save();
    drawBase(painter, state, side, AllPanels, false, true);
    painter.restore();
}

QImage CardRenderer::renderSide(const DesignState &state, int side)
{
    // A side that is invalid or not in use gives a null image, which callers can tell from a blank
    // card.
    if (!validSide(side) || !state.SideInUse[std::size_t(side)])
        return QImage();
    QImage image(cardSize(state), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawSide(painter, state, side);
    painter.end();
    return image;
}

void CardRenderer::composeSide(QPainter &painter, const QTransform &toDevice, const DesignState &state, int side,
                               const SideView &view)
{
    if (!validSide(side))
        return;
    const auto s = std::size_t(side);
    const QRect card(QPoint(0, 0), cardSize(state));
    const bool tints = view.surfaces && !view.surfaces->isNull();
    // A tint needs three things: allocated surfaces, the side's availability of that panel, and
    // its bit in the view's mask. Without surfaces the side is still drawn, just without tints.
    const bool overlay = tints && state.PanelAllowed[s][OverlayOffered] && (view.panelMask & Panel::Overlay);
    const bool fluorescent =
        tints && state.PanelAllowed[s][FluorescentOffered] && (view.panelMask & Panel::Fluorescent);
    // The kept route writes straight into the image's pixels and only reads this painter's state,
    // so it returns before the save below.
    if (QImage *target = tints ? view.surfaces->onePassTarget(painter) : nullptr) {
        view.surfaces->composeKept(painter, *target, toDevice, state, side, view, overlay, fluorescent);
        return;
    }
    const QImage *cardMask = view.masks && !view.masks->card.isNull() ? &view.masks->card : nullptr;
    painter.save();
    painter.setTransform(toDevice);
    drawBase(painter, state, side, view.panelMask, view.screen, view.showBackground);
    // The mask has to be merged between the base and the tints. It turns the card white where the
    // mask is black, and after the tints it would wipe them out there.
    if (cardMask) {
        if (tints)
            view.surfaces->mergeCardMask(painter, toDevice, card, *cardMask);
        else
            mergeCardMask(painter, card, *cardMask);
    }
    if (overlay)
        composeTint(painter, toDevice, *view.surfaces, state, side, CardLayer::Overlay, view.screen, view.masks,
                    state.OverlayPanelFlag);
    if (fluorescent)
        composeTint(painter, toDevice, *view.surfaces, state, side, CardLayer::Fluorescent, view.screen, view.masks,
                    state.FluorescentPanelFlag);
    if (isWideCard(state))
        darkenWideCardBand(painter, card.size());
    painter.restore();
}

// Makes the ground on which the overlay objects are drawn. Both the card mask and the overlay mask
// are needed; with either missing the card gets one flat colour, chosen by the flag.
void CardRenderer::prepareOverlaySurface(QPainter &surface, const QRect &card, const MediaMasks *masks,
                                         int overlayFlag)
{
    if (!masks || masks->card.isNull() || masks->overlay.isNull()) {
        surface.fillRect(card, overlayFlag ? Qt::white : Qt::black);
        return;
    }
    surface.save();
    // The card's masked-out parts become overlay; the overlay mask adds its own.
    surface.setCompositionMode(QPainter::RasterOp_NotSource);
    surface.drawImage(card, masks->card);
    // Where the card mask is black the inverted copy is already white and stays so under OR. Where
    // it is white the ground is black, and the overlay mask decides: a white mask pixel gives
    // white with the flag at 0 and black with the flag set, since the mask is then inverted first.
    surface.setCompositionMode(overlayFlag ? QPainter::RasterOp_NotSourceOrDestination
                                           : QPainter::RasterOp_SourceOrDestination);
    surface.drawImage(card, masks->overlay);
    surface.restore();
}

// Reaches the same pixels as prepareOverlaySurface by AND and a final inversion. With both masks
// white and the flag at 0, the card copy is white, the AND with the inverted mask makes it black,
// and the inversion makes it white.
void CardRenderer::prepareFluorescentSurface(QPainter &surface, const QRect &card, const MediaMasks *masks,
                                             int fluorescentFlag)
{
    if (!masks || masks->card.isNull() || masks->fluorescent.isNull()) {
        surface.fillRect(card, fluorescentFlag ? Qt::white : Qt::black);
        return;
    }
    surface.save();
    surface.setCompositionMode(QPainter::CompositionMode_Source);
    surface.drawImage(card, masks->card);
    surface.setCompositionMode(fluorescentFlag ? QPainter::RasterOp_SourceAndDestination
                                               : QPainter::RasterOp_NotSourceAndDestination);
    surface.drawImage(card, masks->fluorescent);
    // This operation inverts what is there and ignores the source, so the black of the fill has no
    // effect. It is needed because the two steps before build the negative of the ground.
    surface.setCompositionMode(QPainter::RasterOp_NotDestination);
    surface.fillRect(card, Qt::black);
    surface.restore();
}

void CardRenderer::tintFluorescentSurface(QPainter &surface, const QRect &card)
{
    surface.save();
    // OR adds the tint's bits: black pixels take the tint colour and white ones stay white.
    surface.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    surface.fillRect(card, QColor::fromRgb(FluorescentTint));
    surface.restore();
}

void CardRenderer::mergeCardMask(QPainter &painter, const QRect &card, const QImage &cardMask)
{
    painter.save();
    // The result is the inverted mask OR the card: a white mask pixel adds nothing, a black one
    // turns the card pixel white.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination);
    painter.drawImage(card, cardMask);
    painter.restore();
}

void CardRenderer::blendSurface(QPainter &painter, const QImage &surface, const QRect &deviceRect)
{
    if (deviceRect.isEmpty())
        return;
    painter.save();
    // The surface was drawn through the mapping already, so it must not be mapped again. The
    // target rectangle is in painter units and the source in image pixels: at a ratio of 2, a
    // target of 100 x 50 reads 200 x 100.
    painter.resetTransform();
    painter.setOpacity(TintAlpha / 255.0);
    const qreal r = surface.devicePixelRatio();
    painter.drawImage(QRectF(deviceRect), surface, QRectF(QPointF(deviceRect.topLeft()) * r, QSizeF(deviceRect.size()) * r));
    painter.restore();
}

void CardRenderer::darkenWideCardBand(QPainter &painter, const QSize &card)
{
    const int w = card.width();
    const int h = card.height();
    const int b = WideCardBand;
    painter.save();
    painter.setOpacity(TintAlpha / 255.0);
    painter.setPen(Qt::NoPen);
    // The side bands start below the top band and end above the bottom one. If they overlapped,
    // the translucent black would darken the corners twice.
    for (const QRect &band : {QRect(0, 0, w, b), QRect(0, b, b, h - 2 * b), QRect(w - b, b, b, h - 2 * b),
                              QRect(0, h - b, w, b)})
        painter.fillRect(band, Qt::black);
    painter.restore();
}

void CardRenderer::PanelSurfaces::resize(const QSize &devicePixels, qreal pixelRatio)
{
    // At least one pixel each way, as an image of size zero would be null.
    const QSize size = devicePixels.expandedTo(QSize(1, 1));
    for (Tint &tint : m_tints) {
        for (QImage *image : {&tint.surface, &tint.prepared}) {
            *image = QImage(size, QImage::Format_RGB32);
            image->setDevicePixelRatio(pixelRatio);
        }
        // The new images hold no defined pixels. Clearing this flag and the two below makes begin,
        // prepareInverseCardMask and composeKept rebuild their contents before using them.
        tint.valid = false;
    }
    for (QImage *image : {&m_inverseCardMask, &m_side, &m_around}) {
        *image = QImage(size, QImage::Format_RGB32);
        image->setDevicePixelRatio(pixelRatio);
    }
    m_maskValid = false;
    m_keptValid = false;
}

QImage &CardRenderer::PanelSurfaces::begin(int layer, const QTransform &toDevice, const QRect &card,
                                           const MediaMasks *masks, int flag)
{
    Tint &tint = m_tints[layer == CardLayer::Fluorescent ? 1 : 0];
    const QImage *panelMask = masks ? (layer == CardLayer::Fluorescent ? &masks->fluorescent : &masks->overlay) : nullptr;
    const qint64 cardKey = masks ? masks->card.cacheKey() : 0;
    const qint64 panelKey = panelMask ? panelMask->cacheKey() : 0;
    // Preparing means mapping up to two masks, so the result is kept until the mapping, card,
    // masks or flag change.
    if (!tint.valid || tint.transform != toDevice || tint.card != card || tint.cardMaskKey != cardKey ||
        tint.panelMaskKey != panelKey || tint.flag != flag) {
        QPainter prepare(&tint.prepared);
        prepare.setTransform(toDevice);
        if (layer == CardLayer::Fluorescent)
            prepareFluorescentSurface(prepare, card, masks, flag);
        else
            prepareOverlaySurface(prepare, card, masks, flag);
        tint.transform = toDevice;
        tint.card = card;
        tint.cardMaskKey = cardKey;
        tint.panelMaskKey = panelKey;
        tint.flag = flag;
        tint.valid = true;
        tint.clean = false;
        const QRect device = cardPixels(toDevice, card);
        // The row tables start at device row 0, so that y indexes them directly: a card on rows 10
        // to 20 needs 21 entries, the first ten unused.
        tint.rowColour.assign(std::size_t(std::max(0, device.bottom() + 1)), 0);
        tint.rowUniform.assign(tint.rowColour.size(), 0);
        for (int y = device.top(); y <= device.bottom(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(tint.prepared.constScanLine(y)) + device.left();
            const auto *end = row + device.width();
            tint.rowColour[std::size_t(y)] = row[0];
            // A row of one colour lets composeOnto work from that colour instead of reading the
            // surface, and refill the row without the prepared copy.
            tint.rowUniform[std::size_t(y)] = std::all_of(row, end, [row](QRgb p) { return p == row[0]; });
        }
    }
    // Same size and format: a plain copy of the pixels, no allocation.
    if (!tint.clean)
        std::memcpy(tint.surface.bits(), tint.prepared.constBits(), std::size_t(tint.surface.sizeInBytes()));
    // The caller is about to draw on the surface. composeOnto sets the flag again once it has put
    // the touched pixels back; after composeTint it stays false, and the next begin copies the
    // whole image.
    tint.clean = false;
    return tint.surface;
}

void CardRenderer::PanelSurfaces::prepareInverseCardMask(const QTransform &toDevice, const QRect &card,
                                                         const QImage &cardMask)
{
    if (!m_maskValid || m_maskTransform != toDevice || m_maskCard != card || m_maskKey != cardMask.cacheKey()) {
        // Black (no change under OR) everywhere but the mapped card mask, inverted.
        m_inverseCardMask.fill(Qt::black);
        QPainter prepare(&m_inverseCardMask);
        prepare.setTransform(toDevice);
        // Inverting once here lets both routes merge the mask with a plain OR.
        prepare.setCompositionMode(QPainter::RasterOp_NotSource);
        prepare.drawImage(card, cardMask);
        m_maskTransform = toDevice;
        m_maskCard = card;
        m_maskKey = cardMask.cacheKey();
        m_maskValid = true;
        const QRect device = cardPixels(toDevice, card);
        m_maskRowUsed.assign(std::size_t(std::max(0, device.bottom() + 1)), 0);
        for (int y = device.top(); y <= device.bottom(); ++y) {
            // OR with black changes nothing, so composeOnto skips the mask on rows without a
            // colour bit. The top byte is left out of the test, since opaque black is 0xff000000.
            const auto *row = reinterpret_cast<const QRgb *>(m_inverseCardMask.constScanLine(y)) + device.left();
            m_maskRowUsed[std::size_t(y)] =
                std::any_of(row, row + device.width(), [](QRgb p) { return (p & 0x00ffffff) != 0; });
        }
    }
}

QRect CardRenderer::PanelSurfaces::deviceCard(const QTransform &toDevice, const QRect &card) const
{
    // In painter units, hence the image size divided by its ratio. Direct pixel access needs
    // cardPixels instead.
    return toDevice.mapRect(card).intersected(
        QRect(QPoint(0, 0), m_inverseCardMask.size() / m_inverseCardMask.devicePixelRatio()));
}

QRect CardRenderer::PanelSurfaces::cardPixels(const QTransform &toDevice, const QRect &card) const
{
    const qreal ratio = m_inverseCardMask.devicePixelRatio();
    if (ratio == 1.0)
        return deviceCard(toDevice, card);
    const QRect logical = toDevice.mapRect(card);
    // Edges on the pixels the painter puts them on at this ratio.
    const QRect pixels(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                       QPoint(qRound((logical.right() + 1) * ratio) - 1, qRound((logical.bottom() + 1) * ratio) - 1));
    return pixels.intersected(QRect(QPoint(0, 0), m_inverseCardMask.size()));
}

void CardRenderer::PanelSurfaces::mergeCardMask(QPainter &painter, const QTransform &toDevice, const QRect &card,
                                                const QImage &cardMask)
{
    prepareInverseCardMask(toDevice, card, cardMask);
    const QRect device = deviceCard(toDevice, card);
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    const qreal r = m_inverseCardMask.devicePixelRatio();
    painter.drawImage(QRectF(device), m_inverseCardMask, QRectF(QPointF(device.topLeft()) * r, QSizeF(device.size()) * r));
    painter.restore();
}

QImage *CardRenderer::PanelSurfaces::onePassTarget(QPainter &painter) const
{
    QPaintDevice *device = painter.device();
    // Pixels written directly bypass the painter, so a clip, opacity, composition mode or view
    // transform set on it would be lost. Such painters get null and take the layered route.
    if (isNull() || !device || device->devType() != QInternal::Image || painter.hasClipping()
        || painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.viewTransformEnabled())
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QImage &surface = m_tints[0].surface;
    // Rows are paired by position with the surfaces, so size, format and ratio must agree. An
    // image that shares its data would make a copy of it on the first write, away from the pixels
    // the painter works on.
    if (image->format() != QImage::Format_RGB32 || image->size() != surface.size() || !image->isDetached()
        || image->devicePixelRatio() != surface.devicePixelRatio())
        return nullptr;
    return image;
}

// Merges the mask and both tints into the target in one pass over the rows. The base must already
// be in the target, and the tints must come from drawTint with the fluorescent surface not yet
// coloured. A reach is in device pixels and has to cover what the objects touched: pixels outside
// it are taken as prepared and are not put back.
void CardRenderer::PanelSurfaces::composeOnto(QImage &target, const QTransform &toDevice, const QRect &card,
                                              const QImage *cardMask, bool overlay, bool fluorescent,
                                              const QRect (&reach)[2], const QRect &limit)
{
    if (cardMask)
        prepareInverseCardMask(toDevice, card, *cardMask);
    const QRect device = cardPixels(toDevice, card).intersected(limit);
    // Objects drawn under a clip touched nothing outside it.
    const QRect drawn[2] = {reach[0].intersected(limit), reach[1].intersected(limit)};
    Tint *tints[2] = {overlay ? &m_tints[0] : nullptr, fluorescent ? &m_tints[1] : nullptr};
    const int left = device.left();
    const int width = device.width();
    // Nothing to compose. The clean flags stay unset, so the next begin copies the surfaces in
    // full.
    if (width <= 0 || device.height() <= 0)
        return;
    // Pixel addresses taken once, not a detach check per row.
    uchar *const targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    uchar *surfaceBits[2] = {};
    qsizetype surfaceStride[2] = {};
    for (int t = 0; t < 2; ++t)
        if (tints[t]) {
            surfaceBits[t] = tints[t]->surface.bits();
            surfaceStride[t] = tints[t]->surface.bytesPerLine();
        }
    // Per tint, the device columns its objects may have touched (empty when none).
    int reachLeft[2] = {}, reachRight[2] = {-1, -1};
    // The left limit starts at 0 and the right at -1, so a tint without objects keeps left above
    // right and counts as not reached on any row.
    for (int t = 0; t < 2; ++t)
        if (tints[t] && !drawn[t].isEmpty()) {
            reachLeft[t] = std::max(left, drawn[t].left());
            reachRight[t] = std::min(device.right(), drawn[t].right());
        }
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(targetBits + y * targetStride);
        const auto line = std::size_t(y);
        const QRgb *inverse =
            cardMask && m_maskRowUsed[line] ? reinterpret_cast<const QRgb *>(m_inverseCardMask.constScanLine(y)) : nullptr;
        const QRgb *surfaceRow[2] = {};
        bool reached[2] = {};
        bool uniform[2] = {};
        for (int t = 0; t < 2; ++t) {
            if (!tints[t])
                continue;
            surfaceRow[t] = reinterpret_cast<const QRgb *>(surfaceBits[t] + y * surfaceStride[t]);
            reached[t] = reachLeft[t] <= reachRight[t] && y >= drawn[t].top() && y <= drawn[t].bottom();
            uniform[t] = tints[t]->rowUniform[line] != 0;
        }
        // The row in column stretches: within a tint's reach its surface is read, beyond
        // it the surface still holds its prepared contents.
        int cuts[6] = {left, device.right() + 1};
        int cutCount = 2;
        for (int t = 0; t < 2; ++t)
            if (reached[t]) {
                cuts[cutCount++] = reachLeft[t];
                cuts[cutCount++] = reachRight[t] + 1;
            }
        // For a card on columns 0 to 99, overlay objects on 10 to 49 and fluorescent ones on 30 to
        // 79, the cuts are 0, 10, 30, 50, 80, 100. That gives five stretches, and within each of
        // them a tint is either wholly in reach or wholly out.
        std::sort(cuts, cuts + cutCount);
        bool untouched[2] = {uniform[0], uniform[1]};
        for (int c = 0; c + 1 < cutCount; ++c) {
            const int from = cuts[c];
            const int to = cuts[c + 1];
            // Equal cuts, as when a reach begins at the card's edge, leave an empty stretch.
            if (from >= to)
                continue;
            TintComposer::Untouched stretch;
            const QRgb *source[2] = {};
            bool inReach[2] = {};
            for (int t = 0; t < 2; ++t) {
                if (!tints[t])
                    continue;
                inReach[t] = reached[t] && from >= reachLeft[t] && to - 1 <= reachRight[t];
                // Beyond the reach a one-colour row's surface still holds that colour: the
                // composer takes the colour and reads the surface only for its tail.
                const bool flat = uniform[t] && !inReach[t];
                source[t] = surfaceRow[t] + from;
                (t == 0 ? stretch.overlay : stretch.fluorescent) = uniform[t];
                (t == 0 ? stretch.overlayColour : stretch.fluorescentColour) = tints[t]->rowColour[line];
                (t == 0 ? stretch.overlayFlat : stretch.fluorescentFlat) = flat;
            }
            TintComposer::composeRow(row + from, inverse ? inverse + from : nullptr, source[0], source[1], to - from,
                                     stretch);
            // The two flags go into composeRow as whether the prepared row has one colour and are
            // read back after it. A row counts as untouched if it stays so in each stretch within
            // reach, and then needs no repair.
            for (int t = 0; t < 2; ++t)
                if (inReach[t])
                    untouched[t] = untouched[t] && (t == 0 ? stretch.overlay : stretch.fluorescent);
        }
        // Put back what objects were drawn over, to the prepared contents.
        for (int t = 0; t < 2; ++t) {
            if (!reached[t] || (uniform[t] && untouched[t]))
                continue;
            auto *drawnRow = reinterpret_cast<QRgb *>(surfaceBits[t] + y * surfaceStride[t]) + reachLeft[t];
            const int count = reachRight[t] - reachLeft[t] + 1;
            // A one-colour row is refilled from its stored colour; other rows are copied from the
            // prepared image. Just the reached columns are written, which is cheaper than the full
            // copy in begin.
            if (uniform[t])
                std::fill_n(drawnRow, count, tints[t]->rowColour[line]);
            else
                std::memcpy(drawnRow, tints[t]->prepared.constScanLine(y) + std::size_t(reachLeft[t]) * sizeof(QRgb),
                            std::size_t(count) * sizeof(QRgb));
        }
    }
    // The surfaces match their prepared copies again, so the next begin can skip its copy.
    for (Tint *tint : tints)
        if (tint)
            tint->clean = true;
}

// Keeps three things in step between calls: m_side has the finished side, m_kept the fingerprints
// of what was drawn into it, and m_around the target's own pixels around the opaque card. If one
// were updated without the others, a later call would reuse pixels that no longer fit the drawing.
void CardRenderer::PanelSurfaces::composeKept(QPainter &painter, QImage &target, const QTransform &toDevice,
                                              const DesignState &state, int side, const SideView &view, bool overlay,
                                              bool fluorescent)
{
    const QRect card(QPoint(0, 0), cardSize(state));
    SideDrawing drawing = sideDrawing(painter, toDevice, state, side, view, overlay, fluorescent, target);
    const qreal ratio = target.devicePixelRatio();
    const int whole = qRound(ratio);
    // Pixels stay the same under a clip only on whole device pixels of the painter's units.
    const bool wholeRatio = whole >= 1 && qFuzzyCompare(ratio, qreal(whole));
    const QRect bounds(QPoint(0, 0), target.size());
    const QRect cardArea = cardPixels(toDevice, card);
    // Where the side draws: the card and wherever layer-0 objects reach past it.
    QRect area = cardArea;
    for (const DrawnPart &part : drawing.layers[0])
        area |= part.reach;
    // Growing to whole units can push the area past the image, so it is cut to the bounds a second
    // time.
    area = toWholeUnits(area.intersected(bounds), wholeRatio ? whole : 1).intersected(bounds);
    // Around the pixels the card's opaque background covers whole, the side is drawn over
    // what the target held there.
    const std::vector<QRect> around = aroundOf(area, wholeCardPixels(toDevice, card, ratio, cardArea));
    // Reasons to compose everything: nothing kept yet, a fractional ratio, an object that leaks
    // painter state in either drawing, other settings, or another area.
    bool full = !m_keptValid || !wholeRatio || !drawing.isolated || !m_kept.isolated
        || drawing.settings != m_kept.settings || area != m_keptArea;
    // In the surrounding strips the target's old pixels can show through. If the caller has put
    // something else there since, the kept side is out of date although the design is the same.
    if (!full)
        for (const QRect &r : around)
            full = full || !samePixels(target, m_around, r);
    QRect dirty = area;
    if (full) {
        // The target's pixels are stored twice: in m_around for the comparison at the next call,
        // and in m_side as the ground to draw on.
        for (const QRect &r : around) {
            copyRect(target, m_around, r);
            copyRect(target, m_side, r);
        }
    } else {
        // The strips go back to their saved pixels inside the dirty part before it is redrawn.
        // Otherwise edges that mix with the ground would mix with the earlier result.
        dirty = toWholeUnits(changedReach(m_kept, drawing).intersected(bounds), whole).intersected(area);
        for (const QRect &r : around)
            copyRect(m_around, m_side, r.intersected(dirty));
    }
    // With nothing changed no pixel is composed, and the kept side is just copied out below.
    if (!dirty.isEmpty()) {
        // The clip, in the painter's units; none when all is composed again.
        const QRect clip(dirty.topLeft() / whole, dirty.size() / whole);
        const QImage *cardMask = view.masks && !view.masks->card.isNull() ? &view.masks->card : nullptr;
        QPainter base(&m_side);
        takeState(base, painter);
        // Like the clip in drawTint, it has to come before the transform.
        if (!full)
            base.setClipRect(clip);
        base.setTransform(toDevice);
        drawBackground(base, state, side, view.screen, view.showBackground);
        drawLayerWithin(base, state, side, CardLayer::ColourAndBlack, view.panelMask, view.screen, drawing.layers[0],
                        1, full ? bounds : dirty);
        if (overlay)
            drawTint(toDevice, *this, state, side, CardLayer::Overlay, view.screen, view.masks, state.OverlayPanelFlag,
                     false, full ? nullptr : &clip, &drawing.layers[1]);
        // Passes true for tintInPass, leaving the colouring of this surface to composeOnto.
        if (fluorescent)
            drawTint(toDevice, *this, state, side, CardLayer::Fluorescent, view.screen, view.masks,
                     state.FluorescentPanelFlag, true, full ? nullptr : &clip, &drawing.layers[2]);
        composeOnto(m_side, toDevice, card, cardMask, overlay, fluorescent, drawing.tintReach, dirty);
        // The base painter still has its clip, so pixels kept from the last call are not darkened
        // a second time.
        if (isWideCard(state))
            darkenWideCardBand(base, card.size());
    }
    // Copies the whole area, not just the dirty part, because the target is not known to hold the
    // previous result still.
    copyRect(m_side, target, area);
    // Moved only now, since the drawing's parts and reaches were in use until the composition
    // ended.
    m_kept = std::move(drawing);
    m_keptArea = area;
    m_keptValid = true;
}
