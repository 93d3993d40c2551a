#pragma once

// The text import's matching rules and its worker body. The source grid holds the file:
// row 0 the header, rows 1 on the records, column 0 the row numbers. A design field is
// matched to one text column or to "=CON(a,b,...)", the listed columns' cells joined by
// one blank. A row whose cells are all empty writes no record and uses no number.

#include "ImportErrors.h"
#include "ImportRecordLoop.h"
#include "ImportRunState.h"
#include "ImportSnapshot.h"

#include <QList>
#include <QString>

#include <vector>

class ImageFieldLookup;
class SQLiteWrapper;

namespace TextImport {

// The kind texts of the matching grid's column 2.
inline const QString kString = QStringLiteral("String");
inline const QString kImage = QStringLiteral("Image");
inline const QString kLString = QStringLiteral("LString");

// The first column from 1 whose header, trimmed, is the name; -1 when none.
int FindSourceColumn(const ImportGridText &source, const QString &name);

enum class KindCheck { Fits, WrongKind, NoDataRows };
// Whether the source column may feed a field of that kind: the column's first data
// cell decides (a picture file name is an image, an empty cell fits any kind); a name
// the header lacks is refused for a text field when a column "<name>_CONFIG" exists.
KindCheck CheckSourceKind(const ImportGridText &source, const QString &kindText, const QString &sourceName);

// The column names a "=CON(a, b)" formula lists, in order.
QStringList ConcatColumns(const QString &formula);

struct FieldSource
{
    QString field;
    int kind = 10; // 10 String, 11 Image, 12 LString
    QList<int> columns; // source columns in order, -1 for a name the header lacks
};

} // namespace TextImport

class TextImportRun
{
public:
    // snapshot: the matching grid (field, type, match in columns 1-3) and the source grid.
    TextImportRun(const ImportSnapshot &snapshot, int sourceColumns, ImportRunState &state, ImportErrorLog &errors,
                  ImageFieldLookup &images);

    // The field sources from the matching grid; false with the refused row's field
    // when a matched column does not suit its field's kind.
    bool buildMapping(QString *refusedField = nullptr);
    const QList<TextImport::FieldSource> &mapping() const { return m_mapping; }

    // Writes the selected source rows (ascending) that hold any cell; an empty selection
    // takes every row.
    bool run(SQLiteWrapper &cardDatabase, const std::vector<int> &selectedRows);
    const ImportCommitted &committed() const { return m_committed; }

private:
    bool rowIsEmpty(int row) const;
    ImportRecordLoop::RowResult buildRow(int row, ImportRecord &record);

    const ImportSnapshot &m_snapshot;
    int m_sourceColumns;
    ImportRunState &m_state;
    ImportErrorLog &m_errors;
    ImageFieldLookup &m_images;
    QList<TextImport::FieldSource> m_mapping;
    // Per mapping entry, worked out on the first row of a run: whether it gets a text
    // value and the record column it goes to (-1 none).
    struct EntryTarget {
        bool textValue = false;
        int recordColumn = -1;
    };
    std::vector<EntryTarget> m_targets;
    ImportCommitted m_committed;
};
