/*
 * Packs card objects into one contiguous block of bytes and rebuilds new objects from such a
 * block. build measures each object, allocates once and lets each write itself behind the header.
 * read checks that header, then steps from record to record by the length word each begins with
 * and hands the slices to ObjectFromRecord, which checks the type part, has the factory create the
 * object and fills in the element's remaining fields. The checking and the reading functions use
 * the same fixed byte offsets, so a change of record layout must reach both. Problems come back as
 * a Result with a message.
 */
#include "ClipBlock.h"

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"
#include "document/CardObjectFactory.h"
#include "document/RecordBytes.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Little-endian fields of a record whose length has been checked against the offsets.
class RecordView
{
public:
    // Keeps a view, not a copy, so the bytes must outlive it. The accessors do no range check of
    // their own; callers compare lengths first.
    explicit RecordView(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    std::uint8_t u8(qsizetype at) const { return std::uint8_t(m_bytes[at]); }
    std::uint16_t u16(qsizetype at) const { return std::uint16_t(u8(at) | (u8(at + 1) << 8)); }
    // The bytes are joined as unsigned values because the top one may set the sign bit; FF FF FF
    // FF becomes -1 in the final cast.
    std::int32_t i32(qsizetype at) const
    {
        return std::int32_t(std::uint32_t(u8(at)) | (std::uint32_t(u8(at + 1)) << 8) | (std::uint32_t(u8(at + 2)) << 16)
                            | (std::uint32_t(u8(at + 3)) << 24));
    }
    // Units are put together byte by byte because a string can start at an odd offset, as an
    // image's name does at 145.
    QString utf16(qsizetype at, qsizetype units) const
    {
        QString s;
        s.reserve(units);
        for (qsizetype i = 0; i < units; ++i)
            s.append(QChar(u16(at + 2 * i)));
        return s;
    }
    // Units up to the first zero unit within limit units; -1 when there is none.
    qsizetype terminatedLength(qsizetype at, qsizetype limit) const
    {
        // Both bytes of a unit must lie inside the record: with 10 bytes and at = 6, the units at
        // 6 and 8 are tested and the one at 10 is not.
        for (qsizetype i = 0; i < limit && at + 2 * i + 1 < size(); ++i) {
            if (u16(at + 2 * i) == 0)
                return i;
        }
        return -1;
    }
    QByteArrayView bytes(qsizetype at, qsizetype n) const { return m_bytes.sliced(at, n); }

private:
    QByteArrayView m_bytes;
};

constexpr int BaseSize = CGBase::RecordBaseSize;
constexpr int RoundRectSize = CGRRect::RecordSize;
constexpr int TextFixed = CGTxt::RecordFixedSize; // a record of n characters is 2n longer
constexpr int ImageFixed = CGImg::RecordFixedSize;
constexpr int BarcodeFixed = CGBar::RecordFixedSize;

Result<OwnedPtr<CWObj>> refuse(const QString &message)
{
    return Result<OwnedPtr<CWObj>>::failure(message);
}

// Callers add in 64 bits first, so a sum past the 32-bit range arrives here intact.
bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// The record's own sizes against its length: the writer makes a record exactly as
// long as its type part and inner lengths say, so any other length is damage.
QString checkTypePart(const RecordView &r, int type)
{
    // Held in 64 bits so that sums such as 2 * n cannot overflow for a length word near the 32-bit
    // maximum.
    const qint64 len = r.size();
    switch (type) {
    case ObjectType::RoundRect:
        if (len < RoundRectSize)
            return QStringLiteral("A rounded rectangle record of %1 bytes is too short.").arg(len);
        return {};
    case ObjectType::Text: {
        if (len < TextFixed)
            return QStringLiteral("A text record of %1 bytes is too short.").arg(len);
        const qint64 n = r.i32(160);
        // The order matters: the terminator behind the text is looked up only after n has proved
        // non-negative and consistent with the record's length.
        if (n < 0 || TextFixed + 2 * n != len || r.u16(164 + 2 * n) != 0)
            return QStringLiteral("A text record's text length of %1 does not match its %2 bytes.").arg(n).arg(len);
        return {};
    }
    case ObjectType::Image: {
        if (len < ImageFixed)
            return QStringLiteral("An image record of %1 bytes is too short.").arg(len);
        // p counts the name's 16-bit units and raw the picture's bytes, hence the doubling of p
        // alone. The name starts at 145, its zero unit follows, and the picture comes after that.
        const qint64 p = r.i32(133);
        const qint64 raw = r.i32(137);
        if (p < 0 || raw < 0 || ImageFixed + 2 * p + raw != len || r.u16(145 + 2 * p) != 0)
            return QStringLiteral("An image record's name or picture length does not match its %1 bytes.").arg(len);
        if (raw > CGImg::MaxRawLength)
            return QStringLiteral("An image record's picture of %1 bytes is too large.").arg(raw);
        return {};
    }
    case ObjectType::Barcode: {
        if (len < BarcodeFixed)
            return QStringLiteral("A barcode record of %1 bytes is too short.").arg(len);
        const qint64 n = r.i32(98);
        if (n < 0 || n > CGBar::MaxDataLength)
            return QStringLiteral("A barcode record's data length of %1 is out of range.").arg(n);
        // The postal code has no length word and is measured by its zero unit. With n = 5 it
        // starts at 102 + 10 + 2 = 114, so a record under 116 bytes has no room even for that zero
        // and gets z = -1, which is refused before the unit at 102 + 2 * n is read.
        const qint64 postal = 102 + 2 * n + 2;
        const qint64 z = postal + 2 > len ? -1 : r.terminatedLength(postal, (len - postal) / 2);
        if (z < 0 || BarcodeFixed + 2 * n + 2 * z != len || r.u16(102 + 2 * n) != 0)
            return QStringLiteral("A barcode record's data or postal code does not match its %1 bytes.").arg(len);
        return {};
    }
    // Other types get no check here beyond the base size ObjectFromRecord has already tested.
    default:
        return {};
    }
}

// Needs a record that passed checkTypePart. The font fields from 83 on and the face name at 92 are
// missing here because ObjectFromRecord hands them to the factory.
void readText(const RecordView &r, CGTxt &t)
{
    t.marginLeft = r.u16(70);
    t.marginTop = r.u16(72);
    t.marginRight = r.u16(74);
    t.marginBottom = r.u16(76);
    t.alignment = r.u8(78);
    t.textOptions = std::uint32_t(r.i32(79));
    t.fieldId = r.i32(156);
    t.text = r.utf16(164, r.i32(160));
}

void readImage(const RecordView &r, CGImg &img)
{
    img.scaleX = r.i32(78);
    img.scaleY = r.i32(82);
    // The 16-bit cast restores the sign: a stored 0xFFF6 is -10, not 65526.
    img.contrast = std::int16_t(r.u16(86));
    img.brightness = std::int16_t(r.u16(88));
    img.grey = r.i32(90);
    img.findPortrait = r.i32(94);
    img.autoEffect = r.i32(98);
    img.alignment = r.u16(102);
    img.offsetX = r.i32(104);
    img.offsetY = r.i32(108);
    img.zoomMethod = r.u8(112);
    img.radius = r.i32(121);
    img.fieldId = r.i32(129);
    // The record holds four bytes here, of which the lowest is kept.
    img.opacity = std::uint8_t(r.i32(141));
    img.background = 0; // a pasted background image is an ordinary image
    const qsizetype p = r.i32(133);
    const qsizetype raw = r.i32(137);
    img.setFileName(r.utf16(145, p));
    // toByteArray makes a copy, so the element does not depend on the clipboard block after the
    // paste.
    img.raw = r.bytes(ImageFixed + 2 * p, raw).toByteArray();
    // Comes last because it needs the raw bytes and the settings above in place.
    img.Reprocess();
}

void readBarcode(const RecordView &r, CGBar &bar)
{
    const QByteArrayView tag = r.bytes(70, 8);
    bar.typeTag = BarcodeTag::fromBytes(tag.data());
    bar.size = r.i32(78);
    bar.flags = std::uint32_t(r.i32(82));
    bar.option1 = std::int16_t(r.u16(86));
    bar.option2 = std::int16_t(r.u16(88));
    bar.barColor = COLORREF(r.i32(90));
    bar.fieldId = r.i32(94);
    const qsizetype n = r.i32(98);
    bar.data = r.utf16(102, n);
    const qsizetype postal = 102 + 2 * n + 2;
    // Uses the same start and limit as checkTypePart, which refused records without a zero unit,
    // so the length cannot be -1 here.
    bar.setPostalCode(r.utf16(postal, r.terminatedLength(postal, (r.size() - postal) / 2)));
}

} // namespace

