// The driver exchange against the spooler's simulated printers: CDevChasm, the device
// manager's SetDocDev and the draw text option at the SDK.

#include "printer/CDevChasm.h"
#include "printer/CDocDevManager.h"
#include "printer/EmptyDevice.h"
#include "printer/SpoolerDevModeSeed.h"
#include "printer/settings/DocDevModePrivate.h"

#include "document/DocDevMode.h"

#include "SimProgramFolder.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// Checks how a DocDevMode record travels to and from the driver's device mode: CDevChasm splits
// and rebuilds the block, g_docDevManager takes a record over as the document's settings, and the
// SDK libraries report what was stored. The manager, the spooler and both SDK wrappers are
// process-wide, so the fixture resets the manager and installs the seeder around each test. Every
// test then creates its SimProgramFolder before it touches a printer. Records begin as a device
// name, a dmSize of 220 and an orientation, where 2 gives the wide page and 1 the tall one.
DocDevMode recordFor(const QString &printerName, int16_t orientation = 2)
{
    DocDevMode record;
    record.setDeviceName(printerName);
    record.setU16(DocDevMode::DmSize, 220);
    record.setU16(DocDevMode::Orientation, uint16_t(orientation));
    return record;
}

// Overwrites dmSize and dmDriverExtra at their DEVMODEW offsets, 68 and 70, as little-endian
// words. The array must hold at least 72 bytes. data() detaches, so a QByteArray copied from
// another one changes alone.
void setSizes(QByteArray &devMode, int dmSize, int dmDriverExtra)
{
    qToLittleEndian<uint16_t>(uint16_t(dmSize), devMode.data() + 68);
    qToLittleEndian<uint16_t>(uint16_t(dmDriverExtra), devMode.data() + 70);
}

class PrinterDevModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_docDevManager.reset();
        InstallSpoolerDevModeSeeder();
    }
    void TearDown() override
    {
        // The spooler outlives the fixture, so the seeder is taken out again and does not reach
        // tests that run without this fixture.
        Spooler::instance().setDevModeSeeder({});
        g_docDevManager.reset();
    }
};

} // namespace

// Runs each family through the whole circle: record to chasm, chasm to record, edited record to
// chasm, chasm to raw device mode, and from there into a second chasm and record.
TEST_F(PrinterDevModeTest, DriverDevModeOfEveryFamilyComesIntoTheRecordAndBack)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    struct Case
    {
        const char *printer;
        int deviceType;
        int blockSize;
        // Counted from the end of the public part; PublicSize is added when the field is read.
        int recordOffset; // a record field the family's default image fills
        uint32_t value;
    };
    const Case cases[] = {
        {"Corvel VANTA-30 Card Printer", 4, 12432, 4284, 2},
        {"Corvel VANTA-31 Card Printer", 5, 12976, 140, 1},
        {"Corvel VANTA-60 Card Printer", 6, 24936, 140, 1},
        {"Corvel VANTA-71 Card Printer", 8, 12976, 140, 1},
        {"Corvel VANTA-32 Card Printer", 10, 12976, 140, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer);
        const QString name = QString::fromLatin1(c.printer);
        std::unique_ptr<CDevChasm> chasm;
        ASSERT_TRUE(CDevChasm::Create(chasm, recordFor(name)));
        EXPECT_EQ(chasm->deviceType(), c.deviceType);
        EXPECT_EQ(int(chasm->driverBlock().size()), c.blockSize);
        // The public 220 bytes, 564 more, the family block and 16 at the end. For a VANTA-31 that
        // is 220 + 564 + 12976 + 16 = 13776.
        EXPECT_EQ(chasm->totalSize(), 220 + 564 + c.blockSize + 16);
        // After the move again owns the chasm, so the Create below meets a pointer that is already
        // filled. It must refuse and leave the object usable, because the rest of the loop works
        // with it.
        std::unique_ptr<CDevChasm> again = std::move(chasm);
        EXPECT_FALSE(CDevChasm::Create(again, recordFor(name))) << "the out pointer must be empty";

        DocDevMode record;
        CDevChasm::GetDocDevMode(*again, record);
        EXPECT_EQ(record.deviceName(), name);
        EXPECT_EQ(record.u32(DocDevMode::PublicSize + c.recordOffset), c.value);

        // Changed in the record, written into the driver and read back.
        record.setU32(DocDevMode::PC1Ribbon, 3);
        CDevChasm::SetDocDevMode(*again, record);
        // CopyToGlobal needs a target that already has the driver's layout and sizes, so the
        // printer's current device mode serves as the buffer.
        QByteArray devMode = *Spooler::instance().currentDevMode(name);
        ASSERT_TRUE(CDevChasm::CopyToGlobal(*again, devMode));
        std::unique_ptr<CDevChasm> fromGlobal;
        ASSERT_TRUE(CDevChasm::CreateFromGlobal(name, fromGlobal, devMode));
        // A fresh record, so the ribbon value 3 can only have come through the raw bytes and not
        // from the record edited above.
        DocDevMode reread;
        CDevChasm::GetDocDevMode(*fromGlobal, reread);
        EXPECT_EQ(reread.pc1Ribbon(), 3);
    }
    std::unique_ptr<CDevChasm> none;
    EXPECT_FALSE(CDevChasm::Create(none, recordFor(QStringLiteral("Corvel VANTA-20 Card Printer"))))
        << "a driver that does not answer the escape";
    EXPECT_FALSE(CDevChasm::Create(none, DocDevMode())) << "a record without a printer";
    EXPECT_FALSE(none);
}

