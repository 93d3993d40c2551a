/*
 * Fills the printer combo from the spooler and builds a button box already wired to its dialog.
 */
#include "PrinterDialogParts.h"

#include "simulators/spooler/Spooler.h"
#include "printer/PrtUtils.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace PrinterDialogParts {

void fillPrinters(QComboBox &printers, const QString &designPrinter)
{
    int preselected = 0;
    for (const SpoolerPrinter &printer : Spooler::instance().printers()) {
        // The count before adding is the index this printer will get: with two entries listed, a
        // match becomes index 2. If several names share the base name, the last one wins.
        if (PrtUtils::GetPrinterBaseName(printer.name) == designPrinter)
            preselected = printers.count();
        printers.addItem(printer.name);
    }
    // An empty list has no index 0, so -1 leaves nothing selected.
    printers.setCurrentIndex(printers.count() ? preselected : -1);
    printers.setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

QDialogButtonBox *okCancelButtons(QDialog &dialog, const QString &okText, const QString &cancelText)
{
    // The dialog is the parent and deletes the box.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(okText);
    buttons->button(QDialogButtonBox::Cancel)->setText(cancelText);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace PrinterDialogParts
