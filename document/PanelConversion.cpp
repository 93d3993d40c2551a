/*
 * Rewrites a picture's pixels in place as grey levels or pure black and white, leaving an invalid
 * picture untouched. The overlay and fluorescent conversions make the picture grey when needed,
 * then share one two-level pass and differ only in their test. The dither instead reads all grey
 * levels into its own buffer first and decides pixel by pixel from there.
 */
#include "PanelConversion.h"

#include "platform/imagekit/CxxImage.h"

#include <array>
#include <random>
#include <vector>

namespace PanelConversion {

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;

struct Neighbour {
    int dx, dy, weight;
};

// The already-processed neighbours of the error diffusion and their weights (tenths).
constexpr std::array<Neighbour, 12> diffusion{{
    {-2, -2, 1}, {-1, -2, 2}, {0, -2, 4}, {1, -2, 2}, {2, -2, 1},
    {-2, -1, 2}, {-1, -1, 4}, {0, -1, 8}, {1, -1, 4}, {2, -1, 2},
    {-2, 0, 4},  {-1, 0, 8},
}};

// Every pixel becomes black or white by its grey level.
template<typename IsWhite>
void toTwoLevels(CxxImage &picture, IsWhite isWhite)
{
    // With the grey setting on, a palette picture arrives here unconverted, so it is widened
    // before true colours are written.
    picture.increaseBpp24();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, isWhite(greyOf(picture.pixel(x, y))) ? White : Black);
    }
}

} // namespace

int greyOf(std::uint32_t rgb)
{
    // The weights add up to 1024, so the shift keeps white at 255 and maps a grey to itself;
    // measuring an already grey picture again changes nothing. Pure red gives 76.
    return (qGreen(rgb) * 601 + qBlue(rgb) * 117 + qRed(rgb) * 306) >> 10;
}

void toGrey(CxxImage &picture)
{
    if (!picture.isValid())
        return;
    if (picture.bitsPerPixel() <= 8) {
        picture.greyScale();
        return;
    }
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int g = greyOf(picture.pixel(x, y));
            picture.setPixel(x, y, qRgb(g, g, g));
        }
    }
}

void toOverlay(CxxImage &picture, bool greySetting, int overlayPanelFlag)
{
    if (!picture.isValid())
        return;
    if (!greySetting)
        toGrey(picture);
    const bool darkIsBlack = overlayPanelFlag != 0;
    toTwoLevels(picture, [darkIsBlack](int g) { return (g > 128) == darkIsBlack; });
}

void toFluorescent(CxxImage &picture, bool greySetting, int fluorescentPanelFlag)
{
    if (!picture.isValid())
        return;
    if (!greySetting)
        toGrey(picture);
    const bool lightIsWhite = fluorescentPanelFlag != 0;
    // Level 128 falls on the light side here, but on the dark side in the overlay test.
    toTwoLevels(picture, [lightIsWhite](int g) { return (g >= 128) == lightIsWhite; });
}

RandomSource defaultRandomSource()
{
    // Shared, so copies of the returned function continue one sequence instead of each repeating
    // it.
    auto engine = std::make_shared<std::minstd_rand>(std::random_device{}());
    return [engine]() { return std::uint32_t((*engine)()); };
}

void DitherToBlack(CxxImage &picture, int ribbonType, int method, int threshold, int noise,
                   const RandomSource &random)
{
    if (!picture.isValid())
        return;
    picture.increaseBpp24();
    const int w = picture.width(), h = picture.height();
    // Grey levels are kept apart because setPixel overwrites the picture while later pixels still
    // need their neighbours' original levels.
    std::vector<int> source(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            source[size_t(y) * size_t(w) + size_t(x)] = greyOf(picture.pixel(x, y));
    }
    if (ribbonType == 5 || ribbonType == 6) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int g = source[size_t(y) * size_t(w) + size_t(x)];
                picture.setPixel(x, y, qRgb(g, g, g));
            }
        }
        return;
    }
    // Noise 50 gives m = 66 and offsets from -33 to 32; noise 0 still gives -1 or 0.
    const int m = noise * 128 / 100 + 2;
    const int cut = threshold * 255 / 100;
    std::vector<std::uint8_t> white(source.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            int g = source[at];
            // A negative noise can bring m to zero, which the remainder could not take.
            if ((method == 1 || method == 2) && m > 0)
                g += int(random() % std::uint32_t(m)) - m / 2;
            if (method == 2) {
                for (const Neighbour &n : diffusion) {
                    const int nx = x + n.dx, ny = y + n.dy;
                    // No check against the bottom or for unfinished pixels is needed: the table
                    // only points to earlier rows or to the left.
                    if (nx < 0 || nx >= w || ny < 0)
                        continue;
                    const size_t nat = size_t(ny) * size_t(w) + size_t(nx);
                    // Adds the neighbour's error, its original level minus what was printed. Level
                    // 100 printed black at weight 8 adds 80; level 200 printed white takes away
                    // 44. Noise and received error are not passed on, since source stays
                    // unchanged.
                    g += (source[nat] - (white[nat] ? 255 : 0)) * n.weight / 10;
                }
            }
            white[at] = g >= cut ? 1 : 0;
            picture.setPixel(x, y, white[at] ? White : Black);
        }
    }
}

} // namespace PanelConversion
