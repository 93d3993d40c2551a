/*
 * Gives an element the behaviour of a plain rectangle, which derived shapes replace piece by
 * piece. A hit test runs from HitTest through the virtual GetDistance to the rectangle test, which
 * first rejects points far from the box. The same properties leave by two separate routes:
 * SaveToRecord packs them at fixed byte offsets, while Serialize streams them in file order and,
 * when loading, lets the file version decide which fields are present. Rectangle changes pass
 * through SetBounds, which keeps the edges ordered and turns a reversal into a flip. Colours stay
 * stored as chosen and are converted for the panel only when asked for.
 */
#include "CGBase.h"

#include "DesignState.h"
#include "ModelCodes.h"
#include "ShapePainter.h"

#include "platform/archive/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The first file versions that hold each group of fields. Loading an older file skips the group,
// so the element keeps the values it already had, which are the defaults in a new one.
constexpr ArchiveVersion WithRotation = makeVersion(1, 0, 4);
constexpr ArchiveVersion WithLaser = makeVersion(1, 0, 25);
constexpr ArchiveVersion WithExtension = makeVersion(1, 0, 31);
// The extension is 100 four-byte words: fixed and group, then 98 zero words (392 bytes) that the
// reader skips. A new field has to take its space from those words, or whatever follows in the
// file shifts.
constexpr int ExtensionWords = 100;

// Writes the low byte first, one byte at a time, because record offsets such as 10 and 14 are not
// aligned for a 32-bit store. Going through unsigned keeps the bit pattern of negative values: -1
// becomes four FF bytes.
void putI32(std::uint8_t *at, std::int32_t v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t((u >> (8 * i)) & 0xFF);
}

void putU16(std::uint8_t *at, std::uint16_t v)
{
    at[0] = std::uint8_t(v & 0xFF);
    at[1] = std::uint8_t(v >> 8);
}

} // namespace

CGBase::~CGBase() = default;

int CGBase::SetPanel(int newPanel)
{
    if (newPanel >= 0 && newPanel <= 2)
        panel = std::uint8_t(newPanel);
    return newPanel;
}

int CGBase::HitTest(int px, int py) const
{
    return GetDistance(px, py) <= hitTolerance ? HitResult::Element : HitResult::None;
}

bool CGBase::isFarAway(int px, int py) const
{
    // With tolerance 3 and line width 4 the reach is 5. A point 5 units outside still measures 5 -
    // 2 = 3 and hits; at 6 it would measure 4 and miss, so this shortcut does not change the
    // answer of HitTest.
    const int reach = hitTolerance + (lineWidth >> 1);
    const RECT r = rect();
    return px < r.left - reach || px > r.right + reach || py < r.top - reach || py > r.bottom + reach;
}

int CGBase::rectangleDistance(int px, int py) const
{
    if (isFarAway(px, py))
        return 1000;
    // The line is centred on the edge, so half its width is taken off each distance to measure
    // from the stroke and not from the edge.
    const int h = lineWidth >> 1;
    const RECT r = rect();
    const bool withinX = px >= r.left && px <= r.right;
    const bool withinY = py >= r.top && py <= r.bottom;
    int d;
    if (withinX && withinY) {
        if (fill)
            return 0;
        // Without a fill only the outline counts, so an inside point is measured to its nearest
        // edge: at (10, 20) in a 100 by 50 frame that is min(10, 90, 20, 30) = 10, less half the
        // line.
        d = std::min({px - r.left, r.right - px, py - r.top, r.bottom - py}) - h;
    } else if (withinX) {
        d = (py < r.top ? r.top - py : py - r.bottom) - h;
    } else if (withinY) {
        d = (px < r.left ? r.left - px : px - r.right) - h;
    } else {
        // Beside a corner the straight distance to it counts: 3 across and 4 down give 5.
        const double dx = px < r.left ? r.left - px : px - r.right;
        const double dy = py < r.top ? r.top - py : py - r.bottom;
        d = int(std::sqrt(dx * dx + dy * dy)) - h;
    }
    // A point on the stroke itself comes out negative and counts as 0.
    return std::max(d, 0);
}

