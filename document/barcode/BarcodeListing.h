#pragma once

// How the barcode types are offered to the operator: twelve one-dimensional names and
// five two-dimensional ones, each with its list id. The type table keeps the ids and
// groups the encoders and the design file rely on (Codabar and MaxiCode sit apart
// there); everything the operator picks from — the font face combo's type change, the
// ribbon and pane lists, the property pages — groups by this listing instead.

#include "BarcodeTypeTable.h"

#include <QString>
#include <QStringList>

namespace BarcodeListing {

constexpr int OneDimensional = 0;
constexpr int TwoDimensional = 1;

struct Entry {
    BarcodeType type;
    int listId; // 0-11 one-dimensional, 1000-1004 two-dimensional
};

// Every type in list order, the one-dimensional ones first.
const std::array<Entry, BarcodeTypeTable::RowCount> &entries();
int listIdOf(BarcodeType type);
// 0 one-dimensional, 1 two-dimensional, -1 for no type.
int groupOf(BarcodeType type);
// Names compare without case; -1 for a name that is no barcode type.
int groupOfName(const QString &name);
int groupOfTag(const BarcodeTag &tag);
// The names of one group in list order.
QStringList namesOf(int group);

} // namespace BarcodeListing
