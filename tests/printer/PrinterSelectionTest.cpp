// The printer choice of a database print: which grid rows print and why nothing does,
// the device lists' results, the entries offered and the one preselected, and what
// Confirm writes (network list, chosen text, the print manager's request).

#include "printer/PrinterSelection.h"
#include "printer/SelectedPrinterText.h"

#include "foundation/texts/BusyState.h"

#include "FakePrintManager.h"
#include "RecordingPrompt.h"
#include "SimProgramFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace PrinterSelectionRules;

// A record grid: rows with back colours, a selection in the order it was made.
class FakeGrid : public PrintGridRows
{
public:
    // Rows are counted from 0, and the tests treat rows 0 and 1 as headers, so FakeGrid(3, {},
    // {2}) is a grid with one data row, selected. With the defaults no row has a colour of its own
    // and nothing is selected.
    FakeGrid(int rows, std::map<int, uint32_t> colours = {}, QList<int> selection = {})
        : m_rows(rows), m_colours(std::move(colours)), m_selection(std::move(selection)) {}
    int rowCount() const override { return m_rows; }
    int selectedCount() const override { return int(m_selection.size()); }
    QList<int> selectedRows() const override { return m_selection; }
    // A row without an entry reads as white, which the rules take as neither printed nor printing.
    uint32_t rowBackColor(int row) const override
    {
        const auto it = m_colours.find(row);
        return it == m_colours.end() ? 0xFFFFFF : it->second;
    }
    // Marks go to a list of their own and leave m_selection alone, so a test can compare what was
    // marked, and in which order, with the rows that were collected.
    void setRowSelected(int row) override { marked.append(row); }

    QList<int> marked;

private:
    int m_rows;
    std::map<int, uint32_t> m_colours;
    QList<int> m_selection;
};


// Zeroes the whole field before copying, so the text ends in a zero even when it is cut: five
// characters put into a field of four leave three and the terminator. The capacity must be at
// least 1, since capacity - 1 is unsigned.
void putText(char16_t *field, size_t capacity, const QString &text)
{
    std::fill(field, field + capacity, u'\0');
    std::copy_n(text.utf16(), std::min<size_t>(text.size(), capacity - 1), field);
}

// The braces zero the struct, so count starts at 0 and each name takes the next entry. Nothing
// here checks the count against the room in entries, so callers pass short lists.
SdkDeviceList deviceList(const QStringList &deviceNames)
{
    SdkDeviceList list{};
    for (const QString &name : deviceNames) {
        SdkDeviceEntry &entry = list.entries[list.count++];
        putText(entry.deviceName, std::size(entry.deviceName), name);
    }
    return list;
}

// One device on USB, one on a COM port and one installed over the network. Tests below depend on
// this mix: the merged list counts 3, and after a Confirm only the network one may be added to the
// remembered list.
QByteArray printers()
{
    return "[USB]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nConnection=USB 0005\n\n"
           "[Serial]\nPrinterName=Corvel VANTA-22 Card Printer\nModel=VANTA-22\nConnection=COM3\n\n"
           "[Net]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\nConnection=192.168.10.60\n"
           "Install=network\n";
}

// Both texts follow the form of a list entry: the name, two spaces, then the connection in
// brackets. They have to agree with PrinterName and Connection in printers(), because the network
// text is compared whole with what Confirm writes.
const QString kUsbDevice = QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]");
const QString kNetDevice = QStringLiteral("Corvel VANTA-60 Card Printer  [Connection:(192.168.10.60)]");

// A selection over a whole simulated program folder, the network list held in memory.
struct Selection
{
    // The callbacks capture this and the host points at the manager member, so a Selection has to
    // stay where it was built; a copy would still read and write the first one.
    explicit Selection(const QByteArray &simulatorKeys = {}, QString network = {})
        : folder(printers(), simulatorKeys), networkList(std::move(network))
    {
        host.readNetworkList = [this] { return networkList; };
        // Counts the writes besides storing the list, so a test can tell that nothing was written
        // from a write of the same text.
        host.writeNetworkList = [this](const QString &list) {
            networkList = list;
            ++writes;
        };
        host.manager = &manager;
        // Matches the name part of kUsbDevice and not that of kNetDevice, so confirming the first
        // asks nothing while confirming the second raises a question.
        host.designPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");
    }

    // The host comes last and is therefore destroyed first, before the list, the counter and the
    // manager that it refers to.
    SimProgramFolder folder;
    QString networkList;
    int writes = 0;
    FakePrintManager manager;
    PrinterSelectionHost host;
};

} // namespace

