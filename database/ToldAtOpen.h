#pragma once

// What an open told of a file in the project that it cannot change, and that would be
// met again just so at the next open (a damaged card database without an undamaged copy,
// a list beside the project that this account may neither rewrite nor remove): kept in
// the account's profile under the file's path with what identifies what was told, so
// the same thing is told once, and again only when it changed. Any thread: the profile
// is read as it is and written by its writer thread, so no call waits on another copy's
// hold of it.

#include <QString>

namespace ToldAtOpen {

enum class Subject { DamageWithoutGoodCopy, ListKeptFromAccount };

// Whether `what` was told of the file at path (and not forgotten since).
bool wasTold(Subject subject, const QString &path, const QString &what);
// Remembers that `what` was told of the file at path, in place of anything before.
void remember(Subject subject, const QString &path, const QString &what);
// Forgets what was told of the file at path: the next time it is told again.
void forget(Subject subject, const QString &path);

} // namespace ToldAtOpen
