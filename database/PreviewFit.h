#pragma once

// Where a rendered card page goes in a preview control: the card area is the control
// less 4 pixels each way. A landscape page takes the full width, centred vertically
// only when it is the standard 1012 pixels wide (any other width fills the area); a
// portrait or square page takes the full height, centred, and is framed.

#include <QRect>
#include <QSize>

#include <optional>

namespace PreviewFit {

constexpr int kStandardWidth = 1012;

struct Placement
{
    QRect area;   // the white card area
    QRect target; // where the page is stretched to
    bool framed = false;
};

// None when the control has no area or the page no size.
std::optional<Placement> place(const QSize &control, const QSize &page);

} // namespace PreviewFit
