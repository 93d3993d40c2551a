#include "CardRenderer.h"

#include "CWObj.h"
#include "DesignState.h"
#include "ModelCodes.h"
#include "ShapePainter.h"

#include <QPainter>

namespace {

constexpr int CardWidth = 1012;
constexpr int WideCardWidth = 1040;
constexpr int CardHeight = 636;
constexpr int PortraitOrientation = 1;

void drawList(QPainter &painter, const DesignState &state, const CardObjectList &objects)
{
    for (const OwnedPtr<CWObj> &obj : objects)
        obj->DrawContent(painter, state);
}

} // namespace

QSize CardRenderer::cardSize(const DesignState &state)
{
    const DocDevMode &record = state.DocDevModeRecord;
    const int width = record.deviceName().contains(u"VANTA-71") ? WideCardWidth : CardWidth;
    if (record.orientation() == PortraitOrientation)
        return QSize(CardHeight, width);
    return QSize(width, CardHeight);
}

void CardRenderer::drawSide(QPainter &painter, const DesignState &state, int side)
{
    if (side < 0 || side >= CardSide::Count)
        return;
    const auto s = std::size_t(side);
    const SideBackground &background = state.BackgroundObjectLists[s];
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), cardSize(state)), ShapePainter::toQColor(background.color));
    if (background.current)
        background.current->DrawContent(painter, state);
    for (const CardObjectList &layer : state.LayerObjectLists[s])
        drawList(painter, state, layer);
    painter.restore();
}

QImage CardRenderer::renderSide(const DesignState &state, int side)
{
    if (side < 0 || side >= CardSide::Count || !state.SideInUse[std::size_t(side)])
        return QImage();
    QImage image(cardSize(state), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawSide(painter, state, side);
    painter.end();
    return image;
}
