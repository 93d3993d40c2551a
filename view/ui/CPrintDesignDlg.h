#pragma once

// "Print": the printer for the design (the spooler's printers, the design's own
// preselected) and the range of pages, one page per card side.

#include "view/DesignPrintCommand.h"

#include "foundation/controls/ui/CBaseDialog.h"

#include <functional>

class DesignViewModel;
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
// Command 57607: the dialog, then the print. Tests replace the modal run.
void run(DesignViewModel &model, QWidget *owner);
void setRunner(std::function<int(CPrintDesignDlg &)> runner);
// A laser design prints through the print queue's Print & Continue; empty while the
// program has no print manager.
void setLaserPrint(std::function<void()> print);
} // namespace PrintDesignDialog
