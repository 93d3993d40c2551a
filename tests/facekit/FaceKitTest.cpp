/*
 * Exercises the face library at several depths: its raw entry points, its channel stretch, the
 * finder the program binds it with, and finally a picture element and the simulated printer
 * library that rely on it. Images become bottom-up byte rows through dibOf, go to the automation
 * call with mode flags, and come back as an inclusive rectangle that is compared with known
 * bounds. The fixture opens one context for each of its tests and closes it afterwards, while the
 * finder tests open and close their own. The program folder must hold the library and its
 * classifier, because face searches are expected to succeed from there.
 */
#include "facekit/FaceDetection.h"
#include "facekit/FaceKitFinder.h"

#include "document/CGImg.h"

#include "foundation/Places.h"
#include "simulators/printersdk/SdkTypes.h"

#include "TestCardDesign.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Ends in a slash because file names are appended to it directly.
const QString ProgramFolder = TestPaths::programDir() + QStringLiteral("/");
const QString Astronaut = TestPaths::sourceDir() + QStringLiteral("/resources/faces/astronaut_face.png");

// A picture as the library takes it: bottom-up rows of blue, green, red (and alpha).
struct Dib
{
    // Describes the layout only. The address of the rows is passed beside it in each call, so a
    // Dib has to live until the call returns.
    FaceKitPicture picture{};
    std::vector<uint8_t> rows;
};

// Builds the description and the rows together so that they agree. Pass 24 or 32 for bits: three
// colour bytes are written for each pixel whatever the value, so a smaller depth would run past
// the end of the rows.
Dib dibOf(const QImage &image, int bits = 24)
{
    Dib dib;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    const int bytesPerPixel = bits / 8;
    dib.picture.width = rgb.width();
    dib.picture.height = rgb.height();
    // Rounds the row length up to a multiple of four bytes. One pixel of 24 bits needs 3 bytes and
    // gets (3 + 3) & ~3 = 4, while 120 pixels need 360 and stay at 360.
    dib.picture.bytesPerRow = (rgb.width() * bytesPerPixel + 3) & ~3;
    dib.picture.bitsPerPixel = uint16_t(bits);
    // Filling with zero gives the padding bytes at the end of a row a defined value too.
    dib.rows.assign(size_t(dib.picture.bytesPerRow) * size_t(rgb.height()), 0);
    for (int y = 0; y < rgb.height(); ++y) {
        // Turns the picture upside down in memory: with a height of 40, image row 0 is written to
        // stored row 39 and image row 39 to stored row 0.
        uint8_t *row = dib.rows.data() + size_t(rgb.height() - 1 - y) * size_t(dib.picture.bytesPerRow);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            uint8_t *p = row + x * bytesPerPixel;
            p[0] = uint8_t(qBlue(pixel));
            p[1] = uint8_t(qGreen(pixel));
            p[2] = uint8_t(qRed(pixel));
            if (bytesPerPixel == 4)
                p[3] = 255;
        }
    }
    return dib;
}

QImage astronaut()
{
    // A missing file is reported by EXPECT and not ASSERT, because a fatal assertion can't be used
    // in a function that returns a value. The caller then goes on with a null image.
    QImage image(Astronaut);
    EXPECT_FALSE(image.isNull());
    return image;
}

// The portrait in the lower right of a large grey picture, so that framing the face
// zooms in well past framing the whole picture.
QImage portraitInLargePicture()
{
    QImage canvas(560, 560, QImage::Format_RGB32);
    canvas.fill(qRgb(120, 120, 120));
    QPainter painter(&canvas);
    painter.drawImage(QPoint(240, 240), astronaut());
    // Ends the painting before the canvas is handed back.
    painter.end();
    return canvas;
}

// The library as the program binds it, from the program folder.
class FaceKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here or in the next line skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_finder.load(ProgramFolder + QString::fromUtf16(FaceKitFinder::FileName), u"FaceKitTest"));
        ASSERT_EQ(m_finder.CVInit(&m_handle, ProgramFolder), 0);
    }
    void TearDown() override
    {
        // The handle is still null when SetUp failed before a context was made, and then there is
        // nothing to close.
        if (m_handle) {
            EXPECT_EQ(m_finder.CVUninit(m_handle), 0);
        }
    }
    // Calls the bound function pointer directly, not the finder's CVAutomation, so tests see the
    // library's own return codes and can pass a null rectangle.
    int automation(const Dib &dib, int mode, int32_t *rect)
    {
        return m_finder.cvAutomation()(m_handle, &dib.picture, dib.rows.data(), mode, rect);
    }

    FaceKitFinder m_finder;
    FaceFinder::Handle m_handle = nullptr;
};

} // namespace

