#include "DesignSidePictures.h"

#include "document/CardRenderer.h"
#include "document/DesignState.h"

#include <QPainter>

std::array<QImage, 4> DesignSidePictures(const DesignState &state)
{
    std::array<QImage, 4> pictures;
    for (int side = 0; side < 4; ++side) {
        if (!state.SideInUse[size_t(side)])
            continue;
        const QImage drawn = CardRenderer::renderSide(state, side);
        if (drawn.isNull())
            continue;
        QImage picture(drawn.size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawImage(0, 0, drawn);
        pictures[size_t(side)] = picture;
    }
    return pictures;
}
