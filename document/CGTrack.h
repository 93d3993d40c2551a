#pragma once

// The twelve selection handles of a card object, the handle being dragged, and the
// arithmetic that turns a mouse point into the element's new rectangle: resizing
// across an edge flips the element; Shift keeps a square or the aspect; Ctrl resizes
// about the centre.

#include "CGTrackBar.h"

#include <array>
#include <cstdint>
#include <memory>

class CGTrackOwner;
class QPainter;

class CGTrack
{
public:
    static constexpr int HandleCount = 12;
    static constexpr int NotSet = -100; // drag offset not yet recorded

    explicit CGTrack(int handleFlags);
    virtual ~CGTrack();

    virtual void Draw(QPainter &painter) const;
    virtual void Noop() {}
    virtual int NoHit(int, int) const { return 0; }
    // The HandleCode of the handle within 4 units of the point on both axes (the
    // last one when several are); 0 when none or while the handles are not shown.
    virtual std::uint32_t HitTest(int px, int py) const;
    virtual void SetActiveHandle(std::uint32_t code);
    virtual std::uint32_t GetActiveHandle() const { return m_active; }
    // Moves or resizes the owner's element (the twin's, during a drag) to the point.
    virtual void TrackTo(int px, int py);
    virtual void ClearActiveHandle() { m_active = 0; }
    // Places the handles on the owner element's rectangle.
    virtual void UpdateHandles();

    // Shift while drawing: a square, or a line snapped to 0, 45 or 90 degrees.
    void ConstrainSquare(int px, int py);
    // Shift while resizing: the aspect of the object before the drag.
    void ConstrainAspect(int px, int py);
    // Ctrl while resizing or drawing: the opposite edge mirrors the moved one about
    // the centre of the object before the drag.
    void ResizeFromCenter(int px, int py);

    static int HandleIndexFromCode(std::uint32_t code);
    static std::uint32_t HandleCodeFromIndex(int index);

    void setOwner(CGTrackOwner *owner) { m_owner = owner; }
    CGTrackOwner *owner() const { return m_owner; }
    CGTrackBar &handle(int index) { return *m_handles[size_t(index)]; }
    const CGTrackBar &handle(int index) const { return *m_handles[size_t(index)]; }
    int count() const { return m_count; }
    std::uint32_t startHandle() const { return m_start; }
    void setStartHandle(std::uint32_t code) { m_start = code; }
    int trackingMarker() const { return m_trackingMarker; }
    bool handlesShown() const { return m_handlesShown != 0; }
    void setHandlesShown(bool shown) { m_handlesShown = shown ? 1 : 0; }
    int dragOffsetX() const { return m_dragOffsetX; }
    int dragOffsetY() const { return m_dragOffsetY; }

private:
    struct Crossing {
        bool x;
        bool y;
    };
    Crossing crossing() const;

    int m_count = 0;
    std::array<std::unique_ptr<CGTrackBar>, HandleCount> m_handles;
    std::uint32_t m_active = 0;
    std::uint32_t m_start = 0;
    int m_trackingMarker = -1;
    int m_handlesShown = 0;
    CGTrackOwner *m_owner = nullptr;
    int m_dragOffsetX = NotSet;
    int m_dragOffsetY = NotSet;
};
