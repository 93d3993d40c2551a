#pragma once

// Plain records of the database manager that the field, binding, record and print
// code fill: the card table's fields, the design's fields, the binding between them
// and the sequence fields of the record being printed.

#include "simulators/printersdk/SdkTypes.h"

#include <QList>
#include <QString>

namespace DatabaseRecords {
// Entries of each table the manager keeps.
constexpr int kTableCapacity = 100;
constexpr int kSequenceCapacity = 10;
} // namespace DatabaseRecords

// One column of the card table; value holds the record being built or shown.
struct TableFieldEntry
{
    QString name;
    short kind = 0; // 4 key, 10 text, 11 image, 0 other
    QString value;
};

// One field of the open design, as the printer library reports its element.
struct DesignFieldEntry
{
    QString name;
    int kind = 0; // 16 image, 32 text, 64 barcode; 0 any other
    int unitNumber = 0;
    int x = 0; // card pixels
    int y = 0;
    int height = 0;
    int width = 0;
    int side = 0; // 0 card 1 front, 1 card 1 back, 2 card 2 front, 3 card 2 back
    // The design's own image settings; image fields only.
    int brightness = 0;
    int contrast = 0;
    int rotation = 0;
    int scale = 0;
    int alignment = 0;
    int offsetX = 0;
    int offsetY = 0;
    int zoomMethod = 0;
    int autoPortrait = 0;
    int autoEffect = 0;

    // The entry for a unit record the library reported for a field of that name.
    static DesignFieldEntry fromUnit(const QString &name, const SdkImageUnit &unit);
};

// A design field bound to a table column, with the record grid's column width.
struct BindingEntry
{
    QString designField;
    QString tableField;
    int columnWidth = 0;
    short kind = 0;       // 10 text, 11 image
    short columnKind = 0; // the bound column's kind
    int sortState = 0;    // 0 none, 1 ascending, 2 descending
    QString value;        // the current record's value while it is shown or written
};

// A sequence field of the record being printed.
struct SequenceEntry
{
    QString fieldName;
    QString format;
    int start = 0;
    int end = 0;
    int step = 0;
    int current = 0;
};
