#pragma once

// Screenshots for tests: renders a widget offscreen (no window system needed) and keeps
// the picture as a PNG in the test binaries' "shots" folder, so a check on what a
// window shows can be looked at when it fails.

#include <QImage>
#include <QString>

class QWidget;

namespace WidgetShot {

// The widget as it paints itself now, at its current size (device pixel ratio 1).
QImage grab(QWidget *widget);

// grab() saved as <test binary folder>/shots/<name>.png; returns the image.
QImage save(QWidget *widget, const QString &name);

// The folder the shots go to.
QString folder();

} // namespace WidgetShot
