#include "FrameCardCommands.h"

#include "FrameParts.h"
#include "ProgramCardCapture.h"

#include "database/CVantaDB.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CModifyCardDlg.h"

#include "database/ui/CardGridPage.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include "shell/core/CommandRouter.h"

#include <QWidget>

namespace FrameCardCommands {

namespace {

std::function<void(CAddCardDlg &)> &dialogRunner()
{
    static std::function<void(CAddCardDlg &)> runner;
    return runner;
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

void setEditRunnerForTests(std::function<void(CModifyCardDlg &)> runner)
{
    editRunner() = std::move(runner);
}

void OnAddCard(QWidget *frame, RecordPane *records)
{
    // Without a project's card table there is no record to add to.
    if (theVantaDB.m_tableFields.isEmpty())
        return;
    CardGridPage *page = records ? records->cardGridPage() : nullptr;
    if (!page) {
        Utils::WriteLog(u"CMainFrame::OnAddCard", u"no record grid: the database view does not exist");
        return;
    }
    // The dialog's result is not used: the record grid shows what was added.
    ProgramCardCapture capture;
    CAddCardDlg dialog(theVantaDB, *page, frame, &capture);
    if (dialogRunner())
        dialogRunner()(dialog);
    else
        dialog.exec();
}

void OnModifyCard(QWidget *frame, RecordPane *records)
{
    CardGridPage *page = records ? records->cardGridPage() : nullptr;
    if (!page) {
        Utils::WriteLog(u"CMainFrame::OnModifyCard", u"no record grid: the database view does not exist");
        return;
    }
    // The grid's own selection: the manager's copy is only taken at a reload.
    const QList<int> selected = page->selectedRows();
    if (selected.size() >= 2) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0047"));
        return;
    }
    if (selected.isEmpty() || selected.front() <= 1) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0050"));
        return;
    }
    // The dialog edits the current row: the selected record's.
    if (page->currentRow() != selected.front())
        page->selectRow(selected.front());
    ProgramCardCapture capture;
    CModifyCardDlg dialog(theVantaDB, *page, frame, &capture);
    if (editRunner())
        editRunner()(dialog);
    else
        dialog.exec();
}

void registerCommands(CommandMap &commands, QWidget *frame, RecordPane *records)
{
    commands.add(ID_ADD_CARD, [frame, records] { OnAddCard(frame, records); });
    commands.add(ID_MODIFY_CARD, [frame, records] { OnModifyCard(frame, records); });
}

} // namespace FrameCardCommands
