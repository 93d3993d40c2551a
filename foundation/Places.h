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
// True for a program laid out by the install rules: its folder holds installMarker().
// Its user may not write there, so it writes nothing into its folder.
bool isInstalled();
QString installMarker();
// Where the program writes what the program folder holds in the build tree (the
// settings its user changes, the template folder, the laser calibration): the program
// folder itself, or for an installed program "Corvel/VantaLumidesk" in the user's data
// folder.
QString userProgramFolder();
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
void setUserProgramFolderForTests(const QString &folder);
void setTempFolderForTests(const QString &folder);

} // namespace Places
