#pragma once

// What the SQLite wrapper needs from the project database manager: the record query
// of the record window, the window itself and the paged loader's abort state, the
// card table's column list, and the rebuild of a corrupted card database. The database
// manager implements it and installs itself; until then the operations that need it
// fail with a log line.

#include "SqlText.h"

#include <QList>
#include <QString>

// One entry of the card table's column list as the database manager keeps it.
struct TableColumnEntry
{
    enum Kind : short { Text = 10, Image = 11 };

    QString name;
    short kind = Text;
};

// The record window of the database view: first record and end (exclusive).
struct RecordWindow
{
    int begin = 0;
    int end = 0;

    bool operator==(const RecordWindow &other) const = default;
};

class DatabaseManagerHooks
{
public:
    virtual ~DatabaseManagerHooks() = default;

    // The record query for the given result columns ("*", "INDEX_"): a SELECT from the
    // card table with the print filter, the user's search filter and the sort order,
    // without LIMIT; identifiers quoted and filter values bound. The rows come in the
    // record grid's order.
    virtual SqlStatement buildRecordQuery(const QString &columns) = 0;

    virtual RecordWindow recordWindow() = 0;
    virtual void setRecordWindow(const RecordWindow &window) = 0;
    // The paged loader asked the current load to stop.
    virtual bool isLoadAborted() = 0;
    // A load stopped for the abort request: restore the window the loader saved and
    // clear its loading flag.
    virtual void loadAborted() = 0;

    // The card table's columns, in order, ending at the first
    // empty name.
    virtual QList<TableColumnEntry> tableColumnList() = 0;

    // Rebuilds the corrupted card database beside the old file and reopens the card
    // database wrapper on it. Called on the thread whose statement found the damage,
    // after that statement was finalized and with no message box open.
    virtual bool rebuildCorruptedDatabase() = 0;
    // Lines the box after a successful rebuild adds: where the records are now.
    virtual QStringList rebuiltLines() { return {}; }
};

namespace DatabaseManager {

// The installed hooks (not owned); nullptr uninstalls them.
void installHooks(DatabaseManagerHooks *hooks);
DatabaseManagerHooks *hooks();

} // namespace DatabaseManager
