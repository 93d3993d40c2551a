/*
 * Packs the records into byte payloads and reads them back, refusing a damaged one with a message
 * instead of returning part of it. A payload is a header of 32-bit numbers at fixed offsets,
 * followed in some records by an area of zero-terminated UTF-16 texts. Pack and read functions
 * come in pairs that must agree on offsets, text count and closing texts. Field and value texts
 * are cut to their limits when packed, because the readers refuse longer ones.
 */
#include "ProtocolRecords.h"

#include "encoding/ByteRecord.h"

namespace {

using namespace ProtocolRecords;

template<typename T>
Result<T> refused(const char *record, const QString &why)
{
    // Both texts go into one arg call, so a percent sign inside them is not taken for another
    // placeholder.
    return Result<T>::failure(QStringLiteral("The %1 record is damaged: %2.").arg(QLatin1String(record), why));
}

// Splits a text area into its zero-terminated texts; the area must be whole units.
bool splitTexts(const QByteArray &area, QStringList &texts)
{
    if (area.size() % 2 != 0)
        return false;
    QString current;
    for (qsizetype at = 0; at < area.size(); at += 2) {
        // Low byte first: 0x41 0x00 gives U+0041. The casts to uint8_t keep a byte of 0x80 or more
        // from being sign-extended over the other half.
        const char16_t unit = char16_t(uint8_t(area[at]) | (uint8_t(area[at + 1]) << 8));
        // A zero unit straight after another one yields an empty text, which is how empty links,
        // empty values and the closing texts come through.
        if (unit == 0) {
            texts.append(current);
            current.clear();
        } else {
            current.append(QChar(unit));
        }
    }
    // An empty area passes with no texts at all, so the callers check the number of texts
    // themselves.
    return current.isEmpty(); // nothing may follow the last terminator
}

// A header of `headerSize` bytes whose int at lengthOffset gives the area length.
bool areaLengthMatches(ByteRecordReader &r, const QByteArray &payload, int headerSize, int lengthOffset)
{
    const int32_t length = r.i32(lengthOffset);
    // A 4-byte header with a 10-byte payload needs a length of exactly 6; a payload shorter than
    // its header gives a negative difference, which no accepted length equals.
    return r.ok() && length >= 0 && int64_t(length) == int64_t(payload.size()) - headerSize;
}

} // namespace

