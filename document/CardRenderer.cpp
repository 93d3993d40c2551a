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
constexpr int AllPanels = Panel::Colour | Panel::Black | Panel::Overlay | Panel::Fluorescent;
// Index of the overlay and fluorescent flags in a side's panel availability.
constexpr std::size_t OverlayOffered = 2;
constexpr std::size_t FluorescentOffered = 3;

bool validSide(int side)
{
    return side >= 0 && side < CardSide::Count;
}

// Background colour and picture, then the colour and black panels.
void drawBase(QPainter &painter, const DesignState &state, int side, int panelMask, bool screen,
              bool showBackground)
{
    const SideBackground &background = state.BackgroundObjectLists[std::size_t(side)];
    painter.fillRect(QRect(QPoint(0, 0), CardRenderer::cardSize(state)), ShapePainter::toQColor(background.color));
    if (showBackground && background.current) {
        if (screen)
            background.current->Draw(painter, state);
        else
            background.current->DrawContent(painter, state);
    }
    CardRenderer::drawLayer(painter, state, side, CardLayer::ColourAndBlack, panelMask, screen);
}

// One tint's surface readied from its prepared copy with the layer drawn into it; the
// fluorescent surface turned blue unless the one-pass composition does that.
QImage &drawTint(const QTransform &toDevice, CardRenderer::PanelSurfaces &surfaces, const DesignState &state,
                 int side, int layer, bool screen, const CardRenderer::MediaMasks *masks, int flag,
                 bool tintInPass = false)
{
    const QRect card(QPoint(0, 0), CardRenderer::cardSize(state));
    QImage &surface = surfaces.begin(layer, toDevice, card, masks, flag);
    QPainter tint(&surface);
    tint.setTransform(toDevice);
    CardRenderer::drawLayer(tint, state, side, layer, AllPanels, screen);
    if (layer == CardLayer::Fluorescent && !tintInPass)
        CardRenderer::tintFluorescentSurface(tint, card);
    return surface;
}

void composeTint(QPainter &painter, const QTransform &toDevice, CardRenderer::PanelSurfaces &surfaces,
                 const DesignState &state, int side, int layer, bool screen, const CardRenderer::MediaMasks *masks,
                 int flag)
{
    const QImage &surface = drawTint(toDevice, surfaces, state, side, layer, screen, masks, flag);
    const QRect card(QPoint(0, 0), CardRenderer::cardSize(state));
    const QRect device = toDevice.mapRect(card).intersected(QRect(QPoint(0, 0), surface.size() / surface.devicePixelRatio()));
    CardRenderer::blendSurface(painter, surface, device);
}


// The fingerprint of everything composeSide draws for this side: the base and the tint
// layers as the painters draw them (the base inherits the caller's painter state), and
// what the composition takes besides (masks, flags, mapping, device). tintReach gets the
// device pixels each tint layer's drawing may touch.
std::uint64_t sideFingerprint(const QPainter &painter, const QTransform &toDevice, const DesignState &state,
                              int side, const CardRenderer::SideView &view, bool overlay, bool fluorescent,
                              const QImage &target, QRect (&tintReach)[2])
{
    DrawingFingerprint print(target);
    {
        QPainter base(&print);
        base.setRenderHints(painter.renderHints());
        base.setPen(painter.pen());
        base.setBrush(painter.brush());
        base.setBrushOrigin(painter.brushOrigin());
        base.setFont(painter.font());
        base.setBackground(painter.background());
        base.setBackgroundMode(painter.backgroundMode());
        base.setLayoutDirection(painter.layoutDirection());
        base.setTransform(toDevice);
        drawBase(base, state, side, view.panelMask, view.screen, view.showBackground);
    }
    print.takeReach();
    int t = 0;
    for (const auto &[layer, drawn] : {std::pair{CardLayer::Overlay, overlay}, std::pair{CardLayer::Fluorescent, fluorescent}}) {
        print.add(std::uint64_t(drawn));
        if (drawn) {
            QPainter tint(&print);
            tint.setTransform(toDevice);
            CardRenderer::drawLayer(tint, state, side, layer, AllPanels, view.screen);
        }
        tintReach[t++] = print.takeReach();
    }
    const CardRenderer::MediaMasks *masks = view.masks;
    for (std::int64_t key : {masks ? masks->card.cacheKey() : 0, masks ? masks->overlay.cacheKey() : 0,
                             masks ? masks->fluorescent.cacheKey() : 0})
        print.add(std::uint64_t(key));
    const QSize card = CardRenderer::cardSize(state);
    for (std::int64_t v : {std::int64_t(side), std::int64_t(state.OverlayPanelFlag),
                           std::int64_t(state.FluorescentPanelFlag), std::int64_t(CardRenderer::isWideCard(state)),
                           std::int64_t(card.width()), std::int64_t(card.height()), std::int64_t(target.width()),
                           std::int64_t(target.height()), std::int64_t(target.format())})
        print.add(std::uint64_t(v));
    return print.value();
}

} // namespace

