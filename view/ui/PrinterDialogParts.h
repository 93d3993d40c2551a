#pragma once

// What the Print and Print Setup dialogs share: the printer choice and their button box.

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QString;

namespace PrinterDialogParts {

// Lists the spooler's printers, the design's printer (known by its base name) chosen,
// else the first; the combo fits its longest name.
void fillPrinters(QComboBox &printers, const QString &designPrinter);
// OK and Cancel with the dialog's own captions, accepting and rejecting the dialog.
QDialogButtonBox *okCancelButtons(QDialog &dialog, const QString &okText, const QString &cancelText);

} // namespace PrinterDialogParts