// Each case breaks one size rule, and both directions must refuse it: reading a device mode into a
// chasm and writing a chasm over a device mode.
TEST_F(PrinterDevModeTest, DevModesOfTheWrongSizeAreRefused)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    const QString name = QStringLiteral("Corvel VANTA-31 Card Printer");
    const QByteArray good = *Spooler::instance().currentDevMode(name);
    std::unique_ptr<CDevChasm> holder;
    // A valid chasm made from the same printer, so a refusal by CopyToGlobal is due to the target
    // alone.
    ASSERT_TRUE(CDevChasm::Create(holder, recordFor(name)));

    struct Case
    {
        const char *name;
        QByteArray devMode;
    };
    QByteArray smallSize = good;
    // The two sizes still add up to the whole array, so only the lower limit of 220 for dmSize is
    // broken.
    setSizes(smallSize, 219, good.size() - 219);
    QByteArray beyond = good;
    // 220 + (size - 219) is size + 1, one byte past the end of the array.
    setSizes(beyond, 220, good.size() - 219);
    QByteArray shortExtra = good;
    // One byte less than the 12976 of the VANTA-31 block, while the sum stays inside the array.
    setSizes(shortExtra, 220, 12975);
    const Case cases[] = {
        {"219 bytes", good.left(219)},
        {"dmSize under 220", smallSize},
        {"dmSize + dmDriverExtra beyond the block", beyond},
        {"dmDriverExtra under the family block", shortExtra},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDevChasm> out;
        EXPECT_FALSE(CDevChasm::CreateFromGlobal(name, out, c.devMode));
        EXPECT_FALSE(out);
        // The copy is compared byte for byte afterwards, which shows that the sizes are checked
        // before anything is written.
        QByteArray target = c.devMode;
        EXPECT_FALSE(CDevChasm::CopyToGlobal(*holder, target));
        EXPECT_EQ(target, c.devMode) << "the output is left untouched";
    }
}

// Covers the device type and page size that SetDocDev derives from a record. A copy's name ends in
// a bracket such as "(2)", and the part before it decides the type.
TEST_F(PrinterDevModeTest, SetDocDevIdentifiesTheNameBeforeTheBracket)
{
    // A second copy of the VANTA-71, as the spooler names copies of one printer.
    SimProgramFolder folder(SimProgramFolder::defaultPrinters() +
                            "\n[Copy71]\nPrinterName=Corvel VANTA-71 Card Printer (2)\nModel=VANTA-71\n"
                            "Connection=USB 0018\n");
    struct Case
    {
        const char *name;
        QString deviceName;
        int16_t orientation;
        bool laser;
        int deviceType;
        SIZE page;
    };
    // The order of the rows matters. The laser row leaves type 7 in the manager, and the last two
    // rows expect that 7 because their names identify no driver; their page still follows the
    // orientation. Orientation 1 swaps the sides, so 1040 x 664 becomes 664 x 1040.
    const Case cases[] = {
        {"VANTA-71 copy", QStringLiteral("Corvel VANTA-71 Card Printer (2)"), 2, false, 8, {1040, 664}},
        {"VANTA-71 portrait", QStringLiteral("Corvel VANTA-71 Card Printer (2)"), 1, false, 8, {664, 1040}},
        {"VANTA-31", QStringLiteral("Corvel VANTA-31 Card Printer"), 2, false, 5, {1012, 636}},
        {"laser mode turns 6 into 7", QStringLiteral("Corvel VANTA-60 Card Printer"), 2, true, 7, {1012, 636}},
        {"no driver keeps the old type", QStringLiteral("Corvel VANTA-20 Card Printer"), 2, false, 7, {1012, 636}},
        {"a name that starts with the bracket", QStringLiteral("(Corvel VANTA-71 Card Printer)"), 1, false, 7,
         {636, 1012}},
    };
    DocDevMode document;
    // SetDocDev writes the document's record through this pointer, so document has to live as long
    // as the loop runs.
    g_docDevManager.m_record = &document;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before SetDocDev, whose result depends on it: the same VANTA-60 is type 6 without
        // laser mode and 7 with it.
        g_docDevManager.m_laserPrintMode = c.laser;
        DocDevMode record = recordFor(c.deviceName, c.orientation);
        record.setU32(DocDevMode::PC2Use, 1);
        g_docDevManager.SetDocDev(record);
        EXPECT_EQ(g_docDevManager.m_documentDeviceType, c.deviceType);
        EXPECT_EQ(g_docDevManager.m_cardPageSize, c.page);
        EXPECT_EQ(document, record) << "the document's record is the one set";
        EXPECT_EQ(g_docDevManager.m_globalDocDevMode, record);
    }
}

