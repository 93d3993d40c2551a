/*
 * Works out rectangles only: layout places captions and frames from the client width, and fit maps
 * one picture into one of those frames.
 */
#include "PrintPreviewLayout.h"

namespace PrintPreviewLayout {

PrintPreviewBoxes layout(int clientWidth, int left, int top, int captionHeight)
{
    PrintPreviewBoxes boxes;
    const int width = std::max(0, (clientWidth - left) / 2 - kColumnGap);
    // Integer division rounds down: a client width of 640 with left 0 gives boxes 310 wide and 310
    // * 636 / 1012 = 194 high.
    const int height = width * kCardHeight / kCardWidth;
    for (int column = 0; column < 2; ++column) {
        const int x = left + column * (width + kColumnGap);
        int y = top;
        for (int row = 0; row < 2; ++row) {
            // Column 0 holds page 1 (front, back), column 1 page 2.
            const int index = column * 2 + row;
            boxes.captions[size_t(index)] = QRect(x, y, width, captionHeight);
            y += captionHeight + kFrameGap;
            boxes.frames[size_t(index)] = QRect(x, y, width, height);
            y += height + kCaptionGap;
        }
    }
    return boxes;
}

PrintPreviewFit fit(QSize picture, const QRect &box, bool wideCard)
{
    PrintPreviewFit result;
    result.source = QRect(QPoint(0, 0), picture);
    // The border comes off before the shape is judged below: 1040 by 664 becomes 1012 by 636.
    if (wideCard && picture.width() > 2 * kWideCardBorder && picture.height() > 2 * kWideCardBorder)
        result.source.adjust(kWideCardBorder, kWideCardBorder, -kWideCardBorder, -kWideCardBorder);
    result.target = box;
    if (result.source.height() > result.source.width() && result.source.height() > 0) {
        // A picture of 636 by 1012 in a 310 by 194 box becomes 121 wide and starts 94 pixels in
        // from the box's left.
        const int width = int(result.source.width() * (double(box.height()) / result.source.height()));
        result.target = QRect(box.left() + (box.width() - width) / 2, box.top() + 1, width, box.height() - 1);
        result.dotted = true;
    }
    return result;
}

} // namespace PrintPreviewLayout
