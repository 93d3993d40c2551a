/*
 * Measures, draws, stores and outlines a rounded rectangle whose corners scale with the element.
 * GetDistance and GetOutline each turn the radius percentage into units from the current size.
 * Both storage forms put the base part first and the radius after it, and loading converts the
 * radius of older files.
 */
#include "CGRRect.h"

#include "CDistanceRoundRect.h"
#include "ShapePainter.h"

#include "platform/archive/Archive.h"

#include <algorithm>

namespace {
// Older files hold the radius in card units.
constexpr ArchiveVersion RadiusInPercent = makeVersion(1, 0, 13);
} // namespace

int CGRRect::GetDistance(int px, int py) const
{
    if (isFarAway(px, py))
        return 1000;
    // Dividing by 200 takes the percentage of half the shorter side: 200 by 100 with radius 20
    // gives 100 * 20 / 200 = 10.
    const int r = std::min(width, height) * radius / 200;
    const RECT b = rect();
    return CDistanceRoundRect(lineWidth, r, r, b.left, b.top, b.right, b.bottom, fill != 0).GetDistance(px, py);
}

int CGRRect::SaveToRecord(std::uint8_t *buffer, int capacity) const
{
    if (!buffer)
        return RecordSize;
    // Checked before the base writes, so a short buffer is left untouched.
    if ((capacity > 0 && capacity < RecordSize) || CGBase::SaveToRecord(buffer, capacity) == 0)
        return 0;
    // The base has already written its part, so the full length, lowest byte first, replaces the
    // first four bytes here.
    const auto length = std::uint32_t(RecordSize);
    const auto r = std::uint32_t(radius);
    for (int i = 0; i < 4; ++i) {
        buffer[i] = std::uint8_t((length >> (8 * i)) & 0xFF);
        buffer[RecordBaseSize + i] = std::uint8_t((r >> (8 * i)) & 0xFF);
    }
    return RecordSize;
}

void CGRRect::Draw(QPainter &painter, const DesignState &state) const
{
    ShapePainter::drawRoundRect(painter, *this, state);
}

void CGRRect::Serialize(Archive &ar, DesignState &state)
{
    CGBase::Serialize(ar, state);
    if (ar.IsStoring()) {
        ar.writer().writeI32(radius);
        return;
    }
    ArchiveReader &r = ar.reader();
    const std::int32_t stored = r.readI32();
    if (r.fileVersion() >= RadiusInPercent) {
        radius = stored;
        return;
    }
    // The base part must be loaded by now, since m needs the size. A stored 10 in a 200 by 100
    // element gives m = 50 and 16 percent; a value of m or more becomes 80.
    const int m = std::min(width / 2, height / 2);
    radius = stored < m ? MulDiv(stored, 80, m) : 80;
}

int CGRRect::GetOutline(Outline &out) const
{
    const RECT b = rect();
    const int r = MulDiv(std::min(width / 2, height / 2), radius, 100);
    // The Bezier control points lie g units from the corner: r = 10 gives 4.5, which MulDiv rounds
    // to 5.
    const int g = MulDiv(r / 2, 9, 10);
    out = Outline{};
    out.add(b.left, b.top + r, PolyDrawType::MoveTo);
    out.add(b.left, b.top + g, PolyDrawType::BezierTo);
    out.add(b.left + g, b.top, PolyDrawType::BezierTo);
    out.add(b.left + r, b.top, PolyDrawType::BezierTo);
    out.add(b.right - r, b.top, PolyDrawType::LineTo);
    out.add(b.right - g, b.top, PolyDrawType::BezierTo);
    out.add(b.right, b.top + g, PolyDrawType::BezierTo);
    out.add(b.right, b.top + r, PolyDrawType::BezierTo);
    out.add(b.right, b.bottom - r, PolyDrawType::LineTo);
    out.add(b.right, b.bottom - g, PolyDrawType::BezierTo);
    out.add(b.right - g, b.bottom, PolyDrawType::BezierTo);
    out.add(b.right - r, b.bottom, PolyDrawType::BezierTo);
    out.add(b.left + r, b.bottom, PolyDrawType::LineTo);
    out.add(b.left + g, b.bottom, PolyDrawType::BezierTo);
    out.add(b.left, b.bottom - g, PolyDrawType::BezierTo);
    out.add(b.left, b.bottom - r, PolyDrawType::BezierTo);
    out.add(b.left, b.top + r, PolyDrawType::LineTo);
    out.close(PolyDrawType::CloseFigure);
    out.buildRegions(lineWidth);
    return out.count;
}

void CGRRect::CopyProps(const CGRRect &source)
{
    CopyBaseProps(source);
    radius = source.radius;
}
