// The media masks: the channel rules at their band edges, the picture a mask kind
// names, which sides a page's side mode offers per device type, a portrait card's
// turned picture, the plain masks of an unreadable file, and the program environment's
// masks and default page.

#include "printer/design/MediaMaskFile.h"
#include "printer/design/ProgramDeviceEnvironment.h"

#include "document/DesignState.h"
#include "foundation/Places.h"
#include "printer/CDocDevManager.h"

#include "TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace MediaMaskFile;

// The values sit on both sides of each threshold: 63/64, 191/192 and 254/255. Overlay rises
// through 0, 128 and 255 while fluorescent falls through 255, 128 and 0, so the two agree only in
// the middle band. The card level has no middle step.
TEST(MediaMaskTest, ChannelRulesAtBandEdges)
{
    const struct
    {
        int value, card, overlay, fluorescent;
    } cases[] = {{0, 0, 0, 255},     {63, 0, 0, 255},      {64, 0, 128, 128},
                 {191, 0, 128, 128}, {192, 0, 255, 0},     {254, 0, 255, 0},
                 {255, 255, 255, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(cardLevel(c.value), c.card) << "only green 255 prints";
        EXPECT_EQ(overlayLevel(c.value), c.overlay);
        EXPECT_EQ(fluorescentLevel(c.value), c.fluorescent);
    }
}

// An empty path leads to the picture named after the kind in the system folder. The second row
// passes a path and still gets the system folder's picture, with _71 added for the wide card.
// Where the given path is used, its backslashes come back as slashes.
TEST(MediaMaskTest, PictureNamedByKind)
{
    const struct
    {
        int kind;
        const char *path;
        bool wide;
        const char *file;
    } cases[] = {
        {2, "", false, "/sys/cardprinter_mask_2.bmp"},
        {2, "C:\\masks\\x.bmp", true, "/sys/cardprinter_mask_2_71.bmp"},
        {8, "", false, "/sys/cardprinter_mask_8.bmp"},
        {8, "C:\\masks\\own.bmp", false, "C:/masks/own.bmp"},
        {7, "/srv/m.png", false, "/srv/m.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(fileName(c.kind, QString::fromLatin1(c.path), c.wide, QStringLiteral("/sys")),
                  QString::fromLatin1(c.file));
    }
}

// On device type 1, mode 0 builds the front, 1 the back and 2 both. Type 2 reads mode 1
// differently: modes 1/0 with page 2 in use build sides 0, 1 and 2. Type 4 builds no side even
// with mode 2.
TEST(MediaMaskTest, SideModesPerDeviceType)
{
    // Sides 0-3 built for page 1 (sides 0, 1) and page 2 (sides 2, 3).
    const struct
    {
        int deviceType, mode1, mode2;
        bool page2;
        std::array<bool, 4> built;
    } cases[] = {
        {1, 0, 0, false, {true, false, false, false}},
        {1, 1, 0, false, {false, true, false, false}},
        {1, 2, 2, true, {true, true, true, true}},
        {2, 1, 0, true, {true, true, true, false}},
        {4, 2, 2, false, {false, false, false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.deviceType << " modes " << c.mode1 << "/" << c.mode2);
        DocDevMode record;
        // Page 1 is in use in every case, so a side of it that is not built is due to the mode or
        // the device type.
        record.setI32(DocDevMode::PC1Use, 1);
        record.setI32(DocDevMode::PC1Side, c.mode1);
        record.setI32(DocDevMode::PC2Use, c.page2 ? 1 : 0);
        record.setI32(DocDevMode::PC2Side, c.mode2);
        record.setI32(392, 5); // page 1 back kind
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(sideMask(record, side, c.deviceType).built, c.built[std::size_t(side)]) << side;
        // The kind is read from the record even when the side is not built, as in the first case,
        // where only side 0 is.
        EXPECT_EQ(sideMask(record, 1, c.deviceType).kind, 5);
    }
}

TEST(MediaMaskTest, PicturesGivePixelMasksAndPortraitTurns)
{
    // Left half prints (green 255) with a full overlay; right half is masked.
    QImage picture(1012, 636, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the masked half must be filled before the left 506 of
    // 1012 columns are painted.
    picture.fill(qRgb(0, 0, 0));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 506; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 0));
    const CardRenderer::MediaMasks landscape = masksFrom(picture, QSize(1012, 636));
    EXPECT_EQ(landscape.card.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(landscape.card.pixel(1000, 10), qRgb(0, 0, 0));
    EXPECT_EQ(landscape.overlay.pixel(10, 10), qRgb(255, 255, 255));
    // Black has level 0 in every channel, and the fluorescent rule turns 0 into 255. That makes
    // this mask white just where the card mask is black.
    EXPECT_EQ(landscape.fluorescent.pixel(1000, 10), qRgb(255, 255, 255));
    // Portrait: the picture is turned a quarter clockwise, so its left half is the top.
    const CardRenderer::MediaMasks portrait = masksFrom(picture, QSize(636, 1012));
    EXPECT_EQ(portrait.card.size(), QSize(636, 1012));
    // Row 10 of the turned picture comes from the printing left half, row 1000 from the masked
    // right half. A turn the other way would swap the two results.
    EXPECT_EQ(portrait.card.pixel(300, 10), qRgb(255, 255, 255));
    EXPECT_EQ(portrait.card.pixel(300, 1000), qRgb(0, 0, 0));
    // No picture: card white, overlay black, fluorescent blue.
    const CardRenderer::MediaMasks plain = masksFrom(QImage(), QSize(1012, 636));
    // A null picture is no error: the masks still come in the requested size, each with one plain
    // colour.
    EXPECT_EQ(plain.card.pixel(500, 300), qRgb(255, 255, 255));
    EXPECT_EQ(plain.overlay.pixel(500, 300), qRgb(0, 0, 0));
    EXPECT_EQ(plain.fluorescent.pixel(500, 300), qRgb(0, 0, 255));
}

TEST(MediaMaskTest, ProgramEnvironmentReadsTheSystemFolderAndSetsDefaultPages)
{
    TempFolder program;
    QDir().mkpath(program.file(QStringLiteral("system")));
    QImage picture(1012, 636, QImage::Format_RGB32);
    // One step below the only green value that prints, so a picture that was really read gives a
    // black card mask.
    picture.fill(qRgb(0, 254, 0)); // green 254 masks
    ASSERT_TRUE(picture.save(program.file(QStringLiteral("system/cardprinter_mask_3.bmp"))));
    // The program folder and the device manager are shared by the whole process. Both are put back
    // at the end of the test.
    Places::setProgramFolderForTests(program.path());
    g_docDevManager.reset();

    ProgramDeviceEnvironment environment;
    DesignState &state = DesignState::current();
    // initPage writes into the current design, which other tests use too, so the record is copied
    // here and restored below.
    const DocDevMode before = state.DocDevModeRecord;
    environment.initPage(state.DocDevModeRecord);
    EXPECT_EQ(state.DocDevModeRecord.deviceName(), QStringLiteral("Corvel VANTA-31 Card Printer"));
    EXPECT_EQ(state.DocDevModeRecord.pc1Side(), 2);
    EXPECT_EQ(state.DocDevModeRecord.pc2Use(), 0);
    state.DocDevModeRecord.setI32(388, 3); // front kind 3: the file above
    state.DocDevModeRecord.setI32(392, 4); // back kind 4: no such file
    // Black shows that the file was read, because the plain masks used for a missing picture would
    // be white here.
    EXPECT_EQ(environment.mediaMasks(0).card.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(environment.mediaMasks(1).card.pixel(20, 20), qRgb(255, 255, 255)) << "plain masks";
    EXPECT_TRUE(environment.mediaMasks(2).card.isNull()) << "page 2 unused";

    // Laser mode changes the defaults: another printer, page 2 in use and ribbon 4 on it. The mask
    // checks above relied on page 2 being unused, so this comes after them.
    g_docDevManager.m_laserPrintMode = true;
    environment.initPage(state.DocDevModeRecord);
    EXPECT_EQ(state.DocDevModeRecord.deviceName(), QStringLiteral("Corvel VANTA-60 Card Printer"));
    EXPECT_EQ(state.DocDevModeRecord.pc2Use(), 1);
    EXPECT_EQ(state.DocDevModeRecord.pc2Ribbon(), 4);
    state.DocDevModeRecord = before;
    g_docDevManager.reset();
    Places::setProgramFolderForTests({});
}
