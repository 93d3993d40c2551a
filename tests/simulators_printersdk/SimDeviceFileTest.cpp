// Reading the simulated printers' device file, and the default set that ships in the
// program folder.

#include "simulators/printersdk/SimDeviceFile.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Returns a pointer into setup.devices, so it is valid only while that setup exists and its list
// is unchanged. Null means that no device was read from such a section.
const SimDevice *bySection(const SimSetup &setup, const QString &section)
{
    for (const SimDevice &device : setup.devices) {
        if (device.section == section)
            return &device;
    }
    return nullptr;
}

} // namespace

TEST(SimDeviceFileTest, DefaultSetHasOnePrinterOfEachDeviceTypeAndANetworkVanta60)
{
    const SimSetup setup = SimDeviceFile::read(TestPaths::programDir() + QStringLiteral("/PrinterSim.ini"));
    EXPECT_TRUE(setup.warnings.isEmpty()) << setup.warnings.join(u'\n').toStdString();
    // Eleven device types and a second VANTA-60 on the network make 12.
    ASSERT_EQ(setup.devices.size(), 12);
    // "Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]": two blanks before "[".
    const QRegularExpression form(
        QStringLiteral(R"(^Corvel VANTA-\d\d [^\[]*\S  \[Connection:\((USB \d{4}|\d+\.\d+\.\d+\.\d+)\)\]$)"));
    // Collected here and sorted before the comparison, so the order of the printers in the file
    // does not matter.
    QList<int> deviceTypes;
    for (const SimDevice &device : setup.devices) {
        SCOPED_TRACE(device.deviceName.toStdString());
        EXPECT_TRUE(form.match(device.deviceName).hasMatch());
        // printerName is the part before the two blanks and does not include the connection.
        EXPECT_TRUE(device.deviceName.startsWith(device.printerName + QStringLiteral("  [")));
        EXPECT_TRUE(device.deviceName.contains(QString::fromUtf16(device.model->name)));
        // A network printer's port is the text the SDK's extended list gives, after "IP_".
        if (device.install == SimInstall::Network)
            EXPECT_EQ(device.port, QStringLiteral("IP_") + device.connection);
        else
            EXPECT_EQ(device.port, device.connection);
        // The laser module device is the VANTA-60 whose name holds "Laser".
        const bool laser = device.deviceName.contains(u"Laser");
        // The laser printer's model is the type 6 row, so it is counted as 7 by its name. That
        // leaves two sixes in the expected list, for the other two VANTA-60 printers.
        deviceTypes.append(laser && device.model->deviceType == 6 ? 7 : device.model->deviceType);
    }
    std::sort(deviceTypes.begin(), deviceTypes.end());
    EXPECT_EQ(deviceTypes, (QList<int>{1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11}));
}

TEST(SimDeviceFileTest, ReadsPrintersAndSkipsWhatItCannotUse)
{
    const SimSetup setup = SimDeviceFile::read(TestPaths::testDataDir() + QStringLiteral("/devices.ini"));
    // The code has its top bit set and does not fit a positive int32_t, so the expected value is
    // cast to the same negative number. The setup holds faults of its own, apart from those of
    // each device.
    EXPECT_EQ(setup.faults.value(QStringLiteral("VantaComm_Reboot")), static_cast<int32_t>(0x80000006));
    ASSERT_EQ(setup.devices.size(), 6);
    EXPECT_EQ(bySection(setup, QStringLiteral("Unknown")), nullptr);
    EXPECT_EQ(bySection(setup, QStringLiteral("Nameless")), nullptr);
    const QString warnings = setup.warnings.join(u'\n');
    // An unknown model or a missing name drops the whole section, while BadNumber, checked at the
    // end, is still in the list with a status of 0.
    EXPECT_EQ(setup.warnings.size(), 3) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(u"VANTA-99"));
    EXPECT_TRUE(warnings.contains(u"Nameless"));
    EXPECT_TRUE(warnings.contains(u"0xZZ"));

    const SimDevice *scripted = bySection(setup, QStringLiteral("Scripted31"));
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(scripted->deviceName, QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0005)]"));
    EXPECT_EQ(scripted->model->deviceType, 5);
    EXPECT_EQ(scripted->modelId, scripted->model->firstModelId);
    // The script keeps its values in order and is separate from status, which stays 0 for this
    // printer.
    EXPECT_EQ(scripted->statusScript, (QList<uint64_t>{0x1, 0x40000}));
    EXPECT_EQ(scripted->faults.value(QStringLiteral("VantaComm_CardIn")), static_cast<int32_t>(0x8000000B));
    EXPECT_EQ(scripted->ribbonType, 7);
    EXPECT_EQ(scripted->orientation, 1);
    EXPECT_EQ(scripted->status[0], 0u);

    const SimDevice *plain = bySection(setup, QStringLiteral("Plain20"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->model->deviceType, 2) << "model names match without regard to case";
    // Bit 18 is 0x40000, the same value as the second entry of the script above.
    EXPECT_EQ(plain->status[0], uint64_t(1) << 18);

    // The second status word, stored apart from the first.
    EXPECT_EQ(bySection(setup, QStringLiteral("Two71"))->status[1], 0x100u);

    const SimDevice *modular = bySection(setup, QStringLiteral("Modular60"));
    ASSERT_NE(modular, nullptr);
    EXPECT_EQ(modular->deviceName, QStringLiteral("Corvel VANTA-60 Card Printer  [Connection:(NET 10.0.0.5)]"));
    EXPECT_EQ(modular->modules, (QList<int>{0x10, 0x40, 0x41, 0x60}));
    // Keyed by module number; value() gives 0 for a module without an entry, so a lost setting
    // would fail here.
    EXPECT_EQ(modular->moduleStatus.value(0x41), 0x8000u);
    EXPECT_EQ(bySection(setup, QStringLiteral("Laser60"))->modules, (QList<int>{0x10, 0x40, 0x62}));
    EXPECT_EQ(bySection(setup, QStringLiteral("BadNumber"))->status[0], 0u);
}

