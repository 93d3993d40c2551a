#pragma once

// The program's own icon, a drawn identification card, for the window, the splash, the
// About box and the backstage. It is built into the program; the same picture is
// installed beside the executable for the desktop.

#include <QIcon>
#include <QPixmap>

namespace ProgramIcon {

QIcon icon();
// size x size device-independent pixels at the ratio.
QPixmap pixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace ProgramIcon
