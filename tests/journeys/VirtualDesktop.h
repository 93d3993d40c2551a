#pragma once

// A desktop for what only a window manager shows: maximising, placement, what reaches
// the screen. The test starts an X server (Xvfb) on a free display with a window
// manager (openbox) in its own home, and runs itself again there as a child of this
// binary on the xcb platform; the child's failures fail the test. Without Xvfb or
// openbox on the machine the test is skipped.

#include <QImage>
#include <QRect>

class QWidget;

namespace VirtualDesktop {

// True in the child that runs on the virtual desktop.
bool onDesktop();

// From the test body when not onDesktop(): the desktop started, the current test run
// in the child on it, its result taken over; the desktop ended.
void runCurrentTestOnIt();

// What the screen shows of the widget (the X server's picture, not the widget's own
// painting), at the widget's place.
QImage screenPicture(QWidget *widget);

// The share of pixels of the screen's picture that are (nearly) black.
double blackShare(const QImage &picture);

// The share of pixels where the screen's picture and the widget's own painting agree
// (within a small tolerance per channel).
double agreement(const QImage &screen, const QImage &painted);

} // namespace VirtualDesktop
