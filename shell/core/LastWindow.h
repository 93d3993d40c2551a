#pragma once

// The window placement saved in the profile section "LastWindow" ("IsMax", "X", "Y",
// "Width", "Height"): where the frame opens, and what a project save compares the
// window with.

#include "platform/win/WinTypes.h"

#include <QSettings>

struct SavedPlacement
{
    int isMax = 1;
    RECT rect{0, 0, 100, 100};

    friend bool operator==(const SavedPlacement &, const SavedPlacement &) = default;
};

namespace LastWindow {

// The placement as saved, fitted into the work area: nothing saved (width or height
// 0 or less) keeps the initial placement, maximised; a saved window smaller than the
// work-area rule allows is remembered as maximised.
SavedPlacement read(QSettings &profile, const RECT &workArea);
// The same on the work area of the monitor nearest to the saved rectangle.
SavedPlacement read(QSettings &profile);

void write(QSettings &profile, bool maximised, const RECT &window);

} // namespace LastWindow
