#include "CardRenderer.h"

#include "CGBase.h"
#include "CGTrack.h"
#include "CWObj.h"
#include "DesignState.h"
#include "ModelCodes.h"
#include "ShapePainter.h"

#include <QPainter>
#include <QTransform>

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

// One tint: the surface prepared, the layer drawn into it, the surface blended.
template <typename Prepare>
void composeTint(QPainter &painter, const QTransform &toDevice, QImage &surface, const DesignState &state,
                 int side, int layer, bool screen, Prepare prepare)
{
    const QRect card(QPoint(0, 0), CardRenderer::cardSize(state));
    {
        QPainter tint(&surface);
        tint.setTransform(toDevice);
        prepare(tint, card);
        CardRenderer::drawLayer(tint, state, side, layer, AllPanels, screen);
        if (layer == CardLayer::Fluorescent)
            CardRenderer::tintFluorescentSurface(tint, card);
    }
    CardRenderer::blendSurface(painter, surface, toDevice.mapRect(card).intersected(surface.rect()));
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
    if (view.masks && !view.masks->card.isNull())
        mergeCardMask(painter, card, view.masks->card);
    if (state.PanelAllowed[s][OverlayOffered] && (view.panelMask & Panel::Overlay) && view.overlaySurface) {
        composeTint(painter, toDevice, *view.overlaySurface, state, side, CardLayer::Overlay, view.screen,
                    [&](QPainter &surface, const QRect &rect) {
                        prepareOverlaySurface(surface, rect, view.masks, state.OverlayPanelFlag);
                    });
    }
    if (state.PanelAllowed[s][FluorescentOffered] && (view.panelMask & Panel::Fluorescent) &&
        view.fluorescentSurface) {
        composeTint(painter, toDevice, *view.fluorescentSurface, state, side, CardLayer::Fluorescent, view.screen,
                    [&](QPainter &surface, const QRect &rect) {
                        prepareFluorescentSurface(surface, rect, view.masks, state.FluorescentPanelFlag);
                    });
    }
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
    painter.drawImage(deviceRect.topLeft(), surface, deviceRect);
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
