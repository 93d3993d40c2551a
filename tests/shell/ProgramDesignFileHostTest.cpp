// The program's design file host: the printer half over printer control, the parts it
// keeps while the design view and the card database are missing, and designs read and
// written through it.

#include "shell/ui/ProgramDesignFileHost.h"
#include "shell/ui/ProgramMagneticSettings.h"

#include "document/DesignState.h"
#include "document/DocDevMode.h"
#include "document/designfile/DesignFile.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "database/CVantaDB.h"
#include "document/designfile/PrinterSetupUpgrade.h"
#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "printer/CDocDevManager.h"
#include "printer/settings/SettingsBytes.h"

#include "DatedLogs.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Each test gets a fresh temporary folder for the program log, so log() reads only lines that test
// caused. The device manager is a global that writing and applying a design change, so it is reset
// on both sides of every test. The host starts with two null pointers; a test that needs magnetic
// settings attaches them itself.
class ProgramDesignFileHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Places::setLogFolderForTests(m_folder.path());
        g_docDevManager.reset();
    }
    void TearDown() override
    {
        // Logging goes off before the folder setting is cleared, so no line is logged once the
        // temporary folder is no longer the target.
        Utils::SetLogSwitch(false);
        Places::setLogFolderForTests({});
        g_docDevManager.reset();
    }
    QString log() const
    {
        return programLogText(m_folder.path());
    }

    TempFolder m_folder;
    ProgramDesignFileHost m_host{nullptr, nullptr};
};

// The old private data of a frame: a public part, then words placed at old offsets.
QByteArray oldFrame(int size, const QString &printer, std::initializer_list<std::pair<int, uint32_t>> words)
{
    // The payload starts as zeros, so every word a case does not list reads as 0 in the old frame.
    QByteArray payload(size, '\0');
    // The span writes straight into the payload's own buffer, so the array must not be resized
    // while bytes is in use.
    SettingsBytes bytes(std::span(reinterpret_cast<std::uint8_t *>(payload.data()), size_t(payload.size())));
    bytes.setText(0, 32, printer);
    // Offsets in the list count from the start of the private part, so the public size is added:
    // {56, 7} lands at PublicSize + 56.
    for (const auto &[offset, value] : words)
        bytes.setU32(DocDevMode::PublicSize + offset, value);
    return payload;
}

} // namespace

TEST_F(ProgramDesignFileHostTest, WithoutViewOrDatabaseItKeepsWhatItIsHandedAndSaysSoOnce)
{
    // The switch has to be on before the first host call, because each notice is logged a single
    // time and would otherwise be missed.
    Utils::SetLogSwitch(true);
    m_host.setBackgroundVisible(2, 1);
    m_host.setBackgroundVisible(3, 0);
    EXPECT_EQ(m_host.backgroundVisible(2), 1);
    EXPECT_EQ(m_host.backgroundVisible(3), 0);
    EXPECT_FALSE(m_host.isBackgroundImageMode(0));
    DocDevMode record;
    // A non-zero value in the record's last four bytes makes the comparison below cover more than
    // an all-zero record, right up to its end.
    record.setU32(DocDevMode::Size - 4, 0x1234);
    const DocDevMode before = record;
    m_host.setMagSettingsToDocDev(record);
    m_host.getMagSettingsFromDocDev(record);
    EXPECT_EQ(record, before) << "the magnetic fields stay as they are";
    // Several calls above wanted a view, yet the count must be exactly 1: a second line would mean
    // the host repeats itself, and none would mean it stays silent.
    EXPECT_EQ(log().count(u"NO DESIGN VIEW ATTACHED"), 1) << log().toStdString();
    EXPECT_EQ(log().count(u"NO MAGNETIC SETTINGS ATTACHED"), 1);
    EXPECT_FALSE(m_host.openProject(QStringLiteral("/nowhere/card.vdq")));
    m_host.setStartupFileName(QStringLiteral("card.vdz"));
    EXPECT_EQ(m_host.takeStartupFileName(), QStringLiteral("card.vdz"));
    EXPECT_TRUE(m_host.takeStartupFileName().isEmpty()) << "handed over once";
}

