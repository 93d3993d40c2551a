// Preview pages written as BMP files: the headers of both card orientations, the pixels
// in their rows, and the files that cannot be written.

#include "database/CVantaDB.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

using namespace Qt::StringLiterals;

quint32 u32At(const QByteArray &bytes, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(bytes[at + i])) << (8 * i);
    return v;
}

quint16 u16At(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

// The colour of a pixel of the picture (top-down coordinates) in a 24-bit BMP.
QColor pixelAt(const QByteArray &bytes, int x, int y)
{
    const int width = int(u32At(bytes, 18));
    const int height = int(u32At(bytes, 22));
    const int at = 54 + (height - 1 - y) * width * 3 + x * 3;
    return QColor(quint8(bytes[at + 2]), quint8(bytes[at + 1]), quint8(bytes[at]));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page whose left half is red and right half blue.
QImage halves(int width, int height)
{
    QImage page(width, height, QImage::Format_ARGB32);
    page.fill(Qt::blue);
    QPainter(&page).fillRect(0, 0, width / 2, height, Qt::red);
    return page;
}

TEST(PreviewBitmapTest, WritesTheCardInEitherOrientationWithItsHeaders)
{
    const struct
    {
        const char *what;
        QSize page;
        int width, height;
    } cases[] = {
        {"landscape", {400, 252}, 1012, 636},
        {"portrait", {252, 400}, 636, 1012},
        {"square counts as landscape", {300, 300}, 1012, 636},
    };
    TempFolder folder;
    CVantaDB db;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.file(u"Preview/index_1_p1front.bmp"_s);
        ASSERT_TRUE(db.SaveBitmap(path, halves(c.page.width(), c.page.height())));
        const QByteArray bytes = readAll(path);
        const int pixelBytes = c.width * 3 * c.height;
        ASSERT_EQ(bytes.size(), 54 + pixelBytes);
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(u32At(bytes, 2), quint32(54 + pixelBytes));
        EXPECT_EQ(u32At(bytes, 6), 0u);
        EXPECT_EQ(u32At(bytes, 10), 54u);
        EXPECT_EQ(u32At(bytes, 14), 40u);
        EXPECT_EQ(u32At(bytes, 18), quint32(c.width));
        EXPECT_EQ(u32At(bytes, 22), quint32(c.height));
        EXPECT_EQ(u16At(bytes, 26), 1);
        EXPECT_EQ(u16At(bytes, 28), 24);
        EXPECT_EQ(u32At(bytes, 30), 0u);
        EXPECT_EQ(u32At(bytes, 34), quint32(pixelBytes));
        for (int at = 38; at < 54; at += 4)
            EXPECT_EQ(u32At(bytes, at), 0u) << at;
        // Stretched over the whole card: red on the left, blue on the right, top and bottom.
        for (int y : {2, c.height - 3}) {
            EXPECT_EQ(pixelAt(bytes, 2, y), QColor(Qt::red)) << y;
            EXPECT_EQ(pixelAt(bytes, c.width - 3, y), QColor(Qt::blue)) << y;
        }
    }
}

TEST(PreviewBitmapTest, TheLargerCardLeavesOutItsBorderAndTransparencyIsWhite)
{
    TempFolder folder;
    CVantaDB db;
    QImage page(1068, 692, QImage::Format_ARGB32);
    page.fill(Qt::green);
    QPainter(&page).fillRect(14, 14, 1040, 664, Qt::red);
    const QString path = folder.file(u"large.bmp"_s);
    ASSERT_TRUE(db.SaveBitmap(path, page, true));
    QByteArray bytes = readAll(path);
    EXPECT_EQ(pixelAt(bytes, 0, 0), QColor(Qt::red));
    EXPECT_EQ(pixelAt(bytes, 1011, 635), QColor(Qt::red));
    ASSERT_TRUE(db.SaveBitmap(path, page, false));
    bytes = readAll(path);
    EXPECT_EQ(pixelAt(bytes, 0, 0), QColor(Qt::green)) << "the whole page otherwise";

    QImage clear(100, 60, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(db.SaveBitmap(path, clear));
    EXPECT_EQ(pixelAt(readAll(path), 50, 30), QColor(Qt::white));
}

TEST(PreviewBitmapTest, NoPageOrNoPlaceWritesNothing)
{
    TempFolder folder;
    CVantaDB db;
    const QString path = folder.file(u"none.bmp"_s);
    EXPECT_FALSE(db.SaveBitmap(path, QImage()));
    EXPECT_FALSE(QFile::exists(path));
    // The file's place is taken by a folder (refused for root too).
    const QString taken = folder.file(u"taken.bmp"_s);
    ASSERT_TRUE(QDir().mkpath(taken));
    EXPECT_FALSE(db.SaveBitmap(taken, halves(40, 20)));
    // A file below a plain file cannot be made either.
    const QString blocker = folder.file(u"blocker"_s);
    QFile(blocker).open(QIODevice::WriteOnly);
    EXPECT_FALSE(db.SaveBitmap(blocker + u"/p.bmp"_s, halves(40, 20)));
}

} // namespace
