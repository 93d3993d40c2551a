#pragma once

// Helpers shared by the wrapper's source files; not part of its interface.

#include "foundation/PromptService.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace SqliteSupport {

// Shows the box once the thread's DB mutex is released.
void deferBox(PromptKind kind, const QString &key);
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value);
// Binds the text, copied; a null text binds an empty text. An unpaired surrogate is
// bound as U+FFFD, so it never joins the character after it. With a kept buffer an
// ordinary text is bound from that buffer without a copy: the buffer must stay as it
// is until the statement is stepped and its bindings cleared.
int bindText(sqlite3_stmt *statement, int index, const QString &text, QByteArray *keptBuffer = nullptr);
// A column as text; NULL gives an empty text, a BLOB its bytes as UTF-8 up to a zero.
QString columnText(sqlite3_stmt *statement, int column);
// Resets and finalizes a statement (nothing for none).
void finish(sqlite3_stmt *statement);
// Runs the hook of SQLiteWrapper::setBeforeQuietCommitHook, when one is set.
void runBeforeQuietCommitHook();

} // namespace SqliteSupport
