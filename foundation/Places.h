#pragma once

// Where the program keeps its files: the program folder (the executable's folder,
// holding the settings file, the text database, the libraries and plug-ins), the log
// folder and a private temporary folder. Tests point them at folders of their own.

#include "Result.h"

#include <QString>

namespace Places {

// The folder of the running executable, without a trailing slash. Known from
// start-up on; never the current folder.
QString programFolder();
// The program log folder: $VANTA_LOG_DIR, else "vantalog" in the user's local data folder.
QString logFolder();
// A private folder (mode 0700) under the system temporary folder, made on first use
// and removed when the process ends. When it cannot be made the caller gets a failure,
// never the shared temporary folder or the current folder: files are deleted there.
Result<QString> tempFolder();
// The program folder's "system" folder.
QString systemFolder();

// Joins a folder and a relative path with '/'; a stored '\' separator is accepted.
QString join(const QString &folder, const QString &relative);
// Whether a path made from data stays below the folder: after ".." and "." are
// resolved, and, for a path that exists, after links are resolved too.
bool staysInside(const QString &folder, const QString &path);

// Test seams: an empty path restores the default (the private temporary folder is
// then made afresh on next use).
void setProgramFolderForTests(const QString &folder);
void setLogFolderForTests(const QString &folder);
void setTempFolderForTests(const QString &folder);

} // namespace Places
