// The spooler stand-in: printers from the simulated printers' device file, their
// DEVMODEs stored per printer, driver keys and the drivers' identification escape.

#include "simulators/spooler/DriverEscape.h"
#include "simulators/spooler/Spooler.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include "DatedLogs.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

namespace {

// Each section exercises one thing the spooler reads.
const QByteArray kDeviceFile = R"(
[Local31]
PrinterName=Corvel VANTA-31 Card Printer
Model=VANTA-31
Connection=USB 0005
Attributes=0x44

[Net60]
PrinterName=Corvel VANTA-60 Card Printer (Network)
Model=VANTA-60
Connection=10.0.0.60
Install=network

[Hidden30]
PrinterName=Corvel VANTA-30 Card Printer
Model=VANTA-30
Install=none

[Vanta20]
PrinterName=Corvel VANTA-20 Card Printer
Model=VANTA-20
Connection=USB 0002
Escape=right

[Wrong71]
PrinterName=Corvel VANTA-71 Card Printer
Model=VANTA-71
Escape=wrong
DriverKey=noinfpath

[../../evil]
PrinterName=Corvel VANTA-32 Card Printer
Model=VANTA-32
Attributes=lots
Install=sometimes

[Unknown]
PrinterName=Corvel VANTA-99 Card Printer
Model=VANTA-99
)";

// The spooler is one instance shared by the whole process, so each test points it at a folder of
// its own and has to undo what it set.
class SpoolerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log folder is set first because configure() reads the device file and its warnings
        // go to the program log.
        Places::setLogFolderForTests(m_folder.file(QStringLiteral("logs")));
        m_folder.write(QStringLiteral("PrinterSim.ini"), kDeviceFile);
        configure();
    }
    void TearDown() override
    {
        // The foreign printers and the seeder are taken out as well, so that the next test does
        // not start with them. The log folder is given back last, which keeps anything logged
        // during the reset in the test's folder.
        Spooler::instance().setForeignPrinters({});
        Spooler::instance().setDevModeSeeder({});
        Spooler::instance().reset();
        Places::setLogFolderForTests({});
    }
    // Separate from SetUp() so that a test can call it again and have the spooler start over on
    // the same files.
    void configure()
    {
        Spooler::instance().configure({m_folder.file(QStringLiteral("PrinterSim.ini")),
                                       m_folder.file(QStringLiteral("store")), m_folder.file(QStringLiteral("drivers"))});
    }
    QString log() const
    {
        return programLogText(m_folder.file(QStringLiteral("logs")));
    }

    TempFolder m_folder;
};

QStringList names(const QList<PrinterInfo2> &records)
{
    QStringList list;
    for (const PrinterInfo2 &record : records)
        list.append(record.printerName);
    return list;
}

uint16_t u16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<uint16_t>(bytes.constData() + offset);
}

} // namespace

TEST_F(SpoolerTest, ListsLocalPrintersAndConnectionsApart)
{
    Spooler &spooler = Spooler::instance();
    QList<PrinterInfo2> local;
    QList<PrinterInfo2> network;
    // Net60 has Install=network and so appears among the connections; Hidden30 and the unknown
    // model appear in neither list. The local names follow the order of the sections.
    ASSERT_TRUE(spooler.enumPrinters(PrinterEnum::Local, local));
    ASSERT_TRUE(spooler.enumPrinters(PrinterEnum::Connections, network));
    EXPECT_EQ(names(local), (QStringList{QStringLiteral("Corvel VANTA-31 Card Printer"),
                                         QStringLiteral("Corvel VANTA-20 Card Printer"),
                                         QStringLiteral("Corvel VANTA-71 Card Printer"),
                                         QStringLiteral("Corvel VANTA-32 Card Printer")}))
        << "a printer that is not installed is not listed";
    ASSERT_EQ(network.size(), 1);
    // A network address gets the prefix IP_ to make the port name, while a USB connection is used
    // as it stands.
    EXPECT_EQ(network[0].portName, QStringLiteral("IP_10.0.0.60"));
    // Without an Attributes line the word comes from the kind of installation; the 0x44 of Local31
    // is taken as written.
    EXPECT_EQ(network[0].attributes, PrinterAttribute::Network);
    EXPECT_EQ(local[0].attributes, 0x44u);
    EXPECT_EQ(local[0].portName, QStringLiteral("USB 0005"));
    EXPECT_EQ(local[0].driverName, QStringLiteral("Corvel VANTA-31 Card Printer Driver"));
}

