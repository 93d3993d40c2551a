#pragma once

// Applies a chosen printer to the open design without the print setup dialog: the
// printer becomes the current printer, and the card layout (1 landscape single-sided,
// 2 portrait single-sided, 3 landscape double-sided, 4 portrait double-sided) sets the
// page orientation and sides. The design view's printer setting supplies it; the
// template creation only calls it. False (failed set to 1) after any failure, which it
// has reported itself.

#include <QString>

class TemplatePrinterSetting
{
public:
    virtual ~TemplatePrinterSetting() = default;
    virtual bool SetPrinterSetting(const QString &printerName, int cardLayoutPreset, int *failed) = 0;
};