QSize CardRenderer::cardSize(const DesignState &state)
{
    const DocDevMode &record = state.DocDevModeRecord;
    const QSize landscape = isWideCard(state) ? QSize(WideCardWidth, WideCardHeight) : QSize(CardWidth, CardHeight);
    if (record.orientation() == PortraitOrientation)
        return landscape.transposed();
    return landscape;
}

bool CardRenderer::isWideCard(const DesignState &state)
{
    return state.DocDevModeRecord.deviceName().contains(u"VANTA-71");
}

void CardRenderer::drawLayer(QPainter &painter, const DesignState &state, int side, int layer, int panelMask,
                             bool screen)
{
    if (!validSide(side) || layer < 0 || layer >= CardLayer::Count)
        return;
    for (const OwnedPtr<CWObj> &obj : state.LayerObjectLists[std::size_t(side)][std::size_t(layer)]) {
        if (obj->isDeleted() || !obj->element() || (obj->element()->GetPanel() & panelMask) == 0)
            continue;
        if (!screen) {
            obj->DrawContent(painter, state);
            continue;
        }
        obj->Draw(painter, state);
        // Drawing may change a barcode's size.
        if (obj->objectType() == ObjectType::Barcode)
            obj->track().UpdateHandles();
    }
}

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
    painter.save();
    painter.setTransform(toDevice);
    const bool tints = view.surfaces && !view.surfaces->isNull();
    const bool overlay = tints && state.PanelAllowed[s][OverlayOffered] && (view.panelMask & Panel::Overlay);
    const bool fluorescent =
        tints && state.PanelAllowed[s][FluorescentOffered] && (view.panelMask & Panel::Fluorescent);
    const QImage *cardMask = view.masks && !view.masks->card.isNull() ? &view.masks->card : nullptr;
    QImage *target = tints ? view.surfaces->onePassTarget(painter) : nullptr;
    std::uint64_t fingerprint = 0;
    QRect tintReach[2];
    bool keep = false;
    if (target) {
        // A side drawn as last time over the same pixels comes back as it was composed.
        fingerprint = sideFingerprint(painter, toDevice, state, side, view, overlay, fluorescent, *target, tintReach);
        if (view.surfaces->restoreSide(*target, fingerprint)) {
            painter.restore();
            return;
        }
        // While the drawing changes from paint to paint (a drag), keeping it would only
        // cost copies; it is kept once a paint repeats the last one.
        keep = view.surfaces->repeatsLastPaint(fingerprint);
        if (keep)
            view.surfaces->keepBefore(*target);
    }
    drawBase(painter, state, side, view.panelMask, view.screen, view.showBackground);
    if (target) {
        if (overlay)
            drawTint(toDevice, *view.surfaces, state, side, CardLayer::Overlay, view.screen, view.masks,
                     state.OverlayPanelFlag);
        if (fluorescent)
            drawTint(toDevice, *view.surfaces, state, side, CardLayer::Fluorescent, view.screen, view.masks,
                     state.FluorescentPanelFlag, true);
        view.surfaces->composeOnto(*target, toDevice, card, cardMask, overlay, fluorescent, tintReach);
    } else {
        if (cardMask) {
            if (tints)
                view.surfaces->mergeCardMask(painter, toDevice, card, *cardMask);
            else
                mergeCardMask(painter, card, *cardMask);
        }
        if (overlay)
            composeTint(painter, toDevice, *view.surfaces, state, side, CardLayer::Overlay, view.screen,
                        view.masks, state.OverlayPanelFlag);
        if (fluorescent)
            composeTint(painter, toDevice, *view.surfaces, state, side, CardLayer::Fluorescent, view.screen,
                        view.masks, state.FluorescentPanelFlag);
    }
    if (isWideCard(state))
        darkenWideCardBand(painter, card.size());
    painter.restore();
    if (keep)
        view.surfaces->keepAfter(*target, fingerprint);
}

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
    surface.setCompositionMode(overlayFlag ? QPainter::RasterOp_NotSourceOrDestination
                                           : QPainter::RasterOp_SourceOrDestination);
    surface.drawImage(card, masks->overlay);
    surface.restore();
}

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
    surface.setCompositionMode(QPainter::RasterOp_NotDestination);
    surface.fillRect(card, Qt::black);
    surface.restore();
}

