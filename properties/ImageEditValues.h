#pragma once

// The image edit dialog's value rules, kept apart from its windows: how slider
// positions map to values, how the zoom box shows and reads a percentage, and how a
// typed rotation snaps to a quarter turn.

#include <QString>
#include <QStringView>

namespace ImageEditValues {

constexpr int kZoomMin = 1000;    // 10 %
constexpr int kZoomMax = 100000;  // 1000 %
constexpr int kBrightnessMin = -256;
constexpr int kBrightnessMax = 255;
constexpr int kContrastMin = -100;
constexpr int kContrastMax = 100;

// Slider positions run 0-100 for brightness and contrast.
int brightnessOfSlider(int position);  // 5 p - 256
int sliderOfBrightness(int value);     // (v x 100 + 25500) / 510
int contrastOfSlider(int position);    // 2 p - 100
int sliderOfContrast(int value);       // (v + 100) / 2

// Slider stepping: a line or page step rounds the position up to a multiple of the
// step, then moves one step; a dragged thumb snaps down to a multiple. Clamped to range.
int steppedPosition(int position, int step, int direction, int minimum, int maximum);
int snappedPosition(int position, int step, int minimum, int maximum);

// The zoom box: value / 100 as "12", "12.5" or "12.25".
QString zoomText(int value);
// Reads "12.5" as 1250: leading blanks, digits, at most two decimals after '.', anything
// else ends the number; clamped to 1000-100000 (an empty text gives 1000).
int zoomOfText(QStringView text);

// A typed rotation: brought into 0-359, then 45-135 gives 90, 136-225 180, 226-270 270,
// anything else 0.
int snappedRotation(int typed);
// A typed integer as the boxes read it (leading blanks, sign, digits); 0 without
// digits. The settings text reads its numbers the same way.
int integerOfText(QStringView text);

} // namespace ImageEditValues
