/*
 * Exercises the picture helpers: scaling and storing a source file, making thumbnails, and
 * building a 24-bit bitmap in memory. The file tests share a fixture that lays out a project
 * folder with an ImageTmp folder under a temporary root. A test puts a source below that root,
 * hands its path to Utils::ImageResize and examines the file at the returned path; an empty path
 * means the source was refused. After a refusal ImageTmp must still be empty, which shows that no
 * half-made copy stays behind. The thumbnail and bitmap tests that need no project folder run
 * without the fixture.
 */
#include "foundation/ProgramLog.h"
#include "foundation/Places.h"
#include "foundation/ProjectPaths.h"
#include "foundation/images/ImageUtils.h"

#include "DatedLogs.h"
#include "FakeProjectPaths.h"
#include "FifoGuard.h"
#include "TempFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

class ImageResizeTest : public ::testing::Test
{
protected:
    // ImageTmp has to exist before a test starts, because tempFiles() lists it and the stored
    // pictures are expected there. The log folder is moved below the root so that a test can read
    // back just its own log.
    void SetUp() override
    {
        QDir().mkpath(m_root.file(QStringLiteral("project/ImageTmp")));
        Places::setLogFolderForTests(m_root.file(QStringLiteral("logs")));
    }
    // The log switch and the log folder are not held by the fixture object, so they are put back
    // here. Otherwise a test that turns logging on would change the tests that run after it.
    void TearDown() override
    {
        Utils::SetLogSwitch(false);
        Places::setLogFolderForTests({});
    }

    // Writes a one-colour picture below the root and returns its full path. The name may contain
    // folders, such as "project/ImageTmp/x.jpg".
    QString picture(const QString &name, int width, int height, const char *format, int quality = -1)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        const QString path = m_root.file(name);
        // QImage::save does not create missing folders, so the parent folder is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // EXPECT is used because an ASSERT returns without a value and cannot stand in a function
        // that returns a QString.
        EXPECT_TRUE(image.save(path, format, quality)) << qPrintable(path);
        return path;
    }
    QStringList tempFiles() const
    {
        return QDir(m_root.file(QStringLiteral("project/ImageTmp"))).entryList(QDir::Files);
    }

    TempFolder m_root;
    // Must stay below m_root: members are initialised in the order of declaration, and this one
    // reads m_root.path().
    FakeProjectPaths m_project{m_root.path() + QStringLiteral("/project/")};
};

TEST_F(ImageResizeTest, ShrinksToTheStandardSizeAndKeepsFormats)
{
    struct Case {
        const char *name;
        int width, height;
        const char *file;
        const char *format;
        QSize expected;
        QByteArray storedFormat;
        const char *storedExt;
    };
    // The longer side is brought down to 2080 and the other side follows with its fraction cut
    // off. 4000 x 3000 has the factor 2080 / 4000 = 0.52, so 3000 becomes 1560; 2081 x 10 gives 10
    // x 2080 / 2081 = 9.995, stored as 9. Pictures within 2080 keep their size.
    const Case cases[] = {
        {"large JPEG shrinks by 0.52", 4000, 3000, "a.jpg", "JPEG", {2080, 1560}, "jpeg", ".jpg"},
        {"JPEG with jpeg extension is stored as jpg", 300, 200, "b.jpeg", "JPEG", {300, 200}, "jpeg", ".jpg"},
        {"standard size is kept", 2080, 2080, "c.png", "PNG", {2080, 2080}, "png", ".png"},
        {"one pixel over truncates the other side", 2081, 10, "d.png", "PNG", {2080, 9}, "png", ".png"},
        {"BMP keeps its extension", 64, 32, "e.bmp", "BMP", {64, 32}, "bmp", ".bmp"},
        {"no extension is stored as PNG", 20, 10, "noext", "PNG", {20, 10}, "png", ".png"},
        {"limit of pixels is accepted and shrunk", 5000, 5000, "f.jpg", "JPEG", {2080, 2080}, "jpeg", ".jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = picture(QString::fromLatin1(c.file), c.width, c.height, c.format);
        const QString stored = Utils::ImageResize(source);
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_TRUE(stored.endsWith(QString::fromLatin1(c.storedExt))) << qPrintable(stored);
        QImageReader reader(stored);
        EXPECT_EQ(reader.format(), c.storedFormat);
        EXPECT_EQ(reader.size(), c.expected);
        EXPECT_TRUE(QFile::exists(source)) << "a source outside the temporary folder is never removed";
        QFile::remove(stored);
    }
}

TEST_F(ImageResizeTest, GifIsStoredAsPng)
{
    // 1 x 1 GIF89a, one white pixel.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000"
                                               "010001000002024401003b");
    const QString source = m_root.write(QStringLiteral("logo.gif"), gif);
    const QString stored = Utils::ImageResize(source);
    ASSERT_TRUE(stored.endsWith(QStringLiteral(".png"))) << qPrintable(stored);
    QImage image(stored);
    EXPECT_EQ(image.size(), QSize(1, 1));
}

