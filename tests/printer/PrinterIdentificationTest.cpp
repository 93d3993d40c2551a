// Identifying the maker's printers against the simulated libraries and the spooler: the
// drivers' escape, the SDK's model ids, the VANTA-60's modules and the device without
// a printer.

#include "printer/CDevChasm.h"
#include "printer/EmptyDevice.h"
#include "printer/PrtUtils.h"
#include "printer/SdkTables.h"

#include "foundation/PromptService.h"

#include "RecordingPrompt.h"
#include "SimProgramFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace {

// Compares the two ways of identifying a printer, the SDK's model id and the driver's escape,
// against one table, then covers counting a VANTA-60's modules and opening the device without a
// printer. Most tests describe their printers in a SimProgramFolder, and its journal shows which
// library calls were made. Handles and last results live in the global g_vantaComm2 and
// g_vantaComm60, so the tests close what they open. A type of 0 in the escape column stands for a
// driver that does not answer.
struct Expected
{
    const char *printer;
    int byModelId;
    int byEscape;
};

// Every printer of the default device file.
const Expected kDefaultPrinters[] = {
    {"Corvel VANTA-11 Card Printer", 1, 0},
    {"Corvel VANTA-20 Card Printer", 2, 0},
    {"Corvel VANTA-21 Card Printer", 3, 0},
    {"Corvel VANTA-30 Card Printer", 4, 4},
    {"Corvel VANTA-31 Card Printer", 5, 5},
    {"Corvel VANTA-60 Card Printer", 6, 6},
    {"Corvel VANTA-60 Laser 95", 7, 6}, // the driver knows no laser model
    {"Corvel VANTA-71 Card Printer", 8, 8},
    {"Corvel VANTA-22 Card Printer", 9, 0},
    {"Corvel VANTA-32 Card Printer", 10, 10},
    {"Corvel VANTA-52 Card Printer", 11, 0},
    {"Corvel VANTA-60 Card Printer (Network)", 6, 6},
};

int countOf(const QString &text, const QString &part)
{
    return int(text.count(part));
}

} // namespace

TEST(PrinterIdentificationTest, EveryDefaultPrinterIdentifiesByModelIdAndTheDriversThatKnowIt)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    // Ties the table to the default device file: a printer added to one but not the other fails
    // before any row is compared.
    ASSERT_EQ(Spooler::instance().printers().size(), int(std::size(kDefaultPrinters)));
    for (const Expected &e : kDefaultPrinters) {
        const QString name = QString::fromLatin1(e.printer);
        SCOPED_TRACE(e.printer);
        ModelDeviceType model;
        EXPECT_TRUE(PrtUtils::GetSdkDeviceType(name, model));
        EXPECT_EQ(model.deviceType, e.byModelId);
        EXPECT_EQ(CDevChasm::VerifyDriver(name), e.byEscape);
    }
    PrtUtils utils;
    const QList<PrinterInfo2> ours = utils.FindPrinter();
    // The rows with a nonzero escape type: VANTA-30, 31, 60, Laser 95, 71, 32 and the network
    // VANTA-60.
    EXPECT_EQ(utils.m_count, 7) << "the printers whose drivers answer";
    EXPECT_EQ(ours.size(), 7);
    EXPECT_EQ(ours.last().printerName, QStringLiteral("Corvel VANTA-60 Card Printer (Network)")) << "network last";
}

// An unknown model id must not leave a half-written pair: neither the type nor the printer's
// device value of 9 may reach the caller.
TEST(PrinterIdentificationTest, ModelIdOutsideEveryRangeLeavesThePairAsItWas)
{
    SimProgramFolder folder("[Odd]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n"
                            "Connection=USB 0005\nModelId=0x7777\nDeviceValue=9\n"
                            "[Known]\nPrinterName=Corvel VANTA-71 Card Printer\nModel=VANTA-71\n"
                            "Connection=USB 0008\nDeviceValue=42\n");
    // Starts with values that neither printer has, so any write by the refused call shows.
    ModelDeviceType pair{3, 33};
    EXPECT_FALSE(PrtUtils::GetModelDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]"), pair));
    EXPECT_EQ(pair.deviceType, 3);
    EXPECT_EQ(pair.deviceValue, 33);
    // The same pair is passed again, and a known model replaces both members, 3 and 33 becoming 8
    // and 42.
    EXPECT_TRUE(PrtUtils::GetModelDeviceType(QStringLiteral("Corvel VANTA-71 Card Printer  [Connection:(USB 0008)]"), pair));
    EXPECT_EQ(pair.deviceType, 8);
    EXPECT_EQ(pair.deviceValue, 42) << "the device value is handed on";
    EXPECT_FALSE(PrtUtils::GetSdkDeviceType(QStringLiteral("Corvel VANTA-99 Card Printer"), pair)) << "not listed";
}

