/*
 * Turns picture files and encoded bytes into what the program stores and shows: resized working
 * copies, grid thumbnails, shrunk BMPs and 24-bit bitmaps. ImageResize() copies the source to a
 * temp path, checks it, decodes it, shrinks it if needed and encodes it over that same path. The
 * thumbnail functions instead use QImageReader, decode large pictures at roughly twice the final
 * size and let MakeThumbnail() do the exact scaling. Failures come back as an empty path, a null
 * image, false or an empty optional, so callers must test the result.
 */
#include "ImageUtils.h"

#include "foundation/ProgramLog.h"
#include "foundation/TempImages.h"
#include "platform/win/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

namespace {

constexpr char16_t kTag[] = u"Utils::ImageResize";

// Writes the step-by-step log of one resize run, each line marked with the run's number; the
// number 0 turns these lines off.
class ResizeTrace
{
public:
    explicit ResizeTrace(std::uint64_t id) : m_id(id) {}

    template<typename... Args>
    void line(QStringView format, const Args &...args) const
    {
        if (m_id == 0)
            return;
        // The finished text goes in as the argument of "%s", so a percent sign in a path is not
        // read as a format again.
        Utils::WriteLog(kTag, u"%s", winFormat(u"[AddCard][AddAndClose][Trace=%I64u]", m_id) + winFormat(format, args...));
    }

private:
    std::uint64_t m_id;
};

bool pixelCountAllowed(quint64 width, quint64 height)
{
    if (width == 0 || height == 0)
        return false;
    // Dividing instead of multiplying avoids overflow: for height 65536 the quotient is 65535, so
    // width 65536 is refused and 65535 goes on to the real limit.
    if (width > 0xFFFFFFFFull / height) // a product of 2^32 or more
        return false;
    return width * height <= Utils::kMaxImagePixels;
}

// Encoder parameters chosen by the source extension.
std::vector<int> encodeParameters(const QString &sourceExt)
{
    // A GIF is stored as PNG and so takes the PNG setting. Level 9 costs time but no quality, as
    // PNG is lossless.
    if (sourceExt == u"png" || sourceExt == u"gif")
        return {cv::IMWRITE_PNG_COMPRESSION, 9};
    if (sourceExt == u"jpg" || sourceExt == u"jpeg" || sourceExt == u"jpe")
        return {cv::IMWRITE_JPEG_QUALITY, 95};
    // An empty list leaves the encoder at its defaults.
    return {};
}

// The result names the temp file and also picks the encoder in ImageResize(), so both agree on the
// format.
QString outputExtension(const QString &sourceExt)
{
    if (sourceExt == u"gif")
        return QStringLiteral("png");
    if (sourceExt == u"jpg" || sourceExt == u"jpeg" || sourceExt == u"jpe")
        return QStringLiteral("jpg");
    // A picture without an extension is stored as PNG: its path ends in ".png".
    return sourceExt.isEmpty() ? QStringLiteral("png") : sourceExt;
}

// OpenCV cannot read GIF: Qt decodes it, composed on opaque black, as BGRA.
cv::Mat decodeGif(const QString &path)
{
    QImage image(path);
    if (image.isNull())
        return cv::Mat();
    // On a little-endian machine ARGB32 lies in memory as blue, green, red, alpha, the channel
    // order OpenCV expects.
    QImage composed(image.size(), QImage::Format_ARGB32);
    composed.fill(Qt::black);
    QPainter(&composed).drawImage(0, 0, image);
    // The matrix borrows the pixels of composed, which die with this function; clone() gives the
    // caller a copy of its own. The line length is passed along because rows may be padded.
    cv::Mat wrapped(composed.height(), composed.width(), CV_8UC4, composed.bits(), size_t(composed.bytesPerLine()));
    return wrapped.clone();
}

// Reads the file whole after checking its size again; an empty matrix on failure.
cv::Mat decodeFile(const QString &path, const ResizeTrace &trace)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        trace.line(u" FAIL :: input stream open, tempPath=%s", path);
        return cv::Mat();
    }
    const qint64 size = file.size();
    trace.line(u" INPUT STREAM SIZE :: bytes=%I64d", size);
    if (size < 1 || size > Utils::kMaxImageFileBytes) {
        trace.line(u" FAIL :: input stream size rejected, bytes=%I64d", size);
        return cv::Mat();
    }
    // A short read means the file changed or failed underneath; half a picture must not reach the
    // decoder.
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size) {
        trace.line(u" FAIL :: input stream read, requestedBytes=%I64d, bufferBytes=%I64u, fail=%d", size,
                   quint64(bytes.size()), 1);
        return cv::Mat();
    }
    // This matrix is a view over bytes without a copy, so bytes has to live until imdecode()
    // returns.
    const cv::Mat buffer(1, int(bytes.size()), CV_8UC1, const_cast<char *>(bytes.constData()));
    // IMREAD_UNCHANGED keeps the alpha channel and the bit depth, which the default mode would
    // drop.
    cv::Mat decoded = cv::imdecode(buffer, cv::IMREAD_UNCHANGED);
    trace.line(u" IMDECODE END :: empty=%d, width=%d, height=%d, channels=%d, type=%d", int(decoded.empty()),
               decoded.cols, decoded.rows, decoded.channels(), decoded.type());
    return decoded;
}

