/*
 * Converts mouse points into new bounds for the owner's element and keeps the twelve handles
 * placed around it. A drag starts with SetActiveHandle, and TrackTo then applies each point and
 * changes the active code when an edge passes its opposite. The constraint methods read that code
 * and the start handle but do not change them, so they depend on TrackTo having handled the
 * crossing. Without an owner or an element, tracking and handle placement do nothing.
 */
#include "CGTrack.h"

#include "CGBase.h"
#include "CGRRect.h"
#include "CGTrackOwner.h"
#include "HandlePainter.h"
#include "ModelCodes.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// The low four bits name the edges a handle moves: 1 left, 2 right, 4 top, 8 bottom, so 0x5 is the
// top left corner. HandleIndexFromCode is the inverse and must change together with this table.
constexpr std::array<std::uint32_t, CGTrack::HandleCount> CodeForIndex{0x5, 0x4, 0x6, 0x1, 0x2, 0x9,
                                                                        0x8, 0xA, 0x10, 0x20, 0x40, 0x80};
constexpr int RadiusHandleAbove = 15;

} // namespace

CGTrack::CGTrack(int handleFlags)
{
    // Bit i of the flags enables handle i, so 15 enables handles 0 to 3. The others are still
    // created but keep the Disabled look, so indexing the array never meets a null pointer.
    for (int i = 0; i < HandleCount; ++i) {
        m_handles[size_t(i)] = std::make_unique<CGTrackBar>(i, this);
        if (handleFlags & (1 << i)) {
            m_handles[size_t(i)]->look = HandleLook::Secondary;
            ++m_count;
        }
    }
}

CGTrack::~CGTrack() = default;

void CGTrack::Draw(QPainter &painter) const
{
    for (const auto &h : m_handles)
        h->Draw(painter);
}

std::uint32_t CGTrack::HitTest(int px, int py) const
{
    if (!m_handlesShown)
        return 0;
    // Starts below every valid index, so that no match ends as code 0.
    int found = -2;
    for (const auto &h : m_handles) {
        if (h->look != HandleLook::Disabled && std::abs(px - h->x) <= 4 && std::abs(py - h->y) <= 4)
            found = h->index;
    }
    return found >= 0 ? HandleCodeFromIndex(found) : 0;
}

void CGTrack::SetActiveHandle(std::uint32_t code)
{
    m_active = code;
    // Forgets the previous grab point; otherwise the next body drag would jump by the old offset.
    m_dragOffsetX = NotSet;
    m_dragOffsetY = NotSet;
    const int index = HandleIndexFromCode(code);
    // Enables the handle even if it was Disabled. The body's index is -1 and an unknown code gives
    // -2, so neither touches the array.
    if (index >= 0)
        m_handles[size_t(index)]->look = HandleLook::Secondary;
}

int CGTrack::HandleIndexFromCode(std::uint32_t code)
{
    switch (code) {
    case HandleCode::Body:
        return -1;
    case 0x10:
        return 8;
    case 0x20:
        return 9;
    case 0x40:
        return 10;
    case 0x80:
        return 11;
    default:
        break;
    }
    // A zero code, or one mixing edge bits with higher bits, names no handle.
    if (code == 0 || (code & ~0xFu) != 0)
        return -2;
    // Column: 0 left, 2 right, 1 neither or both.
    const bool left = (code & 0x1) && !(code & 0x2);
    const bool right = (code & 0x2) && !(code & 0x1);
    const int column = left ? 0 : right ? 2 : 1;
    const bool top = (code & 0x4) && !(code & 0x8);
    // Opposite bits cancel out: 0x7 holds left, right and top, which gives column 1 in the top
    // row, index 1.
    const bool bottom = (code & 0x8) && !(code & 0x4);
    static constexpr int TopRow[3] = {0, 1, 2};
    static constexpr int BottomRow[3] = {5, 6, 7};
    static constexpr int MiddleRow[3] = {3, -2, 4};
    if (top)
        return TopRow[column];
    if (bottom)
        return BottomRow[column];
    return MiddleRow[column];
}

std::uint32_t CGTrack::HandleCodeFromIndex(int index)
{
    if (index == -1)
        return HandleCode::Body;
    if (index < 0 || index >= HandleCount)
        return 0;
    return CodeForIndex[size_t(index)];
}