int CGBase::GetDistance(int px, int py) const
{
    return rectangleDistance(px, py);
}

// The fields are packed without gaps, the last one at 66 ending at RecordBaseSize. Derived records
// continue from there, so a changed offset or size here moves their parts too.
void CGBase::writeRecordBase(std::uint8_t *b) const
{
    putI32(b + 0, RecordBaseSize);
    putI32(b + 4, kindTag);
    b[8] = side;
    b[9] = panel;
    putI32(b + 10, fixed);
    putI32(b + 14, x);
    putI32(b + 18, y);
    putI32(b + 22, width);
    putI32(b + 26, height);
    putI32(b + 30, rotation);
    putU16(b + 34, lineStyle);
    putU16(b + 36, lineWidth);
    putI32(b + 38, std::int32_t(lineColor));
    putI32(b + 42, fill);
    putI32(b + 46, std::int32_t(fillColor));
    putI32(b + 50, flipX);
    putI32(b + 54, flipY);
    putI32(b + 58, laserPower);
    putI32(b + 62, laserSpeed);
    putI32(b + 66, laserAngle);
}

int CGBase::SaveToRecord(std::uint8_t *buffer, int capacity) const
{
    if (!buffer)
        return RecordBaseSize;
    // A capacity of zero or less skips this check; the caller then answers for a buffer of the
    // full size.
    if (capacity > 0 && capacity < RecordBaseSize)
        return 0;
    writeRecordBase(buffer);
    return RecordBaseSize;
}

void CGBase::Draw(QPainter &painter, const DesignState &state) const
{
    ShapePainter::drawRectangle(painter, *this, state);
}

void CGBase::Serialize(Archive &ar, DesignState &state)
{
    if (ar.IsStoring()) {
        // The writer always writes the newest layout.
        ArchiveWriter &w = ar.writer();
        w.writeI32(kindTag);
        w.writeU8(side);
        w.writeU8(panel);
        w.writeI32(x);
        w.writeI32(y);
        w.writeI32(width);
        w.writeI32(height);
        w.writeI32(rotation);
        w.writeU16(lineStyle);
        // The reader takes no width from an object without an outline; writing one
        // would make a reopened design save to other bytes.
        w.writeU16(lineStyle == LineStyle::None ? 0 : lineWidth);
        w.writeU32(lineColor);
        w.writeI32(fill);
        w.writeU32(fillColor);
        w.writeU8(fillTransparency);
        w.writeU8(std::uint8_t(flipX));
        w.writeU8(std::uint8_t(flipY));
        w.writeI32(laserPower);
        w.writeI32(laserSpeed);
        w.writeI32(reserved1);
        w.writeI32(laserAngle);
        for (std::int32_t v : reserved2)
            w.writeI32(v);
        for (std::int32_t v : reservedBlock)
            w.writeI32(v);
        w.writeI32(fixed);
        w.writeI32(group);
        w.writeZeros(4 * (ExtensionWords - 2));
    } else {
        ArchiveReader &r = ar.reader();
        // The reads below must follow the order and widths of the writes above, since the stream
        // holds no field names.
        const ArchiveVersion version = r.fileVersion();
        kindTag = r.readI32();
        side = r.readU8();
        panel = r.readU8();
        x = r.readI32();
        y = r.readI32();
        width = r.readI32();
        height = r.readI32();
        if (version >= WithRotation)
            rotation = r.readI32();
        lineStyle = r.readU16();
        lineWidth = r.readU16();
        if (lineStyle == LineStyle::None)
            lineWidth = 0;
        lineColor = r.readU32();
        fill = r.readI32();
        fillColor = r.readU32();
        fillTransparency = r.readU8();
        flipX = r.readU8();
        flipY = r.readU8();
        if (version >= WithLaser) {
            laserPower = r.readI32();
            laserSpeed = r.readI32();
            reserved1 = r.readI32();
            laserAngle = r.readI32();
            for (std::int32_t &v : reserved2)
                v = r.readI32();
            for (std::int32_t &v : reservedBlock)
                v = r.readI32();
        }
        if (version >= WithExtension) {
            fixed = r.readI32();
            group = r.readI32();
            r.skip(4 * (ExtensionWords - 2));
        }
    }
    state.raiseGroupNumber(group);
}