TEST_F(PrinterDevModeTest, DrawTextOptionReachesBothOpenDevices)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    // With no device open the option is still kept in the manager, while the call into each
    // library ends with -1.
    ApplySdkConfig42(1);
    EXPECT_EQ(g_docDevManager.m_drawTextOption, 1);
    EXPECT_EQ(g_vantaComm2.m_nLastResult, -1) << "no device open";
    EXPECT_EQ(g_vantaComm60.m_nLastResult, -1);

    ASSERT_EQ(OpenEmptyDevice(), 0);
    // 1 comes first and 0 second, so the second pass shows that an option already set is replaced.
    for (int option : {1, 0}) {
        SCOPED_TRACE(option);
        ApplySdkConfig42(option);
        EXPECT_EQ(g_vantaComm2.m_nLastResult, 0);
        EXPECT_EQ(g_vantaComm60.m_nLastResult, 0);
        // Neither option is -5, so a read that reports success without filling the variable is
        // noticed.
        int32_t comm2 = -5;
        int32_t comm60 = -5;
        EXPECT_EQ(g_vantaComm2.callDevice(g_vantaComm2.m_pfnExGetConfig, 42, &comm2), 0);
        EXPECT_EQ(g_vantaComm60.callDevice(g_vantaComm60.m_pfnExGetConfig, 42, &comm60), 0);
        EXPECT_EQ(comm2, option);
        EXPECT_EQ(comm60, option);
    }
    CloseEmptyDevice();
}

// Stores a ribbon value in the driver block through the spooler and looks for it in the settings
// record that the SDK returns, at the offset each family uses.
TEST_F(PrinterDevModeTest, WhatTheDriverSetUpWritesIsWhatTheSdkReports)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    struct Case
    {
        const char *printer;
        int blockRibbon;  // the card 1 ribbon in the driver block
        int recordRibbon; // where the SDK's settings record has it
        int recordSize;
    };
    const Case cases[] = {
        {"Corvel VANTA-31 Card Printer", 4288, 784 + 4288, 13760},
        {"Corvel VANTA-71 Card Printer", 4288, 220 + 4288, 13196}, // without the driver's 564 bytes
        {"Corvel VANTA-30 Card Printer", 8296, 784 + 8296, 13216},
        {"Corvel VANTA-60 Card Printer", 4240, 784 + 4240, 25720},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer);
        const QString name = QString::fromLatin1(c.printer);
        QByteArray devMode = *Spooler::instance().currentDevMode(name);
        // The driver block is the tail of the device mode, so its start is counted back from the
        // end. The VANTA-71 goes with type 5 here because both blocks have 12976 bytes.
        qToLittleEndian<int32_t>(9, devMode.data() + devMode.size() - CDevChasm::blockSize(
                                                                          name.contains(u"VANTA-60") ? 6 : name.contains(u"VANTA-30") ? 4 : 5) +
                                        c.blockRibbon);
        ASSERT_TRUE(Spooler::instance().writeDevMode(name, devMode));

        // Zero-filled, so the 9 and the printer name found below were written by the library.
        QByteArray record(c.recordSize, '\0');
        SdkHandle device = 0;
        int32_t size = c.recordSize;
        // The VANTA-60 library fills the record without being told its size. The other one takes
        // the size by pointer, and the test checks the value it hands back.
        if (name.contains(u"VANTA-60")) {
            ASSERT_EQ(g_vantaComm60.call(g_vantaComm60.m_pfnDCLOpenDevice, &device,
                                         reinterpret_cast<const char16_t *>(name.utf16()), 1, 2), 0);
            EXPECT_EQ(g_vantaComm60.call(g_vantaComm60.m_pfnGetPrinterSettings, device, 0, record.data()), 0);
            g_vantaComm60.call(g_vantaComm60.m_pfnDCLCloseDevice, device);
        } else {
            ASSERT_EQ(g_vantaComm2.call(g_vantaComm2.m_pfnDCLOpenDevice4, &device,
                                        reinterpret_cast<const char16_t *>(name.utf16()), 1, 2, nullptr, 0, nullptr, 0),
                      0);
            EXPECT_EQ(g_vantaComm2.call(g_vantaComm2.m_pfnGetPrinterSettings2, device, record.data(), &size), 0);
            EXPECT_EQ(size, c.recordSize);
            g_vantaComm2.call(g_vantaComm2.m_pfnDCLCloseDevice, device);
        }
        // For a VANTA-31 the ribbon sits at 784 + 4288 = 5072, where 784 is the 220 public bytes
        // plus 564.
        EXPECT_EQ(qFromLittleEndian<int32_t>(record.constData() + c.recordRibbon), 9);
        // The record opens with the UTF-16 device name, read up to its terminating zero. The
        // longest name here has 28 characters, so it fits the 32 of a DEVMODEW name with its zero.
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(record.constData())), name);
    }
}