TEST_F(ImageResizeTest, RejectsOutOfLimitFilesAndLeavesNothingBehind)
{
    // A PNG header that claims 5001 x 5000 pixels: rejected before any decoding.
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // Writes a number with its highest byte first, the byte order of PNG. Width and height sit at
    // offsets 16 and 20, behind the 8-byte signature and the 4-byte length and 4-byte type of the
    // first chunk.
    const auto put32 = [&](int offset, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[offset + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, 5001);
    put32(20, 5000);

    struct Case {
        const char *name;
        QString path;
    };
    // Each refused size is just past its limit: 30 x 1024 x 1024 is 31457280 bytes, so 31457281 is
    // one too many. 5001 x 5000 is 25,005,000 pixels, while the 5000 x 5000 picture of the size
    // test, with 25,000,000, is still accepted.
    const Case cases[] = {
        {"empty file", m_root.write(QStringLiteral("empty.jpg"), QByteArray())},
        {"one byte over 30 MiB", m_root.write(QStringLiteral("huge.jpg"), QByteArray(31457281, 'x'))},
        {"too many pixels", m_root.write(QStringLiteral("wide.png"), png)},
        {"not a picture", m_root.write(QStringLiteral("text.png"), "hello")},
        {"missing file", m_root.file(QStringLiteral("missing.jpg"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Utils::ImageResize(c.path).isEmpty());
        EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u','));
    }
}

TEST_F(ImageResizeTest, AutomaticTemporarySourceIsRemovedAndTraceIsLogged)
{
    // This source lies in ImageTmp itself and has a resizeImg_ name, unlike the sources in the
    // size test, which must survive.
    const QString source = picture(QStringLiteral("project/ImageTmp/resizeImg_9_9_9.jpg"), 40, 30, "JPEG");
    Utils::SetLogSwitch(true);
    const QString stored = Utils::ImageResize(source, 77);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(QFile::exists(source));
    // The source is gone, so the one file left is the stored result.
    EXPECT_EQ(tempFiles().size(), 1);

    const QString text = programLogText(m_root.file(QStringLiteral("logs")));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("[AddCard][AddAndClose][Trace=77] END :: result=1, outputPath=") + stored));
    EXPECT_TRUE(text.contains(QStringLiteral("#### ORIGIN IMAGE ####")));
}

