/*
 * Runs a capture through the plug-in manager and returns the image's path, or an empty string when
 * any step gives a nonzero result.
 */
#include "ProgramCardCapture.h"

#include "encoding/CPluginManager.h"
#include "encoding/EncodingData.h"

QString ProgramCardCapture::capturePluginName()
{
    return thePluginManager.m_captureName;
}

QString ProgramCardCapture::capture(bool camera, const QString &pluginName, const QString &workFolder)
{
    EncodingData data;
    PluginResultCode result = 0;
    if (camera) {
        PluginEntry *entry = &thePluginManager.m_defaultCapture;
        // A plug-in is started and released only after it reported ready. The release also runs
        // after a failed start, and its code counts only if the start succeeded, so the first
        // error is the one shown.
        result = thePluginManager.PluginReady(entry, workFolder);
        if (result == 0) {
            result = CPluginManager::PluginStart(entry, &data);
            const PluginResultCode released = CPluginManager::PluginRelease(entry);
            if (result == 0)
                result = released;
        }
        CPluginManager::ShowPluginError(result);
    } else {
        result = thePluginManager.runCaptureJob(pluginName, workFolder, data);
    }
    return result == 0 ? data.imagePath : QString();
}
