/*
 * Builds design files byte by byte in the layouts of different versions, reads them through
 * DesignFile::read and checks the resulting DesignState, the load result and the calls the host
 * recorded. buildOldFile derives the layout from the version in OldFile, and readOld seeds the
 * state before the read, so that a field the reader leaves alone can be told from one it sets. The
 * first two tests run tables of versions through that pair; the last one calls DesignFile::read
 * directly to watch the callback that decides on newer files.
 */
#include "DesignFixture.h"

#include "document/designfile/DesignFile.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"

#include <gtest/gtest.h>

namespace {

// Input of buildOldFile. A flag that the chosen version has no field for is not written, so
// setting it then changes nothing in the bytes. The frame length must be at least 76, 12 for the
// frame and 64 for the device name, since the rest is filled with zeros.
struct OldFile {
    ArchiveVersion version;
    int printerFrameLength = 25684;
    QString deviceName = QStringLiteral("Corvel VANTA-31");
    int overlayFlag = 0;
    int fluorescentFlag = 1;
    int fontFlag = 1;
    int laserDesignFlag = 7;
    std::array<std::int32_t, 100> options{};
};

// A file of an older version, with empty object lists, written by the version's own
// layout; its ISO 2 track holds '7' in cell 3 so that a misread layout shows.
QByteArray buildOldFile(const OldFile &f)
{
    const ArchiveVersion v = f.version;
    const bool fourSides = v >= makeVersion(1, 0, 16);
    FileBytes b;
    // Each length here is 4 more than the bytes written for its frame: 9 bytes under 13, 12 under
    // 16, and printerFrameLength - 4 for PRN. The build number starts at offset 19, after 9 bytes
    // of VDZ, 8 of VER tag and length, and the major and minor bytes.
    b.ascii("VDZ").u8(0).i32(13).u8(0);
    b.ascii("VER").u8(0).i32(16).u8(v.major).u8(v.minor).u16(v.build);
    b.ascii("PRN").u8(0).i32(f.printerFrameLength);
    FileBytes payload;
    // The name takes 32 UTF-16 units, 64 bytes, and zeros bring the payload to the frame length
    // less 12: a frame of 1500 carries 1488 bytes.
    payload.fixed(f.deviceName, 32).zeros(f.printerFrameLength - 12 - 64);
    b.raw(payload.data);
    const int sides = fourSides ? 4 : 2;
    for (int s = 0; s < sides; ++s)
        b.i32(0).i32(0xFFFFFF);
    b.zeros(2 * sides);
    if (v >= makeVersion(1, 0, 7))
        b.i32(f.overlayFlag);
    if (v >= makeVersion(1, 0, 12))
        b.i32(f.fluorescentFlag);
    const int layers = v >= makeVersion(1, 0, 9) ? 3 : 2;
    // Two zero bytes for each layer of each side, an empty list. From 1.0.16 that makes 2 * 4 * 3
    // = 24 bytes, before 1.0.9 just 2 * 2 * 2 = 8.
    b.zeros(2 * sides * layers);
    b.zeros(2); // fields
    // The three limits differ, so a cell takes 12 bytes up to 1.0.9, 13 up to 1.0.13 and 16 after
    // that, while the extra byte in the track header lasts until 1.0.15.
    const bool byteIndex = v <= makeVersion(1, 0, 13);
    const bool byteChar = v <= makeVersion(1, 0, 9);
    const bool oldByte = v <= makeVersion(1, 0, 15);
    b.u8(1).u8(1);
    for (int t = 0; t < MagTrack::Count; ++t) {
        // The tracks get 4, 5, 6 and 7 cells, so a reader that mixes up records or loses its place
        // ends with a wrong count. Four is the least that still has a cell 3.
        const int count = 4 + t;
        b.i32(0).i32(count).i32(1).u8('0');
        if (oldByte)
            b.u8(0);
        for (int i = 0; i < count; ++i) {
            if (byteIndex)
                b.u8(i).u8(i).u8(1);
            else
                b.u16(i).u16(i).u16(1);
            b.i32(-1).i32(0);
            const int ch = (t == MagTrack::Iso2 && i == 3) ? '7' : 0;
            if (byteChar)
                b.u8(ch);
            else
                b.u16(ch);
        }
    }
    // These fields were appended to the end of the layout one version at a time, so their order
    // must stay as it is.
    if (v >= makeVersion(1, 0, 22))
        b.i32(f.laserDesignFlag);
    if (v >= makeVersion(1, 0, 30))
        b.i32(f.fontFlag);
    if (v >= makeVersion(1, 0, 31))
        for (std::int32_t o : f.options)
            b.i32(o);
    return b.data;
}

struct Outcome {
    DesignFileLoad load;
    DesignState state;
    FakeDesignFileHost host;
};

void readOld(Outcome &out, const QByteArray &bytes, int deviceType = 0)
{
    // 5 differs from the 7 that buildOldFile writes, so a 5 after the read means the file had no
    // such field. FontSizeUnit starts at 72, so a 96 must have been set by the read. Nothing else
    // in the state is cleared except the tracks, which lets a test preset printer words first.
    out.state.LaserDesignFlag = 5;
    out.state.FontSizeUnit = 72;
    out.host.deviceType = deviceType;
    MagTracks::ResetMagTracks(out.state);
    out.load = DesignFile::read(bytes, out.state, out.host, [](ArchiveVersion) { return true; });
}

// Text of the host's log entry for one conversion: the converter's enum value, then the size of
// the data handed over.
QString convertCall(PrinterSetupConverter c, int dataSize)
{
    return QStringLiteral("convert %1 %2").arg(int(c)).arg(dataSize);
}

} // namespace

