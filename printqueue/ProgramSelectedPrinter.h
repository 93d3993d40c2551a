#pragma once

// The print engines' view of the printer the operator chose last in the printer
// selection dialog.

#include "PrintEnginePorts.h"

#include "printer/SelectedPrinterText.h"

class ProgramSelectedPrinter : public SelectedPrinterSource
{
public:
    QString selectedPrinterText() const override { return g_selectedPrinterText.copy(); }
};
