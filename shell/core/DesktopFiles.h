#pragma once

// The program as the desktop knows it: its desktop entry, its two document types
// (designs, *.vdz, and projects, *.vdq) and its icon. The build lays them out under
// share/ for the install rules; a program run from a folder the package did not
// install writes them for its user at start-up, so a double-clicked design or project
// opens in it.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DesktopFiles {

QString desktopEntryName(); // "kalvio-id-design.desktop"
QString mimeFileName();     // "kalvio-id-design.xml"
QString iconName();         // "kalvio-id-design", also the program folder's "<name>.svg"
QString designType();
QString projectType();

// The desktop entry that starts `program`: a name found on the PATH, or an absolute
// path (quoted as the desktop entry format asks). Empty for a path no entry can hold.
QByteArray desktopEntry(const QString &program);
// The shared-mime-info description of the two document types.
QByteArray mimeInfo();

// Writes the entry (starting `program`), the types and the scalable icon (copied from
// iconFile, unless empty) under a share folder, as applications/, mime/packages/ and
// icons/hicolor/scalable/apps/. A file already holding its content is not touched.
// Returns whether anything was written; error is set when something could not be.
bool writeShareTree(const QString &shareFolder, const QString &program, const QString &iconFile, QString *error);

enum class Registration {
    Written,           // the user's entry and types were written (or brought up to date)
    AlreadyCurrent,    // they were there as they should be: nothing was written
    Installed,         // the program is installed: the install registered them
    PackageRegistered, // a data folder of the system holds the entry: nothing was written
    Failed,
};

// Registration at start-up: for a program that the install rules did not lay out,
// writes its entry, types and icon into dataHome ($XDG_DATA_HOME), once, and refreshes
// the desktop's caches there; never when one of dataDirs ($XDG_DATA_DIRS) holds the
// entry already.
Registration registerForUser(const QString &programFile, bool installed, const QString &dataHome,
                             const QStringList &dataDirs, QString *error = nullptr);
// The same with the running program, Places and the XDG environment.
Registration registerRunningProgram();

} // namespace DesktopFiles
