/*
 * Feeds encoded picture bytes to the type detection and to CxxImage::decode, then compares the
 * decoded pixels, alpha and error texts with known values. The bytes come from Qt's own writers
 * through written, from the hand builders of PictureBytes, and from a committed file read by
 * fixture. Several tests decode the same bytes twice, once with the type named and once as
 * Unknown, so that both paths must agree. The refusal tests check that decode returns false and
 * look at the reason in errorString.
 */
#include "platform/imagekit/CxxImage.h"
#include "platform/imagekit/ImageFileType.h"
#include "platform/imagekit/PcxDecoder.h"

#include "PictureBytes.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace {

// Sixteen pixels cover whole 8 x 8 JPEG transform blocks, and whole 16 x 16 areas when the colour
// planes are stored at half size, so no coding block mixes two of the colours.
constexpr int Block = 16;

// Six blocks of 16 x 16 pixels, 3 across and 2 down, in well separated colours; JPEG
// keeps each block's centre close to its colour.
QImage sixColours()
{
    QImage image(3 * Block, 2 * Block, QImage::Format_RGB32);
    // The order is row by row: pixel (40, 20) lies in block 20 / 16 * 3 + 40 / 16 = 5, the yellow
    // one.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                            qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 0)};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[y / Block * 3 + x / Block]);
    }
    return image;
}

