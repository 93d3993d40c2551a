#pragma once

// The design view's zoom arithmetic: presets, fitting the card into the window, the
// typed zoom box, zoom in and out, the grid's dot spacing and snapping to the grid.
// Every zoom the view takes passes through clamp(), so no source (a typed 0, a
// negative or huge number, fitting into a tiny window) reaches the mapping below 20 %
// or above 500 %.

#include "platform/win/WinTypes.h"

#include <QSize>
#include <QString>

namespace ZoomRules {

inline constexpr int Fit = -1;
inline constexpr int Minimum = 20;
inline constexpr int Maximum = 500;
inline constexpr int Step = 10;
// Fitting leaves this margin (device pixels) in each axis.
inline constexpr int FitMargin = 20;
// The grid's base spacing, design units.
inline constexpr int GridUnit = 8;

int clamp(int percent);
// The larger zoom at which the whole card fits the client area.
int fit(const QSize &client, const QSize &card);
// The zoom box's text read as "%d" would read it; unparsable text gives 100.
int typed(const QString &text);
// What the zoom box shows for a zoom.
QString boxText(int percent);
// Zoom in and out by 10; a fitted zoom first goes to a multiple of 10 (down for in,
// up for out).
int zoomIn(int percent, int preset);
int zoomOut(int percent, int preset);
// Design units between grid dots: 8, or more so dots stay about 16 pixels apart.
int gridStep(int percent);

// Snapping a design point to the grid: (x + 1) down to a multiple of 8 (negative
// coordinates too), and a point within 4 units of the card's right or bottom edge onto
// the last row or column of the card.
POINT snapPoint(POINT point, const QSize &card);

} // namespace ZoomRules
