#pragma once

// The graphic element base: a plain (not archive-created) object that knows its
// rectangle, line and fill, its outline, how far a point lies from it, how to store
// itself in the design file and a clipboard record, and how to copy another element's
// properties. A card object owns exactly one element.
//
// All coordinates are card units: printer dots at 300 per inch, origin top left.

#include "Outline.h"

#include "platform/win/WinTypes.h"

#include <array>
#include <cstdint>

class Archive;
class DesignState;
class QPainter;

// The persistent properties of every element.
struct _tagGBaseProp {
    std::uint8_t side = 0;  // card side 0-3
    std::uint8_t panel = 0; // print panel 1, 2, 4 or 8
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rotation = 0;
    std::int32_t fixed = 0; // the select tool neither moves nor resizes it
    std::int32_t group = 0; // 0: not grouped
    std::uint16_t lineStyle = 0; // 0 continuous, 1-10 dashed, 255 no outline
    std::uint16_t lineWidth = 1;
    COLORREF lineColor = 0;
    std::int32_t fill = 1;
    COLORREF fillColor = 0xFFFFFF;
    std::uint8_t fillTransparency = 0; // 0-100, stored and copied only
    std::int32_t laserPower = 0;
    std::int32_t laserSpeed = 0;
    std::int32_t reserved1 = 0;
    std::int32_t laserAngle = 0;
    std::array<std::int32_t, 3> reserved2{};
    std::array<std::int32_t, 13> reservedBlock{};
    std::int32_t kindTag = 0x5F5F;
    std::int32_t flipX = 0;
    std::int32_t flipY = 0;
    std::int32_t hitTolerance = 3;
};

namespace LineStyle {
constexpr int Continuous = 0;
constexpr int None = 255;
} // namespace LineStyle

class CGBase : public _tagGBaseProp
{
public:
    // Size of the base part of a clipboard record.
    static constexpr int RecordBaseSize = 70;

    CGBase() = default;
    virtual ~CGBase();

    virtual int GetPanel() const { return panel; }
    // Takes 0, 1 or 2 and ignores any other value; returns the argument.
    virtual int SetPanel(int newPanel);
    // HitResult::Element when the point is within the hit tolerance of the outline.
    virtual int HitTest(int px, int py) const;
    // Distance to the drawn outline: 0 inside a filled shape, 1000 when far away.
    virtual int GetDistance(int px, int py) const;
    // Writes the clipboard record: with no buffer, returns the size needed; with
    // 0 < capacity < size, returns 0 and writes nothing.
    virtual int SaveToRecord(std::uint8_t *buffer, int capacity) const;
    virtual void Draw(QPainter &painter, const DesignState &state) const;
    // Text, image and barcode take the value of their bound field.
    virtual void UpdateFromField(const DesignState &) {}
    virtual void OnFlip(bool flipXChanged, bool flipYChanged, bool apply) {}
    // Stores or loads the element's fields by the archive's file version; raises the
    // design's highest group number to this element's group.
    virtual void Serialize(Archive &ar, DesignState &state);
    // Exchanges reversed edges (toggling the flip of that axis), stores the rectangle
    // and reports the flips to OnFlip.
    virtual void SetBounds(int left, int top, int right, int bottom, bool apply);
    virtual void SetBounds(const RECT &r, bool apply);
    // The base SetBounds with apply, whatever a derived class does with SetBounds.
    virtual void SetFrame(int left, int top, int right, int bottom);
    virtual void SetFrame(const RECT &r);
    // Copies every stored property and the flips; the kind tag and hit tolerance stay.
    virtual void CopyBaseProps(const CGBase &source);
    // The outline entries; returns their count.
    virtual int GetOutline(Outline &out) const;

    RECT rect() const { return RECT{x, y, x + width, y + height}; }

    // The colours to draw with on the element's panel.
    COLORREF GetFillColor(const DesignState &state) const;
    COLORREF GetLineColor(const DesignState &state) const;
    // Colour panel: as stored; black: grey (R*42 + G*64 + B*22) >> 7; overlay and
    // fluorescent: that grey cut to black or white, inverted where the document's
    // flag for the panel is 0. Other panels keep the colour as stored.
    static COLORREF PanelOutputColor(COLORREF color, int panel, int panelFlag);

protected:
    // The base part of the record; size and capacity already checked.
    void writeRecordBase(std::uint8_t *buffer) const;
    // The shared rectangle distance test: 1000 beyond the box widened by tolerance
    // and half the line width.
    bool isFarAway(int px, int py) const;
    int rectangleDistance(int px, int py) const;
};