// Asks the reader for about twice the thumbnail's size when the picture is larger: a
// camera photo (12 megapixels) decoded whole to be shrunk to 80 pixels took a tenth of
// a second, and a JPEG is decoded scaled.
void decodeForThumbnail(QImageReader &reader)
{
    // The size comes from the picture's header. If it cannot be told, no scaling is requested and
    // the picture is decoded whole.
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // A 4000 x 3000 photo at height 80 gives width 106, unless the cap is lower, and is decoded at
    // 212 x 160. The 64-bit product keeps wide pictures from overflowing.
    const qint64 width =
        std::min<qint64>(qint64(size.width()) * Utils::kThumbnailHeight / size.height(), Utils::kThumbnailMaxWidth);
    // Twice the thumbnail, so the final smooth scaling still has pixels to blend.
    const QSize decoded(int(std::max<qint64>(1, width * 2)), Utils::kThumbnailHeight * 2);
    // Both sides must get smaller, so a small picture is not blown up. Width 0 is a sliver for
    // which MakeThumbnail() returns no picture anyway.
    if (width >= 1 && decoded.width() < size.width() && decoded.height() < size.height())
        reader.setScaledSize(decoded);
}

// The picture of a file, read only when it is a regular file within the size limit
// (a FIFO would block the grid, a device never end); the extension hints the format.
// For a thumbnail it is decoded at about the thumbnail's size.
QImage readPictureFile(const QString &path, bool forThumbnail = false)
{
    const RegularFile::Contents file = RegularFile::read(path, Utils::kMaxImageFileBytes);
    if (!file.ok()) {
        Utils::WriteLog(u"Utils::ReadPictureFile", u"%s :: PATH = %s", RegularFile::describe(file), path);
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, Utils::GetFileExt(path).toLatin1());
    if (forThumbnail)
        decodeForThumbnail(reader);
    // A picture that cannot be decoded comes back as a null image, just like a file that could not
    // be read.
    return reader.read();
}

void removeIfPresent(const QString &path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        Utils::RemoveProjectFile(path);
}

} // namespace

