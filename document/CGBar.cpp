#include "CGBar.h"

#include "CGFld.h"
#include "FieldList.h"
#include "RecordBytes.h"
#include "ShapePainter.h"

#include "platform/archive/Archive.h"

using namespace RecordBytes;

namespace {
// Older files store an index into an older list of type names, and no postal code.
constexpr ArchiveVersion WithTypeTag = makeVersion(1, 0, 8);
} // namespace

int CGBar::HitTest(int px, int py) const
{
    if (!symbolRect.isEmpty() && px >= symbolRect.left && px <= symbolRect.right && py >= symbolRect.top
        && py <= symbolRect.bottom)
        return HitResult::Content;
    return CGBase::HitTest(px, py);
}

int CGBar::SaveToRecord(std::uint8_t *buffer, int capacity) const
{
    const qint64 size = qint64(RecordFixedSize) + 2 * (qint64(data.size()) + postalCode.size());
    if (size > INT32_MAX)
        return 0;
    if (!buffer)
        return int(size);
    if (capacity > 0 && capacity < size)
        return 0;
    writeRecordBase(buffer);
    putI32(buffer, std::int32_t(size));
    std::uint8_t *b = buffer + RecordBaseSize;
    std::copy(typeTag.bytes.cbegin(), typeTag.bytes.cend(), b);
    putI32(b + 8, size);
    putI32(b + 12, std::int32_t(flags));
    putU16(b + 16, std::uint16_t(option1));
    putU16(b + 18, std::uint16_t(option2));
    putI32(b + 20, std::int32_t(barColor));
    putI32(b + 24, fieldId);
    putI32(b + 28, std::int32_t(data.size()));
    const int dataBytes = putUtf16z(b + 32, data);
    putUtf16z(b + 32 + dataBytes, postalCode);
    return int(size);
}

void CGBar::Draw(QPainter &painter, const DesignState &state) const
{
    // Fill and outline; the symbol is the barcode library's to draw.
    ShapePainter::drawRectangle(painter, *this, state);
}

void CGBar::UpdateFromField(const DesignState &state)
{
    if (fieldId < 0)
        return;
    if (const CGFld *field = FieldList::find(state, fieldId))
        data = field->value;
}

void CGBar::Serialize(Archive &ar, DesignState &state)
{
    CGBase::Serialize(ar, state);
    if (ar.IsStoring()) {
        ArchiveWriter &w = ar.writer();
        for (char c : typeTag.bytes)
            w.writeU8(std::uint8_t(c));
        w.writeI32(size);
        w.writeU32(flags);
        w.writeI16(option1);
        w.writeI16(option2);
        w.writeU32(barColor);
        w.writeI32(fieldId);
        w.writeI32(std::int32_t(data.size()));
        writeUtf16(w, data);
        writeFixedUtf16(w, postalCode, PostalCodeUnits);
        return;
    }
    ArchiveReader &r = ar.reader();
    const bool tagged = r.fileVersion() >= WithTypeTag;
    if (tagged) {
        for (char &c : typeTag.bytes)
            c = char(r.readU8());
    } else {
        typeTag = BarcodeTypeTable::tagFromOldIndex(r.readI32());
    }
    size = r.readI32();
    flags = r.readU32();
    option1 = r.readI16();
    option2 = r.readI16();
    barColor = r.readU32();
    fieldId = r.readI32();
    const std::int32_t n = r.readI32();
    if (!r.ok())
        return;
    if (n < 0 || n > MaxDataLength) {
        r.fail(QStringLiteral("A barcode's data length of %1 is out of range.").arg(n));
        return;
    }
    data = readUtf16(r, n);
    if (tagged)
        postalCode = readFixedUtf16(r, PostalCodeUnits);
}

void CGBar::CopyProps(const CGBar &source)
{
    CopyBaseProps(source);
    static_cast<_tagGBarProp &>(*this) = source;
}

void CGBar::setPostalCode(const QString &code)
{
    postalCode = cutToField(code, PostalCodeUnits);
}