void CGTrack::UpdateHandles()
{
    if (!m_owner)
        return;
    const CGBase *e = m_owner->trackElement();
    if (!e)
        return;
    const RECT r = e->rect();
    // The shift rounds down for negative sums too: edges -3 and 0 give a centre of -2, where
    // division would give -1.
    const int cx = (r.left + r.right) >> 1;
    const int cy = (r.top + r.bottom) >> 1;
    // The order must match CodeForIndex: top row, the two sides, bottom row, then the centre as
    // index 8.
    const POINT positions[9] = {{r.left, r.top},  {cx, r.top},     {r.right, r.top},
                                {r.left, cy},     {r.right, cy},   {r.left, r.bottom},
                                {cx, r.bottom},   {r.right, r.bottom}, {cx, cy}};
    for (int i = 0; i < 9; ++i) {
        m_handles[size_t(i)]->x = positions[i].x;
        m_handles[size_t(i)]->y = positions[i].y;
    }
    const int type = m_owner->trackObjectType();
    if (type == ObjectType::RoundRect || type == ObjectType::Image) {
        if (const auto *rr = dynamic_cast<const CGRRect *>(e)) {
            // The radius handle sits where the corner curve meets the top edge, raised by 15: a
            // 200 by 100 element with radius 20 puts it 10 to the right of the left edge.
            m_handles[9]->x = r.left + (std::min(e->width, e->height) >> 1) * rr->radius / 100;
            m_handles[9]->y = r.top - RadiusHandleAbove;
        }
    } else if (type == ObjectType::Line) {
        // Only the two handles on the line's ends are live; which two follows the flips.
        const bool anyPrimary = std::any_of(m_handles.begin(), m_handles.end(),
                                            [](const auto &h) { return h->look == HandleLook::Primary; });
        const int look = anyPrimary ? HandleLook::Primary : HandleLook::Secondary;
        // Equal flips leave the top left and bottom right handles live, unequal flips the other
        // two corners. The look is read before any handle is disabled, so a primary selection
        // stays primary when the diagonal changes.
        const bool mainDiagonal = (e->flipX != 0) == (e->flipY != 0);
        m_handles[0]->look = m_handles[7]->look = mainDiagonal ? look : HandleLook::Disabled;
        m_handles[2]->look = m_handles[5]->look = mainDiagonal ? HandleLook::Disabled : look;
    }
}

CGTrack::Crossing CGTrack::crossing() const
{
    // An axis counts as crossed when the active handle is now on the side opposite to where the
    // drag started: start 0x5 with active 0x6 is crossed in x but not in y.
    const std::uint32_t a = m_active, s = m_start;
    const bool x = ((a & 0x2) && (s & 0x1)) || ((a & 0x1) && !(a & 0x2) && (s & 0x2));
    const bool y = ((a & 0x8) && (s & 0x4)) || ((a & 0x4) && !(a & 0x8) && (s & 0x8));
    return {x, y};
}

void CGTrack::TrackTo(int px, int py)
{
    if (!m_owner)
        return;
    CGBase *e = m_owner->trackElement();
    if (!e)
        return;
    const RECT r = e->rect();
    const Crossing crossed = crossing();
    int baseLeft = crossed.x ? r.right : r.left;
    int baseRight = crossed.x ? r.left : r.right;
    int baseTop = crossed.y ? r.bottom : r.top;
    int baseBottom = crossed.y ? r.top : r.bottom;

    int left, top, right, bottom;
    if (m_active == HandleCode::Body) {
        // Measured from the current rectangle, which follows the pointer. With left at 100 and a
        // grab at 130 the offset is 30; a point at 150 then gives 50 - 30 = 20, and left becomes
        // 120.
        const int dx = px - baseLeft;
        const int dy = py - baseTop;
        if (m_dragOffsetX == NotSet && m_dragOffsetY == NotSet) {
            // The first point only records where the body was grabbed.
            m_dragOffsetX = dx;
            m_dragOffsetY = dy;
            return;
        }
        const int sx = dx - m_dragOffsetX;
        const int sy = dy - m_dragOffsetY;
        left = baseLeft + sx;
        right = baseRight + sx;
        top = baseTop + sy;
        bottom = baseBottom + sy;
    } else {
        // Only the edges named in the active code follow the point; the rest keep their base
        // position.
        left = (m_active & 0x1) ? px : baseLeft;
        right = (m_active & 0x2) ? px : baseRight;
        top = (m_active & 0x4) ? py : baseTop;
        bottom = (m_active & 0x8) ? py : baseBottom;
    }
    // Exchanges left and right in the code once the dragged edge has passed the other one, so 0x1
    // becomes 0x2 and crossing() sees the change on the next call.
    if (left > right)
        m_active ^= 0x3;
    if (top > bottom)
        m_active ^= 0xC;
    // Tested after the exchange above. The far edges are exclusive, as the width is right minus
    // left, so one is added to take in the point itself.
    if (m_active & 0x2)
        right += 1;
    if (m_active & 0x8)
        bottom += 1;
    e->SetBounds(RECT{left, top, right, bottom}, true);
    UpdateHandles();
}