namespace Utils {

// Returns the temp path of the finished picture, or an empty string. The source is handed to
// DeleteAutoTempImageFile() at the end, and also on failures after the copy stage; the two earlier
// failures leave it alone.
QString ImageResize(const QString &sourcePath, std::uint64_t traceId)
{
    const ResizeTrace trace(traceId);
    WriteLog(kTag, u"IMAGE RESIZE");
    const QString sourceExt = GetFileExt(sourcePath);
    const QString outputExt = outputExtension(sourceExt);
    const QString tempPath = MakeResizeImagePath(outputExt);
    WriteLog(kTag, u"FILE PATH = %s", sourcePath);
    trace.line(u" START :: sourcePath=%s, sourceExtension=%s, outputExtension=%s, tempPath=%s", sourcePath,
               sourceExt, outputExt, tempPath);

    // Copy stage.
    const bool copying = sourcePath != tempPath;
    // Tested before the copy, which would otherwise open a pipe or device and might not end. Other
    // outcomes go on, and a missing file then fails in the copy.
    if (const RegularFile::Contents source = RegularFile::probe(sourcePath); source.outcome == RegularFile::Outcome::NotRegular) {
        WriteLog(kTag, u"IMAGE FILE NOT A REGULAR FILE :: PATH = %s", sourcePath);
        trace.line(u" FAIL :: not a regular file, sourcePath=%s", sourcePath);
        return QString();
    }
    if (copying) {
        RemoveProjectFile(tempPath);
        if (!CopyIntoProjectFile(sourcePath, tempPath)) {
            // Kept at once, because the log call that follows may change errno.
            const int error = errno;
            WriteLog(kTag, u"FIRST COPY FILE FAIL = %d", error);
            trace.line(u" FAIL :: CopyFile, sourcePath=%s, tempPath=%s, lastError=%lu", sourcePath, tempPath, error);
            return QString();
        }
    }
    trace.line(u" COPY STAGE END :: copied=%d, tempPath=%s", int(copying), tempPath);

    // The shared way out from here on: removes the temp file, cleans up the source and gives the
    // empty string to return.
    const auto fail = [&]() {
        removeIfPresent(tempPath);
        DeleteAutoTempImageFile(sourcePath);
        return QString();
    };

    // Size check.
    const QFileInfo copied(tempPath);
    if (!copied.exists()) {
        trace.line(u" FAIL :: GetFileAttributesEx, tempPath=%s, lastError=%lu", tempPath, ENOENT);
        return fail();
    }
    const quint64 bytes = quint64(copied.size());
    const bool sizeAllowed = bytes >= 1 && bytes <= quint64(kMaxImageFileBytes);
    trace.line(u" SOURCE FILE :: bytes=%I64u, sizeAllowed=%d", bytes, int(sizeAllowed));
    if (!sizeAllowed) {
        WriteLog(kTag, u"IMAGE FILE SIZE REJECTED = %I64u", bytes);
        trace.line(u" FAIL :: source file size rejected, bytes=%I64u", bytes);
        return fail();
    }

    // Probe the dimensions without decoding the pixels.
    QImageReader probe(tempPath);
    // Qt must recognise the format here even when OpenCV decodes it afterwards; an unknown format
    // has an invalid size and is refused.
    const QSize probed = probe.size();
    const bool pixelsAllowed = probed.isValid() && pixelCountAllowed(quint64(probed.width()), quint64(probed.height()));
    trace.line(u" IMAGE PROBE :: status=%d, width=%u, height=%u, pixelAllowed=%d", probed.isValid() ? 0 : 1,
               probed.isValid() ? probed.width() : 0, probed.isValid() ? probed.height() : 0, int(pixelsAllowed));
    if (!pixelsAllowed) {
        WriteLog(kTag, u"IMAGE DIMENSION REJECTED :: PATH = %s", tempPath);
        trace.line(u" FAIL :: image probe/dimension rejected, tempPath=%s", tempPath);
        return fail();
    }

    // Decode.
    cv::Mat decoded;
    try {
        // The choice goes by the extension, so a GIF under another name goes to OpenCV. Exceptions
        // from either decoder end in fail(), which keeps them away from the caller.
        decoded = sourceExt == u"gif" ? decodeGif(tempPath) : decodeFile(tempPath, trace);
    } catch (const cv::Exception &e) {
        WriteLog(kTag, u"OpenCV ERROR = %S", e.what());
        trace.line(u" FAIL :: OpenCV decode exception=%S", e.what());
        return fail();
    } catch (const std::bad_alloc &) {
        WriteLog(kTag, u"IMAGE MEMORY ALLOCATION FAIL");
        trace.line(u" FAIL :: decode memory allocation");
        return fail();
    } catch (...) {
        WriteLog(kTag, u"IMAGE RESIZE UNKNOWN ERROR");
        trace.line(u" FAIL :: unknown decode error");
        return fail();
    }
    trace.line(u" DECODE STAGE END :: sourceExtension=%s, empty=%d, width=%d, height=%d, channels=%d", sourceExt,
               int(decoded.empty()), decoded.cols, decoded.rows, decoded.channels());
    // Checked again on the real matrix, as the decoder may arrive at other dimensions than the
    // header probe.
    if (decoded.empty() || !pixelCountAllowed(quint64(decoded.cols), quint64(decoded.rows))) {
        WriteLog(kTag, u"imdecode FAIL :: PATH = %s", tempPath);
        trace.line(u" FAIL :: decoded image invalid, empty=%d, width=%d, height=%d", int(decoded.empty()),
                   decoded.cols, decoded.rows);
        return fail();
    }

    // Plan, resize, encode and write.
    try {
        const int width = decoded.cols;
        const int height = decoded.rows;
        int newWidth = width;
        int newHeight = height;
        const bool resizing = width > kStandardImageSize || height > kStandardImageSize;
        if (resizing) {
            WriteLog(kTag, u"#### IMAGE TOO LARGE ####");
            WriteLog(kTag, u"#### SO RESIZING ####");
            // The smaller ratio makes both sides fit and keeps the proportions: with a standard
            // size of 1000, a 4000 x 3000 picture gets 0.25 and becomes 1000 x 750.
            const float scale = std::min(float(kStandardImageSize) / float(width), float(kStandardImageSize) / float(height));
            newWidth = int(float(width) * scale);
            newHeight = int(float(height) * scale);
        } else {
            WriteLog(kTag, u"#### ORIGIN IMAGE ####");
        }
        trace.line(u" RESIZE PLAN :: original=%ux%u, output=%ux%u, resizing=%d, standardSize=%d", width, height,
                   newWidth, newHeight, int(resizing), kStandardImageSize);
        // The matrices share pixels until resize() allocates a new block for the different size,
        // so a picture that fits is encoded without a copy.
        cv::Mat output = decoded;
        // A very narrow picture can be cut to width 0; the lower bound of 1 keeps resize() from
        // throwing.
        if (newWidth != width || newHeight != height)
            cv::resize(decoded, output, cv::Size(std::max(newWidth, 1), std::max(newHeight, 1)), 0, 0, cv::INTER_LINEAR);

        std::vector<uchar> encoded;
        const std::string ext = "." + outputExt.toStdString();
        // OpenCV picks the encoder from the extension with its dot. An extension it has no encoder
        // for throws or returns false, and both lead to fail().
        if (!cv::imencode(ext, output, encoded, encodeParameters(sourceExt)) || encoded.empty()) {
            WriteLog(kTag, u"imencode FAIL :: PATH = %s, EXT = %s", tempPath, outputExt);
            trace.line(u" FAIL :: imencode, extension=%s, output=%ux%u", outputExt, output.cols, output.rows);
            return fail();
        }
        trace.line(u" IMENCODE END :: extension=%s, encodedBytes=%I64u", outputExt, quint64(encoded.size()));

        // Declared inside the try block, so the file is closed before the source is cleaned up and
        // the path returned.
        QFile out;
        if (!OpenProjectFileForWrite(out, tempPath)) {
            trace.line(u" FAIL :: output stream open, tempPath=%s", tempPath);
            return fail();
        }
        // flush() is part of the test because a full disk may show up only when the buffered bytes
        // are written out.
        if (out.write(reinterpret_cast<const char *>(encoded.data()), qint64(encoded.size())) != qint64(encoded.size())
            || !out.flush()) {
            trace.line(u" FAIL :: output stream write, tempPath=%s, bytes=%I64u", tempPath, quint64(encoded.size()));
            // Closed first, so that fail() removes a file that is no longer open.
            out.close();
            return fail();
        }
    } catch (const cv::Exception &e) {
        WriteLog(kTag, u"OpenCV ENCODE ERROR = %S, EXT = %s", e.what(), outputExt);
        trace.line(u" FAIL :: OpenCV encode exception=%S, extension=%s", e.what(), outputExt);
        return fail();
    } catch (const std::bad_alloc &) {
        WriteLog(kTag, u"IMAGE ENCODE MEMORY ALLOCATION FAIL");
        trace.line(u" FAIL :: encode memory allocation");
        return fail();
    } catch (...) {
        WriteLog(kTag, u"IMAGE ENCODE UNKNOWN ERROR");
        trace.line(u" FAIL :: unknown encode error");
        return fail();
    }

    // The source goes last, once the output is written and closed.
    DeleteAutoTempImageFile(sourcePath);
    trace.line(u" END :: result=1, outputPath=%s", tempPath);
    return tempPath;
}

QImage MakeThumbnail(const QImage &source)
{
    if (source.isNull() || source.width() == 0 || source.height() == 0)
        return QImage();
    // A very wide picture is squeezed: a 100000 x 1 picture would otherwise give an
    // 8,000,000-pixel-wide thumbnail for every grid cell.
    const int width = int(std::min<qint64>(qint64(source.width()) * kThumbnailHeight / source.height(), kThumbnailMaxWidth));
    // A 1 x 100 picture gives 80 / 100 = 0 and so no thumbnail; a 300 x 200 one gives 120 x 80.
    if (width < 1)
        return QImage();
    QImage thumbnail(width, kThumbnailHeight, QImage::Format_RGB888);
    // White shows through wherever the source is transparent.
    thumbnail.fill(Qt::white);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, kThumbnailHeight), source);
    return thumbnail;
}

