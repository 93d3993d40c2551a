/*
 * Wraps dlopen, dlsym and dlclose: a handle from load goes to resolve and at last to free, after
 * which addresses resolved from it must not be used.
 */
#include "LoadableModule.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace LoadableModule {

Loaded load(const QString &absolutePath)
{
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return {nullptr, QStringLiteral("not an absolute path")};
    // RTLD_NOW makes an unresolved symbol fail here, not at a later call.
    void *handle = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = dlerror();
        return {nullptr, QString::fromLocal8Bit(reason ? reason : "unknown")};
    }
    return {handle, {}};
}

void *resolve(void *handle, const char *exportName)
{
    if (!handle || !exportName)
        return nullptr;
    return dlsym(handle, exportName);
}

void free(void *handle)
{
    if (handle)
        dlclose(handle);
}

} // namespace LoadableModule
