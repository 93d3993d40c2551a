#include "FrameCardCommands.h"

#include "ProgramCardCapture.h"

#include "database/CVantaDB.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CModifyCardDlg.h"

#include "foundation/PromptService.h"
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

CardPrintHandOver *&printHandOver()
{
    static CardPrintHandOver *print = nullptr;
    return print;
}

std::function<void(CModifyCardDlg &)> &editRunner()
{
    static std::function<void(CModifyCardDlg &)> runner;
    return runner;
}

} // namespace

void setDialogRunnerForTests(std::function<void(CAddCardDlg &)> runner)
{
    dialogRunner() = std::move(runner);
}

void setPrintHandOver(CardPrintHandOver *print)
{
    printHandOver() = print;
}

void setEditRunnerForTests(std::function<void(CModifyCardDlg &)> runner)
{
    editRunner() = std::move(runner);
}

void OnModifyCard(QWidget *frame)
{
    const QList<int> &selected = theVantaDB.m_selectedRows;
    if (selected.size() >= 2) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0047"));
        return;
    }
    if (selected.isEmpty() || selected.front() <= 1) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0050"));
        return;
    }
    VantaDBCardGridPage page(theVantaDB);
    ProgramCardCapture capture;
    CModifyCardDlg dialog(theVantaDB, page, frame, &capture, printHandOver());
    if (editRunner())
        editRunner()(dialog);
    else
        dialog.exec();
}

void registerCommands(CommandMap &commands, QWidget *frame)
{
    commands.add(ID_ADD_CARD, [frame] {
        // Without a project's card table there is no record to add to.
        if (theVantaDB.m_tableFields.isEmpty())
            return;
        // The dialog's result is not used: the record grid shows what was added.
        VantaDBCardGridPage page(theVantaDB);
        ProgramCardCapture capture;
        CAddCardDlg dialog(theVantaDB, page, frame, &capture, printHandOver());
        if (dialogRunner())
            dialogRunner()(dialog);
        else
            dialog.exec();
    });
    commands.add(ID_MODIFY_CARD, [frame] { OnModifyCard(frame); });
}

} // namespace FrameCardCommands