// Shrinks but does not enlarge. In a 100 x 100 box, 400 x 100 becomes 100 x 25, and 1000 x 1 would
// become 100 x 0, so each side is held at 1 or more.
QSize FitThumbnailSize(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QSize();
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage MakeThumbnailToFit(const QString &path, QSize box)
{
    QImageReader reader(path);
    // An unreadable file has an invalid size, which FitThumbnailSize() turns into an empty one, so
    // it ends here without a log line.
    const QSize size = FitThumbnailSize(reader.size(), box);
    if (size.isEmpty())
        return QImage();
    if (size != reader.size())
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull())
        WriteLog(u"Utils::MakeThumbnailToFit", u"%s: %s", path, reader.errorString());
    return image;
}

bool BitmapResize(const QString &targetPath, const QImage &source)
{
    const QImage thumbnail = MakeThumbnail(source);
    if (thumbnail.isNull())
        return false;
    // Every extension but "png" is written as JPEG at quality 90; -1 means the default for PNG.
    const bool png = GetFileExt(targetPath) == u"png";
    QFile target;
    if (!OpenProjectFileForWrite(target, targetPath) || !thumbnail.save(&target, png ? "PNG" : "JPEG", png ? -1 : 90)) {
        WriteLog(u"Utils::BitmapResize", u"GetImageDispatch ERROR = %d", errno);
        return false;
    }
    return true;
}

