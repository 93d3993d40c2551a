// The signature pad plug-in: plugin/User/Plugin_sigpad.so. The operator signs on the
// signing surface; the picture handed back is the 8-bit bitmap "sign.bmp".

#include "CSigDlg.h"

#include "plugins/api/KalvioPlugin.h"
#include "plugins/api/PluginEntryPoints.h"
#include "plugins/devicekit/SnapImageFolder.h"

#include <QApplication>
#include <QFile>

#define SIGPAD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

SnapImageFolder &imageFolder()
{
    static SnapImageFolder folder;
    return folder;
}

PluginResultCode runSignature(PluginData *data)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return PLUGIN_GENERAL_FAIL;
    CSigDlg dialog(imageFolder().path(), QStringLiteral("sign.bmp"), QApplication::activeWindow());
    if (!dialog.padFound())
        return PLULGIN_F_DEVICE_NOT_READY;
    if (dialog.exec() != QDialog::Accepted)
        return PLULGIN_F_USER_CANCEL;
    // OK is reached only by a saved signature, so its path always goes back.
    if (data->setImagePath)
        data->setImagePath(data->host, QFile::encodeName(dialog.imagePath()).constData());
    return PLUGIN_SUCCESS;
}

} // namespace

SIGPAD_EXPORT int32_t GetPluginInfo(PluginInfo *info)
{
    return PluginEntryPoints::describe(info, KALVIO_PLUGIN_TYPE_SIGNATURE, "Signature Pad Sample");
}

SIGPAD_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    return PluginEntryPoints::run(completion, context, data, PLUGIN_GENERAL_FAIL, &runSignature);
}

SIGPAD_EXPORT PluginResultCode EndPlugin(void)
{
    imageFolder().remove();
    return PLUGIN_SUCCESS;
}
