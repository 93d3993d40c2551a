#pragma once

// Turns a picture element's picture into what a print panel can print: grey levels,
// the black panel's dither, and the one-bit overlay and fluorescent masks.

#include <cstdint>
#include <functional>

class CxxImage;

namespace PanelConversion {

// Grey level of a colour by the light weights (G x 601 + B x 117 + R x 306) >> 10.
int greyOf(std::uint32_t rgb);
// Palette pictures by the kit's grey conversion, true colour pixel by pixel.
void toGrey(CxxImage &picture);
// Overlay: grey <= 128 black and above white with the document's flag set; inverted
// with it cleared. The picture is made grey first unless its grey setting is on.
void toOverlay(CxxImage &picture, bool greySetting, int overlayPanelFlag);
// Fluorescent: grey >= 128 white, else black with the flag set; inverted when cleared.
void toFluorescent(CxxImage &picture, bool greySetting, int fluorescentPanelFlag);

// Non-negative random numbers for the dither's noise.
using RandomSource = std::function<std::uint32_t()>;
RandomSource defaultRandomSource();

// The black panel: ribbon types 5 and 6 print grey levels; other ribbons get black or
// white per pixel by the threshold (percent of 255), with noise (method 1) or noise
// and error diffusion from twelve already-processed neighbours (method 2).
void DitherToBlack(CxxImage &picture, int ribbonType, int method, int threshold, int noise,
                   const RandomSource &random);

} // namespace PanelConversion
