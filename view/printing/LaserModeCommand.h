#pragma once

// Switching a design to the laser engraving module (command 1316): when the VantaComm60
// library lists a device whose SDK name holds "Laser", the design takes the VANTA-60's
// settings with a second, black-only page (sides 2 and 3) for the engraving.

class DesignViewModel;

namespace LaserModeCommand {

inline constexpr int LaserMode = 1316;

// True when a laser device was found and the design switched; nothing is shown
// otherwise.
bool run(DesignViewModel &model);
// The switch itself. The view is not redrawn here.
void SetLaserMode(DesignViewModel &model);

} // namespace LaserModeCommand
