#pragma once

// The capture plug-ins as the card dialogs use them: the camera capture plug-in and the
// project's chosen capture plug-in, each run as one job (ready, start, release) whose
// failure the plug-in host shows. The program's version goes to the plug-in manager;
// tests script the pictures.

#include <QString>

class CardCapture
{
public:
    virtual ~CardCapture() = default;
    // The project's capture plug-in; empty when none is chosen.
    virtual QString capturePluginName() = 0;
    // One job of the camera plug-in (camera true) or of the named plug-in, working in
    // the folder: the picture file it produced; empty when it was cancelled or failed
    // (a failure has been shown, a cancel shows nothing).
    virtual QString capture(bool camera, const QString &pluginName, const QString &workFolder) = 0;
};
