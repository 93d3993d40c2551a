#pragma once

// The system colour dialog as a replaceable service: the colour picker's "More
// Colors..." asks it for a colour, and tests install a scripted one, so no test waits
// on a real modal dialog. Until another service is installed, the full QColorDialog
// is shown.

#include "platform/win/WinTypes.h"

#include <optional>

class QWidget;

class ColorDialogService
{
public:
    virtual ~ColorDialogService() = default;
    // The full colour dialog, any colour allowed, starting at initial; nothing when the
    // operator cancels.
    virtual std::optional<COLORREF> chooseColor(QWidget *parent, COLORREF initial) = 0;
};

namespace ColorDialogs {

// Installs the process-wide service (not owned); nullptr goes back to QColorDialog.
void install(ColorDialogService *service);
ColorDialogService &installed();

} // namespace ColorDialogs