TEST(Thumbnails, AreEightyPixelsHighOnWhite)
{
    // 100 x 200 scaled to a height of 80 is 100 x 80 / 200 = 40 pixels wide.
    QImage tall(100, 200, QImage::Format_ARGB32);
    tall.fill(Qt::transparent);
    const QImage thumb = Utils::MakeThumbnail(tall);
    EXPECT_EQ(thumb.size(), QSize(40, 80));
    EXPECT_EQ(thumb.pixelColor(20, 40), QColor(Qt::white)) << "transparent pixels show white";
    EXPECT_TRUE(Utils::MakeThumbnail(QImage(1, 200, QImage::Format_RGB32)).isNull()) << "1 x 80 / 200 is 0";

    QImage red(30, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QImage fromBlob = Utils::GetBlobDispatch(png);
    // Small pictures are enlarged as well: 30 x 80 / 10 = 240.
    EXPECT_EQ(fromBlob.size(), QSize(240, 80));
    EXPECT_TRUE(Utils::GetBlobDispatch(QByteArray("not a picture")).isNull());
}

TEST(Thumbnails, VeryWidePicturesAreSqueezedToACappedWidth)
{
    // A 100000 x 1 picture made an 8,000,000-pixel-wide thumbnail for every grid cell.
    TempFolder dir;
    const struct {
        const char *name;
        QSize picture;
        QSize thumbnail;
    } cases[] = {
        {"100000 x 1", QSize(100000, 1), QSize(Utils::kThumbnailMaxWidth, 80)},
        {"just over ten to one", QSize(1001, 100), QSize(Utils::kThumbnailMaxWidth, 80)},
        {"ten to one keeps its shape", QSize(1000, 100), QSize(800, 80)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage wide(c.picture, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        const QString path = dir.file(QStringLiteral("wide.png"));
        ASSERT_TRUE(wide.save(path, "PNG"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray png = file.readAll();
        EXPECT_EQ(Utils::GetImageDispatch(path).size(), c.thumbnail);
        EXPECT_EQ(Utils::GetBlobDispatch(png).size(), c.thumbnail);
        // Looks at the last column at half height. A picture cut off or padded with white on the
        // right would not be blue there.
        EXPECT_EQ(Utils::MakeThumbnail(wide).pixelColor(c.thumbnail.width() - 1, 40), QColor(Qt::blue))
            << "the whole picture is drawn into the capped width";
    }
}

TEST_F(ImageResizeTest, OnlyRegularFilesAreReadAsPictures)
{
    // Opening a FIFO for reading waits until a writer comes, so each call below runs under a time
    // limit instead of hanging the test program.
    const FifoGuard fifo(m_root.file(QStringLiteral("pipe.png")));
    ASSERT_TRUE(fifo.made());
    // /dev/zero never reports an end of file, and files in /proc report size 0 although they have
    // content, so neither can be judged by its size alone.
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"FIFO", fifo.path()},
        {"device that never ends", QStringLiteral("/dev/zero")},
        {"folder", m_root.path()},
        {"/proc file claiming size 0", QStringLiteral("/proc/self/status")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(fifo.finishesInTime([&] { return Utils::GetImageDispatch(c.path); }).isNull());
        EXPECT_TRUE(fifo.finishesInTime([&] { return Utils::GetDispatch(c.path); }).isNull());
        EXPECT_TRUE(fifo.finishesInTime([&] { return Utils::ImageResize(c.path); }).isEmpty());
        EXPECT_TRUE(tempFiles().isEmpty()) << qPrintable(tempFiles().join(u','));
    }
    EXPECT_TRUE(fifo.stillAFifo());
}

TEST(Dib24, HeaderAndBottomUpRows)
{
    auto dib = Utils::CreateDIB24(3, 2);
    ASSERT_TRUE(dib.has_value());
    // A row of 3 pixels takes 9 bytes and is padded to a multiple of 4, which is 12. Two rows make
    // the 24 bytes below.
    EXPECT_EQ(dib->stride(), 12);
    EXPECT_EQ(dib->bits.size(), 24);
    const QByteArray expectedHeader = QByteArray::fromHex("28000000" "03000000" "02000000" "0100" "1800"
                                                          "00000000" "18000000" "00000000" "00000000"
                                                          "00000000" "00000000" "00000000");
    EXPECT_EQ(dib->header.toHex(), expectedHeader.toHex());
    // The top row of the picture is the last row in memory, blue first.
    uchar *top = dib->row(0);
    top[0] = 0x10; // blue
    top[2] = 0xF0; // red
    // With two rows of 12 bytes, row(0) starts at byte 12 because row 1 comes first in memory.
    EXPECT_EQ(uchar(dib->bits[12]), 0x10);
    EXPECT_EQ(dib->toImage().pixelColor(0, 0), QColor(0xF0, 0, 0x10));
    EXPECT_FALSE(Utils::CreateDIB24(0, 5).has_value());
    EXPECT_FALSE(Utils::CreateDIB24Ex(5, -1).has_value());
}

} // namespace
