#pragma once

// The Object Property command of the design view (double click, Alt+Enter, the ribbon
// and the context menu): the dialog over the selection, its Preview and OK answered
// by the view through WM_OBJPROP_APPLY.

#include "document/CardUnits.h"

#include <functional>

class CObjPropDlg;
class DesignViewModel;
class QWidget;
class WindowMessage;

namespace ObjectPropertiesCommand {

// Runs the dialog modally; tests replace it and press the buttons themselves.
using DialogRunner = std::function<int(CObjPropDlg &)>;
void setDialogRunner(DialogRunner runner);

// view: the window that receives the dialog's applies and owns the dialog.
// postCommand: a command routed to the view after OK (Set As Default).
void run(DesignViewModel &model, QWidget *view, std::function<void(int)> postCommand);

// The view's answer to the dialog's WM_OBJPROP_APPLY; false for any other message.
bool handleMessage(DesignViewModel &model, WindowMessage &message);

// The design view's resolution the dialog's lengths convert at.
inline constexpr int DotsPerInch = CardUnits::DotsPerInch;

} // namespace ObjectPropertiesCommand
