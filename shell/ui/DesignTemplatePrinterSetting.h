#pragma once

// The template wizard's printer choice applied to the design the view shows, through
// the design's driver settings.

#include "shell/templates/TemplatePrinterSetting.h"
#include "view/DesignViewModel.h"
#include "view/printing/TemplatePrinterChoice.h"

class DesignTemplatePrinterSetting : public TemplatePrinterSetting
{
public:
    explicit DesignTemplatePrinterSetting(DesignViewModel &model) : m_model(model) {}

    bool SetPrinterSetting(const QString &printerName, int cardLayoutPreset, int *failed) override
    {
        const bool applied =
            TemplatePrinterChoice::apply(m_model, printerName, cardLayoutPreset, m_model.driverSettings());
        if (!applied && failed)
            *failed = 1;
        return applied;
    }

private:
    DesignViewModel &m_model;
};
