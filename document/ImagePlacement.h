#pragma once

// Where a picture element's picture sits in its frame: the zoom scales a zoom method
// yields, the displayed picture size, its rectangle in the frame for each alignment,
// rotation and flip, and the inverse that turns a dragged position back into offsets.
// Offsets of the free alignment are kept in the unrotated picture's axes.

#include "platform/win/WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ZoomMethod {
constexpr int FitWidth = 0;
constexpr int FitHeight = 1;
constexpr int Stretch = 2;
constexpr int User = 3;
} // namespace ZoomMethod

namespace ImageAlignment {
constexpr int Free = 0x34;
constexpr int Centred = 0x11;
} // namespace ImageAlignment

struct ImagePlacement {
    int frameWidth = 0;
    int frameHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int zoomMethod = ZoomMethod::FitWidth;
    int scaleX = 10000; // 1/10000
    int scaleY = 10000;
    int alignment = ImageAlignment::Centred;
    int offsetX = 0;
    int offsetY = 0;
    int rotation = 0;
    bool flipX = false;
    bool flipY = false;

    // The scales the method gives for this frame and picture; a zero divisor keeps the
    // scale given, and a zero result makes both 10000.
    QPoint computeZoomScale(int method, int givenX, int givenY) const;
    // Displayed size; (0, 0) without a picture.
    QSize pictureSize(bool hasPicture = true) const;
    // The picture's rectangle relative to the frame's corner.
    QRect pictureRect(bool hasPicture = true) const;
    // Sets the offsets so that the picture's frame-relative corner lands on (x, y).
    void setPictureOrigin(int x, int y, bool hasPicture = true);
    // Moves the picture on the card by (dx, dy).
    void movePictureBy(int dx, int dy);
    // The offsets of a drawn picture rectangle inside its frame, in the unrotated axes.
    static QPoint rotateExtent(const RECT &frame, const RECT &picture, int rotation);
};