// Encodes the image in memory. A failed write is recorded but does not stop the caller, because
// gtest's fatal ASSERT macros need a function returning void; the decode that follows gets
// whatever bytes were produced.
QByteArray written(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The comparison goes through string_view because == on two const char pointers would compare
    // addresses.
    if (std::string_view(format) == "jpeg")
        writer.setQuality(100);
    EXPECT_TRUE(writer.write(image)) << format << ": " << qPrintable(writer.errorString());
    return bytes;
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QByteArray fixture(const char *name)
{
    QFile file(TestPaths::testDataDir() + QStringLiteral("/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

TEST(ImageFileType, ExtensionsCompareWithoutCase)
{
    struct Case {
        const char *path;
        ImageFileType type;
    };
    // A backslash ends a directory name too, so the dot in "dir.png\name" belongs to the directory
    // and the file has no extension. A trailing dot gives an empty extension, which is Unknown.
    const Case cases[] = {
        {"photo.bmp", ImageFileType::Bmp},   {"a/b/PHOTO.GIF", ImageFileType::Gif},
        {"x.jpg", ImageFileType::Jpg},       {"x.JPEG", ImageFileType::Jpg},
        {"x.jpe", ImageFileType::Jpg},       {"x.png", ImageFileType::Png},
        {"x.ico", ImageFileType::Ico},       {"x.tga", ImageFileType::Tga},
        {"x.Pcx", ImageFileType::Pcx},       {"x.wbmp", ImageFileType::Wbmp},
        {"x.wmf", ImageFileType::Unknown},   {"noextension", ImageFileType::Unknown},
        {"dir.png\\name", ImageFileType::Unknown}, {"c:\\p\\face.jpg", ImageFileType::Jpg},
        {"x.", ImageFileType::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ImageFileTypes::fromExtension(QString::fromLatin1(c.path)), c.type);
    }
}

TEST(ImageFileType, FirstBytesGiveTheType)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        ImageFileType type;
    };
    // Lengths are passed because several samples hold zero bytes, at which the constructor taking
    // a plain C string would stop. The near misses mark how much is needed: seven of the eight PNG
    // signature bytes are too few, and an icon differs from a cursor in the third byte, 1 against
    // 2.
    const Case cases[] = {
        {"jpeg", QByteArray("\xFF\xD8\xFF\xE0", 4), ImageFileType::Jpg},
        {"png", QByteArray("\x89PNG\r\n\x1A\n\0", 9), ImageFileType::Png},
        {"png signature cut", QByteArray("\x89PNG\r\n\x1A", 7), ImageFileType::Unknown},
        {"gif87a", QByteArray("GIF87a"), ImageFileType::Gif},
        {"gif89a", QByteArray("GIF89a"), ImageFileType::Gif},
        {"gif other", QByteArray("GIF88a"), ImageFileType::Unknown},
        {"bmp", QByteArray("BM\x10\x00", 4), ImageFileType::Bmp},
        {"ico", QByteArray("\x00\x00\x01\x00\x01", 5), ImageFileType::Ico},
        {"cursor", QByteArray("\x00\x00\x02\x00", 4), ImageFileType::Unknown},
        {"pcx is not sniffed", QByteArray("\x0A\x05\x01\x08", 4), ImageFileType::Unknown},
        {"one byte", QByteArray("\xFF", 1), ImageFileType::Unknown},
        {"empty", QByteArray(), ImageFileType::Unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageFileTypes::fromBytes(c.bytes), c.type);
    }
}

// Every format loads with its own type and by detection, with the colours in place.
TEST(PictureFormats, QtFormatsWrittenAtTestTimeLoad)
{
    struct Case {
        const char *format;
        ImageFileType type;
        int tolerance;
    };
    // The tolerance is the largest channel difference allowed at a block centre. JPEG is lossy and
    // gets 40; 0 demands exact pixels and also turns on the edge check below.
    const Case cases[] = {
        {"bmp", ImageFileType::Bmp, 0},
        {"png", ImageFileType::Png, 0},
        {"jpeg", ImageFileType::Jpg, 40},
        {"ico", ImageFileType::Ico, 0},
    };
    const QImage source = sixColours();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const QByteArray bytes = written(source, c.format);
        for (ImageFileType type : {c.type, ImageFileType::Unknown}) {
            CxxImage picture;
            ASSERT_TRUE(picture.decode(bytes, type)) << qPrintable(picture.errorString());
            ASSERT_EQ(picture.width(), 3 * Block);
            ASSERT_EQ(picture.height(), 2 * Block);
            for (int i = 0; i < 6; ++i) {
                // Block 4 is sampled at x = 1 * 16 + 8 = 24 and y = 1 * 16 + 8 = 24; half a block
                // less gives x = 16, its first column.
                const int x = i % 3 * Block + Block / 2, y = i / 3 * Block + Block / 2;
                EXPECT_LE(channelDistance(picture.pixel(x, y), source.pixel(x, y)), c.tolerance)
                    << "block " << i;
                // Lossless formats keep the block edges too.
                if (c.tolerance == 0)
                    EXPECT_EQ(picture.pixel(x - Block / 2, y), source.pixel(x - Block / 2, y));
            }
        }
    }
}

TEST(PictureFormats, WbmpLoadsAsTwoColourPalette)
{
    // Nine one-bit pixels take two bytes a row, so pixel (8, 1) sits alone in the second byte of
    // the second row. A decoder stepping one byte a row would misplace it.
    QImage mono(9, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    mono.setPixel(0, 0, 0);
    mono.setPixel(8, 1, 0);
    CxxImage picture;
    ASSERT_TRUE(picture.decode(written(mono, "wbmp"), ImageFileType::Wbmp))
        << qPrintable(picture.errorString());
    EXPECT_EQ(picture.bitsPerPixel(), 1);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(8, 1), qRgb(0, 0, 0));
}

// Qt decodes a GIF with a transparent index into colours plus alpha; the index's
// pixels come out fully transparent either way.
TEST(PictureFormats, GifLoadsWithItsTransparentPixels)
{
    const QList<QRgb> palette{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)};
    // Pixels are listed row by row as palette indexes, and the last argument makes index 3
    // transparent. The single 3 is the fourth entry, pixel (0, 1); pixel (2, 1) is the sixth
    // entry, index 1, so green.
    const QByteArray bytes = PictureBytes::gif(3, 2, palette, {0, 1, 2, 3, 2, 1}, 3);
    for (ImageFileType type : {ImageFileType::Gif, ImageFileType::Unknown}) {
        CxxImage picture;
        ASSERT_TRUE(picture.decode(bytes, type)) << qPrintable(picture.errorString());
        ASSERT_EQ(picture.width(), 3);
        EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(picture.pixel(2, 0), qRgb(0, 0, 255));
        EXPECT_EQ(picture.pixel(2, 1), qRgb(0, 255, 0));
        // pixel reports colours as opaque, so transparency is read from toImage, which merges the
        // alpha in.
        const QImage shown = picture.toImage();
        EXPECT_EQ(qAlpha(shown.pixel(0, 1)), 0);
        EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 255);
    }
}

TEST(PictureFormats, TgaBuiltByHandLoadsBothRowOrders)
{
    const QList<QRgb> pixels{qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 128),
                             qRgba(0, 0, 255, 0), qRgba(10, 20, 30, 255)};
    struct Case {
        const char *name;
        bool alpha;
        bool topDown;
    };
    const Case cases[] = {
        {"24-bit bottom-up", false, false},
        {"24-bit top-down", false, true},
        {"32-bit with alpha", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CxxImage picture;
        ASSERT_TRUE(picture.decode(PictureBytes::tga(2, 2, pixels, c.alpha, c.topDown),
                                   ImageFileType::Tga))
            << qPrintable(picture.errorString());
        ASSERT_EQ(picture.width(), 2);
        // Setting the top byte makes the expected colour opaque, as pixel returns it: qRgba(0, 0,
        // 255, 0) becomes 0xFF0000FF. The fully transparent pixel thus has to keep its blue.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(picture.pixel(i % 2, i / 2), pixels[i] | 0xFF000000u) << i;
        EXPECT_EQ(picture.hasAlpha(), c.alpha);
        if (c.alpha) {
            EXPECT_EQ(picture.alpha(1, 0), 128);
            EXPECT_EQ(picture.alpha(0, 1), 0);
        }
    }
}

