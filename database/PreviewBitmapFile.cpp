// The preview pages as BMP files: the page stretched onto a card-sized 24-bit picture
// and written with our own BMP writer.

#include "CVantaDB.h"

#include "foundation/ProgramLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <array>

namespace {

constexpr int kCardLong = 1012;
constexpr int kCardShort = 636;
// The larger card format's pages carry a border the card picture leaves out.
constexpr int kLargeCardBorder = 14;
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

void putU16(QByteArray &bytes, int at, quint16 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void putU32(QByteArray &bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

QImage CVantaDB::previewCardPicture(const QImage &page, bool largeCardBorder)
{
    const QSize size = page.width() < page.height() ? QSize(kCardShort, kCardLong) : QSize(kCardLong, kCardShort);
    QImage card(size, QImage::Format_RGB888);
    card.fill(Qt::white);
    QRect source = page.rect();
    if (largeCardBorder)
        source = source.adjusted(kLargeCardBorder, kLargeCardBorder, -kLargeCardBorder, -kLargeCardBorder);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(card.rect(), page, source);
    return card;
}

bool CVantaDB::SaveBitmap(const QString &path, const QImage &bitmap, bool largeCardBorder)
{
    if (bitmap.isNull())
        return false;
    const QImage card = previewCardPicture(bitmap, largeCardBorder);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        Utils::WriteLog(u"CVantaDB::SaveBitmap", u"Create Preview Folder Fail..");

    const int rowBytes = card.width() * 3; // both card widths give whole words
    const int pixelBytes = rowBytes * card.height();
    QByteArray bytes(kHeadersSize + pixelBytes, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putU32(bytes, 2, quint32(bytes.size()));
    putU32(bytes, 10, kHeadersSize);
    putU32(bytes, 14, kInfoHeaderSize);
    putU32(bytes, 18, quint32(card.width()));
    putU32(bytes, 22, quint32(card.height()));
    putU16(bytes, 26, 1);
    putU16(bytes, 28, 24);
    putU32(bytes, 34, quint32(pixelBytes));
    // Rows bottom-up, each pixel blue, green, red.
    for (int y = 0; y < card.height(); ++y) {
        const uchar *source = card.constScanLine(card.height() - 1 - y);
        char *target = bytes.data() + kHeadersSize + y * rowBytes;
        for (int x = 0; x < card.width(); ++x) {
            target[3 * x] = char(source[3 * x + 2]);
            target[3 * x + 1] = char(source[3 * x + 1]);
            target[3 * x + 2] = char(source[3 * x]);
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
