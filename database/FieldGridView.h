#pragma once

// The database pane's field grid as the record display fills it: one column of rows,
// a field's name row, its value row (a picture for an image field) and a thin gap. The
// pane implements it; with none installed the record display fills no grid.

#include <QImage>
#include <QString>

#include <cstdint>

class FieldGridView
{
public:
    static constexpr int kRows = 100;
    static constexpr int kRowTwips = 360;
    static constexpr int kPictureRowTwips = 1200;
    static constexpr int kGapTwips = 40;

    virtual ~FieldGridView() = default;
    // The names the pane shows: 0 the design's field names, 1 the table's column names.
    virtual int nameTab() const = 0;
    virtual int rowCount() const = 0;
    // 0x00BBGGRR.
    virtual void setRowColour(int row, std::uint32_t colour) = 0;
    virtual void setRowHeight(int row, int twips) = 0;
    virtual void setRowText(int row, const QString &text) = 0;
    // A null picture removes the row's picture.
    virtual void setRowPicture(int row, const QImage &picture) = 0;
};
