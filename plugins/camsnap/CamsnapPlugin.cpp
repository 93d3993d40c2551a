// The camera capture plug-in, the program's default capture plug-in:
// plugin/Plugin_camsnap.so. The picture handed back is "image_capture.jpg" in the
// plug-in's private image folder; the host copies it before EndPlugin.

#include "CDlgCapture.h"
#include "CamsnapLog.h"
#include "FrameSource.h"

#include "plugins/api/KalvioPlugin.h"
#include "plugins/api/PluginEntryPoints.h"
#include "plugins/devicekit/SnapImageFolder.h"

#include <QApplication>
#include <QFile>

#define CAMSNAP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Made on the first call and shared from then on, so EndPlugin works on the same folder that
// runCapture() gave to the dialog.
SnapImageFolder &imageFolder()
{
    static SnapImageFolder folder;
    return folder;
}

PluginResultCode runCapture(PluginData *data)
{
    // A widget dialog needs a QApplication; in a host with none, or with only a QCoreApplication,
    // the job fails before a dialog is built.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return PLULGIN_F_CAMERA_FAIL;
    CDlgCapture dialog(imageFolder().path(), FrameSource::create(), QApplication::activeWindow());
    // exec() is skipped when no camera delivers, and the job then ends like one whose camera was
    // lost later.
    const int result = dialog.OnInitDialog() ? dialog.exec() : int(CDlgCapture::CameraFailed);
    if (result == QDialog::Accepted) {
        CamsnapLog::write(QStringLiteral("Dlg Close Success !!"));
        // path() ends with '/', so the file name is appended as it is.
        const QString path = imageFolder().path() + dialog.savedFileName();
        // The encoded path is a temporary that lives only until this call returns, so a host that
        // needs it longer must copy it inside the call.
        if (data->setImagePath)
            data->setImagePath(data->host, QFile::encodeName(path).constData());
        CamsnapLog::write(QStringLiteral(" IMG Path = %1").arg(path));
        return PLUGIN_SUCCESS;
    }
    if (result == QDialog::Rejected) {
        CamsnapLog::write(QStringLiteral("User Cancel"));
        return PLULGIN_F_USER_CANCEL;
    }
    // CameraFailed (3) and SaveFailed (4) both end here; the log line tells them apart, the result
    // code does not.
    CamsnapLog::write(QStringLiteral("res = %1").arg(result));
    return PLULGIN_F_CAMERA_FAIL;
}

} // namespace

CAMSNAP_EXPORT int32_t GetPluginInfo(PluginInfo *info)
{
    return PluginEntryPoints::describe(info, KALVIO_PLUGIN_TYPE_PICTURE, "camsnap", "camsnap dll. Capture Use Camera");
}

CAMSNAP_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    return PluginEntryPoints::run(completion, context, data, PLULGIN_F_CAMERA_FAIL, &runCapture);
}

CAMSNAP_EXPORT PluginResultCode EndPlugin(void)
{
    imageFolder().remove();
    return PLUGIN_SUCCESS;
}
