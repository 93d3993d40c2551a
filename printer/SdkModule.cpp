/*
 * Puts the SDK tables' library handling on top of LoadableModule. Only load adds something: it
 * logs the path and the error when no handle comes back, and the caller then gets that null
 * handle.
 */
#include "SdkModule.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include "platform/win/LoadableModule.h"

namespace SdkModule {

void *load(const QString &absolutePath)
{
    const LoadableModule::Loaded loaded = LoadableModule::load(absolutePath);
    if (!loaded.handle)
        Utils::WriteLog(u"SdkModule::load", u"FAIL %s :: %s", absolutePath, loaded.error);
    return loaded.handle;
}

void *resolve(void *module, const char *exportName)
{
    return LoadableModule::resolve(module, exportName);
}

void free(void *module)
{
    LoadableModule::free(module);
}

QString programFolderPath(const QString &fileName)
{
    return Places::join(Places::programFolder(), fileName);
}

} // namespace SdkModule
