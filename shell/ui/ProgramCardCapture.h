#pragma once

// The card dialogs' capture plug-ins through the program's plug-in manager: the camera
// plug-in it keeps loaded and the project's chosen capture plug-in by name.

#include "database/ui/CardCapture.h"

class ProgramCardCapture : public CardCapture
{
public:
    QString capturePluginName() override;
    QString capture(bool camera, const QString &pluginName, const QString &workFolder) override;
};
