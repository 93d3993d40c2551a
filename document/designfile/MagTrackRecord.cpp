/*
 * Holds the cells of one magnetic track, builds its text, edits its groups, stores and loads it,
 * and tells which characters each track takes. A group lives in the cells themselves: its head is
 * the cell whose groupStart equals its own index, and the head's length and field id speak for the
 * whole group. The editing methods find that head first and use a cell's index as its place in the
 * vector. The constructor sets that rule up, and loading restores it before the cells are used.
 */
#include "MagTrackRecord.h"

#include "document/DesignState.h"
#include "document/FieldList.h"

#include "platform/archive/Archive.h"

#include <QCoreApplication>

namespace {

constexpr ArchiveVersion LastByteIndexCells = makeVersion(1, 0, 13);
constexpr ArchiveVersion LastByteCharacterCells = makeVersion(1, 0, 9);
constexpr ArchiveVersion LastOldOptionByte = makeVersion(1, 0, 15);

// Must match the bytes _tagMagCellProperty::Serialize writes for one cell, 16 in all, because
// loading steps over rejected cells by this size.
constexpr std::size_t StoredCellSize = 2 + 2 + 2 + 4 + 4 + 2;

// Start and end sentinels of each track.
struct TrackAlphabet {
    char16_t first;
    char16_t last;
    char16_t start;
    char16_t end;
    bool digitsOnly; // ISO 2 and 3: "0123456789:;<=>?"
};
constexpr std::array<TrackAlphabet, MagTrack::Count> Alphabets{{
    {0x20, 0x7F, 0x7F, 0x7F, false}, // JIS
    {0x20, 0x5F, u'%', u'?', false}, // ISO 1
    {u'0', u'?', u';', u'?', true},  // ISO 2
    {u'0', u'?', u';', u'?', true},  // ISO 3
}};
constexpr char16_t Backslash = 0x5C;
constexpr char16_t Yen = 0xA5;

// Off the digit tracks the yen sign is taken although 0xA5 lies beyond both ranges, and the
// backslash is refused although 0x5C lies inside them.
bool inAlphabet(const TrackAlphabet &a, char16_t c)
{
    if (!a.digitsOnly) {
        if (c == Yen)
            return true;
        if (c == Backslash)
            return false;
    }
    return c >= a.first && c <= a.last;
}

} // namespace

void _tagMagCellProperty::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ArchiveWriter &w = ar.writer();
        w.writeU16(index);
        w.writeU16(groupStart);
        w.writeU16(groupLength);
        w.writeI32(fieldId);
        w.writeI32(state);
        w.writeU16(character);
        return;
    }
    // The reads follow the order of the writes above; only the widths change with the version. A
    // cell takes 12 bytes up to 1.0.9, 13 up to 1.0.13 and 16 after that.
    ArchiveReader &r = ar.reader();
    const ArchiveVersion version = r.fileVersion();
    if (version <= LastByteIndexCells) {
        index = r.readU8();
        groupStart = r.readU8();
        groupLength = r.readU8();
    } else {
        index = r.readU16();
        groupStart = r.readU16();
        groupLength = r.readU16();
    }
    fieldId = r.readI32();
    state = r.readI32();
    character = version <= LastByteCharacterCells ? r.readU8() : r.readU16();
}

MagTrackRecord::MagTrackRecord(int number, int count)
    : cellCount(count)
    , trackNumber(number)
{
    // A negative count gives no cells. Otherwise each cell starts as the head of its own group,
    // with groupLength left at its default of 1.
    cells.resize(std::size_t(std::max(count, 0)));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].index = std::uint16_t(i);
        cells[i].groupStart = std::uint16_t(i);
    }
}

QString MagTrackRecord::BuildTrackData(const DesignState &design) const
{
    QString out;
    const qsizetype limit = std::max(cellCount, 0);
    const bool digitTrack = trackNumber == MagTrack::Iso2 || trackNumber == MagTrack::Iso3;
    // Pads a bound group whose field value is too short. With '0' as fill, a group of 4 and the
    // value "AB" give "AB00"; with the fill flag off, ISO track 1 gives "AB" and two blanks.
    const QChar padding = fillFlag ? QChar(char16_t(fillCharacter)) : QChar(digitTrack ? u'0' : u' ');

    for (std::size_t i = 0; i < cells.size() && out.size() < limit; ++i) {
        const _tagMagCellInfoProperty &cell = cells[i];
        if (cell.fieldId == -1) {
            // A blank in an unbound cell means unused: it becomes the fill character, or ends the
            // text at once when filling is off.
            if (cell.character == u' ') {
                if (!fillFlag)
                    break;
                out.append(QChar(char16_t(fillCharacter)));
            } else {
                out.append(QChar(cell.character));
            }
            continue;
        }
        const CGFld *field = FieldList::find(design, cell.fieldId);
        if (!field)
            continue;
        // The head writes for its whole group. At cell 2 with length 4 it adds four units, i then
        // moves on by 3, and the loop's own step reaches cell 6. A length of 0 writes nothing and
        // moves on one cell.
        const int length = cell.groupLength;
        for (int k = 0; k < length && out.size() < limit; ++k)
            out.append(k < field->value.size() ? field->value.at(k) : padding);
        // The group's other cells are covered; a group running past the last cell
        // simply ends the walk.
        i += std::size_t(std::max(length - 1, 0));
    }
    return out;
}