// Runs InitCheck over grids that differ in colours and selection. One simulated folder serves all
// the cases, while each case gets its own PrinterSelection, so no rows carry over.
TEST(PrinterSelectionTest, RowsCollectedFromGridStates)
{
    Selection s;
    const uint32_t printed = kPrintedColour, printing = kPrintingColour;
    struct Case
    {
        const char *name;
        FakeGrid grid;
        int result;
        QList<int> rows;
    };
    // Not const, because InitCheck marks rows in the grid it is given. With nothing selected, row
    // 2 alone decides the reason: printed gives AllPrinted, while a printed row 3 behind an
    // unprinted row 2 gives NothingToPrint. With a selection the rows are filtered in its order:
    // of 7, 3, 6 with 6 printing, 7 and 3 remain.
    Case cases[] = {
        {"header rows only", FakeGrid(2), PrinterSelection::NothingToPrint, {}},
        {"nothing selected, row 2 printed", FakeGrid(6, {{2, printed}}), PrinterSelection::AllPrinted, {}},
        {"nothing selected, row 2 unprinted", FakeGrid(6, {{3, printed}}), PrinterSelection::NothingToPrint, {}},
        {"all selected, printed and printing left out", FakeGrid(6, {{3, printed}, {5, printing}}, {2, 3, 4, 5}), 0,
         {2, 4}},
        {"some selected, in selection order", FakeGrid(8, {{6, printing}}, {7, 3, 6}), 0, {7, 3}},
        {"selected rows all printed", FakeGrid(8, {{3, printed}, {4, printing}}, {4, 3}),
         PrinterSelection::AllPrinted, {}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A value no list call here returns. If it is still there after InitCheck, the device list
        // was not asked for.
        g_vantaComm60.m_nLastResult = 12345;
        PrinterSelection selection(s.host);
        EXPECT_EQ(selection.InitCheck(c.grid), c.result);
        EXPECT_EQ(selection.rows(), c.rows);
        EXPECT_EQ(c.grid.marked, c.rows) << "collected rows are marked selected";
        // The device lists are read only when something prints.
        EXPECT_EQ(g_vantaComm60.m_nLastResult == 12345, c.rows.isEmpty());
        // Has to hold for the early refusals as well as for the runs that read the device lists.
        EXPECT_FALSE(BusyState::instance().isBusy());
    }
}

// InitCheck hands back the list call's result unchanged, and the merged list is filled only when
// that result is 0.
TEST(PrinterSelectionTest, DeviceListResultsAndTheMergedList)
{
    struct Case
    {
        const char *name;
        QByteArray keys;
        int result;
        int merged;
    };
    // The last code has its top bit set, so it is compared as a negative int32_t; this shows that
    // large codes are neither clipped nor mapped to another result.
    const Case cases[] = {
        {"listed", QByteArray(), 0, 3},
        {"list call fails with 1", "Faults=Vanta60_GetDeviceList:1", 1, 0},
        {"no printer: 2", "Faults=Vanta60_GetDeviceList:2", 2, 0},
        {"another result", "Faults=Vanta60_GetDeviceList:0x80000000", int32_t(0x80000000), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the fault keys are passed in when the simulated folder
        // is created.
        Selection s(c.keys);
        // Row 2 is selected and unprinted, so the row check passes and InitCheck goes on to the
        // device lists.
        FakeGrid grid(3, {}, {2});
        PrinterSelection selection(s.host);
        EXPECT_EQ(selection.InitCheck(grid), c.result);
        EXPECT_EQ(selection.mergedList().count, c.merged);
    }
    // A table without the library answers -1 and offers the VantaComm2 list alone.
    Selection s;
    // Unloaded after the folder is set up and before InitCheck, which then finds no list call to
    // make.
    g_vantaComm60.Unload();
    FakeGrid grid(3, {}, {2});
    PrinterSelection selection(s.host);
    EXPECT_EQ(selection.InitCheck(grid), PrinterSelection::ListNotBound);
    EXPECT_EQ(selection.mergedList().count, 0) << "a result other than 0 clears the list";
}

// The name ends two characters before the first "[", which removes the two spaces. Without a
// bracket the last two characters still go, so "window" becomes "wind". From "(USB 0001)]" the
// first and last characters are dropped, which leaves "USB 0001)" with its closing parenthesis.
// Without a colon the whole piece "USB 3]" is trimmed, giving "SB 3".
TEST(PrinterSelectionTest, EntriesCutIntoNameAndConnection)
{
    // The connection is the piece after the last ":" less its first and last character.
    const struct
    {
        const char *entry;
        const char *name;
        const char *connection;
    } cases[] = {
        {"Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]", "Corvel VANTA-31 Card Printer", "USB 0001)"},
        {"A  [[Connection:(USB 2)]", "A", "USB 2)"},
        {"A  [Connection:(USB 1)][extra]", "A", "USB 1)"},
        {"A  [USB 3]", "A", "SB 3"},
        {"Laser 95 window", "Laser 95 wind", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        const EntryParts parts = cutEntry(QString::fromUtf8(c.entry));
        EXPECT_EQ(parts.name, QString::fromUtf8(c.name));
        EXPECT_EQ(parts.connection, QString::fromUtf8(c.connection));
    }
}

TEST(PrinterSelectionTest, PreselectionPrefersTheDesignPrinterOnUsbThenOnTheNetwork)
{
    const auto usb = [](const char *name, int n) {
        return QString::fromUtf8(name) + QStringLiteral("  [Connection:(USB %1)]").arg(n);
    };
    const QString net = QStringLiteral("P  [Connection:(10.0.0.5)]");
    // The expected value is an index into entries. "[USB 1]" has nothing before its bracket, so
    // its name is empty and the next USB entry replaces it although "Q" is not the design's
    // printer. An empty design name equals the empty name of a nameless network entry, yet that
    // must not count as a match.
    const struct
    {
        const char *name;
        QStringList entries;
        const char *design;
        int chosen;
    } cases[] = {
        {"exact name replaces the first (e)", {usb("Q", 1), usb("P", 2)}, "P", 1},
        {"exact first is kept (d)", {usb("P", 1), usb("P", 2)}, "P", 0},
        {"name beginning with the design's replaces (f)", {usb("Other", 1), usb("P 2", 2)}, "P", 1},
        {"a beginning does not replace a beginning (f)", {usb("P 1", 1), usb("P 2", 2)}, "P", 0},
        {"network entry named as the design's printer", {usb("Q", 3), net}, "P", 1},
        {"network entry named so, no USB entry", {QStringLiteral("Laser 95 window"), net}, "P", 1},
        {"USB entry named so wins over the network's", {net, usb("Q", 1), usb("P", 2)}, "P", 2},
        {"no design printer chooses no nameless network entry",
         {usb("Q", 3), QStringLiteral("  [Connection:(10.0.0.7)]")}, "", 0},
        {"network entry only beginning so is not chosen",
         {usb("Q", 3), QStringLiteral("P 2  [Connection:(10.0.0.6)]")}, "P", 0},
        {"no USB entry and no name: entry 0", {net, QStringLiteral("Laser 95 window")}, "Q", 0},
        {"empty chosen name is replaced (e)", {QStringLiteral("[USB 1]"), usb("Q", 2)}, "P", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preselect(c.entries, QString::fromUtf8(c.design)), c.chosen);
    }
}

TEST(PrinterSelectionTest, ListOrderWindowsDevicesThenNetwork)
{
    const QStringList windows = {QStringLiteral("Corvel VANTA-60 Laser 95 #1"), QStringLiteral("Corvel VANTA-31 #2")};
    const SdkDeviceList merged = deviceList({QStringLiteral("Dev A"), QStringLiteral("Net B")});
    // The second window is no laser window and drops out. "Net B" is already among the devices, so
    // the network list adds only "Other", and the empty pieces between the closing bars give no
    // entries.
    EXPECT_EQ(listEntries(windows, merged, QStringLiteral("Net B|Other||")),
              (QStringList{QStringLiteral("Corvel VANTA-60 Laser 95 #1"), QStringLiteral("Dev A"),
                           QStringLiteral("Net B"), QStringLiteral("Other")}));
    // Without device lists the laser windows still come first.
    EXPECT_EQ(listEntries(windows, SdkDeviceList{}, QString()), QStringList{windows.first()});
    EXPECT_EQ(listEntries({}, merged, QString()), (QStringList{QStringLiteral("Dev A"), QStringLiteral("Net B")}));
}

TEST(PrinterSelectionTest, ConfirmRefusalsWriteNothing)
{
    RecordingPrompt prompt;
    // The prompt is declared before the scope, so it outlives the time in which it is installed.
    Prompts::ScopedService scope(&prompt);
    Selection s;
    FakeGrid grid(4, {}, {2, 3});
    PrinterSelection selection(s.host);
    // An ASSERT, because Confirm works with the rows that InitCheck collected.
    ASSERT_EQ(selection.InitCheck(grid), 0);

    EXPECT_EQ(selection.Confirm(QString()), PrinterSelection::Confirmed::Empty);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0021")});

    prompt.clear();
    // The network device is not the design's printer, so Confirm asks first, and Cancel turns the
    // choice down.
    prompt.setAnswer(PromptButton::Cancel);
    EXPECT_EQ(selection.Confirm(kNetDevice), PrinterSelection::Confirmed::Refused);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0129")});
    // Checked after both refusals, so the count covers the empty text as well as the cancelled
    // question.
    EXPECT_EQ(s.writes, 0);
    EXPECT_TRUE(s.manager.requests.isEmpty());
    EXPECT_EQ(selection.rows(), (QList<int>{2, 3})) << "the dialog stays open with its rows";
}

TEST(PrinterSelectionTest, ConfirmRemembersNetworkDevicesAndHandsTheRequestOn)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    // An entry is already remembered, which shows that Confirm appends to the list and does not
    // replace it.
    Selection s({}, QStringLiteral("Kept|"));
    // Selected as 4, then 2; the request must carry the rows in that order, not sorted.
    FakeGrid grid(5, {}, {4, 2});
    PrinterSelection selection(s.host);
    ASSERT_EQ(selection.InitCheck(grid), 0);
    EXPECT_EQ(selection.Confirm(kUsbDevice), PrinterSelection::Confirmed::Accepted);
    EXPECT_TRUE(prompt.keys().isEmpty()) << "the design's own printer is not questioned";
    // USB and COM devices are never remembered; the network device is, once.
    EXPECT_EQ(s.networkList, QStringLiteral("Kept|") + kNetDevice + u'|');
    EXPECT_EQ(g_selectedPrinterText.copy(), kUsbDevice);
    ASSERT_EQ(s.manager.requests.size(), 1);
    EXPECT_EQ(s.manager.requests[0].rows, (QList<int>{4, 2}));
    EXPECT_EQ(s.manager.requests[0].printerNameText(), kUsbDevice);
    EXPECT_TRUE(BusyState::instance().isBusy()) << "the print run ends the busy state Confirm began";
    // The busy state is shared by the whole process, and other tests expect it to be ended, so it
    // is closed here in place of a print run.
    BusyState::instance().end();
}

TEST(PrinterSelectionTest, RequestNameCutAt1023Characters)
{
    PrintRequest request;
    // Longer than the field: 1023 characters and the closing zero make 1024 units.
    request.setPrinterName(QString(1100, u'x'));
    EXPECT_EQ(request.printerNameText(), QString(1023, u'x'));
    EXPECT_EQ(request.printerName.back(), u'\0');
    request.setPrinterName(QStringLiteral("short"));
    EXPECT_EQ(request.printerNameText(), QStringLiteral("short")) << "the old name is zero-filled away";
}

// The project's card states decide over the rows' colours: a card that waits or is at a
// printer is left out and named, one held as printed is left out as a printed one.
TEST(PrinterSelectionTest, CardsWaitingAtAPrinterAreLeftOutAndNamed)
{
    using RowCard = PrinterSelectionHost::RowCard;
    const QString waiting = QStringLiteral("Record 3: Cy (Corvel VANTA-11 Card Printer)");
    Selection s;
    // Row 3 waits, row 4 is held as printed, and the others follow the colour passed in as
    // shownMarked. The lambda refers to the waiting text by reference, so that text has to live as
    // long as the host uses it.
    s.host.cardOfRow = [&](int row, bool shownMarked) {
        if (row == 3)
            return RowCard{RowCard::Kind::Waiting, waiting};
        if (row == 4)
            return RowCard{RowCard::Kind::Printed, {}}; // held: printed though shown unmarked
        return RowCard{shownMarked ? RowCard::Kind::Printed : RowCard::Kind::Printable, {}};
    };
    struct Case
    {
        const char *name;
        QList<int> selection;
        int result;
        QList<int> rows;
        QStringList named;
    };
    // In the second case the held row comes first in the selection, yet the result is AllWaiting:
    // one waiting card outweighs the printed ones. Only waiting cards are named; the held one is
    // left out silently.
    const Case cases[] = {
        {"waiting, held and printable", {3, 4, 5}, 0, {5}, {waiting}},
        {"waiting and held", {4, 3}, PrinterSelection::AllWaiting, {}, {waiting}},
        {"held alone", {4}, PrinterSelection::AllPrinted, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No row has a colour, so what is left out here is decided by cardOfRow alone.
        FakeGrid grid(8, {}, c.selection);
        PrinterSelection selection(s.host);
        EXPECT_EQ(selection.InitCheck(grid), c.result);
        EXPECT_EQ(selection.rows(), c.rows);
        EXPECT_EQ(selection.waitingCards(), c.named);
    }
}
