// The LF tag encoding plug-in: plugin/User/Plugin_lftag.so, over the LF reader library
// in plugin/additional/.

#include "CPlugin_lftagApp.h"

#include <memory>

#define LFTAG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::unique_ptr<CPlugin_lftagApp> g_app;

} // namespace

LFTAG_EXPORT int32_t GetPluginInfo(PluginInfo *info)
{
    if (!KALVIO_PLUGIN_RECORD_OK(info) || !info->setName)
        return -1;
    info->abiVersion = KALVIO_PLUGIN_ABI_VERSION;
    info->timeoutFlag = 0;
    info->timeoutSeconds = 0;
    info->type = KALVIO_PLUGIN_TYPE_CONTACTLESS;
    info->setName(info->host, "TRV Encoding Sample");
    if (info->setDescription)
        info->setDescription(info->host, "Sample TRV Card Encoding Plugin dll. Encoding TRV Card");
    return 0;
}

LFTAG_EXPORT int32_t GetPluginCardData(PluginCardTypes *cardTypes)
{
    if (!KALVIO_PLUGIN_RECORD_OK(cardTypes) || !cardTypes->addCardType)
        return -1;
    for (const CPlugin_lftagApp::CardType &card : CPlugin_lftagApp::CardTypes)
        cardTypes->addCardType(cardTypes->host, card.listText);
    return 0;
}

LFTAG_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    if (!KALVIO_PLUGIN_RECORD_OK(data) || data->inputCount < 0 || data->inputCount > KALVIO_PLUGIN_MAX_ITEMS
        || data->outputCount < 0 || data->outputCount > KALVIO_PLUGIN_MAX_ITEMS)
        return PLUGIN_GENERAL_FAIL;
    PluginResultCode result = PLUGIN_GENERAL_FAIL;
    try {
        if (!g_app)
            g_app = std::make_unique<CPlugin_lftagApp>();
        result = g_app->StartPlugin(data);
    } catch (...) {
        result = PLUGIN_GENERAL_FAIL;
    }
    if (completion)
        completion(context, result);
    return result;
}

LFTAG_EXPORT PluginResultCode EndPlugin(void)
{
    const int result = g_app ? g_app->EndPlugin() : 0;
    g_app.reset();
    return result;
}
