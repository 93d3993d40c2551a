/*
 * Mode decides first, then the hit code, then the handle index; the two tables are searched by
 * key, and a key without an entry yields the arrow. Resource ids come from a shape's place in the
 * enum, so the order of the shapes from MovePicture on must match the resource numbering.
 */
#include "ToolCursor.h"

#include <array>
#include <utility>

namespace {

using ToolCursor::Shape;

// Hovering (mode 0), by the hit code.
constexpr std::array<std::pair<int, Shape>, 6> ByHit{{
    {1, Shape::Cross},
    {3, Shape::SizeNS},
    {4, Shape::MovePicture},
    {5, Shape::SizeNS},
    {6, Shape::MoveInFrame},
    {7, Shape::NoEntry},
}};

// Hovering over a handle (hit 0), by the handle index.
constexpr std::array<std::pair<int, Shape>, 13> ByHandle{{
    {-1, Shape::SizeNS},
    {0, Shape::SizeNWSE},
    {1, Shape::SizeWE},
    {2, Shape::SizeNESW},
    {3, Shape::SizeAll},
    {4, Shape::SizeAll},
    {5, Shape::SizeNESW},
    {6, Shape::SizeWE},
    {7, Shape::SizeNWSE},
    {8, Shape::CornerRadius},
    {9, Shape::Rotate},
    {10, Shape::Rotate},
    {11, Shape::Rotate},
}};

template <std::size_t N>
Shape lookUp(const std::array<std::pair<int, Shape>, N> &table, int key)
{
    for (const auto &[k, shape] : table)
        if (k == key)
            return shape;
    return Shape::Arrow;
}

bool isRotateHandle(int handle)
{
    return handle >= 9 && handle <= 11;
}

} // namespace

int ToolCursor::resourceId(Shape shape)
{
    // Rotate is one place after MovePicture, so it gives 1713 + 1 = 1714.
    return shape >= MovePicture ? FirstResource + (shape - MovePicture) : 0;
}

ToolCursor::Shape ToolCursor::choose(int mode, int hit, int handle)
{
    if (mode == 1)
        return Cross;
    if (mode != 0)
        return Arrow;
    if (hit == 0)
        return lookUp(ByHandle, handle);
    // With hit 2 only handles 9 to 11 change the cursor; with hit 0 every handle in the table has
    // its own shape.
    if (hit == 2)
        return isRotateHandle(handle) ? Rotate : Arrow;
    return lookUp(ByHit, hit);
}