TEST_F(FaceKitTest, OnlyPicturesOfTwentyFourOrThirtyTwoBitsWithinTheLimitsAreTaken)
{
    // Holds 75,000,000 bytes, exactly the largest picture accepted below (5000 rows of 15,000).
    // The case with one pixel more describes a row of 75,000,003 bytes, so it counts on being
    // refused before its pixels are read.
    std::vector<uint8_t> pixels(size_t(5000) * 5000 * 3, 128);
    // The small cases vary one thing at a time around 8 x 4 pixels. At 24 bits a row needs 8 x 3 =
    // 24 bytes, so 24 is accepted and 23 is one byte too short.
    const struct
    {
        const char *name;
        int32_t width, height, bytesPerRow;
        uint16_t bits;
        bool nullRows;
        int expected;
    } cases[] = {
        {"24 bits", 8, 4, 24, 24, false, 0},
        {"32 bits", 8, 4, 32, 32, false, 0},
        {"8 bits", 8, 4, 8, 8, false, -2},
        {"16 bits", 8, 4, 16, 16, false, -2},
        {"25,000,000 pixels", 5000, 5000, 15000, 24, false, 0},
        {"one pixel more", 25000001, 1, 75000003, 24, false, -2},
        {"rows shorter than the width", 8, 4, 23, 24, false, -2},
        {"zero width", 0, 4, 24, 24, false, -2},
        {"negative height", 8, -4, 24, 24, false, -2},
        {"no pixels", 8, 4, 24, 24, true, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FaceKitPicture picture{0, c.width, c.height, c.bytesPerRow, 0, c.bits, nullptr};
        // The sevens mark the rectangle as untouched: if nothing is written, the four values still
        // add up to 28 after the call.
        int32_t rect[4] = {7, 7, 7, 7};
        EXPECT_EQ(m_finder.cvAutomation()(m_handle, &picture, c.nullRows ? nullptr : pixels.data(), 0, rect),
                  c.expected);
        // Flags 0 load and release the picture only.
        EXPECT_EQ(rect[0] + rect[1] + rect[2] + rect[3], 28);
    }
}

// Pins which code belongs to which bad argument: -1 for a null handle, -2 for another null pointer
// and -6 for an empty folder. Each call spoils one argument and keeps the others usable, so the
// code can be traced to that argument.
TEST_F(FaceKitTest, ArgumentsAreCheckedBeforeThePicture)
{
    const Dib dib = dibOf(astronaut());
    int32_t rect[4] = {};
    EXPECT_EQ(m_finder.cvAutomation()(nullptr, &dib.picture, dib.rows.data(), FACEKIT_FIND_FACE, rect), -1);
    EXPECT_EQ(m_finder.cvAutomation()(m_handle, nullptr, dib.rows.data(), 0, rect), -2);
    // Finding a face needs somewhere to put the answer, so a null rectangle is refused although
    // picture and rows are good.
    EXPECT_EQ(automation(dib, FACEKIT_FIND_FACE, nullptr), -2);
    EXPECT_EQ(m_finder.cvUninit()(nullptr), -1);

    // Starts as null so that the last check can tell that the failed calls stored no context.
    void *handle = nullptr;
    EXPECT_EQ(m_finder.cvInit()(nullptr, u"/tmp/"), -2);
    EXPECT_EQ(m_finder.cvInit()(&handle, nullptr), -2);
    EXPECT_EQ(m_finder.cvInit()(&handle, u""), -6);
    EXPECT_EQ(handle, nullptr) << "an empty folder makes no context";
}

TEST_F(FaceKitTest, FindsTheAstronautsFaceAtItsSizeButNotAtHalfOfIt)
{
    const QImage picture = astronaut();
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const Dib dib = dibOf(picture, bits);
        int32_t rect[4] = {};
        ASSERT_EQ(automation(dib, FACEKIT_FIND_FACE, rect), 0);
        // The face of the crop lies about 100-230 across and 40-190 down (top-down).
        const QRect face(QPoint(rect[0], rect[1]), QPoint(rect[2], rect[3]));
        // The allowed area spans 80-249 across and 20-209 down, about 20 pixels of slack on each
        // side of the face. The rectangle's corners are inclusive, so edges at 100 and 219 count
        // as a width of 120.
        EXPECT_TRUE(QRect(80, 20, 170, 190).contains(face)) << face.x() << "," << face.y() << " " << face.width();
        EXPECT_GT(face.width(), 60);
        EXPECT_LT(face.width(), 200);
    }

    // In the reduced picture the face is expected to go unfound. That is no error: the call still
    // returns 0 and answers with the whole picture, whose last column and row are 159.
    const Dib half = dibOf(picture.scaled(160, 160, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    int32_t rect[4] = {};
    ASSERT_EQ(automation(half, FACEKIT_FIND_FACE, rect), 0);
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 0, 159, 159}));
}

