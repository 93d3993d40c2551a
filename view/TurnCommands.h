#pragma once

// Rotating the selected objects by quarter turns and mirroring them. Pictures turn
// through their eight orientation states, so a turned or mirrored image stays sharp
// and its fitting and alignment follow the turn; other objects turn their frame about
// its centre, and mirror by exchanging their edges.

class DesignViewModel;

namespace TurnCommands {

// angle: 90, 180 or 270 degrees clockwise.
void rotate(DesignViewModel &model, int angle);
void flip(DesignViewModel &model, bool horizontal);
// A line or an image is among the selected objects.
bool canFlip(const DesignViewModel &model);

} // namespace TurnCommands
