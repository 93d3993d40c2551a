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

namespace ImageAlignmentTurn {
// The alignment byte (low nibble horizontal 0 left, 1 centre, 2 right, 4 none; high
// nibble vertical 0 top, 1 middle, 2 bottom, 3 none) after quarter clockwise quarter
// turns: top goes to the right, right to the bottom. The free value survives.
int turned(int alignment, int quarter);
} // namespace ImageAlignmentTurn
