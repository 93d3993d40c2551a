/*
 * Loads the selection's properties into a shared state, runs the dialog over it, and closes the
 * edit according to the result. While the dialog is open, its apply messages come back through
 * handleMessage(), which uses that same state.
 */
#include "ObjectPropertiesCommand.h"

#include "view/DesignViewModel.h"
#include "view/ObjPropApply.h"

#include "document/DesignState.h"
#include "platform/ui/RibbonBar.h"
#include "platform/win/WindowMessage.h"
#include "properties/ObjPropIds.h"
#include "properties/ObjPropState.h"
#include "properties/ui/CObjPropDlg.h"

#include <QWidget>

namespace ObjectPropertiesCommand {

namespace {

// A function-local static is built on first use, and stays empty until a runner is set.
DialogRunner &runner()
{
    static DialogRunner run;
    return run;
}

} // namespace

void setDialogRunner(DialogRunner run)
{
    runner() = std::move(run);
}

void run(DesignViewModel &model, QWidget *view, std::function<void(int)> postCommand)
{
    DesignState &st = model.state();
    if (st.SelectionList.empty())
        return;
    ObjPropState &state = ObjPropState::current();
    ObjPropApply::begin(model, state, DotsPerInch);
    // The colour pickers show the ribbon's icons.
    const RibbonBar *ribbon = view ? view->window()->findChild<RibbonBar *>() : nullptr;
    int result = 0;
    {
        // The block destroys the dialog before finish() runs.
        CObjPropDlg dialog(state, view, std::move(postCommand), ribbon ? &ribbon->icons() : nullptr,
                           st.SelectedTypeBits, view);
        result = runner() ? runner()(dialog) : dialog.exec();
    }
    // 1 is QDialog::Accepted; any other result finishes as not accepted.
    ObjPropApply::finish(model, result == 1);
}

bool handleMessage(DesignViewModel &model, WindowMessage &message)
{
    if (message.id() != ObjPropIds::WM_OBJPROP_APPLY)
        return false;
    // The message carries the mask's address, so the mask must still exist when this runs. A null
    // one applies nothing but is still answered.
    const auto *mask = reinterpret_cast<const ObjPropMask *>(message.wParam());
    if (mask)
        ObjPropApply::apply(model, *mask, ObjPropState::current().Values, DotsPerInch);
    return message.reply(0);
}

} // namespace ObjectPropertiesCommand
