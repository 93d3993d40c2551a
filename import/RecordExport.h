#pragma once

// Card records out of the program: into a new workbook (.xls when the name ends so, in
// any case, else .xlsx), one row per record and one column per field, pictures written
// as files into an image folder of the project; or into a copy of the card database
// that keeps only the chosen records. Either target is written whole or not at all: the
// workbook writers save through a temporary file, and the database copy is made and
// trimmed under a temporary name beside the target before it takes the target's name.

#include "foundation/Result.h"

#include <QList>
#include <QString>

#include <functional>

class SQLiteWrapper;

struct ExportField
{
    QString name;
    QString type; // "String", "LString" or "Image"
};

struct RecordExportRequest
{
    // The fields grid's rows in order; PRTMARK and PRTINFO are written only with
    // extraFields.
    QList<ExportField> fields;
    bool extraFields = false;
    // INDEX_ of every record-list row in list order (row g holds entry g - 1).
    QList<qint64> indexList;
    // Chosen record-list rows in the order of the selection; empty: every record.
    QList<int> selectedRows;
    QString projectFolder;   // ends with '/'
    QString imageFolderName; // reduced to one path component when used
    // A record's text value (column, INDEX_).
    std::function<QString(const QString &, qint64)> value;
    std::function<void(int)> progress; // percent
};

namespace RecordExport {

// A name made one path component: separators become '_', and "." or ".." or an empty
// name becomes "_".
QString pathComponent(const QString &name);
// The extension decides the writer: ".xls" in any case.
bool isXlsPath(const QString &path);

// Writes the workbook; pictures come from the card database connection.
Status ExportToExcel(const QString &path, const RecordExportRequest &request, SQLiteWrapper &cardDatabase);
// Copies the card database file to the path; with a selection, the listed records that
// were not chosen are deleted from the copy (records the list does not hold stay).
Status ExportToDB(const QString &path, const RecordExportRequest &request, SQLiteWrapper &cardDatabase,
                  const QString &cardDatabasePath);

} // namespace RecordExport
