#pragma once

// Where the print page puts its four card pictures and how each picture fits its box:
// two columns of two boxes, each box half the room beside the page's left column and as
// high as a card of that width; a picture higher than wide is narrowed and centred in
// its box with a dotted frame, a wider one fills the box. The wide card leaves out its
// 14-pixel border when it is large enough to have one.

#include <QRect>
#include <QSize>

#include <array>

struct PrintPreviewBoxes
{
    // Page 1 front, page 1 back, page 2 front, page 2 back.
    std::array<QRect, 4> frames;
    std::array<QRect, 4> captions;
};

struct PrintPreviewFit
{
    QRect source;        // the part of the picture drawn
    QRect target;        // where it goes
    bool dotted = false; // a dotted frame around a narrowed picture
};

namespace PrintPreviewLayout {

constexpr int kCardWidth = 1012;
constexpr int kCardHeight = 636;
constexpr int kColumnGap = 10;
constexpr int kCaptionGap = 10;
constexpr int kFrameGap = 5;
constexpr int kWideCardBorder = 14;

// left: where the first caption begins; top: its top; captionHeight includes the line
// under each caption.
PrintPreviewBoxes layout(int clientWidth, int left, int top, int captionHeight);
PrintPreviewFit fit(QSize picture, const QRect &box, bool wideCard);

} // namespace PrintPreviewLayout
