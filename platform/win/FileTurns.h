#pragma once

// Turns at a file, by its absolute path: the writers of one file take turns, and these
// turns make writers of different files wait for each other nowhere (a log on a slow
// share holds up no other log). A writer may take a wider lock of its own as well: an
// INI file's write holds its folder's advisory lock, so the INI files of one folder
// (the settings files, say) take turns with one another. Lives as long as the process.

class QMutex;
class QString;

namespace FileTurns {

QMutex &of(const QString &path);

} // namespace FileTurns
