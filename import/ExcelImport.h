#pragma once

// The Excel import's matching of card-table fields to sheet columns and its worker: the
// source-column choices the matching grid offers, the kind check of a chosen column,
// the field map made from the matching grid (a column, a "=CON(a,b)" concatenation, the
// printed mark and settings columns found by name, an image column's "_CONFIG"
// companion) and the rows written through the record loop.

#include "ExcelSheetReader.h"
#include "ImportErrors.h"
#include "ImportRecordLoop.h"
#include "ImportRunState.h"
#include "ImportSnapshot.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ImageFieldLookup;
class SQLiteWrapper;

namespace ExcelKinds {
inline const QString String = QStringLiteral("String");
inline const QString Image = QStringLiteral("Image");
inline const QString LongString = QStringLiteral("LString");
inline const QString Concat = QStringLiteral("CONCAT");
inline const QString ConfigSuffix = QStringLiteral("_CONFIG");
} // namespace ExcelKinds

// A text table seen as a grid (the reading's table before it fills a grid, in tests and
// the benchmark).
class ExcelTableText : public ImportGridText
{
public:
    explicit ExcelTableText(const ExcelTextTable &table) : m_table(table) {}
    int rowCount() const override { return m_table.rowCount(); }
    int columnCount() const override { return m_table.columnCount(); }
    QString text(int row, int column) const override { return m_table.text(row, column); }

private:
    const ExcelTextTable &m_table;
};


// Whether a sheet column suits a field of the kind ("String", "Image", "LString"): the
// column's first data value decides, an empty one suits any field. A name that is no
// header suits, unless a "_CONFIG" header holds it and the field is text. Without a data
// row the message M0007 and false.
bool CheckSourceKind(const ImportGridText &source, const QString &kind, const QString &name);

// The headers a field can be matched to: every header from column 1 but PRTINFO,
// PRTMARK, the "_CONFIG" columns and empty ones.
QStringList ChoosableSourceColumns(const ImportGridText &source);
// The matching grid's column-4 list: " |" + each choosable header + "|" + "CONCAT".
QString SourceChoiceList(const ImportGridText &source);
// The concatenation dialog's list: "Name:String#Photo:String".
QString ConcatChoiceList(const ImportGridText &source);

struct ExcelFieldMapEntry
{
    int kind = 0; // 10 text, 11 image, 12 long text, 0 any other kind text
    QString name; // the card-table column
    std::vector<int> sourceColumns; // empty: the field is not filled; -1 names no column

    bool operator==(const ExcelFieldMapEntry &) const = default;
};

// The field map of the snapshot's matching grid (columns 1 field, 2 kind, 3 bound
// source) over its source grid of that many columns. Nothing, after the message M0008,
// when a bound column does not suit its field.
std::optional<std::vector<ExcelFieldMapEntry>> BuildExcelFieldMap(const ImportSnapshot &snapshot,
                                                                  int sourceColumns);

struct ExcelImportRun
{
    SQLiteWrapper &database;
    ImportRunState &state;
    ImportErrorLog &errors;
    ImageFieldLookup &images;
    // Rereads the card table's columns; the import fails when it does.
    std::function<bool()> checkTableFields;
    // Replaces the record loop's thread yield (tests).
    std::function<void()> yield;
};

// The worker's import, reading only the snapshot: its matching grid gives the field
// map, the selected source rows become records. committed tells what the record loop kept.
bool ImportFromExcel(const ImportSnapshot &snapshot, int sourceColumns, const std::vector<int> &selectedRows, ExcelImportRun &run, ImportCommitted &committed);
