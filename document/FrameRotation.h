#pragma once

// Quarter turns of a card object: the frame turned about its centre, an image's
// fit-to-width and fit-to-height exchanged, and an image's alignment byte turned with
// the picture. The rotate commands and the property dialog share them.

#include "platform/win/WinTypes.h"

class CWObj;
class CGImg;

// The frame after turning the object by angle (a multiple of 90). An odd number of
// quarter turns swaps width and height about the centre and sets the element's bounds
// (apply processes an image at once); an even number leaves the frame as it is.
RECT GetRotatedFrameRect(CWObj &obj, int angle, bool apply);
// An odd quarter turn makes a picture fitted to its width fit its height and the other
// way round, with the scales worked out again; other zoom methods stay.
void SwapFitModeForRotation(CGImg &img, int method, int angle);

// Zooms the picture to the scales (1/10000) keeping the picture point under the frame's
// centre where it is; from a scale of 0 the picture is centred on the frame. The zoom
// method becomes the user ratio; apply processes the picture at once.
void ZoomImageKeepCenter(CGImg &img, int scaleX, int scaleY, bool apply);

namespace ImageAlignmentTurn {
// The alignment byte (low nibble horizontal 0 left, 1 centre, 2 right, 4 none; high
// nibble vertical 0 top, 1 middle, 2 bottom, 3 none) after quarter clockwise quarter
// turns: top goes to the right, right to the bottom. The free value survives.
int turned(int alignment, int quarter);
} // namespace ImageAlignmentTurn
