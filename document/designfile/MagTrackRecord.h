#pragma once

// One magnetic stripe track of the design: a row of character cells. A cell holds a
// fixed character, or belongs to a group of consecutive cells bound to a field whose
// value fills the group when the card is encoded.

#include "document/CGFld.h"

#include "platform/win/WinTypes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class Archive;
class DesignState;

namespace MagTrack {
constexpr int Jis = 0;
constexpr int Iso1 = 1;
constexpr int Iso2 = 2;
constexpr int Iso3 = 3;
constexpr int Count = 4;
constexpr std::array<int, Count> DefaultCellCounts{69, 76, 37, 104};
// A stored cell count the reader takes; anything else resets the tracks.
constexpr int MaxLoadedCells = 148;
// The largest cell count a record may have and still count as consistent.
constexpr int MaxValidCells = 199;
} // namespace MagTrack

struct _tagMagCellProperty {
    std::uint16_t index = 0;
    std::uint16_t groupStart = 0;  // index of the first cell of the cell's group
    std::uint16_t groupLength = 1; // meaningful on a group's first cell
    std::int32_t fieldId = -1;     // on a group's first cell; -1 unbound
    std::int32_t state = 0;
    std::uint16_t character = 0;   // UTF-16 unit; 0 empty

    // Files of 1.0.13 and older keep index, group start and length in one byte each;
    // files of 1.0.9 and older the character too.
    void Serialize(Archive &ar);
    friend bool operator==(const _tagMagCellProperty &, const _tagMagCellProperty &) = default;
};

// The cell plus its place in the track editor (not stored).
struct _tagMagCellInfoProperty : _tagMagCellProperty {
    RECT rect{};
    friend bool operator==(const _tagMagCellInfoProperty &, const _tagMagCellInfoProperty &) = default;
};

class MagTrackRecord
{
public:
    MagTrackRecord(int trackNumber, int cellCount);

    std::int32_t cellCount = 0; // -1: the record failed to load
    std::int32_t trackNumber = 0;
    std::int32_t enabled = 0;
    std::int32_t fillFlag = 1;
    std::uint8_t fillCharacter = '0';
    // Only files of 1.0.15 and older set these.
    std::uint8_t oldCoercivity = 0;
    std::uint8_t oldTrackOption = 0;
    // The coding values of the magnetic setup: format (0 IATA, 1 ABA, 2 MINS, 3 JISII),
    // standard (0 ISO, 1 ISO Ballys) and density (bits per inch). Copied with the
    // record, never stored in it: the printer block carries them.
    std::int32_t format = 0;
    std::int32_t standard = 0;
    std::int32_t density = 0;
    std::vector<CGFld> fieldCopies;
    std::vector<_tagMagCellInfoProperty> cells;

    // The track text from the cells and the design's field values: at most cellCount
    // units, which may hold 0 units (an empty cell); readers of the text stop at the
    // first 0.
    QString BuildTrackData(const DesignState &state) const;
    // The first character of text (0 when empty) goes into the first cell of the group
    // holding the cell, when that group is bound.
    void SetGroupLeadChar(int cellIndex, const QString &text);
    // Joins cells first..last into one group: 1, or 0 (nothing changed) when a cell in
    // the range is bound or belongs to a group reaching outside it.
    int GroupCells(int first, int last);
    // Splits the group holding the cell into single unbound cells.
    void UngroupCells(int cellIndex, bool clearCharacters);

    // Writes or reads the record. A stored cell count outside 1..148 leaves cellCount
    // -1 and reads no cells; the cells read are made consistent.
    void Serialize(Archive &ar);

    // cellCount is the stored count; a consistent record has cellCount equal to the
    // last cell's index plus its group length.
    bool isConsistent() const;

private:
    // The first cell of the group holding the position; -1 when none.
    int groupHead(int position) const;
    void makeCellsConsistent();
};

// Whether a character may be typed into a cell of the track (1) or not (0). Hex mode
// takes '0'-'9' and 'A'-'F' only.
int IsValidTrackChar(int trackNumber, char16_t character, bool hexMode);

// A field's value as a track writes it: upper case on ISO track 1, blanks as '0' on ISO
// tracks 2 and 3.
QString TrackValueOf(int trackNumber, const QString &value);
// The first character of a value, written into a group of `length` cells of the track,
// that the track cannot hold; a null character when the track holds them all.
QChar UnwritableTrackChar(int trackNumber, const QString &value, int length);
// The track's name as the magnetic setup shows it, in the interface language.
QString MagTrackName(int trackNumber);
