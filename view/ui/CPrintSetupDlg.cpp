/*
 * Changes the printer settings of a design. run() looks up a printer for the design's record, has
 * its driver prepare the settings, shows them in the dialog and applies the choice through
 * PrinterSettingCommand. Each stage needs the one before it, so a printer not found, a failed
 * preparation or a cancel ends the run before the new choice is applied. The caller's afterChange
 * runs last, and only if applying succeeded.
 */
#include "CPrintSetupDlg.h"

#include "printer/design/PrinterSettingSteps.h"
#include "view/DesignViewModel.h"
#include "view/ui/PrinterDialogParts.h"

#include "document/DesignState.h"
#include "document/DocDevMode.h"
#include "printer/PrtUtils.h"

#include "foundation/controls/ui/DialogRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

CPrintSetupDlg::CPrintSetupDlg(const DocDevMode &design, QWidget *parent)
    : CBaseDialog(parent)
    , m_printers(new QComboBox(this))
    , m_orientation(new QComboBox(this))
{
    setObjectName(QStringLiteral("PrintSetupDlg"));
    setWindowTitle(tr("Print Setup"));
    PrinterDialogParts::fillPrinters(*m_printers, design.deviceName());
    m_orientation->addItems({tr("Portrait"), tr("Landscape")});
    // Orientation 1 is portrait; other values show as landscape. choice() maps the list index back
    // to 1 or 2.
    m_orientation->setCurrentIndex(design.orientation() == 1 ? 0 : 1);

    auto *form = new QFormLayout;
    form->addRow(tr("Printer"), m_printers);
    form->addRow(tr("Orientation"), m_orientation);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // One row per page, in the order use, side, ribbon; the loop below reads the columns by these
    // positions.
    const int values[2][3] = {{design.pc1Use(), design.pc1Side(), design.pc1Ribbon()},
                              {design.pc2Use(), design.pc2Side(), design.pc2Ribbon()}};
    for (int page = 0; page < 2; ++page) {
        auto *group = new QGroupBox(page == 0 ? tr("Card 1") : tr("Card 2"), this);
        auto *pageForm = new QFormLayout(group);
        m_use[page] = new QCheckBox(tr("Print this card"), group);
        m_side[page] = new QComboBox(group);
        m_side[page]->addItems({tr("Front"), tr("Back"), tr("Both Sides")});
        m_ribbon[page] = new QSpinBox(group);
        // The range comes before the value, and the spin box pulls a value outside it to the
        // nearest end: 40 would show as 31.
        m_ribbon[page]->setRange(0, 31);
        m_use[page]->setChecked(values[page][0] == 1);
        // The list index is the side value itself: 0 front, 1 back, 2 both. Clamping keeps an odd
        // record from leaving the list without a selection.
        m_side[page]->setCurrentIndex(std::clamp(values[page][1], 0, 2));
        m_ribbon[page]->setValue(values[page][2]);
        pageForm->addRow(m_use[page]);
        pageForm->addRow(tr("Sides"), m_side[page]);
        pageForm->addRow(tr("Ribbon"), m_ribbon[page]);
        layout->addWidget(group);
    }
    QDialogButtonBox *buttons = PrinterDialogParts::okCancelButtons(*this, tr("OK"), tr("Cancel"));
    layout->addWidget(buttons);
}

// Reads the controls back with the same encodings the constructor used. The defaults are not
// filled here, because only run() knows which printer was found.
PrinterSettingCommand::Choice CPrintSetupDlg::choice() const
{
    PrinterSettingCommand::Choice choice;
    choice.printer = m_printers->currentText();
    choice.orientation = m_orientation->currentIndex() == 0 ? 1 : 2;
    for (int page = 0; page < 2; ++page)
        choice.pages[page] = {m_use[page]->isChecked(), m_side[page]->currentIndex(), m_ribbon[page]->value()};
    return choice;
}

namespace PrintSetupDialog {

void run(DesignViewModel &model, QWidget *owner, const std::function<void()> &afterChange)
{
    const DocDevMode &record = model.state().DocDevModeRecord;
    // A design whose printer is gone opens the dialog on the maker's defaults.
    const std::optional<PrinterSettingSteps::FoundPrinter> found =
        PrinterSettingSteps::FindSettingPrinter(record.deviceName(), record);
    DesignDriverSettings &driver = model.driverSettings();
    // Without a printer there are no settings to start from, so the run ends before the dialog
    // opens.
    if (!found)
        return;
    // The dialog starts from the design's settings as the printer's driver took them.
    const std::optional<DocDevMode> prepared =
        PrinterSettingCommand::PrepareDriver(model, found->name, found->defaults.value_or(record), driver);
    if (!prepared)
        return;
    CPrintSetupDlg dialog(*prepared, owner);
    // A cancelled setup leaves the design as it was (saved to its file).
    if (DialogRunner<CPrintSetupDlg>::exec(dialog) != QDialog::Accepted)
        return;
    PrinterSettingCommand::Choice choice = dialog.choice();
    // The defaults belong to the printer that was found, so they go along only if the chosen
    // printer has the same base name. After a switch to a different one, the choice carries none.
    if (found->defaults && PrtUtils::GetPrinterBaseName(choice.printer) == PrtUtils::GetPrinterBaseName(found->name))
        choice.defaults = found->defaults;
    // The settings are applied first, even with no callback. An empty afterChange is skipped, as
    // calling it would throw.
    if (PrinterSettingCommand::SetPrinterSetting(model, choice, driver) && afterChange)
        afterChange();
}

void setRunner(std::function<int(CPrintSetupDlg &)> run)
{
    DialogRunner<CPrintSetupDlg>::set(std::move(run));
}

} // namespace PrintSetupDialog
