#pragma once

// The sequence formulas among one row's field values, as the card database's shared
// sequence table keeps them for the print window: at most ten, in field order, each a
// value holding "=SEQ" that parses as a formula, named by its field. A value that does
// not parse is a plain value and is left out; values without a field are too.

#include "database/DatabaseRecords.h"

#include <QList>
#include <QStringList>

namespace SequenceCollection {

inline constexpr int MaxSequences = 10;

QList<SequenceEntry> collect(const QStringList &fieldNames, const QStringList &values);

} // namespace SequenceCollection
