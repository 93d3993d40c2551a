#pragma once

// The printer choice of a database print, without its window: which record grid rows
// print, the merged device lists of both SDK libraries, the list the operator picks
// from with the entry matching the design's printer preselected, and what Confirm
// writes (the network printer list, the chosen text, the print manager's request).

#include "PrintRequest.h"

#include "simulators/printersdk/SdkTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The record grid as the print command reads it. Rows 0 and 1 are the header rows.
class PrintGridRows
{
public:
    virtual ~PrintGridRows() = default;
    virtual int rowCount() const = 0;
    virtual int selectedCount() const = 0;
    // The selected rows in the order they were selected.
    virtual QList<int> selectedRows() const = 0;
    virtual uint32_t rowBackColor(int row) const = 0; // 0x00BBGGRR
    virtual void setRowSelected(int row) = 0;
};

// What the printer choice reaches around it. The busy state is the program's own.
struct PrinterSelectionHost
{
    // The network printer list, key IPLIST of section IPLIST of the settings file.
    std::function<QString()> readNetworkList;
    std::function<void(const QString &)> writeNetworkList;
    // nullptr while the program has no print manager.
    PrintManagerAccess *manager = nullptr;
    // The printer the design is set up for (its name as the settings record keeps it).
    QString designPrinter;
    // What the card of a grid row's record is, given whether the row shows it marked;
    // unset, a row is judged by its colour alone.
    struct RowCard
    {
        enum class Kind { Printable, Printed, Waiting } kind = Kind::Printable;
        // A waiting card: "Record N: values (printer)".
        QString line;
    };
    std::function<RowCard(int row, bool shownMarked)> cardOfRow;
};

namespace PrinterSelectionRules {

constexpr uint32_t kPrintedColour = 0xC0F4FA;
constexpr uint32_t kPrintingColour = 0x00FF00;

// A list entry cut into the printer's name and its connection ("USB 0001").
struct EntryParts
{
    QString name;
    QString connection;
};
EntryParts cutEntry(const QString &entry);
// The entry to show first: the USB entry that best matches the design's printer, or
// an entry on another connection (the network) named exactly as the design's printer
// when no USB entry is; 0 when neither is there.
int preselect(const QStringList &entries, const QString &designPrinter);
// The offered list: laser print windows, SDK devices not in the network list, then
// the network list's pieces.
QStringList listEntries(const QStringList &windowPrinters, const SdkDeviceList &merged, const QString &networkList);
// The network list with every merged device that is neither on USB nor on a serial
// port and not listed yet appended, each followed by "|".
QString withNetworkDevices(QString networkList, const SdkDeviceList &merged);

} // namespace PrinterSelectionRules

class PrinterSelection
{
public:
    // InitCheck's results that end the print command without the dialog.
    // AllWaiting: every chosen card is printed or waits at a printer, and one waits.
    enum : int { NothingToPrint = 3, AllPrinted = 4, AllWaiting = 5, ListFailed = 1, NoPrinterFound = 2,
                 ListNotBound = -1 };
    enum class Confirmed { Empty, Refused, Accepted };

    explicit PrinterSelection(PrinterSelectionHost host);

    // Collects the rows to print and reads both device lists: 3 or 4 when nothing is
    // to print (no list read), else the VantaComm60 list call's result (-1 unbound).
    int InitCheck(PrintGridRows &grid);
    // The entries to offer and the one preselected.
    QStringList InitPrinterList(int &selected) const;
    // The operator's choice; Accepted when the request was handed on.
    Confirmed Confirm(const QString &text);

    const QList<int> &rows() const { return m_rows; }
    // The chosen cards left out because they wait or are at a printer, each its line.
    const QStringList &waitingCards() const { return m_waiting; }
    const SdkDeviceList &mergedList() const { return m_merged; }

private:
    void printReturnValueCheck(int result);

    PrinterSelectionHost m_host;
    QList<int> m_rows;
    QStringList m_waiting;
    SdkDeviceList m_merged{};
};