TEST(PictureFormats, CommittedPcxLoadsWithItsPalette)
{
    const QByteArray bytes = fixture("palette_5x3.pcx");
    // ImageFileTypes::fromBytes does not recognise PCX, yet decode must still open this file when
    // the type is Unknown, so its search goes further than that function.
    for (ImageFileType type : {ImageFileType::Pcx, ImageFileType::Unknown}) {
        CxxImage picture;
        ASSERT_TRUE(picture.decode(bytes, type)) << qPrintable(picture.errorString());
        ASSERT_EQ(picture.width(), 5);
        ASSERT_EQ(picture.height(), 3);
        const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
        const QRgb white = qRgb(255, 255, 255), dark = qRgb(10, 20, 30);
        const QRgb expected[3][5] = {{red, red, red, green, blue},
                                     {dark, dark, dark, dark, dark},
                                     {white, qRgb(200, 100, 50), green, red, white}};
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(picture.pixel(x, y), expected[y][x]) << x << "," << y;
        }
    }
}

TEST(PictureFormats, PcxPlaneLayouts)
{
    using PictureBytes::PcxHeader;
    // 16 colours in four one-bit planes: pixel 0 has index 0b0101, pixel 1 index 0b1010.
    QByteArray planes4 = PictureBytes::pcxHeader({1, 4, 2, 1, 2, 1});
    // The 16-colour palette sits inside the header from byte 16, three bytes an entry. Each entry
    // gets its own colour, so a decoded pixel tells which index was read.
    for (int i = 0; i < 16; ++i) {
        planes4[16 + i * 3] = char(i * 16);
        planes4[16 + i * 3 + 1] = char(i);
        planes4[16 + i * 3 + 2] = char(255 - i);
    }
    // The line holds four planes of two bytes, plane 0 first and counting as the lowest bit. The
    // leftmost pixel is the top bit: it is set in planes 0 and 2, giving 1 + 4 = 5, and the next
    // pixel is set in planes 1 and 3, giving 2 + 8 = 10.
    planes4.append(QByteArray("\x80\x00\x40\x00\x80\x00\x40\x00", 8)); // no runs, bytes < 0xC0
    // 24-bit in three planes, one run per plane line.
    QByteArray rgb = PictureBytes::pcxHeader({8, 3, 2, 1, 2, 1});
    // A byte with its two top bits set is a run whose length is the low six bits: 0xC2 means two
    // times the byte after it. Both pixels therefore get red 0x11, green 0x22 and blue 0x33.
    rgb.append(QByteArray("\xC2\x11\xC2\x22\xC2\x33", 6));
    // A raw (unencoded) 2-bit picture: 4 pixels of one byte 0b00011011.
    QByteArray twoBit = PictureBytes::pcxHeader({2, 1, 4, 1, 1, 0});
    // Red steps by 80, so the four indexes read back as 0, 80, 160 and 240, from left to right.
    for (int i = 0; i < 4; ++i)
        twoBit[16 + i * 3] = char(i * 80);
    twoBit.append(char(0x1B));

    CxxImage picture;
    ASSERT_TRUE(picture.decode(planes4, ImageFileType::Pcx)) << qPrintable(picture.errorString());
    EXPECT_EQ(picture.pixel(0, 0), qRgb(5 * 16, 5, 250));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(10 * 16, 10, 245));
    ASSERT_TRUE(picture.decode(rgb, ImageFileType::Pcx)) << qPrintable(picture.errorString());
    EXPECT_EQ(picture.pixel(1, 0), qRgb(0x11, 0x22, 0x33));
    ASSERT_TRUE(picture.decode(twoBit, ImageFileType::Pcx)) << qPrintable(picture.errorString());
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(qRed(picture.pixel(x, 0)), x * 80) << x;
}

