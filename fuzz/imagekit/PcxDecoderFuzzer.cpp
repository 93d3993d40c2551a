// Any bytes as a PCX file: the decoder either refuses them with a reason or gives a
// picture within the pixel limit whose every palette index has a colour.

#include "platform/imagekit/PcxDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A small pixel limit keeps each run fast; the size checks are the same.
    constexpr qint64 limit = 1 << 20;
    const PcxDecodeResult result = PcxDecoder::decode(bytes, limit);
    if (result.image.isNull()) {
        if (result.error.isEmpty())
            __builtin_trap();
        return 0;
    }
    const QImage &image = result.image;
    if (qint64(image.width()) * image.height() > limit)
        __builtin_trap();
    if (image.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                if (line[x] >= image.colorCount())
                    __builtin_trap();
            }
        }
    }
    return 0;
}
