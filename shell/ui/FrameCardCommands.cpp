#include "FrameCardCommands.h"

#include "FrameParts.h"
#include "ProgramCardCapture.h"

#include "database/CVantaDB.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CModifyCardDlg.h"

#include "database/ui/CardGridPage.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ui/DialogRunner.h"

#include "foundation/commands/CommandRouter.h"

#include <QWidget>

namespace FrameCardCommands {

namespace {

CardPrintHandOver *&printHandOver()
{
    static CardPrintHandOver *print = nullptr;
    return print;
}

// The database view's record grid; nullptr, said in the log, while there is none.
CardGridPage *recordGridOf(RecordPane &records, QStringView command)
{
    CardGridPage *page = records.cardGridPage();
    if (!page)
        Utils::WriteLog(command, u"no record grid: the database view does not exist");
    return page;
}

// Modally, unless a test looks at the dialog instead.
template<typename Dialog>
void installRunner(std::function<void(Dialog &)> runner)
{
    if (!runner) {
        DialogRunner<Dialog>::set({});
        return;
    }
    DialogRunner<Dialog>::set([runner = std::move(runner)](Dialog &dialog) {
        runner(dialog);
        return 0;
    });
}

} // namespace

void setDialogRunnerForTests(std::function<void(CAddCardDlg &)> runner)
{
    installRunner(std::move(runner));
}

void setPrintHandOver(CardPrintHandOver *print)
{
    printHandOver() = print;
}

void setEditRunnerForTests(std::function<void(CModifyCardDlg &)> runner)
{
    installRunner(std::move(runner));
}

void OnAddCard(QWidget *frame, RecordPane &records)
{
    // Without a project's card table there is no record to add to.
    if (theVantaDB.m_tableFields.isEmpty())
        return;
    CardGridPage *page = recordGridOf(records, u"CMainFrame::OnAddCard");
    if (!page)
        return;
    // The dialog's result is not used: the record grid shows what was added.
    ProgramCardCapture capture;
    CAddCardDlg dialog(theVantaDB, *page, frame, &capture, printHandOver());
    DialogRunner<CAddCardDlg>::exec(dialog);
}

void OnModifyCard(QWidget *frame, RecordPane &records)
{
    CardGridPage *page = recordGridOf(records, u"CMainFrame::OnModifyCard");
    if (!page)
        return;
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
    CModifyCardDlg dialog(theVantaDB, *page, frame, &capture, printHandOver());
    DialogRunner<CModifyCardDlg>::exec(dialog);
}

void registerCommands(CommandMap &commands, QWidget *frame, RecordPane &records)
{
    commands.add(ID_ADD_CARD, [frame, &records] { OnAddCard(frame, records); });
    commands.add(ID_MODIFY_CARD, [frame, &records] { OnModifyCard(frame, records); });
}

} // namespace FrameCardCommands
