#pragma once

// One selection handle of a CGTrack.

#include <cstdint>

class CGTrack;
class QPainter;

namespace HandleLook {
constexpr int Disabled = -1;  // never drawn or hit
constexpr int Primary = 0;    // drawn in the panel colour: the primary selection
constexpr int Secondary = 1;  // drawn white: the other selected objects
} // namespace HandleLook

class CGTrackBar
{
public:
    CGTrackBar(int index, CGTrack *owner) : index(index), owner(owner) {}
    virtual ~CGTrackBar() = default;
    // Draws the handle in device pixels at its card position.
    virtual void Draw(QPainter &painter) const;

    int look = HandleLook::Disabled;
    int shown = 0;
    int index = 0;
    int x = 0;
    int y = 0;
    CGTrack *owner = nullptr;
};
