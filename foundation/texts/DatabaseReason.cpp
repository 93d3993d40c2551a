/*
 * Turns an SQLite result code into one sentence for the operator. Two extended codes are compared
 * whole first, the rest by primary code; a full disk and an I/O error borrow the system's errno
 * texts.
 */
#include "DatabaseReason.h"

#include "MessageBoxes.h"
#include "SystemReason.h"

#include <sqlite3.h>

#include <cerrno>

namespace Utils {

namespace {

QString text(const char *key, const QStringList &values = {})
{
    return PromptText({PromptKind::Error, QString::fromLatin1(key), values});
}

} // namespace

QString DatabaseReason(int code, const QString &message)
{
    if (code == SQLITE_READONLY_DBMOVED)
        return text("DATABASE_REASON_MOVED");
    if (code == SQLITE_CANTOPEN_SYMLINK)
        return text("DATABASE_REASON_LINK");
    // The low byte of an extended code is its primary code: SQLITE_READONLY_DBMOVED, 1032, would
    // shrink to 8, SQLITE_READONLY, which is why it is tested above.
    switch (code & 0xFF) {
    case SQLITE_READONLY:
        return text("DATABASE_REASON_READ_ONLY");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return text("DATABASE_REASON_IN_USE");
    case SQLITE_FULL:
        return SystemReason(ENOSPC);
    case SQLITE_IOERR:
        return SystemReason(EIO);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return text("DATABASE_REASON_DAMAGED");
    case SQLITE_CONSTRAINT:
        return text("DATABASE_REASON_RULE", {message});
    default:
        return text("DATABASE_REASON_OTHER", {QString::number(code), message});
    }
}

QString DatabaseReasonNotFile()
{
    return text("DATABASE_REASON_NOT_FILE");
}

} // namespace Utils
