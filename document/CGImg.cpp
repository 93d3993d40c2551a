/*
 * Stores, loads and copies a picture element through the bytes of its picture file and its
 * settings, not through processed pixels. Loading reads the frame, the settings, the name and the
 * bytes in that order, brings the offsets of older files to the present meaning, and ends with
 * Reprocess, which rebuilds the working picture. The clipboard record carries the same kind of
 * data in its own packed layout behind the base part.
 */
#include "CGImg.h"

#include "RecordBytes.h"
#include "ShapePainter.h"

#include "platform/archive/Archive.h"

#include <QPainter>

#include <algorithm>
#include <tuple>
#include <utility>

using namespace RecordBytes;

namespace {
constexpr ArchiveVersion WithBackground = makeVersion(1, 0, 2);
constexpr ArchiveVersion WideScales = makeVersion(1, 0, 8);
constexpr ArchiveVersion WithPortrait = makeVersion(1, 0, 11);
constexpr ArchiveVersion RoundedPart = makeVersion(1, 0, 13);
constexpr ArchiveVersion WithOpacity = makeVersion(1, 0, 21);
} // namespace

int CGImg::SaveToRecord(std::uint8_t *buffer, int capacity) const
{
    // Summed in 64 bits so the limit check sees the true size. An 8-unit name and 1,000 picture
    // bytes need 147 + 16 + 1000 = 1163 bytes.
    const qint64 size = qint64(RecordFixedSize) + 2 * qint64(fileName.size()) + raw.size();
    if (size > INT32_MAX)
        return 0;
    if (!buffer)
        return int(size);
    if (capacity > 0 && capacity < size)
        return 0;
    writeRecordBase(buffer);
    // Replaces the base size that writeRecordBase put here with the size of the whole record.
    putI32(buffer, std::int32_t(size));
    // The pixel size is that of the rotated picture, so a quarter turn is undone for the record:
    // 300 by 400 at 90 degrees is written as 400 by 300.
    const bool turned = rotation == 90 || rotation == 270;
    std::uint8_t *b = buffer + RecordBaseSize;
    putI32(b + 0, turned ? pixelHeight : pixelWidth);
    putI32(b + 4, turned ? pixelWidth : pixelHeight);
    putI32(b + 8, scaleX);
    putI32(b + 12, scaleY);
    putU16(b + 16, std::uint16_t(contrast));
    putU16(b + 18, std::uint16_t(brightness));
    putI32(b + 20, grey);
    putI32(b + 24, findPortrait);
    putI32(b + 28, autoEffect);
    putU16(b + 32, alignment);
    putI32(b + 34, offsetX);
    putI32(b + 38, offsetY);
    putU8(b + 42, zoomMethod);
    putI32(b + 43, reservedA);
    putI32(b + 47, reservedB);
    putI32(b + 51, radius);
    putI32(b + 55, background);
    putI32(b + 59, fieldId);
    putI32(b + 63, std::int32_t(fileName.size()));
    putI32(b + 67, std::int32_t(raw.size()));
    putI32(b + 71, opacity);
    const int nameBytes = putUtf16z(b + 75, fileName);
    // The picture bytes start right behind the name, so their position depends on the name's
    // length.
    std::copy(raw.cbegin(), raw.cend(), b + 75 + nameBytes);
    return int(size);
}

