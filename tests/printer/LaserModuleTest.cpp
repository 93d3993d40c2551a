// The laser module against the simulated VantaComm60 library: the set-up session's
// values shown and stored per setup version, range checks that write nothing, galvo
// and power rules, status messages, the device found, the calibration file and the
// print run's preparation.

#include "printer/CDocDevManager.h"
#include "printer/LaserCalibration.h"
#include "printer/LaserSetup.h"

#include "simulators/printersdk/SdkResultCodes.h"

#include "foundation/Places.h"
#include "foundation/texts/TextLookup.h"

#include "RecordingPrompt.h"
#include "SimProgramFolder.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Makes one printer section of the simulator's settings. The newline after the keys ends their
// last line, so callers can leave it off and another section can follow directly.
QByteArray laserPrinter(const char *section, const char *name, const QByteArray &keys = {})
{
    return "[" + QByteArray(section) + "]\nPrinterName=" + QByteArray(name) +
           "\nModel=VANTA-60\nConnection=USB 0007\n" + keys + "\n";
}

// A program folder with the laser printer; the calibration file goes into it.
struct LaserFolder
{
    // The folder member is built before the body runs, so Places can point at it. The device
    // manager is global and is reset here, so that nothing from an earlier test, such as its laser
    // print mode, is carried over. The text in more is added as further printer sections.
    explicit LaserFolder(const QByteArray &keys = {}, const QByteArray &more = {})
        : folder(laserPrinter("Laser", "Corvel VANTA-60 Laser 95", keys) + more)
    {
        Places::setProgramFolderForTests(folder.path());
        Prompts::install(&prompt);
        g_docDevManager.reset();
    }
    // The device is closed while the simulator's folder still exists. The prompt is taken out of
    // service before the member it points to is destroyed.
    ~LaserFolder()
    {
        LaserCalibration::closeLaserDevice();
        Prompts::install(nullptr);
        Places::setProgramFolderForTests({});
    }

    // The writes the module received, as the journal lists them.
    QStringList writes() const
    {
        QStringList lines;
        for (const QString &line : folder.journal().split(u'\n')) {
            if (line.contains(u"Vanta60_ExSetDevParam2"))
                lines.append(line.section(u'|', 3, 3).trimmed());
        }
        return lines;
    }
    // Reads straight from the module, past the session's own copy, so it shows what was really
    // stored. The laser device has to be open. The count must be the one the item expects, as the
    // module refuses others; the 17 places hold the longest, item 110.
    int32_t item(int32_t number, int index = 0) const
    {
        std::array<int32_t, 17> values{};
        const int count = number == 99 ? 1 : number == 100 ? 4 : number == 70 ? 11 : number == 110 ? 17 : 4;
        EXPECT_EQ(LaserCalibration::readItem(number, values.data(), count), 0);
        return values[size_t(index)];
    }

    SimProgramFolder folder;
    RecordingPrompt prompt;
};

// Gives the texts the dialog would hold if the user had typed nothing. A test changes one field of
// it, so whatever differs after Store comes from that field.
LaserSetupSession::StoreInput inputFrom(const LaserSetupSession &session)
{
    LaserSetupSession::StoreInput input;
    input.version = session.version();
    for (int i = 0; i < 4; ++i)
        input.position[size_t(i)] = LaserSetupRules::positionText(i, session.shownPosition()[i], session.version());
    // The galvo record holds a leading value, then for each axis a sign flag and four factors,
    // while the input holds the eight factor texts alone. The third text of the second axis, axis
    // 1 and f 2, is text 6 and comes from record place 2 + 5 + 2 = 9.
    for (int axis = 0; axis < 2; ++axis) {
        for (int f = 0; f < 4; ++f)
            input.galvo[size_t(axis * 4 + f)] = LaserSetupRules::galvoText(session.shownGalvo()[2 + axis * 5 + f]);
    }
    input.power = LaserSetupRules::shownSet(session.shownPower(), 0);
    return input;
}

} // namespace

