// The main frame's database print: the printer choice and the hand-over to the print
// manager.

#include "CMainFrame.h"

#include "database/CVantaDB.h"
#include "printer/CDocDevManager.h"
#include "printer/ui/CSelPrinterDlg.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"

namespace {

// The record grid while the database view has none: nothing to print.
class NoRecordGrid : public PrintGridRows
{
public:
    int rowCount() const override { return 0; }
    int selectedCount() const override { return 0; }
    QList<int> selectedRows() const override { return {}; }
    uint32_t rowBackColor(int) const override { return 0xFFFFFF; }
    void setRowSelected(int) override {}
};

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

} // namespace

int CMainFrame::SelectPrinter()
{
    PrinterSelectionHost host;
    host.readNetworkList = [] { return GetIniString(QStringLiteral("IPLIST"), QStringLiteral("IPLIST"), QString()); };
    // The settings file is synced, long on a busy disk: the window is served meanwhile.
    host.writeNetworkList = [](const QString &list) {
        RunOffGuiThread([&list] { WriteIniString(QStringLiteral("IPLIST"), QStringLiteral("IPLIST"), list); });
    };
    host.manager = m_parts.printManager->access();
    host.designPrinter = g_docDevManager.m_globalDocDevMode.deviceName();
    // The project's card states decide: a card waiting or at a printer is never sent
    // again, on that printer or another.
    host.cardOfRow = [states = theVantaDB.cardStates()](int row, bool shownMarked) {
        using RowCard = PrinterSelectionHost::RowCard;
        const CardStates::Card card = states->cardOf(theVantaDB.GetRecordIndex(row), shownMarked);
        switch (card.kind) {
        case CardStates::Kind::Waiting:
        case CardStates::Kind::AtPrinter:
            return RowCard{RowCard::Kind::Waiting, card.line};
        case CardStates::Kind::Printed:
        case CardStates::Kind::Held:
            return RowCard{RowCard::Kind::Printed, {}};
        default:
            return RowCard{RowCard::Kind::Printable, {}};
        }
    };
    CSelPrinterDlg dialog(host, this);

    NoRecordGrid noGrid;
    PrintGridRows *grid = m_parts.records->printGridRows();
    const int result = dialog.InitCheck(grid ? *grid : noGrid);
    // Told before anything else: the operator learns where they wait and how to take
    // them out, whether or not other cards print now.
    if (!dialog.waitingCards().isEmpty())
        Prompts::show(PromptKind::Error, QStringLiteral("CARDS_WAITING_AT_PRINTER"),
                      {dialog.waitingCards().join(u'\n')});
    const auto refuse = [](const char *key) {
        Prompts::show(PromptKind::Error, QString::fromLatin1(key));
        return IDCANCEL;
    };
    switch (result) {
    case PrinterSelection::ListFailed:
        return refuse("M0036");
    case PrinterSelection::NoPrinterFound:
        if (host.readNetworkList().isEmpty())
            return refuse("M0035");
        break;
    case PrinterSelection::NothingToPrint:
        return refuse("M0050");
    case PrinterSelection::AllPrinted:
        return refuse("M0001");
    case PrinterSelection::AllWaiting:
        return IDCANCEL;
    default:
        break;
    }
    return SelectPrinterDialog::run(dialog) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CMainFrame::OnPrintRecords()
{
    if (SelectPrinter() != IDOK)
        return;
    // Confirm began the busy state for the print run; without a manager to run it,
    // nothing else would end it.
    if (PrintManagerAccess *manager = m_parts.printManager->access()) {
        manager->PrintProcess();
        return;
    }
    Utils::WriteLog(u"CMainFrame::OnPrintRecords", u"no print manager: the print run does not start");
    BusyState::instance().end();
}
