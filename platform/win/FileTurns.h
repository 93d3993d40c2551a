#pragma once

// Turns at a file, by its absolute path: the writers of one file take turns, and writers
// of different files never wait for each other (a log on a slow share holds up no other
// log, a settings file being synced no other file). Lives as long as the process.

class QMutex;
class QString;

namespace FileTurns {

QMutex &of(const QString &path);

} // namespace FileTurns