TEST(PrinterIdentificationTest, LibraryWithoutTheInformationExportAnswersMinusOne)
{
    // Loading still succeeds without the export. The gap only shows when the function is called,
    // as a last result of -1, and the caller's pair stays as it was.
    ASSERT_EQ(g_vantaComm60.Load(TestPaths::sdkVariantDir() + QStringLiteral("/comm60_no_info.so")), 0);
    ModelDeviceType pair{2, 5};
    EXPECT_FALSE(PrtUtils::GetModelDeviceType(QStringLiteral("Corvel VANTA-60 Card Printer"), pair));
    EXPECT_EQ(g_vantaComm60.m_nLastResult, -1);
    EXPECT_EQ(pair.deviceType, 2);
}

TEST(PrinterIdentificationTest, ModulesOfAVanta60AreCountedAndTheDeviceAlwaysClosed)
{
    struct Case
    {
        const char *name;
        const char *modules;
        const char *port;
        bool read;
        bool multiple;
    };
    // The first row lists two modules of which only one prints, so the length of the list is not
    // the answer. An empty port falls back to the first VANTA-60, whereas a port that matches no
    // device leads to a refused open.
    const Case cases[] = {
        {"one printing module", "0x41,0x20", "IP_10.0.0.2", true, false},
        {"two printing modules", "0x41,0x42", "IP_10.0.0.2", true, true},
        {"no port: the first VANTA-60", "0x41,0x42", "", true, true},
        {"port of no device: the empty name is refused", "0x41,0x42", "IP_10.9.9.9", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimProgramFolder folder("[Net60]\nPrinterName=Corvel VANTA-60 Card Printer (Network)\nModel=VANTA-60\n"
                                "Connection=10.0.0.2\nInstall=network\nModules=" +
                                QByteArray(c.modules) + "\n");
        // A device without a printer that is open already stays open.
        ASSERT_EQ(OpenEmptyDevice(), 0);
        const SdkHandle empty = g_vantaComm60.m_hDevice;
        // Starts as the opposite of the expected answer, so a call that reports success without
        // setting it fails.
        bool multiple = !c.multiple;
        EXPECT_EQ(PrtUtils::HasMultipleModules(QString(), QString::fromLatin1(c.port), multiple), c.read);
        if (c.read)
            EXPECT_EQ(multiple, c.multiple);
        // The query opens a device of its own and must leave the shared handle as it found it.
        EXPECT_EQ(g_vantaComm60.m_hDevice, empty);
        // Read before CloseEmptyDevice, so the counts cover only the calls made up to this point.
        const QString journal = folder.journal();
        EXPECT_EQ(countOf(journal, QStringLiteral("Vanta60DCL_CloseDevice")), c.read ? 1 : 0) << journal.toStdString();
        // The separator after the name keeps longer export names with the same beginning out of
        // the count. The open is tried once even when it is refused, and then there is nothing to
        // close.
        EXPECT_EQ(countOf(journal, QStringLiteral("Vanta60DCL_OpenDevice | ")), 1);
        if (!c.read)
            EXPECT_EQ(g_vantaComm60.m_nLastResult, -1) << "closing with no device open";
        CloseEmptyDevice();
    }
}

TEST(PrinterIdentificationTest, EmptyDeviceOpensBothAndAFailureClosesWhatItOpened)
{
    {
        SimProgramFolder folder("[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n");
        EXPECT_EQ(OpenEmptyDevice(), 0);
        EXPECT_NE(g_vantaComm2.m_hDevice, 0);
        EXPECT_NE(g_vantaComm60.m_hDevice, 0);
        const SdkHandle comm2 = g_vantaComm2.m_hDevice;
        // A second open must reuse the handles; new ones would leave the first devices open with
        // nobody holding them.
        EXPECT_EQ(OpenEmptyDevice(), 0) << "opening again keeps the open devices";
        EXPECT_EQ(g_vantaComm2.m_hDevice, comm2);
        CloseEmptyDevice();
        EXPECT_EQ(g_vantaComm2.m_hDevice, 0);
        EXPECT_EQ(g_vantaComm60.m_hDevice, 0);
        EXPECT_EQ(g_vantaComm2.m_nLastResult, 0);
        CloseEmptyDevice();
        EXPECT_EQ(g_vantaComm2.m_nLastResult, -1) << "nothing to close";
        EXPECT_EQ(g_vantaComm60.m_nLastResult, -1);
    }
    struct Case
    {
        // The export that is made to fail and the result it returns, joined by a colon.
        const char *fault;
        int32_t expected;
        bool comm60Open;
    };
    // VantaComm ends up closed in both rows. The VANTA-60 device is closed only when its own open
    // failed and stays open when the other one did, which is why every row ends with
    // CloseEmptyDevice.
    const Case cases[] = {
        {"Vanta60_OpenDevice:0x80000005", int32_t(0x80000005u), false},
        {"VantaComm_OpenDevice2:0x8000002B", int32_t(0x8000002Bu), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        SimProgramFolder folder("[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n",
                                "Faults=" + QByteArray(c.fault));
        // The failing library's code reaches the caller unchanged.
        EXPECT_EQ(OpenEmptyDevice(), c.expected);
        EXPECT_EQ(g_vantaComm2.m_hDevice, 0);
        EXPECT_EQ(g_vantaComm60.m_hDevice != 0, c.comm60Open);
        CloseEmptyDevice();
    }
}
