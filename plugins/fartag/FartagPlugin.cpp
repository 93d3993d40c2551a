// The UHF tag encoding plug-in: plugin/User/Plugin_fartag.so. Its reader sits on a
// serial port; the tags' access password is the input item's key, else the program's
// setting [ENCODING] UHF_AccessPassword.

#include "CPlugin_fartagApp.h"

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
    if (!KALVIO_PLUGIN_RECORD_OK(info) || !info->setName)
        return -1;
    info->abiVersion = KALVIO_PLUGIN_ABI_VERSION;
    info->timeoutFlag = 0;
    info->timeoutSeconds = 0;
    info->type = KALVIO_PLUGIN_TYPE_CONTACTLESS;
    info->setName(info->host, "UHF Card Encoding Sample");
    return 0;
}

FARTAG_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    if (!KALVIO_PLUGIN_RECORD_OK(data) || data->inputCount < 0 || data->inputCount > KALVIO_PLUGIN_MAX_ITEMS
        || data->outputCount < 0 || data->outputCount > KALVIO_PLUGIN_MAX_ITEMS)
        return PLUGIN_GENERAL_FAIL;
    PluginResultCode result = PLUGIN_GENERAL_FAIL;
    try {
        if (!g_app)
            g_app = std::make_unique<CPlugin_fartagApp>();
        result = g_app->StartPlugin(data, SerialPortList::ports(), settingPassword());
    } catch (...) {
        result = PLUGIN_GENERAL_FAIL;
    }
    if (completion)
        completion(context, result);
    return result;
}

FARTAG_EXPORT PluginResultCode EndPlugin(void)
{
    g_app.reset();
    return PLUGIN_SUCCESS;
}
