#pragma once

// The change kinds of a picture element and the record of changes waiting to be
// applied in one pass.

#include <QByteArray>
#include <QRect>

#include <cstdint>

namespace ImagePropType {
constexpr int Zoom = 1; // also: decode the stored bytes afresh
constexpr int Contrast = 2;
constexpr int Brightness = 4;
constexpr int Grey = 8;
constexpr int Rotation = 16;
constexpr int MirrorX = 32;
constexpr int MirrorY = 64;
constexpr int AutoEffect = 128;
constexpr int FindPortrait = 256;
constexpr int Panel = 512;
constexpr int Opacity = 1024;
} // namespace ImagePropType

struct ImagePending {
    int bits = 0;
    int zoomMethod = 0;
    int scaleX = 0;
    int scaleY = 0;
    int contrast = 0;
    int brightness = 0;
    int grey = 0;
    int rotation = 0;
    int mirrorX = 0; // -frame width: mirror; +frame width: no mirror
    int mirrorY = 0;
    int autoEffect = 0;
    int findPortrait = 0;
    int panel = 0; // with 0x80 set
    int opacity = 100;

    bool has(int type) const { return (bits & type) != 0; }
};

// Scales, alignment and offsets kept when portrait fitting is switched on, restored
// when no face is found.
struct ImageSavedZoom {
    int scaleX = 10000;
    int scaleY = 10000;
    int alignment = 0x11;
    int offsetX = 0;
    int offsetY = 0;
};
