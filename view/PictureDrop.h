#pragma once

// Pictures dropped onto the design view: each picture file becomes an image object on
// the current side, scaled down to fit the card and centred, and the dropped pictures
// end up selected (the last one primary). No undo step is recorded, as for the
// original program's drops.

#include "platform/win/WinTypes.h"

#include <QSize>
#include <QStringList>

class DesignViewModel;

namespace PictureDrop {

// jpg, jpeg, jpe, bmp, png and gif, without regard to case.
bool isPictureName(const QString &path);
// The frame of a picture of w x h pixels on the card: its own size when it fits, else
// scaled down by the larger ratio (single precision, truncated); centred, halves
// rounded down.
RECT placement(int width, int height, const QSize &card);
// Places the pictures among the paths; the other paths are returned for the frame's
// open. A picture that cannot be decoded is skipped with message 2268.
QStringList drop(DesignViewModel &model, const QStringList &paths);

} // namespace PictureDrop
