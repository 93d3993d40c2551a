#include "SdkModule.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include <QDir>

#include <dlfcn.h>

namespace SdkModule {

void *load(const QString &absolutePath)
{
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath)) {
        Utils::WriteLog(u"SdkModule::load", u"REFUSED (not an absolute path) = %s", absolutePath);
        return nullptr;
    }
    void *module = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char *reason = dlerror();
        Utils::WriteLog(u"SdkModule::load", u"FAIL %s :: %s", absolutePath,
                        QString::fromLocal8Bit(reason ? reason : "unknown"));
    }
    return module;
}

void *resolve(void *module, const char *exportName)
{
    if (!module || !exportName)
        return nullptr;
    return dlsym(module, exportName);
}

void free(void *module)
{
    if (module)
        dlclose(module);
}

QString programFolderPath(const QString &fileName)
{
    return Places::join(Places::programFolder(), fileName);
}

} // namespace SdkModule
