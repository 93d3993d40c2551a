#pragma once

// Values the flex grid speaks in: the item roles its models answer, the check states,
// selection and editing modes, column data types and the nine cell alignments; lengths
// in twips (1/1440 inch, 15 per pixel at 96 logical dots per inch).

#include "platform/win/WinTypes.h"

#include <QColor>
#include <Qt>

namespace FlexGrid {

// Roles beside Qt::DisplayRole (the cell text) and Qt::DecorationRole (a QImage).
enum Role {
    BackColorRole = Qt::UserRole + 1, // COLORREF as uint; no value = the grid's back colour
    CheckRole,                        // CheckState as int
    PictureAlignmentRole,             // Alignment as int
};

enum CheckState { NoCheckBox = 0, Checked = 1, Unchecked = 2 };
enum SelectionMode { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2, SelectionListBox = 3 };
enum Editable { EditNone = 0, EditKeyboard = 1, EditKeyboardMouse = 2 };
enum DataType { DataString = 8, DataBoolean = 11 };

// Cell alignments 0-8: left, centre, right, each top, centre and bottom; 9 general
// (text left, numbers right: here left and centred vertically).
enum Alignment { AlignLeftTop = 0, AlignCenterCenter = 4, AlignGeneral = 9 };
Qt::Alignment qtAlignment(int alignment);

// The colour of the cells that carry none of their own, until the owner sets another.
constexpr COLORREF kDefaultBackColor = 0xFFFFFF;
constexpr COLORREF kFixedBackColor = 0xE0E0E0;

inline QColor toQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

constexpr int kTwipsPerInch = 1440;
int twipsToPixels(int twips, int dpi);
int pixelsToTwips(int pixels, int dpi);

} // namespace FlexGrid
