#pragma once

// Line up, centre, spread and size the selected objects. Align and same size copy from
// the primary selection, which stays where it is; centring moves the selection as one
// block onto the card's middle; distribute leaves equal gaps between left and right
// (or top and bottom) ends.

class DesignViewModel;

namespace ArrangeCommands {

enum class Edge { Left, Right, Top, Bottom };
enum class Size { Width, Height, Both };
enum class Axis { Horizontal, Vertical };

void align(DesignViewModel &model, Edge edge);
void sameSize(DesignViewModel &model, Size size);
void centre(DesignViewModel &model, Axis axis);
void distribute(DesignViewModel &model, Axis axis);

} // namespace ArrangeCommands
