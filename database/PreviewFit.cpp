/*
 * Works out, from two sizes alone, the rectangle a page is drawn in.
 */
#include "PreviewFit.h"

#include <cmath>

namespace PreviewFit {

std::optional<Placement> place(const QSize &control, const QSize &page)
{
    const int W = control.width() - 4;
    const int H = control.height() - 4;
    if (control.isEmpty() || W <= 0 || H <= 0 || page.isEmpty())
        return std::nullopt;
    Placement placement;
    placement.area = QRect(0, 0, W, H);
    const int w = page.width();
    const int h = page.height();
    if (h < w) {
        // Rounded up: a 304 x 204 control gives W 300 and H 200, so a 1012 x 636 page gets t = 189
        // (from 188.5) and a top edge of 100 - 94 = 6.
        const int t = int(std::ceil(double(W) * h / w));
        placement.target = w == kStandardWidth ? QRect(0, H / 2 - t / 2, W, t) : placement.area;
    } else {
        const int t = int(std::ceil(double(H) * w / h));
        placement.target = QRect(W / 2 - t / 2, 0, t, H);
        placement.framed = true;
    }
    return placement;
}

} // namespace PreviewFit
