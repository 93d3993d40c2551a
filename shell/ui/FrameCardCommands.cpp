#include "FrameCardCommands.h"

#include "database/CVantaDB.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CardGridPage.h"

#include "shell/core/CommandRouter.h"

#include <QWidget>

namespace FrameCardCommands {

namespace {

std::function<void(CAddCardDlg &)> &dialogRunner()
{
    static std::function<void(CAddCardDlg &)> runner;
    return runner;
}

} // namespace

void setDialogRunnerForTests(std::function<void(CAddCardDlg &)> runner)
{
    dialogRunner() = std::move(runner);
}

void registerCommands(CommandMap &commands, QWidget *frame)
{
    commands.add(ID_ADD_CARD, [frame] {
        // Without a project's card table there is no record to add to.
        if (theVantaDB.m_tableFields.isEmpty())
            return;
        // The dialog's result is not used: the record grid shows what was added.
        VantaDBCardGridPage page(theVantaDB);
        CAddCardDlg dialog(theVantaDB, page, frame);
        if (dialogRunner())
            dialogRunner()(dialog);
        else
            dialog.exec();
    });
}

} // namespace FrameCardCommands