TEST(SimDeviceFileTest, MissingFileGivesNoPrinters)
{
    // A missing file is not fatal: the result is an empty list, and the one warning tells it apart
    // from a file without printers.
    const SimSetup setup = SimDeviceFile::read(TestPaths::testDataDir() + QStringLiteral("/no-such-file.ini"));
    EXPECT_TRUE(setup.devices.isEmpty());
    ASSERT_EQ(setup.warnings.size(), 1);
}

TEST(SimDeviceFileTest, CardFaultsAreReadAndUnknownKeysOrFaultsAreWarnedAndSkipped)
{
    TempFolder folder;
    // A fault is a kind or an export with its code, then @ and a card number or start, with an
    // optional :stage and *reads. The first four are good. The other five each break one part: an
    // unknown kind, card 0 where counting starts at 1, an unknown stage, a read count that is no
    // number, and an export without a code.
    folder.write(QStringLiteral("PrinterSim.ini"),
                 "[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nHopper=3\nPreemption=withheld\n"
                 "PrintReads=4\nColour=blue\n"
                 "CardFaults=coveropen@start*2, cardjam@2:cardin, neverfinish@3, VantaDCL_Print=0x8000001A@1,"
                 " smoke@1, printfail@0, printfail@1:lamination, printfail@1*x, VantaDCL_Print=@1\n");
    const SimSetup setup = SimDeviceFile::read(folder.file(QStringLiteral("PrinterSim.ini")));
    ASSERT_EQ(setup.devices.size(), 1);
    const SimDevice &device = setup.devices[0];
    EXPECT_EQ(device.hopperCards, 3);
    EXPECT_TRUE(device.preemptionWithheld);
    EXPECT_EQ(device.printReads, 4);
    // The good entries keep the file's order, which the indexes below depend on.
    ASSERT_EQ(device.cardFaults.size(), 4);
    EXPECT_EQ(device.cardFaults[0].stage, SimFaultStage::Start);
    EXPECT_EQ(device.cardFaults[0].reads, 2);
    EXPECT_EQ(device.cardFaults[1].kind, SimFaultKind::CardJam);
    EXPECT_EQ(device.cardFaults[1].card, 2);
    EXPECT_EQ(device.cardFaults[1].stage, SimFaultStage::CardIn);
    // neverfinish@3 names no stage and comes out as Print.
    EXPECT_EQ(device.cardFaults[2].stage, SimFaultStage::Print);
    EXPECT_EQ(device.cardFaults[3].kind, SimFaultKind::ExportCode);
    EXPECT_EQ(device.cardFaults[3].exportName, QStringLiteral("VantaDCL_Print"));
    // Compared as unsigned, since the stored code is negative as a signed number.
    EXPECT_EQ(uint32_t(device.cardFaults[3].code), 0x8000001Au);
    // One warning per skipped fault and one for the unknown key.
    const QString warnings = setup.warnings.join(u'\n');
    // Five skipped faults and the key Colour: 5 + 1 = 6.
    EXPECT_EQ(setup.warnings.size(), 6) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("\"Colour\""))) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("smoke@1"))) << warnings.toStdString();
}

TEST(SimDeviceFileTest, ShippedPrintersPrintInRealTimeAndTestFilesByStatusReads)
{
    const SimSetup shipped = SimDeviceFile::read(TestPaths::programDir() + QStringLiteral("/PrinterSim.ini"));
    // Without this an empty list would pass, because the loop below would have nothing to check.
    ASSERT_FALSE(shipped.devices.isEmpty());
    for (const SimDevice &device : shipped.devices)
        EXPECT_GT(device.printMs, 0) << device.section.toStdString();

    TempFolder folder;
    // The [Simulator] values apply to printers that set none, so A gets 800 and 5. B writes
    // PrintMs=0, and that must win over 800: a written 0 is a value, not a missing key.
    folder.write(QStringLiteral("PrinterSim.ini"), "[Simulator]\nPrintMs=800\nPrintReads=5\n"
                                                   "[A]\nPrinterName=A\nModel=VANTA-31\n"
                                                   "[B]\nPrinterName=B\nModel=VANTA-31\nPrintMs=0\nPrintReads=3\n");
    const SimSetup setup = SimDeviceFile::read(folder.file(QStringLiteral("PrinterSim.ini")));
    ASSERT_EQ(setup.devices.size(), 2);
    EXPECT_EQ(setup.devices[0].printMs, 800);
    EXPECT_EQ(setup.devices[0].printReads, 5) << "the file's value for a printer without its own";
    EXPECT_EQ(setup.devices[1].printMs, 0) << "a printer's own value wins";
    EXPECT_EQ(setup.devices[1].printReads, 3);
}
