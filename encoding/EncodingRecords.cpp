/*
 * Turns the chip encoding set-up and the magnetic track set-up into byte records and back. A
 * record has a fixed part with numbers and slots at set offsets; the magnetic record's cells and
 * fields lie in an area behind it, and the fixed part holds their offset and count. Packing and
 * reading use the same offset constants, so a layout change must be made in both directions. The
 * readers check the size first, then let failures collect in the ByteRecordReader and test ok()
 * before a result is returned, so a half-read set-up does not reach the caller.
 */
#include "EncodingRecords.h"

#include "ByteRecord.h"

namespace {

using namespace EncodingRecords;

// Inside a 28-byte item.
constexpr int ItemName = 0;
constexpr int ItemValue = 4;
constexpr int ItemKey = 8;
// Four 32-bit numbers follow the three 4-byte text slots: 3 * 4 + 4 * 4 = 28 bytes.
constexpr int ItemStart = 12;
constexpr int ItemEnd = 16;
constexpr int ItemType = 20;
constexpr int ItemSize = 24;

// Inside a 72-byte track slot.
constexpr int TrackCellCount = 0;
constexpr int TrackNumber = 4;
constexpr int TrackEnabled = 8;
constexpr int TrackFillFlag = 12;
constexpr int TrackFillChar = 16;
constexpr int TrackOldCoercivity = 17;
constexpr int TrackOldOption = 18;
// Start of three 32-bit numbers, format, standard and density, at 20, 24 and 28. The cell offset
// follows at 32.
constexpr int TrackExtra = 20;
constexpr int TrackCellsAt = 32;
constexpr int TrackCellsCount = 36;
constexpr int TrackFieldsAt = 40;
// Ends at byte 48 of the slot; putTrack and readTrack do not touch the bytes from there to 72.
constexpr int TrackFieldsCount = 44;

// The plain ints of the ENC_INFO block; the reader checks kind and counts afterwards.
struct IntField
{
    int offset;
    int32_t EncInfo::*member;
};
// One table drives both directions: a member added here is packed and read at the same offset
// without further code.
constexpr IntField kIntFields[] = {
    {EncOffset::Kind, &EncInfo::kind},
    {EncOffset::CardType, &EncInfo::cardType},
    {EncOffset::StartBlock, &EncInfo::startBlock},
    {EncOffset::EndBlock, &EncInfo::endBlock},
    {EncOffset::IsUser, &EncInfo::isUser},
    {EncOffset::IcPowerSkip, &EncInfo::icPowerSkip},
    {EncOffset::RfPowerSkip, &EncInfo::rfPowerSkip},
    {EncOffset::UrlMode, &EncInfo::urlMode},
    {EncOffset::Format, &EncInfo::format},
    {EncOffset::FormatBar, &EncInfo::formatBar},
    {EncOffset::InputCount, &EncInfo::inputCount},
    {EncOffset::OutputCount, &EncInfo::outputCount},
};

// A cell in the area.
constexpr int CellBytes = 36;
// A bound field in the area: id, name slot, value slot.
constexpr int FieldBytes = 12;

void putItem(ByteRecordWriter &w, int at, const EncField &field)
{
    w.putTextSlot(at + ItemName, field.name);
    w.putTextSlot(at + ItemValue, field.value);
    w.putTextSlot(at + ItemKey, field.key);
    w.putI32(at + ItemStart, field.startBlock);
    w.putI32(at + ItemEnd, field.endBlock);
    w.putI32(at + ItemType, field.type);
    w.putI32(at + ItemSize, field.size);
}

// Checks nothing itself. A bad text slot has to show in the reader's state, so the caller tests
// ok() before it uses the item.
EncField readItem(ByteRecordReader &r, int at)
{
    EncField field;
    field.name = r.textSlot(at + ItemName);
    field.value = r.textSlot(at + ItemValue);
    field.key = r.textSlot(at + ItemKey);
    field.startBlock = r.i32(at + ItemStart);
    field.endBlock = r.i32(at + ItemEnd);
    field.type = r.i32(at + ItemType);
    field.size = r.i32(at + ItemSize);
    return field;
}

// Writes the track's fixed slot and appends its cells and field copies to the area. The slot keeps
// offsets counted from the start of the area, not of the record; areaStart() is added only to
// write the entries.
void putTrack(ByteRecordWriter &w, int at, const MagTrackRecord &track)
{
    w.putI32(at + TrackCellCount, track.cellCount);
    w.putI32(at + TrackNumber, track.trackNumber);
    w.putI32(at + TrackEnabled, track.enabled);
    w.putI32(at + TrackFillFlag, track.fillFlag);
    w.putU8(at + TrackFillChar, track.fillCharacter);
    w.putU8(at + TrackOldCoercivity, track.oldCoercivity);
    w.putU8(at + TrackOldOption, track.oldTrackOption);
    w.putI32(at + TrackExtra, track.format);
    w.putI32(at + TrackExtra + 4, track.standard);
    w.putI32(at + TrackExtra + 8, track.density);

    const int cellsAt = w.appendArea(int(track.cells.size()) * CellBytes);
    w.putU32(at + TrackCellsAt, uint32_t(cellsAt));
    w.putU32(at + TrackCellsCount, uint32_t(track.cells.size()));
    for (std::size_t i = 0; i < track.cells.size(); ++i) {
        const _tagMagCellInfoProperty &cell = track.cells[i];
        const int c = w.areaStart() + cellsAt + int(i) * CellBytes;
        // Three 16-bit values fill bytes 0 to 5 and the next number starts at 8; the character at
        // 16 is likewise followed by a gap up to 20. With the four rectangle sides the cell ends
        // at 36, so cell 2 starts 72 bytes after the first.
        w.putU16(c, cell.index);
        w.putU16(c + 2, cell.groupStart);
        w.putU16(c + 4, cell.groupLength);
        w.putI32(c + 8, cell.fieldId);
        w.putI32(c + 12, cell.state);
        w.putU16(c + 16, cell.character);
        w.putI32(c + 20, cell.rect.left);
        w.putI32(c + 24, cell.rect.top);
        w.putI32(c + 28, cell.rect.right);
        w.putI32(c + 32, cell.rect.bottom);
    }

    // Room for all field entries is taken at once, so that they lie in a row and readTrack can
    // find entry i at i * 12.
    const int fieldsAt = w.appendArea(int(track.fieldCopies.size()) * FieldBytes);
    w.putU32(at + TrackFieldsAt, uint32_t(fieldsAt));
    w.putU32(at + TrackFieldsCount, uint32_t(track.fieldCopies.size()));
    for (std::size_t i = 0; i < track.fieldCopies.size(); ++i) {
        const CGFld &field = track.fieldCopies[i];
        const int f = w.areaStart() + fieldsAt + int(i) * FieldBytes;
        w.putI32(f, field.id);
        w.putTextSlot(f + 4, field.name);
        w.putTextSlot(f + 8, field.value);
    }
}

// Returns false, with the reader marked as failed, when a number, count, offset or text does not
// fit. The track may be partly filled by then and must not be used.
bool readTrack(ByteRecordReader &r, int at, int expectedNumber, MagTrackRecord &track)
{
    track.cellCount = r.i32In(at + TrackCellCount, 0, MagTrack::MaxValidCells);
    // Lower and upper limit are the same, so only the number expected for this place in the track
    // order passes.
    track.trackNumber = r.i32In(at + TrackNumber, expectedNumber, expectedNumber);
    track.enabled = r.i32(at + TrackEnabled);
    track.fillFlag = r.i32(at + TrackFillFlag);
    track.fillCharacter = r.u8(at + TrackFillChar);
    track.oldCoercivity = r.u8(at + TrackOldCoercivity);
    track.oldTrackOption = r.u8(at + TrackOldOption);
    track.format = r.i32(at + TrackExtra);
    track.standard = r.i32(at + TrackExtra + 4);
    track.density = r.i32(at + TrackExtra + 8);

    const uint32_t cellsAt = r.u32(at + TrackCellsAt);
    const uint32_t cellCount = r.u32(at + TrackCellsCount);
    // The limit and the area check come before the vector is sized and before offsets become int,
    // so a damaged count can neither ask for a huge allocation nor lead outside the record.
    if (cellCount > uint32_t(MagTrack::MaxValidCells) || !r.areaFits(cellsAt, cellCount, CellBytes)) {
        r.fail();
        return false;
    }
    const int areaStart = EncodingRecords::MsInfoSize;
    track.cells.assign(cellCount, {});
    for (uint32_t i = 0; i < cellCount; ++i) {
        _tagMagCellInfoProperty &cell = track.cells[i];
        const int c = areaStart + int(cellsAt + i * CellBytes);
        cell.index = r.u16(c);
        cell.groupStart = r.u16(c + 2);
        cell.groupLength = r.u16(c + 4);
        cell.fieldId = r.i32(c + 8);
        cell.state = r.i32(c + 12);
        cell.character = r.u16(c + 16);
        cell.rect = RECT{r.i32(c + 20), r.i32(c + 24), r.i32(c + 28), r.i32(c + 32)};
    }

    const uint32_t fieldsAt = r.u32(at + TrackFieldsAt);
    const uint32_t fieldCount = r.u32(at + TrackFieldsCount);
    // There can be no more field copies than cells: 5 cells with 6 fields is refused.
    if (fieldCount > cellCount || !r.areaFits(fieldsAt, fieldCount, FieldBytes)) {
        r.fail();
        return false;
    }
    track.fieldCopies.clear();
    for (uint32_t i = 0; i < fieldCount && r.ok(); ++i) {
        const int f = areaStart + int(fieldsAt + i * FieldBytes);
        CGFld field;
        field.id = r.i32(f);
        const QString name = r.textSlot(f + 4);
        const QString value = r.textSlot(f + 8);
        // A text exactly as long as the limit is refused as well, so the longest accepted name has
        // NameUnits - 1 UTF-16 units. After fail() the loop ends at its next test and the track is
        // reported as bad.
        if (name.size() >= _tagFieldProp::NameUnits || value.size() >= _tagFieldProp::ValueUnits)
            r.fail();
        field.name = name;
        field.value = value;
        track.fieldCopies.push_back(field);
    }
    return r.ok();
}

} // namespace

