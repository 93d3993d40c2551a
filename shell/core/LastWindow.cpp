/*
 * Stores the frame's placement as a flag, a corner and a size, and rebuilds the rectangle on
 * reading. Both reads share one helper and differ only in the fitting step they pass in, which may
 * change the rectangle and the flag.
 */
#include "LastWindow.h"

#include "foundation/SystemUtils.h"

#include <functional>

namespace {

const QString Section = QStringLiteral("LastWindow");

SavedPlacement readWith(QSettings &profile, const std::function<void(RECT &, int &)> &fit)
{
    profile.beginGroup(Section);
    const int isMax = profile.value(QStringLiteral("IsMax"), 0).toInt();
    const int x = profile.value(QStringLiteral("X"), 0).toInt();
    const int y = profile.value(QStringLiteral("Y"), 0).toInt();
    const int width = profile.value(QStringLiteral("Width"), 0).toInt();
    const int height = profile.value(QStringLiteral("Height"), 0).toInt();
    profile.endGroup();

    SavedPlacement placement;
    // A missing value reads as 0, so a first run ends here and the saved flag is ignored. The
    // group is already closed, since an open one would prefix the caller's later keys.
    if (width <= 0 || height <= 0)
        return placement;
    // X 100, Y 50, Width 800 and Height 600 become left 100, top 50, right 900, bottom 650.
    RECT rect{x, y, x + width, y + height};
    int maximised = isMax;
    fit(rect, maximised);
    placement.rect = rect;
    placement.isMax = maximised;
    return placement;
}

} // namespace

namespace LastWindow {

SavedPlacement read(QSettings &profile, const RECT &workArea)
{
    return readWith(profile, [&](RECT &rect, int &flag) { Utils::CenterRectInWorkArea(rect, workArea, flag); });
}

SavedPlacement read(QSettings &profile)
{
    return readWith(profile, [](RECT &rect, int &flag) { Utils::CenterRectOnWorkArea(rect, flag); });
}

void write(QSettings &profile, bool maximised, const RECT &window)
{
    profile.beginGroup(Section);
    profile.setValue(QStringLiteral("IsMax"), maximised ? 1 : 0);
    profile.setValue(QStringLiteral("X"), window.left);
    profile.setValue(QStringLiteral("Y"), window.top);
    profile.setValue(QStringLiteral("Width"), window.width());
    profile.setValue(QStringLiteral("Height"), window.height());
    profile.endGroup();
}

} // namespace LastWindow
