// The LF tag encoding plug-in: plugin/User/Plugin_lftag.so, over the LF reader library
// in plugin/additional/.

#include "CPlugin_lftagApp.h"

#include "plugins/api/PluginEntryPoints.h"

#include <memory>

// C linkage keeps the names unmangled and default visibility exports them, so the host can look
// the entry points up by name.
#define LFTAG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Lives from the first StartPlugin to EndPlugin, because it holds the reader handle between the
// two calls.
std::unique_ptr<CPlugin_lftagApp> g_app;

} // namespace

LFTAG_EXPORT int32_t GetPluginInfo(PluginInfo *info)
{
    return PluginEntryPoints::describe(info, KALVIO_PLUGIN_TYPE_CONTACTLESS, "TRV Encoding Sample",
                                       "Sample TRV Card Encoding Plugin dll. Encoding TRV Card");
}

LFTAG_EXPORT int32_t GetPluginCardData(PluginCardTypes *cardTypes)
{
    const auto &types = CPlugin_lftagApp::CardTypes;
    // Keep the order of CardTypes: ResetDevice looks the chosen index up in that same table.
    return PluginEntryPoints::addCardTypes(cardTypes, {types[0].listText, types[1].listText, types[2].listText});
}

LFTAG_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    return PluginEntryPoints::run(completion, context, data, PLUGIN_GENERAL_FAIL, [](PluginData *record) {
        if (!g_app)
            g_app = std::make_unique<CPlugin_lftagApp>();
        return g_app->StartPlugin(record);
    });
}

LFTAG_EXPORT PluginResultCode EndPlugin(void)
{
    // The result is taken before the object goes; without a started job it is 0.
    const int result = g_app ? g_app->EndPlugin() : 0;
    g_app.reset();
    return result;
}