int MagTrackRecord::groupHead(int position) const
{
    if (position < 0)
        return -1;
    // Walks back to the nearest head without checking that its length reaches the position. A
    // position past the end starts at the last cell, and an empty track gives -1.
    for (int i = std::min(position, int(cells.size()) - 1); i >= 0; --i) {
        if (cells[std::size_t(i)].groupStart == cells[std::size_t(i)].index)
            return i;
    }
    return -1;
}

void MagTrackRecord::SetGroupLeadChar(int cellIndex, const QString &text)
{
    const int head = groupHead(cellIndex);
    if (head < 0)
        return;
    _tagMagCellInfoProperty &cell = cells[std::size_t(head)];
    if (cell.fieldId != -1)
        cell.character = text.isEmpty() ? 0 : text.at(0).unicode();
}

int MagTrackRecord::GroupCells(int first, int last)
{
    // The whole range is checked before anything changes, so a refusal leaves the cells as they
    // were. For the range 2..3, a group starting at 3 with length 2 ends at 3 + 2 - 1 = 4 and is
    // refused.
    for (const _tagMagCellInfoProperty &cell : cells) {
        if (cell.index < first || cell.index > last)
            continue;
        if (cell.fieldId != -1 || cell.groupStart < first || cell.groupStart + cell.groupLength - 1 > last)
            return 0;
    }
    for (_tagMagCellInfoProperty &cell : cells) {
        if (cell.index < first || cell.index > last)
            continue;
        cell.groupStart = std::uint16_t(first);
        // Only the head takes the new length. The other cells keep theirs, and isConsistent reads
        // the one of the last cell.
        if (cell.index == first)
            cell.groupLength = std::uint16_t(last - first + 1);
    }
    return 1;
}

void MagTrackRecord::UngroupCells(int cellIndex, bool clearCharacters)
{
    const int head = groupHead(cellIndex);
    if (head < 0)
        return;
    const int start = cells[std::size_t(head)].index;
    // A head at 5 with length 3 covers cells 5 to 7. A length of 0 puts the end before the start,
    // so nothing changes.
    const int end = start + int(cells[std::size_t(head)].groupLength) - 1;
    // Positions past the last cell (a damaged length) are not there to change.
    for (int p = start; p <= end && p < int(cells.size()); ++p) {
        _tagMagCellInfoProperty &cell = cells[std::size_t(p)];
        cell.groupStart = cell.index;
        cell.fieldId = -1;
        cell.groupLength = 1;
        if (clearCharacters)
            cell.character = 0;
    }
}

bool MagTrackRecord::isConsistent() const
{
    if (cellCount < 1 || cellCount > MagTrack::MaxValidCells)
        return false;
    // Looks at the last cell only: index 75 with length 1 gives 76, which fits a count of 76. No
    // cells give 0, which never equals a count of at least 1.
    const int expected = cells.empty() ? 0 : cells.back().index + cells.back().groupLength;
    return cellCount == expected;
}

