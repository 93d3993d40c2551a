/*
 * Checks how a picture element loads, turns, recolours and frames its picture, by reading back its
 * fields and single pixels. Small generated pictures go to a temporary folder as real files, so a
 * test runs the whole path from LoadFile through the setters and ProcessImage to picture().
 * Setters called with true are followed directly by a pixel check, while calls given false are
 * followed by an explicit ProcessImage. Field values and the panel flag reach the element through
 * a DesignState, and face finding through the current FaceFinder, which a fake stands in for.
 */
#include "document/CGFld.h"
#include "document/CGImg.h"
#include "document/DesignState.h"
#include "document/FieldList.h"

#include "FakeFaceFinder.h"
#include "FifoGuard.h"
#include "TempFolder.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Left half red, right half blue; the top-left pixel green so orientation shows.
QImage halves(int w, int h)
{
    // The colour halves show a left-right swap, but an upside-down flip would look the same
    // without the green pixel. The corners are then green, blue, red and blue, reading row by row.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    image.setPixel(0, 0, qRgb(0, 255, 0));
    return image;
}

// GoogleTest builds a new fixture for each test, so files and state don't carry over between
// tests.
class ImageElementTest : public ::testing::Test
{
protected:
    // PNG is lossless, which lets tests compare exact colours. A second call with the same name
    // replaces the file. A fatal ASSERT can't be used in a function that returns a value, hence
    // EXPECT_TRUE.
    QString png(const QString &name, const QImage &image)
    {
        const QString path = m_folder.file(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // A 200 x 100 element holding a 20 x 10 picture, user zoom 1:1 unless asked.
    void makeElement(CGImg &img, const QImage &image, int method = ZoomMethod::User)
    {
        img.x = 100;
        img.y = 50;
        img.width = 200;
        img.height = 100;
        img.panel = 1;
        // Set before loading, because LoadFile reduces large pictures unless the zoom is User.
        img.zoomMethod = std::uint8_t(method);
        ASSERT_TRUE(img.LoadFile(png(QStringLiteral("picture.png"), image))) << qPrintable(img.lastError());
    }

    TempFolder m_folder;
    DesignState m_state;
};

} // namespace

TEST_F(ImageElementTest, LongSideIsReducedUnlessUserZoom)
{
    const QString path = png(QStringLiteral("big.png"), halves(2600, 1300));
    CGImg fit;
    fit.width = 1000;
    fit.height = 500;
    ASSERT_TRUE(fit.LoadFile(path));
    // 2600 comes down to 2080, a factor of 0.8, and 1300 x 0.8 = 1040 keeps the 2:1 shape.
    EXPECT_EQ(fit.pixelWidth, 2080);
    EXPECT_EQ(fit.pixelHeight, 1040);
    EXPECT_EQ(fit.fileName, QStringLiteral("big.png"));
    EXPECT_EQ(fit.sourcePath, path);

    CGImg user;
    user.zoomMethod = ZoomMethod::User;
    ASSERT_TRUE(user.LoadFile(path));
    EXPECT_EQ(user.pixelWidth, 2600);
    EXPECT_EQ(user.pixelHeight, 1300);
}

TEST_F(ImageElementTest, LoadFailuresLeaveNoPicture)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The metafile row passes its length of 10 because a plain C string would end at the first
    // zero, after 4 bytes.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"not a picture", QByteArray("plain text, not a picture")},
        {"metafile", QByteArray("\xD7\xCD\xC6\x9A\0\0\0\0\0\0", 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CGImg img;
        const QString path = m_folder.write(QStringLiteral("bad.png"), c.bytes);
        EXPECT_FALSE(img.LoadFile(path));
        EXPECT_FALSE(img.hasPicture());
        EXPECT_TRUE(img.raw.isEmpty());
        EXPECT_EQ(img.pixelWidth, 0);
        EXPECT_TRUE(img.sourcePath.isEmpty());
    }
    // Files that are no regular files: a FIFO blocked the open, a device never ended.
    const FifoGuard fifo(m_folder.file(QStringLiteral("pipe.png")));
    ASSERT_TRUE(fifo.made());
    // On Linux /proc/self/status reports a size of 0 although reading it gives text, a different
    // case from the pipe and the endless device.
    for (const QString &path : {fifo.path(), QStringLiteral("/dev/zero"), QStringLiteral("/proc/self/status")}) {
        SCOPED_TRACE(path.toStdString());
        CGImg img;
        EXPECT_FALSE(fifo.finishesInTime([&] { return img.LoadFile(path); }));
        EXPECT_FALSE(img.hasPicture());
        EXPECT_TRUE(img.sourcePath.isEmpty());
    }
    CGImg missing;
    EXPECT_FALSE(missing.LoadFile(m_folder.file(QStringLiteral("none.png"))));
    CGImg cleared;
    // An empty path counts as success and leaves the element without a picture, unlike the path of
    // a missing file.
    EXPECT_TRUE(cleared.LoadFile(QString()));
    EXPECT_FALSE(cleared.hasPicture());
}

TEST_F(ImageElementTest, RotateByFollowsTheOrientationTables)
{
    struct Case {
        const char *name;
        int rotation, flipX, flipY, angle;
        int newRotation, newFlipX, newFlipY;
    };
    // The picture is turned first and mirrored second, so a turn added after a mirror has to be
    // rewritten: mirroring then turning 90 equals turning 270 then mirroring. An upside-down flip
    // followed by 180 equals a plain left-right mirror with no turn. 270 + 90 wraps to 0.
    const Case cases[] = {
        {"mirrored, turned 90", 0, 1, 0, 90, 270, 1, 0},
        {"flipped, turned 180", 0, 0, 1, 180, 0, 1, 0},
        {"plain, turned 90", 0, 0, 0, 90, 90, 0, 0},
        {"270 turned 90", 270, 0, 0, 90, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CGImg img;
        makeElement(img, halves(20, 10));
        img.SetRotation(c.rotation, true);
        if (c.flipX)
            img.SetMirrorX(1);
        if (c.flipY)
            img.SetMirrorY(1);
        img.ProcessImage(m_state);
        // Confirms the starting flips, so that a failure further down points at RotateBy.
        ASSERT_EQ(img.flipX, c.flipX);
        ASSERT_EQ(img.flipY, c.flipY);
        img.RotateBy(c.angle, false);
        img.ProcessImage(m_state);
        EXPECT_EQ(img.rotation, c.newRotation);
        EXPECT_EQ(img.flipX, c.newFlipX);
        EXPECT_EQ(img.flipY, c.newFlipY);
        // The working picture is the decoded one turned, then mirrored.
        QImage expected = halves(20, 10).transformed(QTransform().rotate(c.newRotation));
        expected = expected.mirrored(c.newFlipX != 0, c.newFlipY != 0);
        ASSERT_EQ(img.picture().width(), expected.width());
        // These three corners suffice: each of the eight possible orientations gives a different
        // colour triple. In the first row green ends up bottom right, and the probes read blue,
        // blue, red.
        for (QPoint probe : {QPoint(0, 0), QPoint(expected.width() - 1, 0), QPoint(0, expected.height() - 1)})
            EXPECT_EQ(img.picture().pixel(probe.x(), probe.y()), expected.pixel(probe) | 0xFF000000u)
                << probe.x() << "," << probe.y();
    }
    // A quarter turn turns the frame about its centre.
    CGImg img;
    makeElement(img, halves(20, 10));
    img.RotateBy(90, true);
    // The centre stays at (200, 100) while 200 x 100 becomes 100 x 200, so the corner moves to 200
    // - 50 = 150 and 100 - 100 = 0.
    EXPECT_EQ(QRect(img.x, img.y, img.width, img.height), QRect(150, 0, 100, 200));
}

TEST_F(ImageElementTest, GreyOffShowsTheColoursAgain)
{
    CGImg img;
    makeElement(img, halves(20, 10));
    img.SetColorEffect(1, true);
    // Pixel (15, 5) lies in the blue half. Pure blue has red 0 and blue 255, so equal channels
    // prove the effect ran.
    const QRgb grey = img.picture().pixel(15, 5);
    EXPECT_EQ(qRed(grey), qBlue(grey));
    img.SetColorEffect(0, true);
    EXPECT_EQ(img.picture().pixel(15, 5), qRgb(0, 0, 255));
}

// A pass starts again from the bytes the element holds now, however they came there: a
// picture decoded before, for other bytes of the same size, never stands in for them.
TEST_F(ImageElementTest, APassStartsFromTheBytesHeldNow)
{
    CGImg img;
    makeElement(img, halves(20, 10));
    const QByteArray first = img.raw;
    ASSERT_TRUE(img.LoadFile(png(QStringLiteral("swapped.png"), halves(20, 10).mirrored(true, false))));
    EXPECT_EQ(img.picture().pixel(15, 5), qRgb(255, 0, 0));
    // Assigning raw doesn't touch the decoded picture; the two effect calls below run the passes
    // that must pick the bytes up.
    img.raw = first; // as undoing a picture change puts the bytes back
    img.SetColorEffect(1, true);
    img.SetColorEffect(0, true);
    EXPECT_EQ(img.picture().pixel(15, 5), qRgb(0, 0, 255));
    EXPECT_EQ(img.picture().pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(ImageElementTest, BrightnessWaitsWhileAutoEffectIsOn)
{
    CGImg img;
    makeElement(img, halves(20, 10));
    img.SetContrastBrightness(50, 0, true);
    // The first argument lands in brightness. Adding 50 to (0, 0, 255) gives (50, 50, 305), and
    // the last channel is capped at 255.
    EXPECT_EQ(img.picture().pixel(15, 5), qRgb(50, 50, 255));
    img.SetAutoEffect(1, true);
    EXPECT_EQ(img.picture().pixel(15, 5), qRgb(0, 0, 255));
    // The automatic effect suspends the setting without erasing it, so switching it off brings the
    // 50 back.
    EXPECT_EQ(img.brightness, 50);
    img.SetAutoEffect(0, true);
    EXPECT_EQ(img.picture().pixel(15, 5), qRgb(50, 50, 255));
}

// Decision: an empty, missing or undecodable bound value shows no picture, never the
// previous record's photo.
TEST_F(ImageElementTest, BoundFieldValueDecidesThePicture)
{
    const QString first = png(QStringLiteral("first.png"), halves(20, 10));
    m_folder.write(QStringLiteral("broken.png"), QByteArray("not a picture"));
    // The card database's temporary pictures are all named ".png", whatever they hold.
    const QString camera = m_folder.file(QStringLiteral("PRT_img_temp_PHOTO_0.png"));
    // The explicit format overrides the suffix, so decoding must go by content.
    ASSERT_TRUE(halves(20, 10).save(camera, "JPG"));
    struct Case {
        const char *name;
        QString value;
        bool picture;
    };
    const Case cases[] = {
        {"existing file", first, true},
        {"a JPEG photo in a file named .png", camera, true},
        {"empty value", QString(), false},
        {"missing file", m_folder.file(QStringLiteral("gone.png")), false},
        {"undecodable file", m_folder.file(QStringLiteral("broken.png")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        FieldList::add(state, createOwned<CGFld>(7, QStringLiteral("PHOTO"), c.value));
        CGImg img;
        img.width = 200;
        img.height = 100;
        // Matches the id of the field added above, which is how UpdateFromField finds the value.
        img.fieldId = 7;
        ASSERT_TRUE(img.LoadFile(first)); // the previous record's photo
        img.UpdateFromField(state);
        EXPECT_EQ(img.hasPicture(), c.picture);
        EXPECT_EQ(img.raw.isEmpty(), !c.picture);
    }
}

TEST_F(ImageElementTest, OverlayPanelWithFlagClearedPrintsDarkAreasWhite)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(qRgb(20, 20, 20));
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        DesignState state;
        state.OverlayPanelFlag = flag;
        CGImg img;
        makeElement(img, image);
        img.SetImageProperty(ImagePropType::Panel, 4, 0, 0, false);
        img.ProcessImage(state);
        EXPECT_EQ(img.panel, 4);
        // The grey of 20 survives in neither case: it becomes pure black with the flag set and
        // white with it cleared.
        EXPECT_EQ(img.picture().pixel(3, 3), flag ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
}

TEST_F(ImageElementTest, PortraitFramesTheFaceOrRestoresTheSavedZoom)
{
    FakeFaceFinder finder;
    CGImg img;
    makeElement(img, halves(400, 400));
    img.alignment = 0x11;
    img.scaleX = img.scaleY = 5000;
    img.offsetX = 3;
    img.offsetY = 4;

    // The values are left, top, right and bottom. The 200 x 260 crop is 160 too tall for a 2:1
    // frame; about a third comes off the top and two thirds off the bottom, leaving 93..194, which
    // is 101 high.
    finder.foundFace = FaceRect{100, 100, 200, 200};
    img.SetFindPortrait(1, true);
    ASSERT_FALSE(finder.modes.empty());
    EXPECT_EQ(finder.modes.back() & FaceMode::Find, FaceMode::Find);
    // Handles opened during the search must be closed again by the time the call returns.
    EXPECT_EQ(finder.openHandles, 0);
    // Crop 50..250 x 40..300 in a 2:1 frame: e = 160 leaves top 40 + 53 and bottom
    // 300 - 106; scale min(10000, 100 x 10000 / 101) = 9901; the crop shown is
    // 49..247 x 92..192, centred by the offsets.
    EXPECT_EQ(img.zoomMethod, ZoomMethod::User);
    EXPECT_EQ(img.alignment, ImageAlignment::Free);
    EXPECT_EQ(img.scaleX, 9901);
    EXPECT_EQ(img.scaleY, 9901);
    // Half the frame, less half the scaled crop, less the crop's own start: 100 - 99 - 49 = -48
    // across and 50 - 50 - 92 = -92 down.
    EXPECT_EQ(img.offsetX, 100 - 99 - 49);
    EXPECT_EQ(img.offsetY, 50 - 50 - 92);

    // No face: the zoom saved when fitting went on comes back, freely placed.
    CGImg none;
    makeElement(none, halves(400, 400));
    none.scaleX = none.scaleY = 5000;
    none.offsetX = 3;
    none.offsetY = 4;
    // Left and right are both 10, so the rectangle has no width and counts as no face.
    finder.foundFace = FaceRect{10, 10, 10, 40};
    none.SetFindPortrait(1, true);
    EXPECT_EQ(none.scaleX, 5000);
    EXPECT_EQ(none.scaleY, 5000);
    EXPECT_EQ(none.alignment, ImageAlignment::Free);
    EXPECT_EQ(none.offsetX, 3);
    EXPECT_EQ(none.offsetY, 4);

    // Without a bound library nothing is asked.
    FaceFinder::setCurrent(nullptr);
    // Counted after unbinding; an unchanged count shows that the fake was not called.
    const size_t calls = finder.modes.size();
    CGImg unbound;
    makeElement(unbound, halves(40, 40));
    unbound.SetFindPortrait(1, true);
    EXPECT_EQ(finder.modes.size(), calls);
}