void CGBase::SetBounds(int left, int top, int right, int bottom, bool apply)
{
    // Both reversals are noted before any exchange, as OnFlip needs them afterwards. Left 50 and
    // right 20 become x 20 and width 30 with flipX toggled.
    const bool swapX = left > right;
    const bool swapY = top > bottom;
    if (swapX) {
        std::swap(left, right);
        flipX = !flipX;
    }
    if (swapY) {
        std::swap(top, bottom);
        flipY = !flipY;
    }
    x = left;
    width = right - left;
    y = top;
    height = bottom - top;
    // Called last, so an override sees the new rectangle and flips, and called even when neither
    // axis was reversed.
    OnFlip(swapX, swapY, apply);
}

void CGBase::SetBounds(const RECT &r, bool apply)
{
    SetBounds(r.left, r.top, r.right, r.bottom, apply);
}

void CGBase::SetFrame(int left, int top, int right, int bottom)
{
    // The qualified name bypasses an overridden SetBounds, but OnFlip is still dispatched to the
    // derived class.
    CGBase::SetBounds(left, top, right, bottom, true);
}

void CGBase::SetFrame(const RECT &r)
{
    SetFrame(r.left, r.top, r.right, r.bottom);
}

void CGBase::CopyBaseProps(const CGBase &source)
{
    const std::int32_t tag = kindTag;
    const std::int32_t tolerance = hitTolerance;
    // Assigns the whole property struct, so a field added there is copied without a change here;
    // the two values that belong to this element are then put back.
    static_cast<_tagGBaseProp &>(*this) = source;
    kindTag = tag;
    hitTolerance = tolerance;
}

int CGBase::GetOutline(Outline &out) const
{
    const RECT r = rect();
    out = Outline{};
    out.add(r.left, r.top, PolyDrawType::MoveTo);
    out.add(r.right, r.top, PolyDrawType::LineTo);
    out.add(r.right, r.bottom, PolyDrawType::LineTo);
    out.add(r.left, r.bottom, PolyDrawType::LineTo);
    out.add(r.left, r.top, PolyDrawType::LineTo);
    out.close(PolyDrawType::LineTo | PolyDrawType::CloseFigure);
    return out.count;
}

COLORREF CGBase::PanelOutputColor(COLORREF color, int panel, int panelFlag)
{
    if (panel != Panel::Black && panel != Panel::Overlay && panel != Panel::Fluorescent)
        return color;
    // The weights add up to 128, so the shift by 7 keeps the result within 0 to 255. Pure red
    // gives 255 * 42 >> 7 = 83, which the cut below turns to black, or to white where the flag is
    // 0.
    const int grey = (GetRValue(color) * 42 + GetGValue(color) * 64 + GetBValue(color) * 22) >> 7;
    if (panel == Panel::Black)
        return RGB(BYTE(grey), BYTE(grey), BYTE(grey));
    int v = grey < 128 ? 0 : 255;
    if (panelFlag == 0)
        v = 255 - v;
    return RGB(BYTE(v), BYTE(v), BYTE(v));
}

COLORREF CGBase::GetFillColor(const DesignState &state) const
{
    return PanelOutputColor(fillColor, panel, state.panelFlag(panel));
}

COLORREF CGBase::GetLineColor(const DesignState &state) const
{
    return PanelOutputColor(lineColor, panel, state.panelFlag(panel));
}
