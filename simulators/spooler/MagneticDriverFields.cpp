/*
 * Places magnetic stripe settings into a driver settings block and gets the track texts back out
 * of it. Both write() and readTexts() first ask layoutOf() for the row of Layouts that matches the
 * device type and fits the block, and then work only with the byte offsets of that row. Because
 * they share the table, a text written for one device type is found again at the same place.
 */
#include "MagneticDriverFields.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Byte offsets in the settings block; -1 where a family has no such field.
struct Layout
{
    std::vector<int> deviceTypes;
    // Values written on each write(), whatever the settings say.
    std::vector<std::pair<int, int32_t>> constants; // offset, value
    int coercivity;
    int bitMode;
    int trackFlags;                  // ISO 1, ISO 2, ISO 3, JIS flags from here, 4 bytes apart
    int formats;                     // per enabled track, 4 bytes apart
    int densities;
    int standards;
    std::array<int, 4> texts;
};

const Layout Layouts[] = {
    {{4}, {{92, 2}}, -1, -1, 76, -1, -1, -1, {96, 2144, 4192, 6240}},
    {{5, 8, 9, 10, 11}, {{160, 0}, {4404, 1}}, 4412, -1, -1, 4436, 4452, 4468, {4484, 6532, 8580, 10628}},
    {{6}, {{120, 0}, {8448, 1}}, 8456, 8460, -1, -1, -1, -1, {8472, 10520, 12568, 14616}},
};

// Returns nullptr for an unlisted device type or a block that ends before the last text area does.
// For device type 4 that area starts at 6240, so at least 6240 + 1024 = 7264 bytes are needed. The
// other offsets in a row lie below its last text area, so this one check covers them too.
const Layout *layoutOf(int deviceType, size_t blockSize)
{
    const auto layout = std::find_if(std::begin(Layouts), std::end(Layouts), [deviceType](const Layout &l) {
        return std::find(l.deviceTypes.begin(), l.deviceTypes.end(), deviceType) != l.deviceTypes.end();
    });
    if (layout == std::end(Layouts) ||
        blockSize < size_t(*std::max_element(layout->texts.begin(), layout->texts.end()) +
                           MagneticDriverFields::TextAreaBytes))
        return nullptr;
    return &*layout;
}

// Stores the lowest byte first on any host: 4404 bytes in, the value 1 becomes 01 00 00 00.
void put32(std::span<std::uint8_t> block, int offset, int32_t value)
{
    const auto bits = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        block[size_t(offset + i)] = uint8_t(bits >> (8 * i));
}

} // namespace

bool MagneticDriverFields::write(std::span<std::uint8_t> block, int deviceType, const MagneticDriverSettings &settings)
{
    const Layout *layout = layoutOf(deviceType, block.size());
    if (!layout)
        return false;

    for (const auto &[offset, value] : layout->constants)
        put32(block, offset, value);
    if (layout->coercivity >= 0)
        put32(block, layout->coercivity, settings.coercivity);
    if (layout->bitMode >= 0)
        put32(block, layout->bitMode, settings.bitMode);
    const bool strongCore = settings.coercivity == 1 || settings.bitMode != 0;
    for (size_t t = 0; t < 4; ++t) {
        const MagneticTrackSetting &track = settings.tracks[t];
        const int step = int(t) * 4;
        if (layout->trackFlags >= 0)
            put32(block, layout->trackFlags + step, strongCore ? 3 : 0);
        uint8_t *area = block.data() + layout->texts[t];
        // Cleared before the enabled check, so a disabled track loses its old text and a shorter
        // text leaves no tail of a longer one.
        std::memset(area, 0, TextAreaBytes);
        if (!track.enabled)
            continue;
        // The three offsets are present or absent together, so one check serves them all. The step
        // follows the track's index, not the count of enabled tracks: for device type 5 the third
        // track's format goes to 4436 + 8 = 4444.
        if (layout->formats >= 0) {
            put32(block, layout->formats + step, track.format);
            put32(block, layout->densities + step, track.density);
            put32(block, layout->standards + step, track.standard);
        }
        // UTF-16 little-endian, the last unit of the area kept 0.
        const qsizetype units = std::min<qsizetype>(track.text.size(), TextAreaBytes / 2 - 1);
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t unit = track.text.at(i).unicode();
            area[2 * i] = uint8_t(unit & 0xFF);
            area[2 * i + 1] = uint8_t(unit >> 8);
        }
    }
    return true;
}

std::optional<std::array<QString, 4>> MagneticDriverFields::readTexts(std::span<const std::uint8_t> block,
                                                                      int deviceType)
{
    const Layout *layout = layoutOf(deviceType, block.size());
    if (!layout)
        return std::nullopt;
    std::array<QString, 4> texts;
    for (size_t t = 0; t < 4; ++t) {
        const uint8_t *area = block.data() + layout->texts[t];
        // Stops at the first 0 unit, or at the end of the area if there is none, so a full area
        // yields 512 units.
        for (int i = 0; i + 1 < TextAreaBytes; i += 2) {
            const char16_t unit = char16_t(area[i] | area[i + 1] << 8);
            if (unit == 0)
                break;
            texts[t].append(QChar(unit));
        }
    }
    return texts;
}