namespace ClipBlock {

// Works in two passes, measuring and then writing. Null objects and those without a record get a
// size of 0 or less and are skipped in both, while sizes keeps one entry per object so that the
// indexes stay in step.
Result<Built> build(const std::vector<CWObj *> &objects)
{
    qint64 total = HeaderSize;
    std::vector<int> sizes;
    for (CWObj *obj : objects) {
        // A null buffer asks only for the record's size.
        const int size = obj ? obj->SaveToRecord(nullptr, 0) : 0;
        sizes.push_back(size);
        if (size > 0)
            total += size;
    }
    // Tested before the allocation, and it also keeps the narrowing of total and of total - at
    // below within range.
    if (total > std::numeric_limits<std::int32_t>::max())
        return Result<Built>::failure(QStringLiteral("The selection is too large to copy."));

    Built built;
    built.bytes = QByteArray(qsizetype(total), '\0');
    auto *b = reinterpret_cast<std::uint8_t *>(built.bytes.data());
    qint64 at = HeaderSize;
    bool first = true;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (sizes[i] <= 0)
            continue;
        // The position moves on by the size from the first pass, so both calls must agree on it.
        objects[i]->SaveToRecord(b + at, int(total - at));
        const RECT r = objects[i]->element()->rect();
        RECT &u = built.bounds;
        // An empty union is replaced instead of widened. Otherwise (0, 0, 10, 10) and (20, 5, 30,
        // 40) give (0, 0, 30, 40).
        if (first || u.right == u.left || u.bottom == u.top) {
            u = r;
        } else {
            u.left = std::min(u.left, r.left);
            u.top = std::min(u.top, r.top);
            u.right = std::max(u.right, r.right);
            u.bottom = std::max(u.bottom, r.bottom);
        }
        first = false;
        at += sizes[i];
        ++built.count;
    }
    // The header is written last, as the count is known only after the loop.
    RecordBytes::putI32(b, Version);
    RecordBytes::putI32(b + 4, built.count);
    RecordBytes::putI32(b + 8, std::int32_t(total));
    return built;
}