void CGTrack::ConstrainSquare(int px, int py)
{
    if (!m_owner || !m_owner->trackElement())
        return;
    CGBase *e = m_owner->trackElement();
    RECT r = e->rect();
    const std::uint32_t a = m_active;
    // Distances from the fixed edges to the point; an axis the handle does not move gives 0.
    int c = (a & 0x1) ? r.right - px : (a & 0x2) ? px - r.left : 0;
    int d = (a & 0x4) ? r.bottom - py : (a & 0x8) ? py - r.top : 0;
    const int extent = std::max(c, d);
    if (m_owner->trackObjectType() != ObjectType::Line) {
        c = d = extent;
    } else if (c == 0) {
        c = 0; // vertical
    } else {
        // Four times the slope, cut to a whole number. With c = 40, d = 19 gives 1 and a
        // horizontal line, d = 20 to 79 gives 2 to 7 and a diagonal, and d = 80 gives 8 and a
        // vertical one. The zero case is handled above, so this never divides by zero.
        const int f = (d * 4) / c;
        if (f <= 1) {
            d = 0;
        } else if (f <= 7) {
            c = d = extent;
        } else {
            c = 0;
        }
    }
    if (a & 0x1) {
        r.left = r.right - c;
    } else if (a & 0x2) {
        r.right = r.left + c;
    } else {
        r.left -= c >> 1;
        r.right += c >> 1;
    }
    if (a & 0x4) {
        r.top = r.bottom - d;
    } else if (a & 0x8) {
        r.bottom = r.top + d;
    } else {
        r.top -= d >> 1;
        r.bottom += d >> 1;
    }
    e->SetBounds(r, true);
    UpdateHandles();
}

void CGTrack::ConstrainAspect(int px, int py)
{
    if (!m_owner || !m_owner->trackElement() || !m_owner->trackReferenceElement())
        return;
    CGBase *e = m_owner->trackElement();
    // The sizes come from the reference element rather than the one being resized, so for a twin
    // rounding does not build up from one mouse move to the next.
    const RECT o = m_owner->trackReferenceElement()->rect();
    const int w = o.width(), h = o.height();
    const Crossing crossed = crossing();
    const std::uint32_t a = m_active;
    // Distance from the edge that stays in place to the point. After a crossing, the fixed edge is
    // the one on the other side of the reference rectangle.
    int g = (a & 0x1) ? (crossed.x ? o.left : o.right) - px : (a & 0x2) ? px - (crossed.x ? o.right : o.left) : 0;
    int k = (a & 0x4) ? (crossed.y ? o.top : o.bottom) - py : (a & 0x8) ? py - (crossed.y ? o.bottom : o.top) : 0;
    // The longer side of the reference leads and the other is derived. For 200 by 100, g = 300
    // gives k = 150. A leading distance of 0 leaves both as measured.
    if (std::abs(w) < std::abs(h)) {
        if (h != 0 && k != 0)
            g = k * w / h;
    } else if (w != 0 && g != 0) {
        k = g * h / w;
    }
    RECT r = o;
    if (a & 0x1) {
        r.right = crossed.x ? o.left : o.right;
        r.left = r.right - g;
    } else if (a & 0x2) {
        r.left = crossed.x ? o.right : o.left;
        r.right = r.left + g;
    }
    if (a & 0x4) {
        r.bottom = crossed.y ? o.top : o.bottom;
        r.top = r.bottom - k;
    } else if (a & 0x8) {
        r.top = crossed.y ? o.bottom : o.top;
        r.bottom = r.top + k;
    }
    // A point beyond the fixed edge makes g or k negative, which would leave the edges in the
    // wrong order.
    r.normalize();
    e->SetBounds(r, true);
    UpdateHandles();
}

void CGTrack::ResizeFromCenter(int px, int py)
{
    if (!m_owner || !m_owner->trackElement() || !m_owner->trackReferenceElement())
        return;
    CGBase *e = m_owner->trackElement();
    const CGBase *ref = m_owner->trackReferenceElement();
    const RECT o = ref->rect();
    const RECT t = e->rect();
    // The point is not used here: the dragged edge is taken from the element, so TrackTo must have
    // moved it first.
    const int movedX = (m_active & 0x1) ? t.left : t.right;
    const int movedY = (m_active & 0x4) ? t.top : t.bottom;
    // Twice the centre minus the moved edge, with the sum made even. A reference from 100 to 201
    // gives 301, cut to 300, so an edge moved to 90 is mirrored at 210.
    const int mirrorX = ((o.width() + 2 * o.left) & ~1) - movedX;
    const int mirrorY = ((o.height() + 2 * o.top) & ~1) - movedY;
    RECT r{std::min(movedX, mirrorX), std::min(movedY, mirrorY), std::max(movedX, mirrorX), std::max(movedY, mirrorY)};
    e->SetBounds(r, true);
    // The element is mirrored on an axis when the dragged edge has passed the centre
    // to the other side from where its handle started; otherwise it keeps the flips
    // of the object before the drag.
    const bool crossedX = ((m_start & 0x1) && movedX > mirrorX) || ((m_start & 0x2) && movedX < mirrorX);
    const bool crossedY = ((m_start & 0x4) && movedY > mirrorY) || ((m_start & 0x8) && movedY < mirrorY);
    // Set after SetBounds, so these flips are the ones that stand.
    e->flipX = (ref->flipX != 0) != crossedX ? 1 : 0;
    e->flipY = (ref->flipY != 0) != crossedY ? 1 : 0;
    UpdateHandles();
}
