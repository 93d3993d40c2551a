/*
 * Takes a database print from the grid's rows to a request handed to the print manager. InitCheck
 * comes first, because it stores the rows and the merged device list that the other steps work
 * from. InitPrinterList turns that device list, the print windows and the stored network list into
 * the offered entries, and Confirm checks the operator's choice, extends the network list and
 * passes the rows on. The rules for cutting, ranking and listing entries are free functions that
 * keep no state, so their results depend on their arguments alone.
 */
#include "PrinterSelection.h"

#include "PrtUtils.h"
#include "SdkDeviceText.h"
#include "SdkTables.h"
#include "SelectedPrinterText.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"

#include <memory>

namespace PrinterSelectionRules {

namespace {

// One part of an entry: "Printer  " loses its two trailing blanks, "Connection:(USB 1)]"
// gives "USB 1".
QString partText(const QString &part)
{
    // A part of one character comes back whole, because left() returns the entire string for a
    // negative length.
    if (!part.endsWith(u']'))
        return part.left(part.size() - 2);
    const QStringList pieces = part.split(u':', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QString();
    const QString &last = pieces.last();
    return last.size() < 2 ? QString() : last.mid(1, last.size() - 2);
}

} // namespace

// A part the entry does not have stays an empty string, so an entry without brackets has an empty
// connection and is not taken for a USB one.
EntryParts cutEntry(const QString &entry)
{
    // Runs of "[" cut once; parts after the second are not used.
    const QStringList parts = entry.split(u'[', Qt::SkipEmptyParts);
    EntryParts cut;
    if (!parts.isEmpty())
        cut.name = partText(parts[0]);
    if (parts.size() > 1)
        cut.connection = partText(parts[1]);
    return cut;
}

// One pass ranks the USB entries: an exact name beats a name that starts with the design's, which
// beats the first USB entry found. For the design "P60" and USB names "P31", "P60 X" and "P60",
// chosen moves from the first to the second and ends on the third. Equal ranks keep the earlier
// entry, and an empty design name leaves the first USB entry chosen.
int preselect(const QStringList &entries, const QString &designPrinter)
{
    int chosen = -1;
    QString chosenName;
    // A printer on another connection (the network) named exactly as the design's
    // printer: the one the design was set up for, unless a USB entry is.
    int exactElsewhere = -1;
    for (int i = 0; i < entries.size(); ++i) {
        const EntryParts parts = cutEntry(entries[i]);
        if (!parts.connection.contains(u"USB")) {
            if (exactElsewhere < 0 && !designPrinter.isEmpty() && parts.name == designPrinter)
                exactElsewhere = i;
            continue;
        }
        bool take = false;
        if (chosen < 0)
            take = true;
        else if (chosenName == designPrinter)
            take = false;
        else if (parts.name == designPrinter || chosenName.isEmpty())
            take = true;
        else
            take = !chosenName.startsWith(designPrinter) && parts.name.startsWith(designPrinter);
        if (take) {
            chosen = i;
            chosenName = parts.name;
        }
    }
    // An exact name on another connection gives way only to an equally exact USB entry; a USB
    // entry that merely starts with the design's name loses to it.
    if (exactElsewhere >= 0 && (chosen < 0 || chosenName != designPrinter))
        return exactElsewhere;
    // The answer is 0 for an empty list too, so the caller must check that there are entries
    // before using it as an index.
    return chosen < 0 ? 0 : chosen;
}

// The order matters to preselect, which keeps the earlier of two equally good entries.
QStringList listEntries(const QStringList &windowPrinters, const SdkDeviceList &merged, const QString &networkList)
{
    QStringList entries;
    for (const QString &printer : windowPrinters) {
        if (printer.contains(u"Laser 95"))
            entries.append(printer);
    }
    for (int i = 0; i < SdkDeviceText::usableCount(merged); ++i) {
        const QString device = SdkDeviceText::deviceName(merged.entries[i]);
        if (networkList.isEmpty() || !networkList.contains(device))
            entries.append(device);
    }
    entries.append(networkList.split(u'|', Qt::SkipEmptyParts));
    return entries;
}

QString withNetworkDevices(QString networkList, const SdkDeviceList &merged)
{
    for (int i = 0; i < SdkDeviceText::usableCount(merged); ++i) {
        const QString device = SdkDeviceText::deviceName(merged.entries[i]);
        // The list grows inside the loop, so a device that occurs twice in merged is added once:
        // "A|" with devices A, B and B becomes "A|B|". Nothing is put in front of a new device, so
        // a list that is not empty must already end with "|".
        if (device.isEmpty() || networkList.contains(device) || device.contains(u"USB") || device.contains(u"COM"))
            continue;
        networkList += device + u'|';
    }
    return networkList;
}

} // namespace PrinterSelectionRules

namespace {

void logList(QStringView tag, QStringView heading, const SdkDeviceList &list)
{
    const int count = SdkDeviceText::usableCount(list);
    Utils::WriteLog(tag, heading, count);
    for (int i = 0; i < count; ++i)
        Utils::WriteLog(tag, u"PRINTER = %s", SdkDeviceText::deviceName(list.entries[i]));
}

} // namespace

PrinterSelection::PrinterSelection(PrinterSelectionHost host)
    : m_host(std::move(host))
{
}

int PrinterSelection::InitCheck(PrintGridRows &grid)
{
    using namespace PrinterSelectionRules;
    m_rows.clear();
    m_waiting.clear();
    bool leftOut = false;
    const int rowCount = grid.rowCount();
    if (rowCount <= 2)
        return NothingToPrint;

    using Kind = PrinterSelectionHost::RowCard::Kind;
    const auto examine = [&](int row) {
        const uint32_t colour = grid.rowBackColor(row);
        const bool shownMarked = colour == kPrintedColour || colour == kPrintingColour;
        // The host's verdict on the card overrides the colour, which is only passed to it as a
        // hint.
        const PrinterSelectionHost::RowCard card = m_host.cardOfRow
                                                       ? m_host.cardOfRow(row, shownMarked)
                                                       : PrinterSelectionHost::RowCard{shownMarked ? Kind::Printed : Kind::Printable, {}};
        if (card.kind == Kind::Printable) {
            m_rows.append(row);
            return;
        }
        leftOut = true;
        // A card queued on one printer and again on another would come out twice.
        if (card.kind == Kind::Waiting)
            m_waiting.append(card.line);
    };
    const int selected = grid.selectedCount();
    // Less the two header rows this is a full selection, for example 3 of 5 rows, and it prints
    // from top to bottom; a partial selection keeps the order in which the rows were selected.
    if (selected == rowCount - 2) {
        for (int row = 2; row < rowCount; ++row)
            examine(row);
    } else if (selected > 0) {
        for (int row : grid.selectedRows())
            examine(row);
    } else {
        // Nothing selected: printed rows at the top tell why nothing prints.
        for (int row = 2; row < rowCount && grid.rowBackColor(row) == kPrintedColour; ++row)
            leftOut = true;
    }
    // A waiting card outranks printed ones: one printed and one waiting row give AllWaiting, two
    // printed rows AllPrinted. The waiting lines stay readable through waitingCards().
    if (m_rows.isEmpty())
        return !m_waiting.isEmpty() ? AllWaiting : leftOut ? AllPrinted : NothingToPrint;
    for (int row : m_rows)
        grid.setRowSelected(row);

    // Ended by printReturnValueCheck, so a return added between here and that call would leave the
    // program busy.
    BusyState::instance().begin();
    auto comm2 = std::make_unique<SdkDeviceList>();
    auto comm60 = std::make_unique<SdkDeviceList>();
    GetVantaComm2DeviceList(comm2.get());
    const SdkResult result = g_vantaComm60.call(g_vantaComm60.m_pfnGetDeviceList, comm60.get());

    constexpr QStringView tag = u"CSelPrinterDlg::InitCheck";
    logList(tag, u"FIND PRINTER VantaComm2 = %d", *comm2);
    logList(tag, u"FIND PRINTER VantaComm60 = %d", *comm60);
    m_merged = PrtUtils::MergeDeviceList(*comm2, *comm60);
    logList(tag, u"ALL PRINTER = %d", m_merged);
    printReturnValueCheck(result);
    return result;
}

void PrinterSelection::printReturnValueCheck(int result)
{
    constexpr QStringView tag = u"CSelPrinterDlg::printReturnValueCheck";
    const int count = SdkDeviceText::usableCount(m_merged);
    if (count == 0)
        Utils::WriteLog(tag, u"plist is none");
    for (int i = 0; i < count; ++i)
        Utils::WriteLog(tag, u"plist device item = %d | %s", i, SdkDeviceText::printerName(m_merged.entries[i]));
    // The VantaComm60 result alone decides: when it is not 0, the devices VantaComm2 reported are
    // dropped as well, and InitPrinterList can then offer only print windows and network entries.
    if (result != 0)
        m_merged = SdkDeviceList{};
    BusyState::instance().end();
}

QStringList PrinterSelection::InitPrinterList(int &selected) const
{
    const QString networkList = m_host.readNetworkList ? m_host.readNetworkList() : QString();
    const QStringList windows = m_host.manager ? m_host.manager->printWindowPrinters() : QStringList();
    const QStringList entries = PrinterSelectionRules::listEntries(windows, m_merged, networkList);
    selected = PrinterSelectionRules::preselect(entries, m_host.designPrinter);
    return entries;
}

PrinterSelection::Confirmed PrinterSelection::Confirm(const QString &text)
{
    // Set before the checks, so the text is kept even when the choice turns out empty or is
    // refused.
    g_selectedPrinterText.set(text);
    if (text.isEmpty()) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0021"));
        return Confirmed::Empty;
    }
    // A refusal leaves the rows and the network list untouched, so Confirm can be called again
    // with another choice.
    if (!PrtUtils::IsPrinterMatched(text, m_host.designPrinter))
        return Confirmed::Refused;

    const QString networkList = m_host.readNetworkList ? m_host.readNetworkList() : QString();
    const QString updated = PrinterSelectionRules::withNetworkDevices(networkList, m_merged);
    if (!updated.isEmpty() && m_host.writeNetworkList)
        m_host.writeNetworkList(updated);

    PrintRequest request;
    request.rows = m_rows;
    request.setPrinterName(text);
    if (m_host.manager)
        m_host.manager->setPrintRequest(request);
    else
        Utils::WriteLog(u"CSelPrinterDlg::OnBnClickedConfirm", u"no print manager: the request for %s is not kept", text);
    // The request holds its own copy of the rows; another Confirm without a new InitCheck would
    // hand on a request with no rows.
    m_rows.clear();
    BusyState::instance().begin();
    return Confirmed::Accepted;
}
