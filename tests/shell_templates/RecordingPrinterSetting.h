#pragma once

// The printer choice of a new project, recorded: the printer and card layout it was
// asked to apply, and the answer it was told to give.

#include "shell/templates/TemplatePrinterSetting.h"

#include <QString>

class RecordingPrinterSetting : public TemplatePrinterSetting
{
public:
    bool SetPrinterSetting(const QString &printerName, int preset, int *failed) override
    {
        printer = printerName;
        layout = preset;
        *failed = succeed ? 0 : 1;
        return succeed;
    }
    QString printer;
    int layout = 0;
    bool succeed = true;
};
