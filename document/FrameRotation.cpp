#include "FrameRotation.h"

#include "CGBase.h"
#include "CGImg.h"
#include "CWObj.h"

#include "ImagePending.h"

#include <algorithm>
#include <array>

namespace {

// [quarter][present nibble]: the part of the new byte the vertical and the horizontal
// value give. A quarter turn carries a vertical position to the horizontal axis and the
// other way round, so each table yields bits of either nibble.
constexpr std::array<std::array<int, 5>, 4> FromVertical{{
    {0x00, 0x10, 0x20, 0x30, 0x30},
    {0x02, 0x01, 0x00, 0x30, 0x30},
    {0x20, 0x10, 0x00, 0x30, 0x30},
    {0x00, 0x01, 0x02, 0x30, 0x30},
}};
constexpr std::array<std::array<int, 5>, 4> FromHorizontal{{
    {0x00, 0x01, 0x02, 0x04, 0x04},
    {0x00, 0x10, 0x20, 0x04, 0x04},
    {0x02, 0x01, 0x00, 0x04, 0x04},
    {0x20, 0x10, 0x00, 0x04, 0x04},
}};

bool oddQuarter(int angle)
{
    return ((angle / 90) & 1) != 0;
}

} // namespace

RECT GetRotatedFrameRect(CWObj &obj, int angle, bool apply)
{
    CGBase *e = obj.element();
    if (!e)
        return RECT{0, 0, 0, 0};
    if (!oddQuarter(angle))
        return RECT{e->x, e->y, e->x + e->width, e->y + e->height};
    const int left = e->x + e->width / 2 - e->height / 2;
    const int top = e->y + e->height / 2 - e->width / 2;
    const RECT turned{left, top, left + e->height, top + e->width};
    e->SetBounds(turned, apply);
    return turned;
}

void SwapFitModeForRotation(CGImg &img, int method, int angle)
{
    if (!oddQuarter(angle) || (method != 0 && method != 1))
        return;
    img.SetImageProperty(ImagePropType::Zoom, method == 0 ? 1 : 0, 0, 0, false);
}

void ZoomImageKeepCenter(CGImg &img, int scaleX, int scaleY, bool apply)
{
    const double cx = img.width / 2.0, cy = img.height / 2.0;
    const QRect r = img.GetPictureRect();
    // A zero scale has no picture point to keep: the new picture is centred instead.
    const auto corner = [](double centre, int start, int oldScale, int newScale, int pixels) {
        if (oldScale == 0)
            return int(centre - pixels * (newScale / 10000.0) / 2.0);
        return int(centre - (double(newScale) / oldScale) * (centre - start));
    };
    img.SetPictureOrigin(corner(cx, r.left(), img.scaleX, scaleX, img.pixelWidth),
                         corner(cy, r.top(), img.scaleY, scaleY, img.pixelHeight));
    img.SetImageProperty(ImagePropType::Zoom, 3, scaleX, scaleY, apply);
}

namespace ImageAlignmentTurn {

int turned(int alignment, int quarter)
{
    const auto q = std::size_t(((quarter % 4) + 4) % 4);
    // Values beyond the tables' columns count as the free value.
    const auto horizontal = std::size_t(std::min(alignment & 0xF, 4));
    const auto vertical = std::size_t(std::min((alignment >> 4) & 0xF, 4));
    return FromVertical[q][vertical] | FromHorizontal[q][horizontal];
}

} // namespace ImageAlignmentTurn
