#include "CardRenderer.h"

#include "CGBase.h"
#include "CGTrack.h"
#include "CWObj.h"
#include "DesignState.h"
#include "ModelCodes.h"
#include "ShapePainter.h"

#include <QPainter>
#include <QTransform>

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

// One tint: the surface readied from its prepared copy, the layer drawn into it, the
// surface blended.
void composeTint(QPainter &painter, const QTransform &toDevice, CardRenderer::PanelSurfaces &surfaces,
                 const DesignState &state, int side, int layer, bool screen, const CardRenderer::MediaMasks *masks,
                 int flag)
{
    const QRect card(QPoint(0, 0), CardRenderer::cardSize(state));
    QImage &surface = surfaces.begin(layer, toDevice, card, masks, flag);
    {
        QPainter tint(&surface);
        tint.setTransform(toDevice);
        CardRenderer::drawLayer(tint, state, side, layer, AllPanels, screen);
        if (layer == CardLayer::Fluorescent)
            CardRenderer::tintFluorescentSurface(tint, card);
    }
    const QRect device = toDevice.mapRect(card).intersected(QRect(QPoint(0, 0), surface.size() / surface.devicePixelRatio()));
    CardRenderer::blendSurface(painter, surface, device);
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
    drawBase(painter, state, side, view.panelMask, view.screen, view.showBackground);
    if (view.masks && !view.masks->card.isNull()) {
        if (view.surfaces && !view.surfaces->isNull())
            view.surfaces->mergeCardMask(painter, toDevice, card, view.masks->card);
        else
            mergeCardMask(painter, card, view.masks->card);
    }
    const bool tints = view.surfaces && !view.surfaces->isNull();
    if (tints && state.PanelAllowed[s][OverlayOffered] && (view.panelMask & Panel::Overlay))
        composeTint(painter, toDevice, *view.surfaces, state, side, CardLayer::Overlay, view.screen, view.masks,
                    state.OverlayPanelFlag);
    if (tints && state.PanelAllowed[s][FluorescentOffered] && (view.panelMask & Panel::Fluorescent))
        composeTint(painter, toDevice, *view.surfaces, state, side, CardLayer::Fluorescent, view.screen,
                    view.masks, state.FluorescentPanelFlag);
    if (isWideCard(state))
        darkenWideCardBand(painter, card.size());
    painter.restore();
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
    }
    // Same size and format: a plain copy of the pixels, no allocation.
    std::memcpy(tint.surface.bits(), tint.prepared.constBits(), std::size_t(tint.surface.sizeInBytes()));
    return tint.surface;
}

void CardRenderer::PanelSurfaces::mergeCardMask(QPainter &painter, const QTransform &toDevice, const QRect &card,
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
    }
    const QRect device = toDevice.mapRect(card).intersected(
        QRect(QPoint(0, 0), m_inverseCardMask.size() / m_inverseCardMask.devicePixelRatio()));
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    const qreal r = m_inverseCardMask.devicePixelRatio();
    painter.drawImage(QRectF(device), m_inverseCardMask, QRectF(QPointF(device.topLeft()) * r, QSizeF(device.size()) * r));
    painter.restore();
}