TEST_F(SpoolerTest, BadEntriesAreWarnedAndSkippedOrDefaulted)
{
    // The three bad values have different outcomes: an unknown model drops the printer, while a
    // bad attribute word or install value leaves it listed with defaults.
    const QString warnings = Spooler::instance().warnings().join(u'\n');
    EXPECT_TRUE(warnings.contains(u"VANTA-99")) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(u"lots")) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(u"sometimes")) << warnings.toStdString();
    const std::optional<PrinterInfo2> evil = Spooler::instance().printerInfo(QStringLiteral("Corvel VANTA-32 Card Printer"));
    ASSERT_TRUE(evil);
    EXPECT_EQ(evil->attributes, PrinterAttribute::Local) << "a bad attribute word keeps the default";
    EXPECT_TRUE(log().contains(u"VANTA-99")) << "warnings reach the program log whatever the switch";
}

// The size is the public part of 220 bytes, 564 bytes in common and a part that depends on the
// family: 220 + 564 + 12976 = 13760 for the VANTA-31. The driver-extra field counts all but the
// public part, here 13540.
TEST_F(SpoolerTest, DevModeHasTheFamilySizeAndIsStoredUnderTheSectionName)
{
    struct Case
    {
        const char *printer;
        int size;
    };
    const Case cases[] = {
        {"Corvel VANTA-31 Card Printer", 220 + 564 + 12976},
        {"Corvel VANTA-20 Card Printer", 220 + 564 + 12432},
        {"Corvel VANTA-60 Card Printer (Network)", 220 + 564 + 24936},
        {"Corvel VANTA-32 Card Printer", 220 + 564 + 12976},
    };
    Spooler &spooler = Spooler::instance();
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.printer);
        SCOPED_TRACE(c.printer);
        EXPECT_EQ(spooler.devModeSize(name), c.size);
        const std::optional<QByteArray> devMode = spooler.currentDevMode(name);
        ASSERT_TRUE(devMode);
        ASSERT_EQ(devMode->size(), c.size);
        EXPECT_EQ(u16(*devMode, DevModeLayout::kSizeOffset), 220);
        EXPECT_EQ(u16(*devMode, DevModeLayout::kDriverExtraOffset), c.size - 220);
        // The name opens the structure and ends at its first zero. The VANTA-60's name has 38
        // characters and is cut to "Corvel VANTA-60 Card Printer (N".
        const QString stored = QString::fromUtf16(reinterpret_cast<const char16_t *>(devMode->constData()));
        EXPECT_EQ(stored, name.left(31)) << "the DEVMODE keeps 31 characters of the name";
    }
    EXPECT_TRUE(QFile::exists(m_folder.file(QStringLiteral("store/printer_Local31.devmode"))));
    // A section name is never a path: "../../evil" stays inside the store folder.
    EXPECT_TRUE(QFile::exists(m_folder.file(QStringLiteral("store/printer_______evil.devmode"))));
    // The six characters of "../../" each became an underscore, after the one of the prefix, and
    // nothing was written beside the store folder.
    EXPECT_FALSE(QFile::exists(m_folder.file(QStringLiteral("evil.devmode"))));
    EXPECT_EQ(spooler.devModeSize(QStringLiteral("No Such Printer")), -1);
    EXPECT_EQ(Spooler::lastError(), SpoolerError::InvalidPrinterName);
}

