#include "DesignSidePictures.h"

#include "document/CardRenderer.h"
#include "document/DesignState.h"

std::array<QImage, 4> DesignSidePictures(const DesignState &state)
{
    // A side the design does not use stays a null picture.
    std::array<QImage, 4> pictures;
    for (int side = 0; side < 4; ++side)
        pictures[size_t(side)] = CardRenderer::renderSide(state, side);
    return pictures;
}
