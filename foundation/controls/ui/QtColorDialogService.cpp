/*
 * Converts the COLORREF to a QColor for Qt's dialog and back again; a cancelled dialog gives an
 * empty optional.
 */
#include "QtColorDialogService.h"

#include <QColorDialog>

std::optional<COLORREF> QtColorDialogService::chooseColor(QWidget *owner, COLORREF initial)
{
    const QColor start(GetRValue(initial), GetGValue(initial), GetBValue(initial));
    const QColor chosen = QColorDialog::getColor(start, owner);
    if (!chosen.isValid())
        return std::nullopt;
    return RGB(BYTE(chosen.red()), BYTE(chosen.green()), BYTE(chosen.blue()));
}