QImage GetDispatch(const QString &imagePath)
{
    const QImage image = readPictureFile(imagePath);
    if (image.isNull()) {
        WriteLog(u"Utils::GetDispatch", u"OleLoadPicturePath ERROR = 0x%08X, PATH = %s", 0x800A01E1u, imagePath);
        return QImage();
    }
    // Keeps the full size, unlike the thumbnail functions. The white ground removes transparency,
    // as RGB32 has no alpha.
    QImage composed(image.size(), QImage::Format_RGB32);
    composed.fill(Qt::white);
    QPainter(&composed).drawImage(0, 0, image);
    return composed;
}

QImage GetImageDispatch(const QString &imagePath)
{
    WriteLog(u"Utils::GetImageDispatch", u"File Path = %s", imagePath);
    // The reader may return about twice the final size; MakeThumbnail() below brings it to the
    // exact height.
    const QImage image = readPictureFile(imagePath, true);
    if (image.isNull()) {
        WriteLog(u"Utils::GetImageDispatch", u"GetImageHandle ERROR = %d", ENOENT);
        return QImage();
    }
    return MakeThumbnail(image);
}

QImage DecodeForThumbnail(const QByteArray &encodedPicture)
{
    QBuffer buffer;
    buffer.setData(encodedPicture);
    buffer.open(QIODevice::ReadOnly);
    // No format is named, so the reader detects it from the bytes.
    QImageReader reader(&buffer);
    decodeForThumbnail(reader);
    return reader.read();
}

