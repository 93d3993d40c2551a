/*
 * Keeps one heap-allocated mutex per absolute path in a static map that nothing is erased from, so
 * a returned reference outlives later insertions.
 */
#include "FileTurns.h"

#include <QFileInfo>
#include <QMutex>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace FileTurns {

QMutex &of(const QString &path)
{
    static std::mutex listLock;
    static std::map<QString, std::unique_ptr<QMutex>> turns;
    std::lock_guard lock(listLock);
    std::unique_ptr<QMutex> &turn = turns[QFileInfo(path).absoluteFilePath()];
    if (!turn)
        turn = std::make_unique<QMutex>();
    return *turn;
}

} // namespace FileTurns
