#pragma once

// A card database whose card table refuses every change of the printed mark, with the
// reason given: a re-marking's write that fails as a damaged or foreign card database
// (a trigger another tool left) makes it fail. Root ignores file permissions, a
// trigger it does not.

#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <QString>

inline bool refusePrintedMarks(const QString &databasePath, const QString &table, const QString &reason)
{
    SQLiteWrapper database;
    if (!database.Open(databasePath, table))
        return false;
    // A trigger's body takes no bound values: the reason as an SQL text literal.
    const QString literal = QLatin1Char('\'') + QString(reason).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    const bool made = database.PrepareQuery(
        QStringLiteral("CREATE TRIGGER no_marks BEFORE UPDATE OF PRTMARK ON %1 BEGIN SELECT RAISE(ABORT, %2); END")
            .arg(SqlText::quoteIdentifier(table), literal));
    database.Close();
    return made;
}