TEST_F(ProgramDesignFileHostTest, OldPrinterFramesAreConvertedByPrinterControl)
{
    struct Case
    {
        const char *name;
        ArchiveVersion version;
        // The frame length counts 12 bytes more than the payload in every case, for example 20948
        // for a payload of 20936.
        int frameLength;
        QByteArray payload;
        // These offsets are the places after conversion. In the first case the word put at 56 is
        // looked for at 4272, and in the build 29 case 8468 moves by 28 to 8496. A word absent
        // from the old frame, such as 8476 with 7, has to come from the conversion itself.
        std::vector<std::pair<int, uint32_t>> expected; // private offset, value
        int buildAfter;
    };
    const Case cases[] = {
        {"1.0.15 of the 1.0.15 size", makeVersion(1, 0, 15), 20948,
         oldFrame(20936, QStringLiteral("Corvel VANTA-31 Card Printer"), {{56, 7}}), {{4272, 7}}, 15},
        {"1.0.15 of another size reads as 1.0.16", makeVersion(1, 0, 15), 20000,
         oldFrame(19988, QStringLiteral("Corvel VANTA-31 Card Printer"), {{4280, 9}}), {{4284, 9}}, 16},
        {"build 29: word 24948 of 2 or more becomes 0", makeVersion(1, 0, 29), 25600,
         oldFrame(25588, QStringLiteral("Corvel VANTA-31 Card Printer"), {{24920, 5}, {8468, 3}}),
         {{24948, 0}, {8496, 3}, {8476, 7}}, 29},
        {"VANTA-60 of build 26: modes 0 become 1", makeVersion(1, 0, 26), 25600,
         oldFrame(25588, QStringLiteral("Corvel VANTA-60 Card Printer"), {{156, 0}, {4308, 2}}),
         {{156, 1}, {4308, 2}}, 26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The upgrade may change the build it is handed, as when 15 becomes 16 for a frame of
        // another size, so it works on a copy and the table stays constant.
        ArchiveVersion version = c.version;
        DocDevMode record;
        // An empty text means the upgrade succeeded; otherwise the returned text appears in the
        // test output.
        EXPECT_EQ(PrinterSetupUpgrade::upgrade(version, c.frameLength, c.payload, record, m_host), QString());
        for (const auto &[offset, value] : c.expected)
            EXPECT_EQ(record.u32(DocDevMode::PublicSize + offset), value) << "field " << offset;
        EXPECT_EQ(version.build, c.buildAfter);
    }
}

TEST_F(ProgramDesignFileHostTest, CurrentDesignSavesBackToTheSameBytesAndSetsTheDeviceManager)
{
    DesignState state;
    state.DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer"));
    state.DocDevModeRecord.setU32(DocDevMode::PC1Ribbon, 3);
    state.DrawTextOption = 1;
    const QByteArray bytes = DesignFile::write(state, m_host);

    DesignState reread;
    DesignFile::seedFrom(state, reread);
    const DesignFileLoad load = DesignFile::read(bytes, reread, m_host, [](ArchiveVersion) { return false; });
    ASSERT_TRUE(load.ok()) << load.message.toStdString();
    // The device manager gets a pointer to the reread record, not a copy, and it is set before the
    // design is applied.
    g_docDevManager.m_record = &reread.DocDevModeRecord;
    DesignFile::apply(load, reread, m_host);
    EXPECT_EQ(g_docDevManager.m_globalDocDevMode, state.DocDevModeRecord);
    EXPECT_EQ(g_docDevManager.m_drawTextOption, 1);
    // Writing the reread design again must give identical bytes, which also catches a difference
    // in fields that are not compared one by one.
    EXPECT_EQ(DesignFile::write(reread, m_host), bytes);
}

TEST_F(ProgramDesignFileHostTest, ADesignSavedAndReopenedKeepsItsTracksAndCodingValues)
{
    CVantaDB database;
    ProgramMagneticSettings magnetic(database);
    // The host keeps a plain pointer to a local object, so it is detached again at the end of the
    // test, before that object goes out of scope.
    m_host.setMagneticSettings(&magnetic);
    auto design = std::make_unique<DesignState>();
    design->DocDevModeRecord.setDeviceName(QStringLiteral("Corvel JX400 Card Printer"));
    MagTracks::ResetMagTracks(*design);
    MagTrackRecord &iso3 = MagTracks::track(*design, MagTrack::Iso3);
    iso3.enabled = 1;
    iso3.cells[0].character = u'7';
    iso3.format = 1;
    iso3.standard = 1;
    iso3.density = 150;
    design->MagCoercivity = 2;
    design->MagJisOption = 1;
    MagTracks::track(*design, MagTrack::Jis).enabled = 1;
    // The current design is shared by the whole process. The swap hands over ownership and returns
    // the previous design, which is held here and put back at the end.
    std::unique_ptr<DesignState> before = DesignState::swapCurrent(std::move(design));
    const QByteArray bytes = DesignFile::write(DesignState::current(), m_host);
    // Nothing has been applied yet at this point, so writing the design alone must already have
    // passed the magnetic settings to the device manager and the database.
    EXPECT_EQ(g_docDevManager.m_globalDocDevMode.i32(8716), 1) << "the device manager has the stored settings";
    EXPECT_EQ(database.m_magneticEncoding, 1);

    auto reread = std::make_unique<DesignState>();
    DesignFile::seedFrom(DesignState::current(), *reread);
    const DesignFileLoad load = DesignFile::read(bytes, *reread, m_host, [](ArchiveVersion) { return false; });
    ASSERT_TRUE(load.ok()) << load.message.toStdString();
    // The reread design becomes current before it is applied. The first design is returned and
    // destroyed here, so iso3 must not be used from now on, and the track is looked up afresh
    // below.
    DesignState::swapCurrent(std::move(reread));
    // Writing left this at 1. Clearing it proves that the 1 expected below comes from applying the
    // reopened design.
    database.m_magneticEncoding = 0;
    DesignFile::apply(load, DesignState::current(), m_host);
    const DesignState &opened = DesignState::current();
    const MagTrackRecord &track = MagTracks::track(DesignState::current(), MagTrack::Iso3);
    EXPECT_EQ(track.enabled, 1);
    EXPECT_EQ(track.cells[0].character, u'7');
    EXPECT_EQ(track.format, 1);
    EXPECT_EQ(track.standard, 1);
    EXPECT_EQ(track.density, 150);
    EXPECT_EQ(opened.MagCoercivity, 2);
    EXPECT_EQ(opened.MagJisOption, 1);
    EXPECT_EQ(database.m_magneticEncoding, 1);
    DesignState::swapCurrent(std::move(before));
    m_host.setMagneticSettings(nullptr);
}

// ---- designs opened end to end: the program's host, printer control and the SDK ----

#include "printer/EmptyDevice.h"
#include "printer/SdkTables.h"
#include "simulators/printersdk/SdkResultCodes.h"

#include "tests/printer/SimProgramFolder.h"

#include <QtEndian>

namespace {

constexpr int kVersionOffset = 17;      // major, minor, build (u16) after the two head frames
// The version takes 4 bytes and another 4 follow it: 17 + 4 + 4 = 25.
constexpr int kPrinterFrameLength = 25; // the printer frame's length word
// The payload starts right after the 4-byte length word: 25 + 4 = 29.
constexpr int kPrinterPayload = 29;
// What a 1.0.31 file has at its end that 1.0.17 files lack: the laser design flag, the
// font unit and the option block.
constexpr int kLaterTail = 4 + 4 + 400;

QByteArray currentDesign(const QString &printer, int drawTextOption, ProgramDesignFileHost &host)
{
    DesignState state;
    state.DocDevModeRecord.setDeviceName(printer);
    state.DocDevModeRecord.setU16(DocDevMode::DmSize, 220);
    state.DrawTextOption = drawTextOption;
    return DesignFile::write(state, host);
}

// The same design as a file of 1.0.17: that build's printer frame, and nothing of the
// later tail.
QByteArray build17Design(const QByteArray &current, const QByteArray &oldPayload)
{
    QByteArray bytes = current.left(kVersionOffset);
    // The explicit length is needed because the literal holds zero bytes and would otherwise end
    // after the first one. It spells major 1, minor 0 and build 0x11, which is 17, low byte first.
    bytes += QByteArray("\x01\x00\x11\x00", 4);
    bytes += current.mid(kVersionOffset + 4, 4);
    QByteArray length(4, '\0');
    // The length word counts 12 bytes beyond the payload, so 24000 bytes are announced as 24012.
    qToLittleEndian<int32_t>(int32_t(oldPayload.size() + 12), length.data());
    bytes += length + oldPayload;
    // Copying resumes after the current printer payload, so this relies on the writer storing
    // exactly DocDevMode::Size bytes there.
    bytes += current.mid(kPrinterPayload + DocDevMode::Size);
    bytes.chop(kLaterTail);
    return bytes;
}

} // namespace

TEST_F(ProgramDesignFileHostTest, OldDesignOpensConvertedForTheProgramAndTheSdk)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    const QString printer = QStringLiteral("Corvel VANTA-31 Card Printer");
    const QByteArray current = currentDesign(printer, 0, m_host);
    // The SDK calls in the loop depend on this open, so a failure ends the test here.
    ASSERT_EQ(OpenEmptyDevice(), 0);

    struct Case
    {
        const char *name;
        uint32_t side; // card 1 sides in the old block: 2 both, 0 front only
        bool back;
    };
    const Case cases[] = {{"both sides", 2, true}, {"front only", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Build 17 kept card 1's use and sides 12 bytes earlier, and its magnetic words
        // 40 bytes earlier.
        const QByteArray old = build17Design(
            current, oldFrame(24000, printer, {{128, 1}, {132, c.side}, {8456, 0x5A}}));
        const QString path = folder.file(QStringLiteral("old.vdz"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
        // Closing writes out any buffered bytes before the SDK opens the same path by itself.
        file.close();

        DesignState state;
        const DesignFileLoad load = DesignFile::read(old, state, m_host, [](ArchiveVersion) { return false; });
        ASSERT_TRUE(load.ok()) << load.message.toStdString();
        // The old word sat at 8456, and 8456 + 40 = 8496.
        EXPECT_EQ(state.DocDevModeRecord.u32(DocDevMode::PublicSize + 8496), 0x5Au) << "moved to its new place";
        g_docDevManager.m_record = &state.DocDevModeRecord;
        DesignFile::apply(load, state, m_host);
        EXPECT_EQ(g_docDevManager.m_globalDocDevMode.pc1Side(), int(c.side));
        EXPECT_EQ(g_docDevManager.m_documentDeviceType, 5) << "the device manager knows the printer";

        // The SDK opens the file itself and converts the old block the same way.
        const auto wide = reinterpret_cast<const char16_t *>(path.utf16());
        // The wide pointer refers to the path's own text, so the path has to stay alive and
        // unchanged during the call.
        ASSERT_EQ(g_vantaComm2.callDevice(g_vantaComm2.m_pfnOpenDocument, wide), 0);
        const SdkBitmapHeader *bitmap = nullptr;
        EXPECT_EQ(g_vantaComm2.callDevice(g_vantaComm2.m_pfnGetPreviewBitmap, 0, &bitmap), 0);
        // The preview for index 1 must succeed exactly when the old block asked for both sides;
        // with the front only, the call has to return something other than 0.
        EXPECT_EQ(g_vantaComm2.callDevice(g_vantaComm2.m_pfnGetPreviewBitmap, 1, &bitmap) == 0, c.back);
        // The document is closed on each pass, since the next pass rewrites the same file and
        // opens it again.
        EXPECT_EQ(g_vantaComm2.callDevice(g_vantaComm2.m_pfnCloseDocument), 0);
    }
    CloseEmptyDevice();
}

TEST_F(ProgramDesignFileHostTest, CurrentDesignHandsItsDrawTextOptionToBothSdkDevices)
{
    SimProgramFolder folder(SimProgramFolder::defaultPrinters());
    ASSERT_EQ(OpenEmptyDevice(), 0);
    QByteArray bytes = currentDesign(QStringLiteral("Corvel VANTA-60 Card Printer"), 1, m_host);
    // The reader takes 25,676 bytes of printer frame, the record's first 25,672 of them.
    qToLittleEndian<int32_t>(25688, bytes.data() + kPrinterFrameLength);
    // Four filler bytes after the record make the payload as long as the changed length word says.
    // A reader that did not step over them would take everything after the frame from the wrong
    // place.
    bytes.insert(kPrinterPayload + DocDevMode::Size, QByteArray("\x01\x02\x03\x04", 4));

    DesignState state;
    const DesignFileLoad load = DesignFile::read(bytes, state, m_host, [](ArchiveVersion) { return false; });
    ASSERT_TRUE(load.ok()) << load.message.toStdString();
    DesignFile::apply(load, state, m_host);
    EXPECT_EQ(g_docDevManager.m_documentDeviceType, 6);
    EXPECT_EQ(state.DocDevModeRecord.deviceName(), QStringLiteral("Corvel VANTA-60 Card Printer"));
    // Starting at -1 shows that the call really filled the value in, as neither 0 nor 1 could be
    // left over.
    int32_t item2 = -1;
    EXPECT_EQ(g_vantaComm2.callDevice(g_vantaComm2.m_pfnExGetConfig, 42, &item2), 0);
    EXPECT_EQ(item2, 1);
    int32_t item60 = -1;
    // The same item is asked of the second device table, because the option must reach both
    // devices although the design names only a VANTA-60 printer.
    EXPECT_EQ(g_vantaComm60.callDevice(g_vantaComm60.m_pfnExGetConfig, 42, &item60), 0);
    EXPECT_EQ(item60, 1);
    CloseEmptyDevice();
}
