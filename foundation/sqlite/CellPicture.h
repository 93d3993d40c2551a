#pragma once

// The record grid's current cell as SQLiteWrapper::LoadBlobData sees it: it sets or
// clears the cell's picture. Implemented by the record grids; must be used on the GUI
// thread.

#include <QImage>

class CellPicture
{
public:
    // The grid's own code for a picture placed in the cell, passed through unchanged.
    static constexpr int kPictureAlignment = 4;

    virtual ~CellPicture() = default;
    // A null image clears the cell's picture.
    virtual void setCellPicture(const QImage &picture, int alignment) = 0;
};
