#pragma once

// The database import's matching rules and its worker body. The source grid shows the
// loaded source table: row 0 its column names, column c its column c - 1. The run first
// reads every chosen row (picture cells copied out of the source into resized
// temporary pictures), then writes the records through the shared record loop; every
// temporary picture of the run is removed at its end, whatever the outcome.

#include "ImportErrors.h"
#include "ImportRecordLoop.h"
#include "ImportRunState.h"
#include "ImportSnapshot.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DatabaseImportSource;
class SQLiteWrapper;

namespace DatabaseImport {

// Whether the source column may feed a field of the kind: a picture column only an
// Image field, any other column only a text field; a name the source lacks is refused
// for a text field when a column "<name>_CONFIG" exists.
bool CheckSourceKind(const DatabaseImportSource &source, const QString &kindText, const QString &sourceName);

struct FieldSource
{
    QString field;
    int kind = 10;     // 10 String, 11 Image, 12 LString
    int column = -1;   // source grid column, -1 for none
    QString source;    // source column name
};

} // namespace DatabaseImport

class DatabaseImportRun
{
public:
    DatabaseImportRun(const ImportSnapshot &snapshot, DatabaseImportSource &source, ImportRunState &state,
                      ImportErrorLog &errors);

    // False with the refused field when a matched column does not suit its kind.
    bool buildMapping(QString *refusedField = nullptr);
    const QList<DatabaseImport::FieldSource> &mapping() const { return m_mapping; }

    bool run(SQLiteWrapper &cardDatabase, const std::vector<int> &selectedRows);
    const ImportCommitted &committed() const { return m_committed; }

    // Replaces the picture resize (tests).
    void setResizer(std::function<QString(const QString &)> resize) { m_resize = std::move(resize); }

private:
    bool readRow(int row, QHash<QString, QString> &values);
    QString copyPicture(int row, const DatabaseImport::FieldSource &entry, const QString &input, bool *cancelled);
    void removeTemporaryFiles();

    const ImportSnapshot &m_snapshot;
    DatabaseImportSource &m_source;
    ImportRunState &m_state;
    ImportErrorLog &m_errors;
    QList<DatabaseImport::FieldSource> m_mapping;
    QStringList m_temporaryFiles;
    ImportCommitted m_committed;
    std::function<QString(const QString &)> m_resize;
};
