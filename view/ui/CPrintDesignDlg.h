#pragma once

// "Print": the printer for the design (the spooler's printers, the design's own
// preselected) and the range of pages, one page per card side.

#include "view/printing/DesignPrintCommand.h"

#include "foundation/controls/ui/CBaseDialog.h"

#include <functional>

class DesignViewModel;
class FrameServices;
class QComboBox;
class QSpinBox;

class CPrintDesignDlg : public CBaseDialog
{
    Q_OBJECT

public:
    CPrintDesignDlg(const QString &designPrinter, int pageCount, QWidget *parent = nullptr);

    DesignPrintCommand::Choice choice() const;
    QComboBox *printerList() const { return m_printers; }
    QSpinBox *fromBox() const { return m_from; }
    QSpinBox *toBox() const { return m_to; }

private:
    QComboBox *m_printers;
    QSpinBox *m_from;
    QSpinBox *m_to;
};

namespace PrintDesignDialog {
// Command 57607: the dialog, then the print; a laser design goes to the print queue.
// Tests replace the modal run.
void run(DesignViewModel &model, QWidget *owner, FrameServices *frame = nullptr);
void setRunner(std::function<int(CPrintDesignDlg &)> runner);
} // namespace PrintDesignDialog