namespace EncodingRecords {

// All ten input and output items are written whatever the counts say, since each has its fixed
// place in the record.
QByteArray packEncInfo(const EncInfo &info)
{
    ByteRecordWriter w(EncInfoSize);
    for (const IntField &field : kIntFields)
        w.putI32(field.offset, info.*field.member);
    w.putTextSlot(EncOffset::EncoderName, info.encoderName);
    for (int i = 0; i < EncInfo::MaxItems; ++i) {
        putItem(w, EncOffset::Inputs + i * FieldSize, info.inputs[std::size_t(i)]);
        w.putI32(EncOffset::InputUse + i * 4, info.inputUse[std::size_t(i)]);
        putItem(w, EncOffset::Outputs + i * FieldSize, info.outputs[std::size_t(i)]);
        w.putI32(EncOffset::OutputUse + i * 4, info.outputUse[std::size_t(i)]);
    }
    return w.bytes();
}

// Fails when the payload is shorter than the fixed part, the kind is neither contact nor
// contactless, a count is outside 0 to 10, or a text slot is bad.
Result<EncInfo> readEncInfo(const QByteArray &payload)
{
    ByteRecordReader r(payload, EncInfoSize);
    if (!r.ok())
        return Result<EncInfo>::failure(
            QStringLiteral("The encoding set-up holds %1 bytes; it needs at least %2.").arg(payload.size()).arg(EncInfoSize));
    EncInfo info;
    for (const IntField &field : kIntFields)
        info.*field.member = r.i32(field.offset);
    info.encoderName = r.textSlot(EncOffset::EncoderName);
    // The values were already stored by the loop above. These calls are made for their range check
    // alone, which marks the reader as failed.
    r.i32In(EncOffset::Kind, EncInfo::KindContact, EncInfo::KindContactless);
    r.i32In(EncOffset::InputCount, 0, EncInfo::MaxItems);
    r.i32In(EncOffset::OutputCount, 0, EncInfo::MaxItems);
    for (int i = 0; i < EncInfo::MaxItems && r.ok(); ++i) {
        info.inputs[std::size_t(i)] = readItem(r, EncOffset::Inputs + i * FieldSize);
        info.inputUse[std::size_t(i)] = r.i32(EncOffset::InputUse + i * 4);
        info.outputs[std::size_t(i)] = readItem(r, EncOffset::Outputs + i * FieldSize);
        info.outputUse[std::size_t(i)] = r.i32(EncOffset::OutputUse + i * 4);
    }
    if (!r.ok())
        return Result<EncInfo>::failure(QStringLiteral("The encoding set-up is damaged: a count or text lies outside the record."));
    return info;
}

QByteArray packMsInfo(const MsInfo &info)
{
    ByteRecordWriter w(MsInfoSize);
    w.putI32(MsOffset::BitMode, info.bitMode);
    w.putI32(MsOffset::Coercivity, info.coercivity);
    for (std::size_t i = 0; i < info.tracks.size(); ++i)
        putTrack(w, MsOffset::Tracks + int(i) * TrackSize, info.tracks[i]);
    return w.bytes();
}

Result<MsInfo> readMsInfo(const QByteArray &payload)
{
    ByteRecordReader r(payload, MsInfoSize);
    if (!r.ok())
        return Result<MsInfo>::failure(
            QStringLiteral("The magnetic set-up holds %1 bytes; it needs at least %2.").arg(payload.size()).arg(MsInfoSize));
    MsInfo info;
    info.bitMode = r.i32(MsOffset::BitMode);
    info.coercivity = r.i32(MsOffset::Coercivity);
    // The result of readTrack can be dropped because a failure stays in the reader: it ends this
    // loop and is reported below. TrackOrder gives the track number that belongs in each slot.
    for (std::size_t i = 0; i < info.tracks.size() && r.ok(); ++i)
        readTrack(r, MsOffset::Tracks + int(i) * TrackSize, MsInfo::TrackOrder[i], info.tracks[i]);
    if (!r.ok())
        return Result<MsInfo>::failure(QStringLiteral("The magnetic set-up is damaged: a track, count or text lies outside the record."));
    return info;
}

} // namespace EncodingRecords
