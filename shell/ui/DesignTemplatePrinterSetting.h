#pragma once

// The template wizard's printer choice applied to the design the view shows, through
// the design's driver settings.

#include "shell/templates/TemplatePrinterSetting.h"
#include "view/DesignViewModel.h"
#include "view/printing/TemplatePrinterChoice.h"

#include "foundation/ProgramLog.h"

class DesignTemplatePrinterSetting : public TemplatePrinterSetting
{
public:
    explicit DesignTemplatePrinterSetting(DesignViewModel &model) : m_model(model) {}

    bool SetPrinterSetting(const QString &printerName, int cardLayoutPreset, int *failed) override
    {
        DesignDriverSettings *driver = m_model.driverSettings();
        if (!driver)
            Utils::WriteLog(u"CDView::SetPrinterSetting", u"no driver settings in this build");
        const bool applied = driver && TemplatePrinterChoice::apply(m_model, printerName, cardLayoutPreset, *driver);
        if (!applied && failed)
            *failed = 1;
        return applied;
    }

private:
    DesignViewModel &m_model;
};