namespace ProtocolRecords {

// For the fields Name and Photo, the latter an image, the list is Name, Photo, then Photo with the
// suffix, linked to Photo. Fields of the card table carry an empty link.
QList<RunField> runFields(const QList<CardField> &cardFields)
{
    // Every card-table field first, so field i is the i-th card-table field for every
    // reader; the image settings fields after them.
    QList<RunField> fields;
    for (const CardField &field : cardFields)
        fields.append({field.name.left(FieldTextLimit), {}});
    for (const CardField &field : cardFields) {
        if (field.isImage) {
            const QString config = field.name + QString::fromUtf16(ConfigSuffix);
            fields.append({config.left(FieldTextLimit), field.name.left(FieldTextLimit)});
        }
    }
    return fields;
}

QByteArray packEngineAnnounce(const EngineAnnounce &record)
{
    ByteRecordWriter w(8);
    w.putI32(0, record.pid);
    w.putU32(4, record.engineId);
    return w.bytes();
}

Result<EngineAnnounce> readEngineAnnounce(const QByteArray &payload)
{
    if (payload.size() != 8)
        return refused<EngineAnnounce>("engine", QStringLiteral("%1 bytes instead of 8").arg(payload.size()));
    ByteRecordReader r(payload, 8);
    // The braces fill the members in declaration order, so reordering the struct would swap values
    // unnoticed; the same holds for the print result and terminate records.
    return EngineAnnounce{r.i32(0), r.u32(4)};
}

QByteArray packDocInfo(const QString &designPath)
{
    ByteRecordWriter w(4);
    w.appendText(designPath);
    // Counted in bytes with the terminator: a path of 10 characters gives 22.
    w.putI32(0, int32_t(designPath.size() + 1) * 2);
    return w.bytes();
}

Result<QString> readDocInfo(const QByteArray &payload)
{
    ByteRecordReader r(payload, 4);
    if (!areaLengthMatches(r, payload, 4, 0))
        return refused<QString>("design path", QStringLiteral("its length does not match its %1 bytes").arg(payload.size()));
    QStringList texts;
    // A zero inside the path would split it into two texts and is refused; an empty path is one
    // empty text and is accepted.
    if (!splitTexts(payload.mid(4), texts) || texts.size() != 1)
        return refused<QString>("design path", QStringLiteral("the path is not one terminated text"));
    return texts.first();
}

QByteArray packFieldInfo(const QList<RunField> &fields)
{
    ByteRecordWriter w(8);
    for (const RunField &field : fields) {
        w.appendText(field.name.left(FieldTextLimit));
        w.appendText(field.linkedValue.left(FieldTextLimit));
    }
    w.appendText(u""); // two further zero units close the list
    w.appendText(u"");
    w.putI32(0, int32_t(fields.size()));
    // Known only once the texts are appended, so the header is filled last. One field named ID
    // without a link takes 6 + 2 bytes and the closing texts 4, giving 12. The caller keeps names
    // non-empty and the count within MaxFields, or readFieldInfo refuses the record.
    w.putI32(4, int32_t(w.bytes().size() - 8));
    return w.bytes();
}

Result<QList<RunField>> readFieldInfo(const QByteArray &payload)
{
    using R = QList<RunField>;
    ByteRecordReader r(payload, 8);
    const int32_t count = r.i32(0);
    if (!areaLengthMatches(r, payload, 8, 4))
        return refused<R>("field list", QStringLiteral("its length does not match its %1 bytes").arg(payload.size()));
    // Comes before 2 * count + 2 is worked out, which a huge count would overflow.
    if (count < 0 || count > MaxFields)
        return refused<R>("field list", QStringLiteral("it counts %1 fields").arg(count));
    QStringList texts;
    if (!splitTexts(payload.mid(8), texts) || texts.size() != 2 * count + 2
        || !texts[2 * count].isEmpty() || !texts[2 * count + 1].isEmpty())
        return refused<R>("field list", QStringLiteral("its texts do not make %1 fields").arg(count));
    R fields;
    for (int i = 0; i < count; ++i) {
        const QString &name = texts[2 * i];
        const QString &linked = texts[2 * i + 1];
        if (name.isEmpty() || name.size() > FieldTextLimit || linked.size() > FieldTextLimit)
            return refused<R>("field list", QStringLiteral("field %1 has an empty or over-long name or link").arg(i + 1));
        fields.append({name, linked});
    }
    return fields;
}

QByteArray packFieldData(const FieldData &record)
{
    ByteRecordWriter w(12);
    for (const QString &value : record.values)
        w.appendText(value.left(ValueTextLimit));
    // One closing text here, against two in the field list: three values make four texts.
    w.appendText(u"");
    w.putI32(0, int32_t(record.values.size()));
    w.putI32(4, record.row);
    w.putI32(8, int32_t(w.bytes().size() - 12));
    return w.bytes();
}

Result<FieldData> readFieldData(const QByteArray &payload)
{
    ByteRecordReader r(payload, 12);
    const int32_t count = r.i32(0);
    FieldData record;
    record.row = r.i32(4);
    if (!areaLengthMatches(r, payload, 12, 8))
        return refused<FieldData>("field values", QStringLiteral("its length does not match its %1 bytes").arg(payload.size()));
    if (count < 0 || count > MaxFields)
        return refused<FieldData>("field values", QStringLiteral("it counts %1 values").arg(count));
    QStringList texts;
    if (!splitTexts(payload.mid(12), texts) || texts.size() != count + 1 || !texts.last().isEmpty())
        return refused<FieldData>("field values", QStringLiteral("its texts do not make %1 values").arg(count));
    // Only the closing text goes, so empty values at the end survive: the texts A, empty, empty
    // with a count of 2 leave A and one empty value.
    texts.removeLast();
    for (const QString &value : texts) {
        if (value.size() > ValueTextLimit)
            return refused<FieldData>("field values", QStringLiteral("a value is longer than %1 characters").arg(ValueTextLimit));
    }
    record.values = texts;
    return record;
}

QByteArray packPrintResult(const PrintResult &record)
{
    ByteRecordWriter w(12);
    w.putI32(0, record.row);
    w.putI32(4, record.status);
    w.putI32(8, record.pid);
    return w.bytes();
}

Result<PrintResult> readPrintResult(const QByteArray &payload)
{
    if (payload.size() != 12)
        return refused<PrintResult>("print result", QStringLiteral("%1 bytes instead of 12").arg(payload.size()));
    ByteRecordReader r(payload, 12);
    return PrintResult{r.i32(0), r.i32(4), r.i32(8)};
}

QByteArray packTerminate(const TerminateRequest &record)
{
    ByteRecordWriter w(8);
    w.putI32(0, record.pid);
    w.putI32(4, record.status);
    return w.bytes();
}

Result<TerminateRequest> readTerminate(const QByteArray &payload)
{
    // An engine record is 8 bytes too, so the size cannot tell the two apart; the caller must know
    // which record it holds.
    if (payload.size() != 8)
        return refused<TerminateRequest>("end of window", QStringLiteral("%1 bytes instead of 8").arg(payload.size()));
    ByteRecordReader r(payload, 8);
    return TerminateRequest{r.i32(0), r.i32(4)};
}

QByteArray packInt(int32_t value)
{
    ByteRecordWriter w(4);
    w.putI32(0, value);
    return w.bytes();
}

// Any 32-bit value is accepted, negative ones included; checking its range is left to the caller.
Result<int32_t> readInt(const QByteArray &payload)
{
    if (payload.size() != 4)
        return refused<int32_t>("number", QStringLiteral("%1 bytes instead of 4").arg(payload.size()));
    ByteRecordReader r(payload, 4);
    return r.i32(0);
}

} // namespace ProtocolRecords
