// The UHF tag encoding plug-in: plugin/User/Plugin_fartag.so. Its reader sits on a
// serial port; the tags' access password is the input item's key, else the program's
// setting [ENCODING] UHF_AccessPassword.

#include "CPlugin_fartagApp.h"

#include "plugins/api/PluginEntryPoints.h"

#include "platform/readers/SerialPortList.h"
#include "platform/win/IniFile.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <memory>

#define FARTAG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::unique_ptr<CPlugin_fartagApp> g_app;

// VANTA_Lumidesk.ini of the program folder, two levels above plugin/User/.
std::string settingPassword()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&settingPassword), &info) || !info.dli_fname)
        return {};
    const QString program = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).dir().absoluteFilePath(QStringLiteral("../.."));
    const IniFile settings(QDir::cleanPath(program + QStringLiteral("/VANTA_Lumidesk.ini")));
    return settings.getString(QStringLiteral("ENCODING"), QStringLiteral("UHF_AccessPassword"), {}, 64)
        .trimmed()
        .toStdString();
}

} // namespace

FARTAG_EXPORT int32_t GetPluginInfo(PluginInfo *info)
{
    return PluginEntryPoints::describe(info, KALVIO_PLUGIN_TYPE_CONTACTLESS, "UHF Card Encoding Sample");
}

FARTAG_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    return PluginEntryPoints::run(completion, context, data, PLUGIN_GENERAL_FAIL, [](PluginData *record) {
        if (!g_app)
            g_app = std::make_unique<CPlugin_fartagApp>();
        return g_app->StartPlugin(record, SerialPortList::ports(), settingPassword());
    });
}

FARTAG_EXPORT PluginResultCode EndPlugin(void)
{
    g_app.reset();
    return PLUGIN_SUCCESS;
}
