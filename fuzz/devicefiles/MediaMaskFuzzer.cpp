// Any bytes as a media mask picture (the file a design's printer settings name): the
// masks always come out at the card's size, whatever the picture holds.

#include "printer/design/MediaMaskFile.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // A card on its side or upright, at a small size to keep the runs quick.
    const QSize cardSize = data[0] % 2 ? QSize(86, 54) : QSize(54, 86);
    const QImage picture = QImage::fromData(data + 1, int(size - 1));
    const CardRenderer::MediaMasks masks = MediaMaskFile::masksFrom(picture, cardSize);
    if (masks.card.size() != cardSize || masks.overlay.size() != cardSize || masks.fluorescent.size() != cardSize)
        std::abort();
    return 0;
}
