#pragma once

// The design view's picture file dialog, as the data page's Browse button opens it.
// The view provides it; tests give a scripted one.

#include <QString>

class PictureFileDialog
{
public:
    virtual ~PictureFileDialog() = default;
    // Starts at `path` and puts the chosen path there, at most `capacity` characters
    // with the terminator; false when the operator cancelled.
    virtual bool OpenImageFileDialog(QString &path, int capacity) = 0;
};
