#pragma once

// "Print Setup" of the design: the printer, the card's orientation, and for each of the
// two pages whether it prints, which sides and with which ribbon.

#include "view/printing/PrinterSettingCommand.h"

#include "foundation/controls/ui/CBaseDialog.h"

#include <functional>

class DesignViewModel;
class DocDevMode;
class QCheckBox;
class QComboBox;
class QSpinBox;

class CPrintSetupDlg : public CBaseDialog
{
    Q_OBJECT

public:
    CPrintSetupDlg(const DocDevMode &design, QWidget *parent = nullptr);

    PrinterSettingCommand::Choice choice() const;
    QComboBox *printerList() const { return m_printers; }
    QComboBox *orientationList() const { return m_orientation; }
    QCheckBox *useBox(int page) const { return m_use[page]; }
    QComboBox *sideList(int page) const { return m_side[page]; }
    QSpinBox *ribbonBox(int page) const { return m_ribbon[page]; }

private:
    QComboBox *m_printers;
    QComboBox *m_orientation;
    QCheckBox *m_use[2];
    QComboBox *m_side[2];
    QSpinBox *m_ribbon[2];
};

namespace PrintSetupDialog {
// Command 57606: the dialog, then the settings. Tests replace the modal run.
void run(DesignViewModel &model, QWidget *owner, const std::function<void()> &afterChange);
void setRunner(std::function<int(CPrintSetupDlg &)> runner);
} // namespace PrintSetupDialog