TEST(DesignFileVersions, EachOlderLayoutReadsInPlace)
{
    struct Case {
        const char *name;
        OldFile file;
        int overlay;
        int fluorescent;
        int laserDesignFlag;
        int fontUnit;
        ArchiveVersion readAs;
        // Empty when the printer block must be taken without a conversion.
        QString conversion;
    };
    auto file = [](ArchiveVersion v, int frameLength = 25684, int overlay = 0) {
        OldFile f;
        f.version = v;
        f.printerFrameLength = frameLength;
        f.overlayFlag = overlay;
        return f;
    };
    // The expected size is the payload less a header, 784 bytes for DriverVanta and 220 for the
    // others: a 1500 frame gives 1488 - 784 = 704. Before 1.0.12 the file holds no fluorescent
    // flag and the expected value is the opposite of the overlay flag, hence 1 and 0 for the 1.0.8
    // case. A 1.0.15 file is read as such with a frame of 20948; with 20000 it counts as 1.0.16.
    const std::vector<Case> cases{
        {"0.x", file(makeVersion(0, 9, 3), 1500), 0, 1, 5, 96, makeVersion(0, 9, 3),
         convertCall(PrinterSetupConverter::DriverVanta, 1500 - 12 - 784)},
        {"1.0.5", file(makeVersion(1, 0, 5), 1500), 0, 1, 5, 96, makeVersion(1, 0, 5),
         convertCall(PrinterSetupConverter::DriverVanta, 1500 - 12 - 784)},
        {"1.0.8 overlay 1", file(makeVersion(1, 0, 8), 1500, 1), 1, 0, 5, 96, makeVersion(1, 0, 8),
         convertCall(PrinterSetupConverter::DriverVanta, 1500 - 12 - 784)},
        {"1.0.10 overlay 0", file(makeVersion(1, 0, 10), 1500, 0), 0, 1, 5, 96, makeVersion(1, 0, 10),
         convertCall(PrinterSetupConverter::DriverVanta, 1500 - 12 - 784)},
        {"1.0.15 own frame", file(makeVersion(1, 0, 15), 20948), 0, 1, 5, 96, makeVersion(1, 0, 15),
         convertCall(PrinterSetupConverter::Build15, 20936 - 220)},
        {"1.0.15 other frame", file(makeVersion(1, 0, 16), 20000), 0, 1, 5, 96, makeVersion(1, 0, 16),
         convertCall(PrinterSetupConverter::Build16, 19988 - 220)},
        {"1.0.17", file(makeVersion(1, 0, 17), 20000), 0, 1, 5, 96, makeVersion(1, 0, 17),
         convertCall(PrinterSetupConverter::Build17, 19988 - 220)},
        {"1.0.20 short frame", file(makeVersion(1, 0, 20), 25219), 0, 1, 5, 96, makeVersion(1, 0, 20),
         convertCall(PrinterSetupConverter::Build20, 25207 - 220)},
        {"1.0.23 long frame", file(makeVersion(1, 0, 23), 25220), 0, 1, 7, 96, makeVersion(1, 0, 23),
         convertCall(PrinterSetupConverter::Build20Ext, 25208 - 220)},
        {"1.0.25", file(makeVersion(1, 0, 25), 25300), 0, 1, 7, 96, makeVersion(1, 0, 25),
         convertCall(PrinterSetupConverter::Build24, 25288 - 220)},
        {"1.0.30", file(makeVersion(1, 0, 30), 25600), 0, 1, 7, 72, makeVersion(1, 0, 30),
         convertCall(PrinterSetupConverter::Build30, 25588 - 220)},
        {"1.0.32", file(makeVersion(1, 0, 32)), 0, 1, 7, 72, makeVersion(1, 0, 32), QString()},
        {"1.1.0", file(makeVersion(1, 1, 0)), 0, 1, 7, 72, makeVersion(1, 1, 0), QString()},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // The 1.0.15 case with a foreign frame length is written as 1.0.16 but labelled 1.0.15.
        QByteArray bytes = buildOldFile(c.file);
        // Offset 19 is the low byte of the build number. The QByteArray makes this a comparison of
        // text, not of pointers, and the name must match the table entry exactly.
        if (QByteArray(c.name) == "1.0.15 other frame")
            bytes[19] = 15;
        Outcome out;
        readOld(out, bytes);
        ASSERT_TRUE(out.load.ok()) << out.load.message.toStdString();
        EXPECT_EQ(out.state.OverlayPanelFlag, c.overlay);
        EXPECT_EQ(out.state.FluorescentPanelFlag, c.fluorescent);
        EXPECT_EQ(out.state.LaserDesignFlag, c.laserDesignFlag);
        EXPECT_EQ(out.state.FontSizeUnit, c.fontUnit);
        EXPECT_EQ(out.state.CurrentFileVersion, c.readAs);
        // The '7' sits in the third record and the count of 7 in the fourth, so both hold only if
        // the cells before them were read at the right width.
        EXPECT_EQ(MagTracks::track(out.state, MagTrack::Iso2).cells[3].character, u'7');
        EXPECT_EQ(MagTracks::track(out.state, MagTrack::Iso3).cellCount, 7);
        // The file's mode byte is 1 throughout, but it is honoured only from 1.0.16.
        EXPECT_EQ(out.state.MagMode, c.readAs >= makeVersion(1, 0, 16) ? 1 : 0);
        if (c.conversion.isEmpty())
            EXPECT_TRUE(out.host.calls.filter(QStringLiteral("convert")).isEmpty());
        else
            EXPECT_EQ(out.host.calls.filter(QStringLiteral("convert")), QStringList{c.conversion});
        EXPECT_EQ(out.load.hasOptionBlock, c.readAs >= makeVersion(1, 0, 31));
    }
}