// The module stores the same 150 in both versions; the version decides how it is shown and read,
// as "150" or in tenths as "15.0". A refused value leaves the stored one as it was.
TEST(LaserModuleTest, FieldSizeShownAndStoredPerVersion)
{
    const struct
    {
        const char *name;
        QByteArray keys;
        QString shown;
        QString typed;
        int32_t stored;
        QStringList messages;
    } cases[] = {
        {"version 1: plain", "LaserVersion=1\nLaserPosition=150,0,0,0", QStringLiteral("150"), QString(), 150, {}},
        {"version 2: tenths", "LaserVersion=2\nLaserPosition=150,0,0,0", QStringLiteral("15.0"), QString(), 150, {}},
        {"version 2: 25.0 too large", "LaserVersion=2\nLaserPosition=150,0,0,0", QStringLiteral("15.0"),
         QStringLiteral("25.0"), 150, {QStringLiteral("M0110")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LaserFolder f(c.keys);
        LaserSetupSession session;
        ASSERT_EQ(session.open(), LaserSetupSession::Opened::Ready);
        ASSERT_TRUE(session.GetLaserData(false));
        EXPECT_EQ(LaserSetupRules::positionText(0, session.shownPosition()[0], session.version()), c.shown);
        // An empty typed text means the field is stored as it was shown.
        LaserSetupSession::StoreInput input = inputFrom(session);
        if (!c.typed.isEmpty())
            input.position[0] = c.typed;
        EXPECT_EQ(session.Store(input), c.messages.isEmpty());
        EXPECT_EQ(f.prompt.keys(), c.messages);
        EXPECT_EQ(f.item(100, 0), c.stored);
        // A refusal has to come before the first write, so the journal has writes exactly when
        // there was no message.
        EXPECT_EQ(f.writes().isEmpty(), !c.messages.isEmpty()) << f.writes().join(u'\n').toStdString();
    }
}

// Offsets are stored in tenths and cut towards zero, not rounded: "-1.99" is -19.9 tenths and
// becomes -19. "2.1" would be 21 and is refused, so the 0 of the settings stays.
TEST(LaserModuleTest, OffsetsTruncatedOrRefused)
{
    const struct
    {
        const char *typed;
        int32_t stored;
        const char *message;
    } cases[] = {{"1.5", 15, nullptr}, {"-1.99", -19, nullptr}, {"2.1", 0, "M0111"}, {"0", 0, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        LaserFolder f("LaserPosition=150,0,0,0");
        LaserSetupSession session;
        ASSERT_EQ(session.open(), LaserSetupSession::Opened::Ready);
        ASSERT_TRUE(session.GetLaserData(false));
        LaserSetupSession::StoreInput input = inputFrom(session);
        input.position[1] = QString::fromLatin1(c.typed);
        session.Store(input);
        EXPECT_EQ(f.item(100, 1), c.stored);
        if (c.message) {
            EXPECT_EQ(f.prompt.keys(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_TRUE(f.writes().isEmpty()) << "nothing is written, not even the version";
        } else {
            EXPECT_TRUE(f.prompt.keys().isEmpty());
            // The version, the position, the galvo record, the DPI and its eight slots.
            ASSERT_EQ(f.writes().size(), 12) << f.writes().join(u'\n').toStdString();
            EXPECT_TRUE(f.writes()[0].startsWith(u"item=99, count=1, values=2"));
            EXPECT_TRUE(f.writes()[3].startsWith(u"item=110, count=1, values=600"));
            EXPECT_TRUE(f.writes()[4].startsWith(u"item=111, count=1"));
            EXPECT_TRUE(f.writes()[11].startsWith(u"item=125, count=1"));
        }
    }
}

TEST(LaserModuleTest, GalvoFactorsParsedAndClamped)
{
    using LaserSetupRules::parseGalvoValue;
    // Factors are stored as ten-thousandths and held between 8750 and 11250, the first one between
    // 10000 and 11250 at least as far as these cases go: "0.9500" is raised to 10000, "1.2000" cut
    // from 12000 to 11250 and "0.5" raised to 8750. Text that cannot be read ends at the lower
    // limit of its place and gives no error.
    const struct
    {
        const char *name;
        std::array<const char *, 4> texts;
        std::array<int32_t, 4> x;
    } cases[] = {
        {"four decimals unchanged", {"1.0500", "0.9000", "1.1000", "1.0000"}, {10500, 9000, 11000, 10000}},
        {"scale raised, ellipse cut", {"0.9500", "1.2000", "0.5", "1.125"}, {10000, 11250, 8750, 11250}},
        {"fewer decimals read as decimals", {"1.05", "1.2", "1", "0.95"}, {10500, 11250, 10000, 9500}},
        {"unparsable", {"", "x", "-", "1.0.0"}, {10000, 8750, 8750, 8750}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LaserGalvoTexts texts{};
        for (int i = 0; i < 4; ++i) {
            texts[size_t(i)] = QString::fromLatin1(c.texts[size_t(i)]);
            texts[size_t(4 + i)] = QStringLiteral("1.0000");
        }
        // The two flags land in places 1 and 6, in front of the factors of their axes. The second
        // axis was given "1.0000" throughout, which is the 10000 expected in place 7.
        const LaserGalvo galvo = LaserSetupRules::storedGalvo(7, true, false, texts);
        EXPECT_EQ(galvo[0], 7) << "the leading value passes unchanged";
        EXPECT_EQ(galvo[1], 1);
        EXPECT_EQ(galvo[6], 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(galvo[2 + i], c.x[size_t(i)]) << i;
        EXPECT_EQ(galvo[7], 10000);
    }
    EXPECT_EQ(LaserSetupRules::galvoText(10500), QStringLiteral("1.0500"));
    // The value is capped below the limit of a 32-bit integer, so a long row of digits cannot
    // overflow.
    EXPECT_EQ(parseGalvoValue(QStringLiteral("99999999999999999999999")), 2000000000) << "huge input held";
}

TEST(LaserModuleTest, PowerLevelsAndDpiSets)
{
    // Levels count from 0 here and from 1 in the trace. Text and line power rise by one per level
    // between these rows: at DPI index 0 from 47 and 66 at level 0 to 56 and 75 at level 9, at
    // index 1 from 44 and 75 at level 9 to 59 and 90 at level 24.
    const struct
    {
        int dpi;
        int level;
        int text, line, image2;
    } cases[] = {{0, 9, 56, 75, 56}, {1, 9, 44, 75, 47}, {0, 0, 47, 66, 48}, {1, 24, 59, 90, 62}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "dpi " << c.dpi << " level " << c.level + 1);
        LaserPowerSet set;
        // Given a value of its own beforehand, to show that choosing a level does not overwrite
        // this field.
        set.imagePercent1 = 33;
        const LaserPowerSet chosen = LaserSetupRules::levelChosen(c.dpi, c.level, set);
        EXPECT_EQ(chosen.textPower, c.text);
        EXPECT_EQ(chosen.linePower, c.line);
        EXPECT_EQ(chosen.imagePercent2, c.image2);
        EXPECT_EQ(chosen.imagePercent1, 33) << "other values stay";
    }
    // A set kept in one DPI's slots comes back unchanged; the other DPI's set is untouched.
    LaserPowerTable table;
    // The text power 120 and speed 1700 lie above their limits on purpose. keepSet has to hold
    // them as typed, and only storedTable brings them down to 100 and 1600.
    LaserPowerSet typed{4, 120, 1700, 90, 20, 50, 75, 900};
    const LaserPowerSet other = LaserSetupRules::shownSet(table, 1);
    LaserSetupRules::keepSet(table, 0, typed);
    EXPECT_EQ(LaserSetupRules::shownSet(table, 0), typed);
    EXPECT_EQ(LaserSetupRules::shownSet(table, 1), other);
    // A Store clamps powers and speeds and writes the DPI.
    const LaserPowerTable stored = LaserSetupRules::storedTable(table, 0, typed);
    // Place 0 of the table holds the DPI itself, and DPI index 0 stands for 600.
    EXPECT_EQ(stored[0], 600);
    EXPECT_EQ(stored[LaserPowerSlots::index(LaserPowerSlots::TextPower, 0)], 100);
    EXPECT_EQ(stored[LaserPowerSlots::index(LaserPowerSlots::TextSpeed, 0)], 1600);
}

TEST(LaserModuleTest, StatusBitsAndFaultsGiveTheirMessages)
{
    // The keys belong to the printer's section, while the simulator text is passed separately,
    // which the open fault needs. Reading the data and checking the status fail independently:
    // with the read fault the status is still good, and with a cover bit the data can still be
    // read. For the open fault readable and statusOk are not looked at, as no device is open.
    const struct
    {
        const char *name;
        QByteArray keys;
        QByteArray simulator;
        LaserSetupSession::Opened opened;
        bool readable;
        bool statusOk;
        QStringList keysShown;
    } cases[] = {
        {"ready", QByteArray(), QByteArray(), LaserSetupSession::Opened::Ready, true, true, {}},
        {"cover bit", "Status.62=0x1000000", QByteArray(), LaserSetupSession::Opened::Ready, true, false,
         {QStringLiteral("M0084")}},
        {"busy bits", "Status.62=0x20000", QByteArray(), LaserSetupSession::Opened::Ready, true, false,
         {QStringLiteral("M0096")}},
        {"status unreadable", "Faults=Vanta60_GetStatus:0x80000005", QByteArray(),
         LaserSetupSession::Opened::Ready, true, false, {QStringLiteral("M0102")}},
        {"read fault", "Faults=Vanta60_ExGetDevParam2:0x80000005", QByteArray(), LaserSetupSession::Opened::Ready,
         false, true, {QStringLiteral("M0101")}},
        {"open fault 0x80000004", QByteArray(), "Faults=Vanta60DCL_OpenDevice:0x80000004",
         LaserSetupSession::Opened::OpenFailed, false, false, {QStringLiteral("M0110")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // LaserFolder takes no simulator text, so this test sets up the folder, the prompt and the
        // clean-up by hand.
        SimProgramFolder folder(laserPrinter("Laser", "Corvel VANTA-60 Laser 95", c.keys), c.simulator);
        Places::setProgramFolderForTests(folder.path());
        RecordingPrompt prompt;
        Prompts::ScopedService scope(&prompt);
        LaserSetupSession session;
        EXPECT_EQ(session.open(), c.opened);
        if (c.opened == LaserSetupSession::Opened::Ready) {
            EXPECT_EQ(session.GetLaserData(false), c.readable);
            EXPECT_EQ(session.CheckLaserStatus(), c.statusOk);
        }
        EXPECT_EQ(prompt.keys(), c.keysShown);
        if (c.opened == LaserSetupSession::Opened::OpenFailed) {
            // One box: M0110 with the texts of M0111 to M0114.
            ASSERT_EQ(prompt.requests().size(), 1);
            EXPECT_EQ(prompt.requests()[0].arguments,
                      (QStringList{Utils::GetMsgString("M0111"), Utils::GetMsgString("M0112"), Utils::GetMsgString("M0113"),
                                   Utils::GetMsgString("M0114")}));
        }
        // Runs for each case, including the failed open, so the next case starts without a device
        // left from this one.
        LaserCalibration::closeLaserDevice();
        Places::setProgramFolderForTests({});
    }
}

TEST(LaserModuleTest, NoLaserDeviceClosesWithM0100)
{
    // The model is the same as that of the laser printers in the other tests, yet this printer
    // does not count as a laser device.
    SimProgramFolder folder("[P]\nPrinterName=Corvel VANTA-60 Card Printer\nModel=VANTA-60\nConnection=USB 0006\n");
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    LaserSetupSession session;
    EXPECT_EQ(session.open(), LaserSetupSession::Opened::NoDevice);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0100")});
    EXPECT_FALSE(LaserCalibration::laserDeviceOpen());
    EXPECT_EQ(LaserCalibration::InitLaser60X(QString()), 0) << "no laser device: nothing to prepare";
}

// With two lasers listed the set-up session opens the first and InitLaser60X the last. The two
// choices differ, so a change to one must not be carried over to the other.
TEST(LaserModuleTest, DialogTakesTheFirstLaserThePrintRunTheLast)
{
    LaserFolder f({}, "[Second]\nPrinterName=Corvel VANTA-60 Laser 95 B\nModel=VANTA-60\nConnection=USB 0017\n");
    LaserSetupSession session;
    ASSERT_EQ(session.open(), LaserSetupSession::Opened::Ready);
    // Ends the session and closes its device before the print run opens one.
    session.CancelLaser();
    EXPECT_EQ(LaserCalibration::InitLaser60X(QString()), 1);
    QStringList opened;
    for (const QString &line : f.folder.journal().split(u'\n')) {
        if (line.contains(u"Vanta60DCL_OpenDevice"))
            opened.append(line.section(u'|', 3, 3).section(u',', 0, 0).trimmed());
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("name=Corvel VANTA-60 Laser 95  [Connection:(USB 0007)]"),
                                   QStringLiteral("name=Corvel VANTA-60 Laser 95 B  [Connection:(USB 0017)]")}));
    EXPECT_TRUE(g_docDevManager.m_laserPrintMode);
}

TEST(LaserModuleTest, CalibrationFileKeysInOrder)
{
    LaserFolder f("LaserVersion=2\nLaserPosition=150,15,-19,25\nLaserGalvo=3,1,10500,9000,11000,10000,0,10000,8750,11250,10000");
    // The device without a printer stays valid around the laser work.
    ASSERT_EQ(g_vantaComm60.call(g_vantaComm60.m_pfnOpenDevice, &g_vantaComm60.m_hDevice, 0, 0), 0);
    // Kept for comparison: InitLaser60X has to leave this handle as it found it, although it works
    // on the laser device in between.
    const SdkHandle empty = g_vantaComm60.m_hDevice;
    EXPECT_EQ(LaserCalibration::InitLaser60X(QString()), 1);
    EXPECT_EQ(g_vantaComm60.m_hDevice, empty);
    QFile file(LaserCalibration::calibrationFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // "%e" as the Windows runtime writes it: three exponent digits.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Position values are divided by 10 and galvo factors by 10000: 150 becomes 1.500000e+001, -19
    // becomes -1.900000e+000 and 8750 becomes 8.750000e-001. The leading galvo value and the two
    // flags are written as whole numbers. The lists are compared as they stand, so the order of
    // the keys counts too.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("[LMC_CFG]"),
                         QStringLiteral("FIELDSIZE=1.500000e+001"),
                         QStringLiteral("FIELDOFFSETX=1.500000e+000"),
                         QStringLiteral("FIELDOFFSETY=-1.900000e+000"),
                         QStringLiteral("FIELDANGLE=2.500000e+000"),
                         QStringLiteral("GALVOX=3"),
                         QStringLiteral("GALVONEGATE0=1"),
                         QStringLiteral("GALVOASPECT0=1.050000e+000"),
                         QStringLiteral("GALVODISTOR0=9.000000e-001"),
                         QStringLiteral("GALVOHORVER0=1.100000e+000"),
                         QStringLiteral("GALVOTRAPEDISTOR0=1.000000e+000"),
                         QStringLiteral("GALVONEGATE1=0"),
                         QStringLiteral("GALVOASPECT1=1.000000e+000"),
                         QStringLiteral("GALVODISTOR1=8.750000e-001"),
                         QStringLiteral("GALVOHORVER1=1.125000e+000"),
                         QStringLiteral("GALVOTRAPEDISTOR1=1.000000e+000"),
                     }));
    // The module is connected again afterwards.
    EXPECT_TRUE(f.folder.journal().trimmed().split(u'\n').last().contains(u"Vanta60_LaserConnect"));
}

TEST(LaserModuleTest, CalibrationFileRefusals)
{
    LaserFolder f("LaserVersion=1\nLaserPosition=150,0,0,0");
    // Records never read from the module are refused.
    EXPECT_EQ(LaserCalibration::SaveLaser60XConfig(1, LaserPosition{}, LaserGalvo{}), 0);
    EXPECT_FALSE(QFile::exists(LaserCalibration::calibrationFilePath()));

    // A "plug" that is a file, not a folder: 0, a log line, nothing written.
    QFile blocker(f.folder.file(QStringLiteral("plug")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("in the way");
    blocker.close();
    // Switched on before the failing call, as the test looks for its line in the log.
    Utils::SetLogSwitch(true);
    LaserSetupSession session;
    ASSERT_EQ(session.open(), LaserSetupSession::Opened::Ready);
    ASSERT_TRUE(session.GetLaserData(false));
    // These records were read from the module, so the blocked folder is the one reason left for
    // the 0.
    EXPECT_EQ(LaserCalibration::SaveLaser60XConfig(1, session.currentPosition(), session.currentGalvo()), 0);
    EXPECT_TRUE(f.folder.log().contains(u"could not be written"));
    // Opened again to show that the file standing in the way was neither replaced nor changed.
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), QByteArray("in the way"));
}

TEST(LaserModuleTest, CloseEndsTheSetUpAndKeepsTheVersion)
{
    LaserFolder f("LaserVersion=2\nLaserPosition=150,0,0,0");
    LaserSetupSession session;
    ASSERT_EQ(session.open(), LaserSetupSession::Opened::Ready);
    ASSERT_TRUE(session.GetLaserData(false));
    session.CancelLaser();
    // The session read the data without storing it, so the single write comes from closing.
    ASSERT_EQ(f.writes().size(), 1);
    EXPECT_EQ(f.writes()[0], QStringLiteral("item=99, count=1, values=0, set-up ended"));
    EXPECT_FALSE(LaserCalibration::laserDeviceOpen());
    EXPECT_TRUE(QFile::exists(LaserCalibration::calibrationFilePath())) << "written from the records read";
    // A fresh session reads the version the module kept.
    LaserSetupSession again;
    ASSERT_EQ(again.open(), LaserSetupSession::Opened::Ready);
    ASSERT_TRUE(again.GetLaserData(false));
    // Closing writes 0 to item 99, which is also the item that carries the version. The module
    // must take that as the end of the set-up and not as a new version, so 2 comes back.
    EXPECT_EQ(again.version(), 2);
}

TEST(LaserModuleTest, ModuleItemsRefuseCountsThatDoNotFit)
{
    LaserFolder f;
    // Opened directly, without a session, by the full device name with the connection in brackets.
    ASSERT_EQ(LaserCalibration::openLaserDevice(QStringLiteral("Corvel VANTA-60 Laser 95  [Connection:(USB 0007)]")), 0);
    std::array<int32_t, 17> values{};
    // Item 110 is read as a whole table of 17 values but written with a single one, and item 115
    // also takes one value at a time. Item 100 needs its full four even for reading. Numbers such
    // as 0, 55 and 200 are refused whatever the direction tried here.
    const struct
    {
        int32_t item;
        int32_t count;
        bool write;
        SdkResult result;
    } cases[] = {
        {100, 4, false, 0}, {100, 3, false, SdkCode::InvalidParam}, {110, 17, false, 0}, {110, 1, true, 0},
        {115, 1, true, 0}, {115, 2, true, SdkCode::InvalidParam}, {200, 4, true, SdkCode::InvalidParam},
        {0, 4, true, SdkCode::InvalidParam}, {55, 1, false, SdkCode::InvalidParam},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " count " << c.count);
        // Set again in each round, because the reads fill the same array and a later write would
        // otherwise send what they left.
        values[0] = 600;
        const SdkResult result = c.write ? LaserCalibration::writeItem(c.item, values.data(), c.count)
                                         : LaserCalibration::readItem(c.item, values.data(), c.count);
        EXPECT_EQ(result, c.result);
    }
    std::array<int32_t, 4> serial{};
    ASSERT_EQ(LaserCalibration::readItem(LaserItems::Serial, serial.data(), 4), 0);
    // The serial number arrives as four 32-bit values, which together make up the text.
    EXPECT_EQ(laserSerialText(serial), QStringLiteral("LM95-SIM-0000001"));
}
