/*
 * Keeps a field's name and value within their fixed stored sizes and moves them to and from the
 * design file. The value's length is stored beside its text, so loading can restore exactly that
 * many units from the zero-filled space.
 */
#include "CGFld.h"

#include "RecordBytes.h"

#include "platform/archive/Archive.h"

using namespace RecordBytes;

const ArchiveClass &CGFld::archiveClass()
{
    static const ArchiveClass cls{QByteArrayLiteral("CGFld"), 0};
    return cls;
}

CGFld::CGFld(std::int32_t fieldId, const QString &fieldName, const QString &fieldValue)
{
    id = fieldId;
    setName(fieldName);
    setValue(fieldValue);
}

void CGFld::setName(const QString &text)
{
    name = cutToField(text, NameUnits);
}

void CGFld::setValue(const QString &text)
{
    value = cutToField(text, ValueUnits);
}

void CGFld::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ArchiveWriter &w = ar.writer();
        w.writeI32(id);
        writeFixedUtf16(w, name, NameUnits);
        w.writeI32(valueLength());
        writeFixedUtf16(w, value, ValueUnits);
        return;
    }
    ArchiveReader &r = ar.reader();
    id = r.readI32();
    name = readFixedUtf16(r, NameUnits);
    const std::int32_t length = r.readI32();
    QString stored = readFixedUtf16(r, ValueUnits);
    // A length of 1,024 is refused too, as it leaves no room for the terminator. On failure the
    // value stays as it was, though id and name are already replaced.
    if (length < 0 || length >= ValueUnits) {
        r.fail(QStringLiteral("Field %1 has a value length of %2.").arg(id).arg(length));
        return;
    }
    // The value is the stored length's worth of units, never beyond the terminator.
    value = stored.left(length);
}