void CGImg::Serialize(Archive &ar, DesignState &state)
{
    if (ar.IsStoring()) {
        CGRRect::Serialize(ar, state);
        ArchiveWriter &w = ar.writer();
        w.writeI32(pixelWidth);
        w.writeI32(pixelHeight);
        w.writeI32(scaleX);
        w.writeI32(scaleY);
        w.writeI16(contrast);
        w.writeI16(brightness);
        w.writeI32(grey);
        w.writeI32(findPortrait);
        w.writeI32(autoEffect);
        w.writeU16(alignment);
        w.writeI32(offsetX);
        w.writeI32(offsetY);
        w.writeU8(zoomMethod);
        w.writeI32(reservedA);
        w.writeI32(reservedB);
        w.writeU8(opacity);
        w.writeI32(background);
        w.writeI32(fieldId);
        w.writeI32(std::int32_t(fileName.size()));
        writeUtf16(w, fileName);
        w.writeI32(std::int32_t(raw.size()));
        w.writeBytes(raw);
        return;
    }
    ArchiveReader &r = ar.reader();
    const ArchiveVersion version = r.fileVersion();
    // Files before this version hold only the base block here; their corner radius comes later,
    // after the opacity position.
    if (version >= RoundedPart)
        CGRRect::Serialize(ar, state);
    else
        CGBase::Serialize(ar, state);
    pixelWidth = r.readI32();
    pixelHeight = r.readI32();
    if (version >= WideScales) {
        scaleX = r.readI32();
        scaleY = r.readI32();
    } else {
        // Older files hold the scales as unsigned 16-bit values, so reading four bytes would take
        // in the fields behind them.
        scaleX = r.readU16();
        scaleY = r.readU16();
    }
    contrast = r.readI16();
    brightness = r.readI16();
    grey = r.readI32();
    if (version >= WithPortrait) {
        findPortrait = r.readI32();
        autoEffect = r.readI32();
    }
    alignment = r.readU16();
    offsetX = r.readI32();
    offsetY = r.readI32();
    zoomMethod = r.readU8();
    reservedA = r.readI32();
    reservedB = r.readI32();
    if (version >= WithOpacity)
        opacity = r.readU8();
    if (version < RoundedPart)
        radius = r.readI32();
    if (version >= WithBackground)
        background = r.readI32();
    fieldId = r.readI32();
    const std::int32_t nameLength = r.readI32();
    if (!r.ok())
        return;
    // Checked before the read, so a damaged length cannot request a huge block. setFileName cuts
    // to the same limit, which keeps such names loadable.
    if (nameLength < 0 || nameLength > MaxFileNameLength) {
        r.fail(QStringLiteral("An image's file name length of %1 is out of range.").arg(nameLength));
        return;
    }
    fileName = readUtf16(r, nameLength);
    const std::int32_t rawLength = r.readI32();
    if (!r.ok())
        return;
    if (rawLength < 0 || rawLength > MaxRawLength) {
        r.fail(QStringLiteral("An image's picture length of %1 is out of range.").arg(rawLength));
        return;
    }
    raw = r.readBytes(rawLength);
    if (!r.ok())
        return;

    if (version < RoundedPart) {
        // Older files keep the offsets from the displayed corner, before the flips and
        // the rotation.
        const qint64 pw = qint64(pixelWidth) * scaleX / 10000;
        // Displayed size in card units: 2,000 pixels at scale 5000 give 1,000. The product can
        // exceed 32 bits, hence qint64.
        const qint64 ph = qint64(pixelHeight) * scaleY / 10000;
        qint64 ox = offsetX;
        qint64 oy = offsetY;
        // A mirrored offset is measured from the opposite edge: frame width 400, offset 30 and
        // picture width 100 give 270. The flips come first because the rotation below works on
        // their result.
        if (flipX)
            ox = width - ox - pw;
        if (flipY)
            oy = height - oy - ph;
        switch (rotation) {
        case 90:
            // The pair is built from the old values before either is assigned, so the exchange
            // needs no temporary. In a frame 400 wide, offset (30, 20) with a picture 100 wide
            // becomes (20, 270).
            std::tie(ox, oy) = std::pair<qint64, qint64>(oy, width - ox - pw);
            break;
        case 180:
            std::tie(ox, oy) = std::pair<qint64, qint64>(width - ox - pw, height - oy - ph);
            break;
        case 270:
            std::tie(ox, oy) = std::pair<qint64, qint64>(height - oy - ph, ox);
            break;
        default:
            break;
        }
        offsetX = std::int32_t(ox);
        offsetY = std::int32_t(oy);
    }
    // Must come last, since it works from the settings and bytes just loaded; a failed load
    // returns before it.
    Reprocess();
}

void CGImg::CopyImgProps(const CGImg &source)
{
    CopyBaseProps(source);
    // The radius is in neither of the two property structs, so it has to be copied by itself.
    radius = source.radius;
    static_cast<_tagGImgProp &>(*this) = source;
}

void CGImg::setFileName(const QString &name)
{
    fileName = name.left(MaxFileNameLength);
}

void CGImg::dropPicture()
{
    freePicture();
    // The stored bytes have to go as well, or the next Reprocess would bring the picture back.
    raw.clear();
    pixelWidth = 0;
    pixelHeight = 0;
}
