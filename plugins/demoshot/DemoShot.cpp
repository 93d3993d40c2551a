// Demo Shot: a capture plug-in that draws a test picture with the time of day on a
// worker thread and writes it as a 24-bit bitmap file into a folder of the user's own.

#include "plugins/democapture/DemoCapture.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include <cstring>

#define DEMOSHOT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int Width = 480;
constexpr int Height = 640;

// The user's own cache folder, never a folder other users can write into.
QString imageFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Demo Shot/");
}

// Little-endian store into bytes already there: 24 becomes 18 00. The array must reach offset + 1,
// as nothing is appended.
void putU16(QByteArray &bytes, int offset, uint16_t value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

void putU32(QByteArray &bytes, int offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

QImage drawPicture(const QTime &time)
{
    // Three bytes per pixel in the order red, green, blue; bitmapFile() reads the rows on that
    // assumption.
    QImage image(Width, Height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(36);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(207, 50, 255));
    painter.drawText(image.rect(), Qt::AlignCenter, time.toString(QStringLiteral("HH:mm:ss")));
    painter.setPen(QColor(50, 207, 255));
    painter.drawText(image.rect(), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("\n\n\n\n\n\nDemo Shot "));
    return image;
}

// The file header, the information header and the bottom-up rows of a 24-bit bitmap.
QByteArray bitmapFile(const QImage &image)
{
    // Rows in a bitmap file are padded to a multiple of 4 bytes: 480 pixels give 1440 and need
    // none, while 5 pixels would give 15 and become 16.
    const int rowSize = (image.width() * 3 + 3) & ~3;
    const int pixelBytes = rowSize * image.height();
    // Zero filled, so row padding and the header fields not set below are already 0. For 480 x 640
    // the file has 54 + 921600 = 921654 bytes.
    QByteArray bytes(54 + pixelBytes, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putU32(bytes, 2, uint32_t(54 + pixelBytes));
    // The pixels start after the 14-byte file header and the 40-byte information header.
    putU32(bytes, 10, 54);
    putU32(bytes, 14, 40);
    putU32(bytes, 18, uint32_t(image.width()));
    putU32(bytes, 22, uint32_t(image.height()));
    putU16(bytes, 26, 1);
    putU16(bytes, 28, 24);
    putU32(bytes, 34, uint32_t(pixelBytes));
    for (int y = 0; y < image.height(); ++y) {
        const uchar *source = image.constScanLine(y);
        // A positive height means the bottom row is stored first, so picture row 0 goes last, at
        // 54 + 639 * 1440 = 920214.
        char *row = bytes.data() + 54 + qsizetype(image.height() - 1 - y) * rowSize;
        for (int x = 0; x < image.width(); ++x) {
            // Red and blue change places, as the file stores blue first: (207, 50, 255) is written
            // as 255, 50, 207.
            row[x * 3] = char(source[x * 3 + 2]);
            row[x * 3 + 1] = char(source[x * 3 + 1]);
            row[x * 3 + 2] = char(source[x * 3]);
        }
    }
    return bytes;
}

// Uses one clock reading for both the file name and the drawn time, so they agree. The path is
// handed out before anything can fail, and a second picture within the same second replaces the
// first.
int32_t drawDemoBitmap(std::string &picturePath)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = imageFolder() + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".bmp");
    picturePath = QFile::encodeName(path).toStdString();
    QDir().mkpath(imageFolder());
    const QByteArray bytes = bitmapFile(drawPicture(now.time()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return PLUGIN_GENERAL_FAIL;
    // flush() pushes out buffered bytes, so a write error that shows up only then still counts as
    // a failure.
    return file.write(bytes) == bytes.size() && file.flush() ? PLUGIN_SUCCESS : PLUGIN_GENERAL_FAIL;
}

DemoCapture &capture()
{
    static DemoCapture instance(&drawDemoBitmap);
    return instance;
}

} // namespace

DEMOSHOT_EXPORT int32_t GetPluginInfo(PluginInfo *info)
{
    return describeDemoCapture(info, "Demo Shot",
                               "Demo Shot Plugin dll. Create Simple Bitmap File With String & Time...");
}

DEMOSHOT_EXPORT PluginResultCode StartPlugin(PluginCompletionCallback completion, void *context, PluginData *data)
{
    return capture().start(completion, context, data);
}

DEMOSHOT_EXPORT PluginResultCode EndPlugin(void)
{
    // The worker may still be writing its file, so it is joined before the folder is touched.
    capture().stop();
    QDir().rmdir(imageFolder()); // only when empty
    return PLUGIN_SUCCESS;
}
