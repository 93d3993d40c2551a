#pragma once

// Control and dialog ids of the data, text frame, image and barcode pages.

#include "ObjPropIds.h"

namespace ObjPropIds {

namespace Ctrl {
// Text frame page; the alignment lists keep their ids on the image page.
constexpr int SpaceLeft = 1840, SpaceTop = 1842, SpaceRight = 1841, SpaceBottom = 1837, AlignX = 1678, AlignY = 1679,
              FitText = 1644, WrapText = 2440;
// Data page.
constexpr int ContentLabel = 2096, Content = 1851, ZipLabel = 1994, Zip = 1844, ZipNote = 2090, ZipNote2 = 2091,
              PictureLabel = 1991, PicturePath = 1776, Browse = 1605, PictureFrame = 2070;
// Image page; the ratios and "Use Aspect Ratio" share the size page's ids.
constexpr int ZoomMethod = 1698, OriginalWidth = 1835, OriginalHeight = 1834, ImageRotation = 1770, FlipX = 1661,
              FlipY = 1662, OffsetX = 1811, OffsetY = 1812, FindPortrait = 1658, ColorEffect = 1687,
              AutoEffect = 1642, ContrastBar = 1909, Contrast = 1742, BrightnessBar = 1908, Brightness = 1740,
              OpacityBar = 1910, Opacity = 1743;
// Barcode page.
constexpr int OneDType = 1681, ShowDigit = 1641, StartCode = 1675, StopCode = 1676, StartCodeHelp = 1959,
              StopCodeHelp = 1960, TwoDType = 1677, Option1 = 1719, Option2 = 1720, Option1Help = 1961,
              Option2Help = 1962, FitToFrame = 1640;
} // namespace Ctrl

constexpr int DialogBarcode = 2157, DialogData = 2158, DialogImage = 2160, DialogTextFrame = 2164;

} // namespace ObjPropIds