void CardRenderer::tintFluorescentSurface(QPainter &surface, const QRect &card)
{
    surface.save();
    surface.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    surface.fillRect(card, QColor::fromRgb(FluorescentTint));
    surface.restore();
}

void CardRenderer::mergeCardMask(QPainter &painter, const QRect &card, const QImage &cardMask)
{
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination);
    painter.drawImage(card, cardMask);
    painter.restore();
}

void CardRenderer::blendSurface(QPainter &painter, const QImage &surface, const QRect &deviceRect)
{
    if (deviceRect.isEmpty())
        return;
    painter.save();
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
    for (const QRect &band : {QRect(0, 0, w, b), QRect(0, b, b, h - 2 * b), QRect(w - b, b, b, h - 2 * b),
                              QRect(0, h - b, w, b)})
        painter.fillRect(band, Qt::black);
    painter.restore();
}

void CardRenderer::PanelSurfaces::resize(const QSize &devicePixels, qreal pixelRatio)
{
    const QSize size = devicePixels.expandedTo(QSize(1, 1));
    for (Tint &tint : m_tints) {
        for (QImage *image : {&tint.surface, &tint.prepared}) {
            *image = QImage(size, QImage::Format_RGB32);
            image->setDevicePixelRatio(pixelRatio);
        }
        tint.valid = false;
    }
    m_inverseCardMask = QImage(size, QImage::Format_RGB32);
    m_inverseCardMask.setDevicePixelRatio(pixelRatio);
    m_maskValid = false;
    m_sideKept = false;
    m_lastPaintValid = false;
}

QImage &CardRenderer::PanelSurfaces::begin(int layer, const QTransform &toDevice, const QRect &card,
                                           const MediaMasks *masks, int flag)
{
    Tint &tint = m_tints[layer == CardLayer::Fluorescent ? 1 : 0];
    const QImage *panelMask = masks ? (layer == CardLayer::Fluorescent ? &masks->fluorescent : &masks->overlay) : nullptr;
    const qint64 cardKey = masks ? masks->card.cacheKey() : 0;
    const qint64 panelKey = panelMask ? panelMask->cacheKey() : 0;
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
        tint.rowColour.assign(std::size_t(std::max(0, device.bottom() + 1)), 0);
        tint.rowUniform.assign(tint.rowColour.size(), 0);
        for (int y = device.top(); y <= device.bottom(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(tint.prepared.constScanLine(y)) + device.left();
            const auto *end = row + device.width();
            tint.rowColour[std::size_t(y)] = row[0];
            tint.rowUniform[std::size_t(y)] = std::all_of(row, end, [row](QRgb p) { return p == row[0]; });
        }
    }
    // Same size and format: a plain copy of the pixels, no allocation.
    if (!tint.clean)
        std::memcpy(tint.surface.bits(), tint.prepared.constBits(), std::size_t(tint.surface.sizeInBytes()));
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
        prepare.setCompositionMode(QPainter::RasterOp_NotSource);
        prepare.drawImage(card, cardMask);
        m_maskTransform = toDevice;
        m_maskCard = card;
        m_maskKey = cardMask.cacheKey();
        m_maskValid = true;
        const QRect device = cardPixels(toDevice, card);
        m_maskRowUsed.assign(std::size_t(std::max(0, device.bottom() + 1)), 0);
        for (int y = device.top(); y <= device.bottom(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(m_inverseCardMask.constScanLine(y)) + device.left();
            m_maskRowUsed[std::size_t(y)] =
                std::any_of(row, row + device.width(), [](QRgb p) { return (p & 0x00ffffff) != 0; });
        }
    }
}

