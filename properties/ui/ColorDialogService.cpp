/*
 * Supplies the colour dialog in use: the installed service, or a QColorDialog wrapper when none is
 * set.
 */
#include "ColorDialogService.h"

#include <QColorDialog>

namespace {

class QtColorDialogService : public ColorDialogService
{
public:
    std::optional<COLORREF> chooseColor(QWidget *parent, COLORREF initial) override
    {
        // COLORREF keeps red in the lowest byte, unlike QRgb, so the parts are converted one by
        // one.
        QColorDialog dialog(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QColor c = dialog.selectedColor();
        return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
    }
};

// Not owned: a service must outlive its installation.
ColorDialogService *g_installed = nullptr;

} // namespace

namespace ColorDialogs {

void install(ColorDialogService *service)
{
    g_installed = service;
}

ColorDialogService &installed()
{
    static QtColorDialogService systemDialog;
    return g_installed ? *g_installed : systemDialog;
}

} // namespace ColorDialogs