void MagTrackRecord::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ArchiveWriter &w = ar.writer();
        w.writeI32(enabled);
        // The count of the cells that follow, so the file always reads back.
        w.writeI32(std::int32_t(cells.size()));
        w.writeI32(fillFlag);
        w.writeU8(fillCharacter);
        for (_tagMagCellInfoProperty &cell : cells)
            cell.Serialize(ar);
        return;
    }

    ArchiveReader &r = ar.reader();
    const ArchiveVersion version = r.fileVersion();
    enabled = r.readI32();
    const std::int32_t storedCount = r.readI32();
    fillFlag = r.readI32();
    fillCharacter = r.readU8();
    if (version <= LastOldOptionByte) {
        // One old byte carries two values: 4 gives coercivity 1 and option 1, while 2 gives
        // coercivity 0 and option 2.
        const std::uint8_t b = r.readU8();
        oldCoercivity = b >= 3 ? 1 : 0;
        oldTrackOption = std::uint8_t(b % 3);
    }
    if (!r.ok())
        return;

    if (storedCount < 1 || storedCount > MagTrack::MaxLoadedCells) {
        // The -1 tells SerializeMagTracks that this record failed although the reader itself is
        // still fine.
        cellCount = -1;
        cells.clear();
        // A count above the limit is followed by its cells: step over them so the rest
        // of the file still reads in place. (Nothing follows a count below 1.)
        if (storedCount > MagTrack::MaxLoadedCells) {
            const qint64 cellSize = version <= LastByteCharacterCells ? 3 + 8 + 1
                                    : version <= LastByteIndexCells ? 3 + 8 + 2
                                                                    : qint64(StoredCellSize);
            // Compares in whole cells: with 3200 bytes left and 16-byte cells, a count of 200 is
            // skipped and 201 fails the reader.
            if (qint64(storedCount) > r.remaining() / cellSize)
                r.fail(QStringLiteral("Magnetic track %1 counts %2 cells, more than the file holds.")
                           .arg(trackNumber).arg(storedCount));
            else
                r.skip(qint64(storedCount) * cellSize);
        }
        return;
    }

    cellCount = storedCount;
    // Takes only the numbered default cells of a fresh record, so the enabled, fill and old option
    // values read above stay.
    cells = MagTrackRecord(trackNumber, storedCount).cells;
    for (_tagMagCellInfoProperty &cell : cells)
        cell.Serialize(ar);
    if (r.ok())
        makeCellsConsistent();
}

void MagTrackRecord::makeCellsConsistent()
{
    int currentStart = -1; // index of the current group's first cell
    for (std::size_t i = 0; i < cells.size(); ++i) {
        _tagMagCellInfoProperty &cell = cells[i];
        // A cell whose index is not its position cannot be believed, so it is emptied and starts a
        // group that the cells after it may belong to.
        if (cell.index != i) {
            cell.index = std::uint16_t(i);
            cell.groupStart = std::uint16_t(i);
            cell.groupLength = 0;
            cell.fieldId = -1;
            cell.state = 0;
            cell.character = 0;
            currentStart = int(i);
            continue;
        }
        if (cell.groupStart == cell.index)
            currentStart = cell.index;
        // A cell must point at the group now open or stand alone: cells 4, 5 and 6 with the starts
        // 4, 4 and 9 end up with 4, 4 and 6.
        if (int(cell.groupStart) != currentStart)
            cell.groupStart = std::uint16_t(i);
        // Unbound is tested as exactly -1 elsewhere, so lower values are brought to it.
        if (cell.fieldId < -1)
            cell.fieldId = -1;
        cell.state = 0;
    }
}

int IsValidTrackChar(int trackNumber, char16_t c, bool hexMode)
{
    // Hex mode is decided before the track number is looked at, so the number does not matter
    // there.
    if (hexMode)
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') ? 1 : 0;
    if (trackNumber < 0 || trackNumber >= MagTrack::Count)
        return 0;
    const TrackAlphabet &a = Alphabets[std::size_t(trackNumber)];
    // The sentinels lie inside their track's own range, such as '%' and '?' on ISO track 1, so
    // they must be refused before the range is tested.
    if (c == a.start || c == a.end)
        return 0;
    if (inAlphabet(a, c))
        return 1;
    // The JIS track takes whatever is left, including the backslash that inAlphabet refuses.
    return trackNumber == MagTrack::Jis ? 1 : 0;
}

QString TrackValueOf(int trackNumber, const QString &value)
{
    if (trackNumber == MagTrack::Iso1)
        return value.toUpper();
    if (trackNumber == MagTrack::Iso2 || trackNumber == MagTrack::Iso3)
        return QString(value).replace(u' ', u'0');
    return value;
}

QChar UnwritableTrackChar(int trackNumber, const QString &value, int length)
{
    // Checks the converted value, and only the part that fits. On ISO track 2, "12 4A" becomes
    // "1204A": a length of 4 finds nothing, a length of 5 returns 'A'.
    for (const QChar c : TrackValueOf(trackNumber, value).left(std::max(length, 1))) {
        if (!IsValidTrackChar(trackNumber, c.unicode(), false))
            return c;
    }
    return QChar();
}

QString MagTrackName(int trackNumber)
{
    // The magnetic setup's own captions, so a message names the track as the box does.
    static const char *const names[MagTrack::Count] = {
        QT_TRANSLATE_NOOP("CDlgMagEdit", "JIS Track"), QT_TRANSLATE_NOOP("CDlgMagEdit", "ISO Track 1"),
        QT_TRANSLATE_NOOP("CDlgMagEdit", "ISO Track 2"), QT_TRANSLATE_NOOP("CDlgMagEdit", "ISO Track 3")};
    if (trackNumber < 0 || trackNumber >= MagTrack::Count)
        return QString();
    return QCoreApplication::translate("CDlgMagEdit", names[trackNumber]);
}
