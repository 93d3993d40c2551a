#pragma once

// The mouse cursor the select tool shows, chosen from its mode, what the point hits and
// the handle under it. The view turns the choice into a QCursor.

namespace ToolCursor {

enum Shape {
    Arrow,
    SizeAll,
    SizeWE,
    SizeNWSE,
    SizeNESW,
    Cross,
    SizeNS,
    IBeam,
    NoEntry,
    MovePicture,  // resource 1713
    Rotate,       // resource 1714
    CornerRadius, // resource 1715
    MoveInFrame,  // resource 1716
};

// The program's own cursor images, by resource id.
inline constexpr int FirstResource = 1713;
// Resource id of a shape drawn for the program; 0 for system cursors.
int resourceId(Shape shape);

// mode 1 dragging; mode 0 hovering, by hit code and handle index; other modes: arrow.
Shape choose(int mode, int hit, int handle);

} // namespace ToolCursor