TEST(DesignFileVersions, PrinterBlockUpgradeChecks)
{
    struct Case {
        const char *name;
        ArchiveVersion version;
        QString deviceName;
        int driverType;
        std::uint32_t word25168; // as the conversion left it
        std::uint32_t expected376;
        std::uint32_t expected4528;
        std::uint32_t expected25168;
        int dmSize;
    };
    // Word 376 goes from 3 to 1 for a 1.0.29 file when either the name or driver type 6 points to
    // the VANTA-60; at 1.0.21 the name alone leaves it at 3, and at 1.0.18 even both do. In the
    // first case word 25168 drops from 2 to 0, while a 1 stays. Only the 1.0.16 case expects a
    // size field of 220.
    const std::vector<Case> cases{
        {"1.0.29 named VANTA-60", makeVersion(1, 0, 29), QStringLiteral("Corvel VANTA-60 Card Printer"), 0, 2, 1, 2, 0, 0},
        {"1.0.29 driver says 6", makeVersion(1, 0, 29), QStringLiteral("Corvel X"), 6, 1, 1, 2, 1, 0},
        {"1.0.28 other printer", makeVersion(1, 0, 28), QStringLiteral("Corvel VANTA-31"), 2, 0, 3, 2, 0, 0},
        {"1.0.21 name alone is not enough", makeVersion(1, 0, 21), QStringLiteral("Corvel VANTA-60"), 0, 0, 3, 2, 0, 0},
        {"1.0.19 driver says 6", makeVersion(1, 0, 19), QStringLiteral("Corvel VANTA-60"), 6, 0, 1, 2, 0, 0},
        {"1.0.18 no check", makeVersion(1, 0, 18), QStringLiteral("Corvel VANTA-60"), 6, 0, 3, 2, 0, 0},
        {"1.0.16 size field", makeVersion(1, 0, 16), QStringLiteral("Corvel VANTA-60"), 6, 0, 3, 2, 0, 220},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OldFile f;
        f.version = c.version;
        f.deviceName = c.deviceName;
        f.printerFrameLength = 25500;
        QByteArray bytes = buildOldFile(f);
        // The private block is the conversion's: these words stand for what it left.
        Outcome out;
        // Set before readOld, because the checks run during the read. A 3 or 2 found afterwards
        // shows that the word was left untouched.
        out.state.DocDevModeRecord.setU32(DocDevMode::Vanta31Words, c.word25168);
        out.state.DocDevModeRecord.setU32(DocDevMode::PC1Value376, 3);
        out.state.DocDevModeRecord.setU32(DocDevMode::PC2Value4528, 2);
        readOld(out, bytes, c.driverType);
        ASSERT_TRUE(out.load.ok()) << out.load.message.toStdString();
        const DocDevMode &r = out.state.DocDevModeRecord;
        EXPECT_EQ(r.u32(DocDevMode::PC1Value376), c.expected376);
        EXPECT_EQ(r.u32(DocDevMode::PC2Value4528), c.expected4528);
        EXPECT_EQ(r.u32(DocDevMode::Vanta31Words), c.expected25168);
        EXPECT_EQ(r.u16(DocDevMode::DmSize), c.dmSize);
        EXPECT_EQ(r.deviceName(), c.deviceName);
    }
}

TEST(DesignFileVersions, NewerFileAsksFirst)
{
    OldFile f;
    f.version = makeVersion(2, 0, 0);
    const QByteArray bytes = buildOldFile(f);
    std::vector<ArchiveVersion> asked;
    DesignState s;
    FakeDesignFileHost host;
    MagTracks::ResetMagTracks(s);
    // The callback must be asked exactly once, with the file's own version, and its false must end
    // the load as NewerRefused.
    const DesignFileLoad refused = DesignFile::read(bytes, s, host, [&](ArchiveVersion v) {
        asked.push_back(v);
        return false;
    });
    EXPECT_EQ(refused.outcome, DesignFileLoad::NewerRefused);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], makeVersion(2, 0, 0));

    // A file of the program's own version must load without the question. The callback would
    // refuse, so a needless call would show both in the outcome and in the list.
    OldFile current;
    current.version = ProgramFileVersion;
    asked.clear();
    const DesignFileLoad loaded = DesignFile::read(buildOldFile(current), s, host, [&](ArchiveVersion v) {
        asked.push_back(v);
        return false;
    });
    EXPECT_TRUE(loaded.ok());
    EXPECT_TRUE(asked.empty());
}