// Damaged PCX files are refused with a reason, never read past their end.
TEST(PictureFormats, DamagedPcxIsRefused)
{
    using PictureBytes::PcxHeader;
    const QByteArray palette = QByteArray(1, '\x0C') + QByteArray(768, '\0');
    auto withData = [](QByteArray header, const QByteArray &data) { return header + data; };
    QByteArray backwards = PictureBytes::pcxHeader({});
    backwards[8] = 0; // x max 0 below x min 1
    backwards[4] = 1;
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Some of the numbers: a width of 4 at eight bits needs 4 bytes a line, not 3. A 4 x 4 picture
    // needs 16 bytes, not 3. The run byte 0xC6 announces 6 values and none follows. The long lines
    // would need 65535 * 4 * 60000 = 15,728,400,000 bytes, beyond 32 bits, although 60,000 pixels
    // are within the limit. The last size, 65535 * 400, is 26,214,000 pixels.
    const Case cases[] = {
        {"shorter than the header", PictureBytes::pcxHeader({}).left(100)},
        {"wrong maker byte", QByteArray(1, '\x0B') + PictureBytes::pcxHeader({}).mid(1) + palette},
        {"unknown encoding", withData(PictureBytes::pcxHeader({8, 1, 2, 2, 2, 2}), palette)},
        {"three bits per pixel", withData(PictureBytes::pcxHeader({3, 1, 2, 2, 2, 1}), palette)},
        {"two planes of eight bits", withData(PictureBytes::pcxHeader({8, 2, 2, 2, 2, 1}), "")},
        {"right edge before left", backwards + palette},
        {"line shorter than width", withData(PictureBytes::pcxHeader({8, 1, 4, 2, 3, 1}),
                                             QByteArray(8, '\x01') + palette)},
        {"palette marker missing", withData(PictureBytes::pcxHeader({}), QByteArray(769, '\x01'))},
        {"pixel data cut short", withData(PictureBytes::pcxHeader({8, 1, 4, 4, 4, 1}),
                                          QByteArray(3, '\x01') + palette)},
        {"run value missing at the end", withData(PictureBytes::pcxHeader({8, 3, 2, 1, 2, 1}),
                                                  QByteArray("\xC6", 1))},
        {"huge line length, tiny data", withData(PictureBytes::pcxHeader({8, 4, 1, 60000, 65535, 1}),
                                                 QByteArray("\xFF\x01", 2))},
        {"above 25,000,000 pixels", withData(PictureBytes::pcxHeader({1, 1, 65535, 400, 8192, 1}),
                                             QByteArray(64, '\xFF'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PcxDecodeResult result = PcxDecoder::decode(c.bytes, CxxImage::MaxPixels);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_FALSE(result.error.isEmpty());
        CxxImage picture;
        EXPECT_FALSE(picture.decode(c.bytes, ImageFileType::Pcx));
        EXPECT_FALSE(picture.isValid());
        EXPECT_FALSE(picture.errorString().isEmpty());
    }
}

TEST(PictureFormats, MetafilesAndGarbageAreRefusedWithAMessage)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        ImageFileType type;
        bool mentionsMetafile;
    };
    // The third entry is given as Png but holds metafile bytes, so the content has to be looked at
    // even when the type is named; otherwise the message could not mention WMF.
    const Case cases[] = {
        {"placeable metafile", QByteArray("\xD7\xCD\xC6\x9A\0\0\0\0", 8), ImageFileType::Unknown, true},
        {"plain metafile", QByteArray("\x01\x00\x09\x00\x00\x03", 6), ImageFileType::Unknown, true},
        {"metafile named .png", QByteArray("\xD7\xCD\xC6\x9A\0\0", 6), ImageFileType::Png, true},
        {"empty", QByteArray(), ImageFileType::Png, false},
        {"text", QByteArray("hello, picture"), ImageFileType::Unknown, false},
        {"png cut after its signature", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16),
         ImageFileType::Png, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CxxImage picture;
        EXPECT_FALSE(picture.decode(c.bytes, c.type));
        EXPECT_FALSE(picture.isValid());
        EXPECT_EQ(picture.errorString().contains(QStringLiteral("WMF")), c.mentionsMetafile)
            << qPrintable(picture.errorString());
    }
}

// The size is refused from the header, before the pixels are decoded.
TEST(PictureFormats, PictureAboveTheLimitIsRefused)
{
    // A BMP header announcing 5001 x 5000 pixels, with no pixel data behind it.
    QByteArray bmp("BM", 2);
    // These two words are the four-byte file size, left at zero. After the reserved bytes come the
    // pixel offset, 0x36 = 14 + 40, and the info header's length, 40. The product 5001 * 5000 is
    // 25,005,000, just above the limit.
    PictureBytes::putWord(bmp, 0);
    PictureBytes::putWord(bmp, 0);
    bmp.append(QByteArray(4, '\0'));
    bmp.append(QByteArray("\x36\0\0\0\x28\0\0\0", 8));
    bmp.append(QByteArray("\x89\x13\0\0\x88\x13\0\0\x01\0\x18\0", 12)); // 5001, 5000, 1 plane, 24 bits
    bmp.append(QByteArray(24, '\0'));
    CxxImage picture;
    EXPECT_FALSE(picture.decode(bmp, ImageFileType::Bmp));
    // The limit in the message proves that the size was the reason; going for the pixels first
    // would fail too, but for lack of data.
    EXPECT_TRUE(picture.errorString().contains(QStringLiteral("25,000,000")))
        << qPrintable(picture.errorString());
}
