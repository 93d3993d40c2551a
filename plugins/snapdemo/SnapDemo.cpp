// Snapdemo: a capture plug-in that hands back the stored photo plugin/face.bmp of the
// program folder, from a worker thread like a camera would.

#include "plugins/democapture/DemoCapture.h"

#include <dlfcn.h>

#include <string>

#define SNAPDEMO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The library's path without its last two parts: the plug-in folder above
// plugin/Default/.
std::string imageFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void *>(&imageFolder), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    for (int part = 0; part < 2; ++part) {
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return {};
        path.erase(slash);
    }
    return path + '/';
}

int32_t handBackPhoto(std::string &picturePath)
{
    // Whether or not the file is there: the host's copy tells.
    picturePath = imageFolder() + "face.bmp";
    return PLUGIN_SUCCESS;
}

DemoCapture &capture()
{
    static DemoCapture instance(&handBackPhoto);
    return instance;
}

} // namespace

SNAPDEMO_EXPORT int32_t GetPluginInfo(PluginInfo *info)
{
    return describeDemoCapture(info, "Snapdemo Plugin", nullptr);
}

SNAPDEMO_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    return capture().start(completion, context, data);
}

SNAPDEMO_EXPORT PluginResultCode EndPlugin(void)
{
    capture().stop();
    return PLUGIN_SUCCESS;
}