Result<ObjectList> read(QByteArrayView block)
{
    using R = Result<ObjectList>;
    if (block.size() < HeaderSize)
        return R::failure(QStringLiteral("The clipboard block of %1 bytes has no header.").arg(block.size()));
    const RecordView header(block);
    const std::int32_t version = header.i32(0);
    const std::int32_t count = header.i32(4);
    const std::int32_t total = header.i32(8);
    if (version != Version)
        return R::failure(QStringLiteral("The clipboard block has the unknown version %1.").arg(version));
    // The block may be longer than its stated size; the bytes behind total are ignored.
    if (total < HeaderSize || total > block.size())
        return R::failure(QStringLiteral("The clipboard block's size of %1 bytes does not match its %2 bytes.")
                              .arg(total)
                              .arg(block.size()));
    // Each record takes at least BaseSize bytes, so a count the space could not hold is refused
    // before any object is made. Dividing avoids a product that might overflow.
    if (count < 0 || count > (total - HeaderSize) / BaseSize)
        return R::failure(QStringLiteral("The clipboard block's object count of %1 is out of range.").arg(count));

    ObjectList objects;
    qint64 at = HeaderSize;
    qint64 remaining = total - HeaderSize;
    // A tail too short for a record's base part is left, as the writer may pad.
    while (remaining >= BaseSize) {
        const std::int32_t length = RecordView(block.sliced(at, BaseSize)).i32(0);
        // The lower bound also guarantees progress: a length of 0 would keep the loop on the same
        // record forever.
        if (length < BaseSize || length > remaining)
            return R::failure(QStringLiteral("A clipboard record of length %1 does not fit the %2 bytes left.")
                                  .arg(length)
                                  .arg(remaining));
        Result<OwnedPtr<CWObj>> obj = ObjectFromRecord(block.sliced(at, length));
        // Objects already made are owned by the list and are destroyed with it on this return.
        if (!obj)
            return R::failure(obj.message());
        objects.push_back(obj.takeValue());
        at += length;
        remaining -= length;
    }
    if (qsizetype(objects.size()) != count)
        return R::failure(QStringLiteral("The clipboard block holds %1 objects, its header says %2.")
                              .arg(objects.size())
                              .arg(count));
    return R(std::move(objects));
}