QRect CardRenderer::PanelSurfaces::deviceCard(const QTransform &toDevice, const QRect &card) const
{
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
    if (isNull() || !device || device->devType() != QInternal::Image || painter.hasClipping()
        || painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    const QImage &surface = m_tints[0].surface;
    if (image->format() != QImage::Format_RGB32 || image->size() != surface.size() || !image->isDetached()
        || image->devicePixelRatio() != surface.devicePixelRatio())
        return nullptr;
    return image;
}

void CardRenderer::PanelSurfaces::composeOnto(QImage &target, const QTransform &toDevice, const QRect &card,
                                              const QImage *cardMask, bool overlay, bool fluorescent,
                                              const QRect (&drawn)[2])
{
    if (cardMask)
        prepareInverseCardMask(toDevice, card, *cardMask);
    const QRect device = cardPixels(toDevice, card);
    Tint *tints[2] = {overlay ? &m_tints[0] : nullptr, fluorescent ? &m_tints[1] : nullptr};
    const int left = device.left();
    const int width = device.width();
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
        std::sort(cuts, cuts + cutCount);
        bool untouched[2] = {uniform[0], uniform[1]};
        for (int c = 0; c + 1 < cutCount; ++c) {
            const int from = cuts[c];
            const int to = cuts[c + 1];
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
            if (uniform[t])
                std::fill_n(drawnRow, count, tints[t]->rowColour[line]);
            else
                std::memcpy(drawnRow, tints[t]->prepared.constScanLine(y) + std::size_t(reachLeft[t]) * sizeof(QRgb),
                            std::size_t(count) * sizeof(QRgb));
        }
    }
    for (Tint *tint : tints)
        if (tint)
            tint->clean = true;
}

bool CardRenderer::PanelSurfaces::restoreSide(QImage &target, std::uint64_t fingerprint) const
{
    if (!m_sideKept || fingerprint != m_sidePrint || target.size() != m_sideBefore.size()
        || target.format() != m_sideBefore.format()
        || std::memcmp(target.constBits(), m_sideBefore.constBits(), std::size_t(target.sizeInBytes())) != 0)
        return false;
    std::memcpy(target.bits(), m_sideAfter.constBits(), std::size_t(target.sizeInBytes()));
    return true;
}

bool CardRenderer::PanelSurfaces::repeatsLastPaint(std::uint64_t fingerprint)
{
    const bool repeats = m_lastPaintValid && fingerprint == m_lastPaint;
    m_lastPaint = fingerprint;
    m_lastPaintValid = true;
    return repeats;
}

void CardRenderer::PanelSurfaces::keepBefore(const QImage &target)
{
    m_sideKept = false;
    copyPixels(target, m_sideBefore);
}

void CardRenderer::PanelSurfaces::keepAfter(const QImage &target, std::uint64_t fingerprint)
{
    copyPixels(target, m_sideAfter);
    m_sidePrint = fingerprint;
    m_sideKept = true;
}

void CardRenderer::PanelSurfaces::copyPixels(const QImage &from, QImage &to)
{
    // Same size and format as last time: the pixels only, no allocation.
    if (to.size() != from.size() || to.format() != from.format() || to.bytesPerLine() != from.bytesPerLine())
        to = QImage(from.size(), from.format());
    std::memcpy(to.bits(), from.constBits(), std::size_t(from.sizeInBytes()));
}