TEST_F(SpoolerTest, WrittenDevModeOutlivesTheProcessAndWrongOnesAreRefused)
{
    Spooler &spooler = Spooler::instance();
    const QString name = QStringLiteral("Corvel VANTA-31 Card Printer");
    QByteArray devMode = *spooler.currentDevMode(name);
    // Offset 884 lies behind the size fields that are checked on writing, so the change is
    // accepted and serves as a mark to find again.
    devMode[220 + 564 + 100] = char(0x5A);
    ASSERT_TRUE(spooler.writeDevMode(name, devMode));

    configure(); // as a new process would read it
    EXPECT_EQ(*spooler.currentDevMode(name), devMode);

    struct Bad
    {
        const char *why;
        QByteArray bytes;
    };
    // The two altered copies keep their full length, so it is the field itself that gets them
    // refused: 220 + 100 = 320 does not match the 13760 bytes present.
    QByteArray badExtra = devMode;
    qToLittleEndian<uint16_t>(100, badExtra.data() + DevModeLayout::kDriverExtraOffset);
    QByteArray badSize = devMode;
    qToLittleEndian<uint16_t>(156, badSize.data() + DevModeLayout::kSizeOffset);
    const Bad refused[] = {{"short", devMode.left(220)}, {"driver extra", badExtra}, {"dmSize", badSize}};
    for (const Bad &bad : refused) {
        SCOPED_TRACE(bad.why);
        EXPECT_FALSE(spooler.writeDevMode(name, bad.bytes));
        EXPECT_EQ(Spooler::lastError(), SpoolerError::InvalidParameter);
    }
    EXPECT_EQ(*spooler.currentDevMode(name), devMode) << "a refused write changes nothing";
}

TEST_F(SpoolerTest, DamagedStoredDevModeIsLoggedAndSeededAgain)
{
    // Written after SetUp() and before the first read of this printer's DEVMODE, so the spooler
    // meets the damage when it loads the file: 1000 bytes where 13760 are due.
    m_folder.write(QStringLiteral("store/printer_Local31.devmode"), QByteArray(1000, 'x'));
    const QByteArray devMode = *Spooler::instance().currentDevMode(QStringLiteral("Corvel VANTA-31 Card Printer"));
    EXPECT_EQ(devMode.size(), 220 + 564 + 12976);
    EXPECT_EQ(u16(devMode, DevModeLayout::kSizeOffset), 220);
    EXPECT_TRUE(log().contains(u"STORED DEVMODE OF Corvel VANTA-31 Card Printer IS DAMAGED")) << log().toStdString();
    QFile stored(m_folder.file(QStringLiteral("store/printer_Local31.devmode")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), devMode) << "the seeded copy replaces the damaged file";
}

TEST_F(SpoolerTest, SeederGivesTheFirstDevModeAndAWrongSizedSeedIsNotTaken)
{
    Spooler &spooler = Spooler::instance();
    // The seeder is asked when a printer has no stored DEVMODE yet. For type 2 it returns 10
    // bytes, a wrong size; otherwise it marks the last byte of a blank block with the device type,
    // which tells a seeded block from a plain one.
    spooler.setDevModeSeeder([](const SpoolerPrinter &printer, int size) {
        if (printer.deviceType == 2)
            return QByteArray(10, 'x');
        QByteArray bytes = Spooler::blankDevMode(printer, size);
        bytes[size - 1] = char(printer.deviceType);
        return bytes;
    });
    const QByteArray v31 = *spooler.currentDevMode(QStringLiteral("Corvel VANTA-31 Card Printer"));
    EXPECT_EQ(v31.back(), char(5));
    const QByteArray v20 = *spooler.currentDevMode(QStringLiteral("Corvel VANTA-20 Card Printer"));
    EXPECT_EQ(v20.size(), 220 + 564 + 12432);
    // A zero here shows that a block without the seeder's mark took the place of the rejected
    // seed.
    EXPECT_EQ(v20.back(), char(0));
}

TEST_F(SpoolerTest, DriverKeysTellTheirInfPath)
{
    Spooler &spooler = Spooler::instance();
    const DriverKeyValue installed = spooler.driverKey(QStringLiteral("Corvel VANTA-31 Card Printer Driver"));
    EXPECT_TRUE(installed.keyFound);
    ASSERT_TRUE(installed.infPath);
    EXPECT_EQ(*installed.infPath, m_folder.file(QStringLiteral("drivers/corvelcard.inf")));
    // A driver key can exist without its path value, which DriverKey=noinfpath brings about for
    // the VANTA-71; a driver the spooler does not know has no key at all.
    const DriverKeyValue noValue = spooler.driverKey(QStringLiteral("Corvel VANTA-71 Card Printer Driver"));
    EXPECT_TRUE(noValue.keyFound);
    EXPECT_FALSE(noValue.infPath);
    EXPECT_FALSE(spooler.driverKey(QStringLiteral("Generic PostScript")).keyFound);
}