Result<OwnedPtr<CWObj>> ObjectFromRecord(QByteArrayView record)
{
    if (record.size() < BaseSize)
        return refuse(QStringLiteral("A clipboard record of %1 bytes is too short.").arg(record.size()));
    const RecordView r(record);
    // Ties the length word to the slice, so later checks can rely on record.size() alone.
    if (r.i32(0) != record.size())
        return refuse(QStringLiteral("A clipboard record's length of %1 is not its %2 bytes.").arg(r.i32(0)).arg(record.size()));
    const std::int32_t type = r.i32(4);
    // Must come before checkTypePart, which accepts types it does not list.
    if (!ObjectType::isValid(type))
        return refuse(QStringLiteral("A clipboard record has the unknown object type %1.").arg(type));
    const int side = r.u8(8);
    if (side >= CardSide::Count)
        return refuse(QStringLiteral("A clipboard record is on the unknown card side %1.").arg(side));
    const QString typeError = checkTypePart(r, type);
    if (!typeError.isEmpty())
        return refuse(typeError);

    // 64-bit values keep the sums exact: x = 2147483647 with w = 1 is refused instead of wrapping
    // to a negative edge.
    const qint64 x = r.i32(14), y = r.i32(18), w = r.i32(22), h = r.i32(26);
    if (!fitsInt32(x + w) || !fitsInt32(y + h))
        return refuse(QStringLiteral("A clipboard record's rectangle is out of range."));
    // The record stores position and size, the factory takes edges: x = 10 and w = 200 give a
    // right edge of 210.
    const RECT rect{LONG(x), LONG(y), LONG(x + w), LONG(y + h)};
    // Line style goes in the low word and width in the high one; 2 and 3 make 0x00030002.
    const LineSettings line{std::uint32_t(r.u16(34)) | (std::uint32_t(r.u16(36)) << 16), COLORREF(r.i32(38))};
    const FillSettings fill{r.i32(42), COLORREF(r.i32(46)), 0};
    const LaserSettings laser{r.i32(58), r.i32(62), 0, r.i32(66)};
    TextDefaults text{0, 0, 0, QString()};
    // Only a text record has font fields at these offsets; in other types the bytes belong to
    // something else or lie past the end.
    if (type == ObjectType::Text) {
        text.fontSize = r.i32(83);
        text.styleBits = r.u8(87);
        text.textColor = COLORREF(r.i32(88));
        // The face name field is 32 units wide; without a zero unit in it, the first 31 are taken.
        const qsizetype face = r.terminatedLength(92, 32);
        text.faceName = r.utf16(92, face < 0 ? 31 : face);
    }

    OwnedPtr<CWObj> obj = CreateCardObject(side, r.u8(9), r.i32(10), type, rect, line, fill, text, laser);
    if (!obj)
        return refuse(QStringLiteral("A clipboard record could not be made into an object."));
    CGBase &e = *obj->element();
    e.rotation = r.i32(30);
    e.flipX = r.i32(50);
    e.flipY = r.i32(54);
    // The class of the created element picks the reader, while the lengths were checked for the
    // record's type, so the factory must return the class that belongs to the type.
    if (auto *img = dynamic_cast<CGImg *>(&e))
        readImage(r, *img);
    else if (auto *rr = dynamic_cast<CGRRect *>(&e))
        rr->radius = r.i32(70);
    else if (auto *t = dynamic_cast<CGTxt *>(&e))
        readText(r, *t);
    else if (auto *bar = dynamic_cast<CGBar *>(&e))
        readBarcode(r, *bar);
    // Follows all changes to the element, so the handles are worked out from its final state.
    obj->track().UpdateHandles();
    return Result<OwnedPtr<CWObj>>(std::move(obj));
}

} // namespace ClipBlock