TEST_F(FaceKitTest, WithoutAFaceTheWholePictureIsAnswered)
{
    const struct
    {
        const char *name;
        QSize size;
    } cases[] = {{"plain grey", QSize(120, 90)}, {"one pixel wide", QSize(1, 40)}, {"one pixel", QSize(1, 1)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(qRgb(128, 128, 128));
        const Dib dib = dibOf(image);
        // Starts at -1 because the right answer for a single pixel is 0, 0, 0, 0, which a zeroed
        // rectangle would show even if nothing had been written.
        int32_t rect[4] = {-1, -1, -1, -1};
        // The stretch flags are set as well, so pictures with a single grey level and a width of
        // one pixel pass through these steps too.
        ASSERT_EQ(automation(dib, FACEKIT_FIND_FACE | FACEKIT_STRETCH_BRIGHTNESS | FACEKIT_STRETCH_SATURATION, rect), 0);
        EXPECT_EQ(std::vector<int32_t>(rect, rect + 4),
                  (std::vector<int32_t>{0, 0, c.size.width() - 1, c.size.height() - 1}));
    }
}

TEST_F(FaceKitTest, TheCallersPixelsAreNeverChanged)
{
    const Dib dib = dibOf(astronaut());
    // A full copy taken before the call. The comparison at the end therefore covers padding bytes
    // as well as pixels.
    const std::vector<uint8_t> before = dib.rows;
    int32_t rect[4] = {};
    ASSERT_EQ(automation(dib, FACEKIT_FIND_FACE | FACEKIT_STRETCH_BRIGHTNESS | FACEKIT_STRETCH_SATURATION, rect), 0);
    EXPECT_EQ(dib.rows, before);
}

TEST(FaceKitStretchTest, LevelsSpreadBetweenTheTailsOfTheHistogram)
{
    // Makes a picture of one row in which each level is one pixel, so the column number is the
    // index into the list.
    const auto channelOf = [](std::vector<int> levels) {
        cv::Mat channel(1, int(levels.size()), CV_8UC1);
        for (size_t i = 0; i < levels.size(); ++i)
            channel.at<uchar>(0, int(i)) = uchar(levels[i]);
        return channel;
    };
    // Both ends are included: 100 to 200 gives 101 levels.
    const auto range = [](int from, int to) {
        std::vector<int> levels;
        for (int v = from; v <= to; ++v)
            levels.push_back(v);
        return levels;
    };
    // In the first two cases a single pixel is already more than the tail limits (1 of 101 is
    // about 1 %, 1 of 256 about 0.4 %), so no level is cut off. In the last, both tails end at 77,
    // which leaves no span to spread.
    const struct
    {
        const char *name;
        std::vector<int> levels;
        int expectedMin, expectedMax;
    } cases[] = {
        // 101 levels: the first above 0.2 % from below is 100, the first above 0.1 %
        // from above is 200.
        {"levels 100-200 spread over 0-255", range(100, 200), 0, 255},
        {"already spread", range(0, 255), 0, 255},
        {"one level stays", std::vector<int>(50, 77), 77, 77},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat channel = channelOf(c.levels);
        facekit::stretchChannel(channel);
        double low = 0, high = 0;
        cv::minMaxLoc(channel, &low, &high);
        EXPECT_EQ(int(low), c.expectedMin);
        EXPECT_EQ(int(high), c.expectedMax);
    }
    // Midpoint of 100-200 lands at (150 - 100) x 255 / 100.
    cv::Mat channel = channelOf(range(100, 200));
    facekit::stretchChannel(channel);
    // Column 50 holds level 150. The exact result is 50 x 255 / 100 = 127.5, so expecting 127 also
    // pins that the fraction is dropped.
    EXPECT_EQ(channel.at<uchar>(0, 50), 127);

    cv::Mat colour(2, 2, CV_8UC3, cv::Scalar(100, 150, 200));
    facekit::stretchChannel(colour);
    EXPECT_EQ(colour.at<cv::Vec3b>(0, 0), cv::Vec3b(100, 150, 200)) << "only one channel is stretched";
}

TEST(FaceKitFinderTest, AFolderWithoutTheClassifierIsReportedAndFramesTheWholePicture)
{
    TempFolder folder;
    FaceKitFinder finder;
    ASSERT_TRUE(finder.load(ProgramFolder + QString::fromUtf16(FaceKitFinder::FileName), u"FaceKitTest"));
    QStringList reported;
    // Collects the reported paths in a list, so the test can check both the path and that it was
    // reported once.
    finder.setMissingClassifierNotice([&](const QString &path) { reported.append(path); });

    FaceFinder::Handle handle = nullptr;
    // A missing classifier does not make the call fail: it returns 0 and gives a handle that can
    // be used and must be closed.
    ASSERT_EQ(finder.CVInit(&handle, folder.path() + QLatin1Char('/')), 0);
    EXPECT_EQ(reported, QStringList{folder.path() + QStringLiteral("/haarcascade_frontalface_default.xml")});
    const QImage picture = astronaut();
    const Dib dib = dibOf(picture);
    // Points into dib.rows without copying, so dib must outlive it.
    FacePicture described{dib.picture.width, dib.picture.height, dib.picture.bytesPerRow, 24, dib.rows.data()};
    FaceRect face{};
    ASSERT_EQ(finder.CVAutomation(handle, &described, FaceMode::Find, &face), 0);
    EXPECT_EQ(face.right, picture.width() - 1);
    EXPECT_EQ(face.bottom, picture.height() - 1);
    EXPECT_EQ(finder.CVUninit(handle), 0);

    // The same finder is opened again on a folder that has the classifier. The list is emptied
    // first so that only a new report would show.
    reported.clear();
    ASSERT_EQ(finder.CVInit(&handle, ProgramFolder), 0);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(finder.CVUninit(handle), 0);
}

TEST(FaceKitFinderTest, APictureElementFramesTheAstronautsFace)
{
    TempFolder folder;
    FaceKitFinder finder;
    ASSERT_TRUE(finder.load(ProgramFolder + QString::fromUtf16(FaceKitFinder::FileName), u"FaceKitTest"));
    // The second framing below runs without a classifier, so the notice is replaced by one that
    // does nothing.
    finder.setMissingClassifierNotice([](const QString &) {});
    FaceFinder::setCurrent(&finder);
    const QString path = folder.file(QStringLiteral("portrait.png"));
    ASSERT_TRUE(portraitInLargePicture().save(path));

    // The same element framed from a program folder with the classifier (the face) and
    // from one without it (the whole picture).
    const auto framedScale = [&](const QString &programFolder) {
        // Has to be set before the picture is loaded and framed, since this folder decides whether
        // a classifier is found.
        Places::setProgramFolderForTests(programFolder);
        CGImg img;
        img.x = 100;
        img.y = 50;
        img.width = 200;
        img.height = 250;
        img.panel = 1;
        img.zoomMethod = ZoomMethod::User;
        EXPECT_TRUE(img.LoadFile(path));
        img.SetFindPortrait(1, true);
        EXPECT_EQ(img.alignment, ImageAlignment::Free);
        EXPECT_EQ(img.scaleX, img.scaleY);
        return img.scaleX;
    };
    const int onFace = framedScale(TestPaths::programDir());
    const int whole = framedScale(folder.path());
    // The finder is a local object, so it is taken out of the process-wide slot before it goes out
    // of scope. The program folder is put back for the same reason: later tests share it.
    FaceFinder::setCurrent(nullptr);
    Places::setProgramFolderForTests({});

    EXPECT_GT(onFace, 2 * whole) << "zoomed in on the face";
}

// The simulated printer library frames a portrait through the face library and the
// classifier beside it, as a print of the program does.
TEST(FaceKitPrinterLibraryTest, AutomaticPortraitFramesTheFaceInThePrinterLibrary)
{
    // The printer library gets a folder of its own, with the face library and the classifier
    // copied beside it.
    TempFolder program;
    for (const char *name : {"VantaComm2.so", "facekit.so", "haarcascade_frontalface_default.xml"})
        ASSERT_TRUE(QFile::copy(ProgramFolder + QLatin1String(name), program.file(QLatin1String(name))));
    program.write(QStringLiteral("PrinterSim.ini"), "[Simulator]\n");
    const QString design = program.file(QStringLiteral("card.vdz"));
    ASSERT_TRUE(TestCardDesign::write(design));
    const QString photo = program.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(portraitInLargePicture().save(photo));

    // RTLD_NOW resolves the symbols at once, so a missing one fails here with a message from
    // dlerror and not later in a call. RTLD_LOCAL keeps the library's symbols from serving
    // libraries loaded after it.
    void *library = dlopen(QFile::encodeName(program.file(QStringLiteral("VantaComm2.so"))).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Open = int32_t (*)(SdkHandle *, int32_t, int32_t);
    using OpenDocument = int32_t (*)(SdkHandle, const char16_t *);
    using SetField = int32_t (*)(SdkHandle, const char16_t *, const char16_t *);
    using LinkedUnit = int32_t (*)(SdkHandle, const char16_t *, void *, int32_t);
    using Unit = int32_t (*)(SdkHandle, void *);
    // dlsym returns an untyped address, so nothing checks these casts: the aliases above must
    // match the exported functions exactly.
    const auto open = reinterpret_cast<Open>(dlsym(library, "VantaComm_OpenDevice2"));
    const auto openDocument = reinterpret_cast<OpenDocument>(dlsym(library, "VantaComm_OpenDocument"));
    const auto setField = reinterpret_cast<SetField>(dlsym(library, "VantaComm_SetFieldValue"));
    const auto linkedUnit = reinterpret_cast<LinkedUnit>(dlsym(library, "VantaComm_GetFieldLinkedUnitInfo2"));
    const auto setUnit = reinterpret_cast<Unit>(dlsym(library, "VantaComm_SetUnitInfo2"));
    const auto unitDirect = reinterpret_cast<Unit>(dlsym(library, "VantaComm_GetUnitInfo2Direct"));
    ASSERT_TRUE(open && openDocument && setField && linkedUnit && setUnit && unitDirect);

    SdkHandle device = 0;
    ASSERT_EQ(open(&device, 0, 0), 0);
    ASSERT_EQ(openDocument(device, reinterpret_cast<const char16_t *>(design.utf16())), 0);
    ASSERT_EQ(setField(device, u"PHOTO", reinterpret_cast<const char16_t *>(photo.utf16())), 0);
    // Gives a zeroed record with its version filled in, the starting point for both reads below.
    const auto freshUnit = [] {
        SdkImageUnit unit{};
        unit.version = SdkUnitKind::RecordVersion;
        return unit;
    };
    SdkImageUnit unit = freshUnit();
    ASSERT_EQ(linkedUnit(device, u"PHOTO", &unit, 0), 0);
    // Kept before portrait framing is switched on, as the measure for the later scale.
    const int32_t fitted = unit.scaleX;
    unit.autoPortrait = 1;
    ASSERT_EQ(setUnit(device, &unit), 0);
    // Read back into a new record, so the scale comes from the library and not from what was sent.
    // The unit number says which element is meant.
    SdkImageUnit framed = freshUnit();
    framed.unitNumber = unit.unitNumber;
    ASSERT_EQ(unitDirect(device, &framed), 0);
    dlclose(library);

    EXPECT_EQ(framed.autoPortrait, 1);
    EXPECT_GT(framed.scaleX, 2 * fitted) << "zoomed in on the face";
}