TEST_F(SpoolerTest, DriversAnswerTheEscapeAsTheirModelDoes)
{
    struct Case
    {
        const char *printer;
        int expectedReturn;
        std::optional<uint32_t> factor; // the factor the answer carries; nullopt: no answer
    };
    const uint32_t vanta31 = *DriverEscape::factorOf(5);
    const uint32_t vanta71 = *DriverEscape::factorOf(8);
    // The VANTA-20 section says Escape=right, yet the expected return is 0: that setting does not
    // give a model an escape its driver lacks.
    const Case cases[] = {
        {"Corvel VANTA-31 Card Printer", 1, vanta31},
        {"Corvel VANTA-60 Card Printer (Network)", 1, *DriverEscape::factorOf(6)},
        {"Corvel VANTA-20 Card Printer", 0, std::nullopt}, // the VANTA-20's driver does not know it
    };
    Spooler &spooler = Spooler::instance();
    const uint32_t challenge = 0x01020304;
    // The request is five bytes: the marker, then the challenge with its low byte first.
    QByteArray record(5, '\0');
    record[0] = char(DriverEscape::kMarker);
    qToLittleEndian<uint32_t>(challenge, record.data() + 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer);
        const int context = spooler.createInformationContext(QString::fromLatin1(c.printer));
        ASSERT_NE(context, 0);
        EXPECT_EQ(spooler.contextKind(context), DeviceContextKind::Dc);
        QByteArray reply;
        // The return value separates the outcomes: 1 for an answer, 0 for an escape the driver
        // does not know, -1 for a context that no longer exists.
        EXPECT_EQ(spooler.extEscape(context, DriverEscape::kEscapeCode, record, reply), c.expectedReturn);
        if (c.factor) {
            ASSERT_EQ(reply.size(), 5);
            EXPECT_EQ(uint8_t(reply[0]), DriverEscape::kMarker);
            // Both operands are 32-bit unsigned, so the product wraps modulo 2^32, and the answer
            // is compared in that form. A factor of 3 would turn 0x01020304 into 0x0306090C.
            EXPECT_EQ(qFromLittleEndian<uint32_t>(reply.constData() + 1), challenge * *c.factor);
        } else {
            EXPECT_EQ(Spooler::lastError(), SpoolerError::NotSupported);
        }
        EXPECT_TRUE(spooler.deleteContext(context));
    }

    const int wrong = spooler.createInformationContext(QStringLiteral("Corvel VANTA-71 Card Printer"));
    QByteArray reply;
    // Escape=wrong still returns 1; the difference shows in the product, so a caller has to check
    // the answer and not just the return value.
    EXPECT_EQ(spooler.extEscape(wrong, DriverEscape::kEscapeCode, record, reply), 1);
    EXPECT_NE(qFromLittleEndian<uint32_t>(reply.constData() + 1), challenge * vanta71) << "a driver with a wrong answer";
    EXPECT_EQ(spooler.extEscape(wrong, 0x1234, record, reply), 0) << "another escape";
    spooler.deleteContext(wrong);
    EXPECT_EQ(spooler.extEscape(wrong, DriverEscape::kEscapeCode, record, reply), -1) << "a deleted context";
    EXPECT_EQ(spooler.createInformationContext(QStringLiteral("No Such Printer")), 0);
}

TEST_F(SpoolerTest, ForeignPrintersAreListedWithoutDriverKeyOrPrivateData)
{
    SpoolerPrinter office;
    office.name = QStringLiteral("Office Laser");
    office.port = QStringLiteral("CUPS:Office Laser");
    office.driverName = QStringLiteral("Generic PCL Laser");
    // A copy that takes the name of a printer in the device file, against which it must lose.
    SpoolerPrinter shadow = office;
    shadow.name = QStringLiteral("Corvel VANTA-31 Card Printer");
    Spooler::instance().setForeignPrinters({office, shadow});
    QList<PrinterInfo2> local;
    ASSERT_TRUE(Spooler::instance().enumPrinters(PrinterEnum::Local, local));
    EXPECT_EQ(names(local).count(QStringLiteral("Corvel VANTA-31 Card Printer")), 1) << "ours is not shadowed";
    EXPECT_EQ(names(local).last(), QStringLiteral("Office Laser"));
    // A foreign printer has the public part alone, with no driver data behind it.
    EXPECT_EQ(local.last().devMode.size(), 220);
    EXPECT_FALSE(Spooler::instance().driverKey(office.driverName).keyFound);
}