QImage GetBlobDispatch(const QByteArray &encodedPicture)
{
    const QImage image = DecodeForThumbnail(encodedPicture);
    if (image.isNull()) {
        WriteLog(u"Utils::GetBlobDispatch", u"GetImageHandle ERROR = %d", EINVAL);
        return QImage();
    }
    return MakeThumbnail(image);
}

// False also means that the picture is not large enough to be worth shrinking; the target is then
// not touched and the caller goes on with the source.
bool WriteShrunkPicture(const QString &sourcePath, const QString &targetPath, int longSide)
{
    const RegularFile::Contents file = RegularFile::read(sourcePath, kMaxImageFileBytes);
    if (!file.ok() || longSide <= 0)
        return false;
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // With longSide 100, a 200 x 150 picture is refused while a 400 x 300 one is written as 100 x
    // 75.
    if (!size.isValid() || (size.width() <= 2 * longSide && size.height() <= 2 * longSide))
        return false;
    if (quint64(size.width()) * quint64(size.height()) > kMaxImagePixels)
        return false;
    reader.setScaledSize(FitThumbnailSize(size, QSize(longSide, longSide)));
    const QImage shrunk = reader.read();
    if (shrunk.isNull())
        return false;
    QFile target;
    if (!OpenProjectFileForWrite(target, targetPath))
        return false;
    if (shrunk.save(&target, "BMP"))
        return true;
    // A half-written target is closed and removed, so false leaves no broken picture behind.
    target.close();
    RemoveProjectFile(targetPath);
    return false;
}

std::optional<quint64> EncodedPicturePixels(const QByteArray &head)
{
    if (head.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(head);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Reads just the dimensions and decodes no pixels, so the start of a picture is enough as long
    // as it holds them.
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return quint64(size.width()) * quint64(size.height());
}

QImage Dib24::toImage() const
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up: in a picture 10 high, image row 0 comes from stored row 9.
        // Steps go by stride(), since rows carry padding.
        const auto *src = reinterpret_cast<const uchar *>(bits.constData()) + qsizetype(height - 1 - y) * stride();
        uchar *dst = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Stored pixels are blue, green, red; RGB888 wants red first, so the outer two bytes
            // change places.
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return image;
}

std::optional<Dib24> CreateDIB24(int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 and gets 16, width 4 needs 12 and
    // keeps 12.
    const qint64 stride = ((qint64(width) * 3) + 3) & ~qint64(3);
    const qint64 imageSize = stride * height;
    // The image size must fit a signed 32-bit number; anything larger is refused before memory is
    // asked for.
    if (imageSize > 0x7FFFFFFF)
        return std::nullopt;
    Dib24 dib;
    dib.width = width;
    dib.height = height;
    try {
        // Zero bytes make the new bitmap black. Running out of memory here gives an empty optional
        // instead of an exception.
        dib.bits = QByteArray(imageSize, '\0');
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    // BITMAPINFOHEADER, little-endian, then 4 zero bytes.
    dib.header = QByteArray(44, '\0');
    // Writes the lowest byte first: 300 becomes 2C 01 00 00.
    const auto put32 = [&](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            dib.header[offset + i] = char((value >> (8 * i)) & 0xFF);
    };
    put32(0, 40);
    put32(4, quint32(width));
    put32(8, quint32(height)); // positive: bottom-up rows
    // Planes and bits per pixel are 16-bit fields; their high bytes, like the compression field at
    // 16, keep the zeros from the fill, and zero there means uncompressed.
    dib.header[12] = 1;        // planes
    dib.header[14] = 24;       // bits per pixel
    put32(20, quint32(imageSize));
    return dib;
}

std::optional<Dib24> CreateDIB24Ex(int width, int height)
{
    return CreateDIB24(width, height);
}

} // namespace Utils
