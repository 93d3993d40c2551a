/*
 * Forwards folder and kind queries to an atomically held provider; each query loads the pointer
 * once, so a concurrent removal cannot null it between test and call.
 */
#include "ProjectPaths.h"

#include <atomic>

namespace {
std::atomic<const ProjectPaths *> g_projectPaths{nullptr};
}

namespace Utils {

void SetProjectPaths(const ProjectPaths *paths)
{
    g_projectPaths.store(paths);
}

QString GetProjectFolder()
{
    const ProjectPaths *paths = g_projectPaths.load();
    return paths ? paths->projectFolder() : QString();
}

int GetProjectKind()
{
    const ProjectPaths *paths = g_projectPaths.load();
    return paths ? paths->projectKind() : 0;
}

} // namespace Utils
