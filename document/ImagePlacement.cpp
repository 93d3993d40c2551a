/*
 * Converts between a picture's stored scales and offsets and its rectangle in the frame. The size
 * is worked out first, since every position depends on it; pictureRect then applies rotation and
 * afterwards flips, and setPictureOrigin undoes them in the opposite order. Stored offsets count
 * only under the free alignment.
 */
#include "ImagePlacement.h"

#include <cmath>

namespace {

int roundHalfUp(double value)
{
    // The cast truncates towards zero, so this rounds to nearest only for values that are not
    // negative.
    return int(value + 0.5);
}

int quarterOf(int rotation)
{
    return ((rotation % 360 + 360) % 360) / 90;
}

} // namespace

QPoint ImagePlacement::computeZoomScale(int method, int givenX, int givenY) const
{
    qint64 sx = givenX, sy = givenY;
    const qint64 w = pixelWidth, h = pixelHeight;
    switch (method) {
    case ZoomMethod::FitWidth:
        // A frame 500 wide and a picture of 800 pixels give 5000000 / 800 = 6250. The product is
        // 64-bit because it would overflow an int for frames wider than 214748.
        if (w != 0)
            sx = sy = qint64(frameWidth) * 10000 / w;
        break;
    case ZoomMethod::FitHeight:
        if (h != 0)
            sx = sy = qint64(frameHeight) * 10000 / h;
        break;
    case ZoomMethod::Stretch:
        if (w != 0)
            sx = qint64(frameWidth) * 10000 / w;
        if (h != 0)
            sy = qint64(frameHeight) * 10000 / h;
        break;
    default:
        break;
    }
    // Division truncates, so a tiny frame can yield 0; one unusable scale resets both axes.
    if (sx == 0 || sy == 0 || sx > INT32_MAX || sy > INT32_MAX || sx < INT32_MIN || sy < INT32_MIN)
        return QPoint(10000, 10000);
    return QPoint(int(sx), int(sy));
}

QSize ImagePlacement::pictureSize(bool hasPicture) const
{
    if (!hasPicture || pixelWidth <= 0 || pixelHeight <= 0)
        return QSize(0, 0);
    // The fitted methods work from the frame itself, not from the truncated scales, so the fitted
    // side matches the frame exactly.
    switch (zoomMethod) {
    case ZoomMethod::FitWidth:
        return QSize(frameWidth, roundHalfUp(double(frameWidth) / pixelWidth * pixelHeight));
    case ZoomMethod::FitHeight:
        return QSize(roundHalfUp(double(frameHeight) / pixelHeight * pixelWidth), frameHeight);
    case ZoomMethod::Stretch:
        return QSize(frameWidth, frameHeight);
    default:
        return QSize(MulDiv(pixelWidth, scaleX, 10000), MulDiv(pixelHeight, scaleY, 10000));
    }
}

QRect ImagePlacement::pictureRect(bool hasPicture) const
{
    const QSize size = pictureSize(hasPicture);
    const int pw = size.width(), ph = size.height();
    const int W = frameWidth, H = frameHeight;
    int left = 0, top = 0;
    // Only the exact free value uses the offsets; otherwise each nibble places its own axis, and
    // an unlisted nibble means left or top.
    if (alignment == ImageAlignment::Free) {
        switch (quarterOf(rotation)) {
        case 1:
            // With W 100, pw 40 and offsets (10, 5), left is 55 and top is 10: offsetY has become
            // the gap on the right.
            left = W - offsetY - pw;
            top = offsetX;
            break;
        case 2:
            left = W - offsetX - pw;
            top = H - offsetY - ph;
            break;
        case 3:
            left = offsetY;
            top = H - offsetX - ph;
            break;
        default:
            left = offsetX;
            top = offsetY;
            break;
        }
        if (flipX)
            left = W - pw - left;
        if (flipY)
            top = H - ph - top;
    } else {
        const int horizontal = alignment & 0x0F, vertical = (alignment >> 4) & 0x0F;
        // The shift rounds down for oversized pictures too: a difference of -5 gives -3, where
        // division would give -2.
        left = horizontal == 1 ? (W - pw) >> 1 : horizontal == 2 ? W - pw : 0;
        top = vertical == 1 ? (H - ph) >> 1 : vertical == 2 ? H - ph : 0;
    }
    return QRect(left, top, pw, ph);
}

void ImagePlacement::setPictureOrigin(int x, int y, bool hasPicture)
{
    const QSize size = pictureSize(hasPicture);
    const int pw = size.width(), ph = size.height();
    const int W = frameWidth, H = frameHeight;
    // Flips come off first because pictureRect puts them on last. The alignment is not changed
    // here.
    if (flipX)
        x = W - pw - x;
    if (flipY)
        y = H - ph - y;
    switch (quarterOf(rotation)) {
    case 1:
        offsetX = y;
        offsetY = W - x - pw;
        break;
    case 2:
        offsetX = W - pw - x;
        offsetY = H - ph - y;
        break;
    case 3:
        offsetX = H - ph - y;
        offsetY = x;
        break;
    default:
        offsetX = x;
        offsetY = y;
        break;
    }
}

void ImagePlacement::movePictureBy(int dx, int dy)
{
    if (flipX)
        dx = -dx;
    if (flipY)
        dy = -dy;
    switch (quarterOf(rotation)) {
    case 1:
        // Follows from pictureRect: at quarter 1 left falls as offsetY grows, so a move to the
        // right lowers offsetY.
        offsetX += dy;
        offsetY -= dx;
        break;
    case 2:
        offsetX -= dx;
        offsetY -= dy;
        break;
    case 3:
        offsetX -= dy;
        offsetY += dx;
        break;
    default:
        offsetX += dx;
        offsetY += dy;
        break;
    }
}

QPoint ImagePlacement::rotateExtent(const RECT &frame, const RECT &picture, int rotation)
{
    const int leftGap = picture.left - frame.left;
    const int topGap = picture.top - frame.top;
    const int rightGap = frame.right - picture.right;
    const int bottomGap = frame.bottom - picture.bottom;
    switch (quarterOf(rotation)) {
    case 1:
        // The example in pictureRect returns here as top gap 10 and right gap 5, its original
        // offsets. Flips are not considered.
        return QPoint(topGap, rightGap);
    case 2:
        return QPoint(rightGap, bottomGap);
    case 3:
        return QPoint(bottomGap, leftGap);
    default:
        return QPoint(leftGap, topGap);
    }
}
