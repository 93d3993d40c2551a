// The design's magnetic settings and the printer settings record: the track switches,
// option bytes and coding values travel with the design's printer block, and at print
// setup the tracks that hold only fixed characters go into the driver's own block.

#include "CVantaDB.h"

#include "document/DesignState.h"
#include "document/DocDevMode.h"
#include "document/FieldList.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"

#include <algorithm>
#include <array>

namespace {

// Fields of the printer settings record, by byte offset from its start.
namespace RecordAt {
constexpr int EncodingModules = 300;
constexpr int MagneticUsed = 8716;
constexpr int OptionByte0 = 8724;
constexpr int OptionByte1 = 8728;
constexpr int JisOption = 25164;
constexpr int Format = 25200;   // ISO 1, ISO 2, ISO 3, JIS
constexpr int Density = 25216;
constexpr int Standard = 25232;
} // namespace RecordAt
constexpr int AllEncodingModules = 15;

// A track's text area: where it starts and how many UTF-16 characters it holds.
struct TrackArea
{
    int offset;
    int characters;
};
// Areas by track number (JIS, ISO 1, ISO 2, ISO 3).
using TrackAreas = std::array<TrackArea, MagTrack::Count>;
constexpr int IsoCharacters = 1024;
constexpr int JisCharacters = 100;
constexpr TrackAreas RecordTrackAreas{{{14888, JisCharacters}, {8744, IsoCharacters}, {10792, IsoCharacters}, {12840, IsoCharacters}}};

// The coding values' slot in the record and the driver blocks: ISO 1-3, then JIS.
constexpr int codingSlot(int track)
{
    return track == MagTrack::Jis ? 3 : track - 1;
}

struct CodingValues
{
    std::int32_t format;
    std::int32_t standard;
    std::int32_t density;
};
// Defaults by track number.
constexpr std::array<CodingValues, MagTrack::Count> DefaultCoding{{{3, 0, 210}, {0, 0, 210}, {1, 0, 75}, {2, 0, 210}}};

// The driver blocks with a magnetic part; offsets from the block's start, -1 none.
struct DriverMagLayout
{
    int fixedFlag;
    bool flagFollowsTracks; // set to 0 without fixed tracks (else left as it was)
    int optionByte0;
    int optionByte1;
    int codeFields;         // four words that take 3 or 0
    TrackAreas areas;
    int format;
    int density;
    int standard;
    int jisOption;
};
constexpr DriverMagLayout Vanta4Layout{92, true, -1, -1, 76,
                                       {{{6240, JisCharacters}, {96, IsoCharacters}, {2144, IsoCharacters}, {4192, IsoCharacters}}},
                                       -1, -1, -1, -1};
constexpr DriverMagLayout Vanta60Layout{8448, false, 8456, 8460, -1,
                                        {{{14616, JisCharacters}, {8472, IsoCharacters}, {10520, IsoCharacters}, {12568, IsoCharacters}}},
                                        -1, -1, -1, -1};
constexpr DriverMagLayout Vanta31Layout{4404, false, 4412, -1, -1,
                                        {{{10628, JisCharacters}, {4484, IsoCharacters}, {6532, IsoCharacters}, {8580, IsoCharacters}}},
                                        4436, 4452, 4468, -1};

const DriverMagLayout *driverLayout(int deviceType, DriverMagLayout &withJis)
{
    switch (deviceType) {
    case 4:
        return &Vanta4Layout;
    case 6:
        return &Vanta60Layout;
    case 8:
        withJis = Vanta31Layout;
        withJis.jisOption = 12836;
        return &withJis;
    case 5:
    case 9:
    case 10:
    case 11:
        return &Vanta31Layout;
    default:
        return nullptr;
    }
}

// Little-endian words and UTF-16 texts in a block of bytes; what lies outside is
// neither read nor written.
class BlockBytes
{
public:
    explicit BlockBytes(std::span<std::uint8_t> bytes) : m_bytes(bytes) {}
    bool fits(int offset, int size) const { return offset >= 0 && size >= 0 && std::size_t(offset) + std::size_t(size) <= m_bytes.size(); }
    void setI32(int offset, std::int32_t value)
    {
        if (!fits(offset, 4))
            return;
        for (int i = 0; i < 4; ++i)
            m_bytes[std::size_t(offset + i)] = std::uint8_t(std::uint32_t(value) >> (8 * i));
    }
    void clear(const TrackArea &area)
    {
        if (fits(area.offset, 2 * area.characters))
            std::fill_n(m_bytes.begin() + area.offset, 2 * area.characters, std::uint8_t(0));
    }
    // The text cut to the area, always with its terminator.
    void setText(const TrackArea &area, const QString &text)
    {
        clear(area);
        if (!fits(area.offset, 2 * area.characters))
            return;
        const int count = std::min<int>(int(text.size()), area.characters - 1);
        for (int i = 0; i < count; ++i) {
            const char16_t unit = text.at(i).unicode();
            m_bytes[std::size_t(area.offset + 2 * i)] = std::uint8_t(unit);
            m_bytes[std::size_t(area.offset + 2 * i + 1)] = std::uint8_t(unit >> 8);
        }
    }

private:
    std::span<std::uint8_t> m_bytes;
};

std::span<std::uint8_t> bytesOf(DocDevMode &record)
{
    return {record.data(), std::size_t(DocDevMode::Size)};
}

bool anyTrackEnabled(DesignState &design)
{
    for (int t = 0; t < MagTrack::Count; ++t)
        if (MagTracks::track(design, t).enabled)
            return true;
    return false;
}

// Enabled, and its first cell is bound to no field: the track's text is known now.
bool isFixedTrack(const MagTrackRecord &track)
{
    return track.enabled && (track.cells.empty() || track.cells.front().fieldId == -1);
}

} // namespace

void CVantaDB::SetMagSettingsToDocDev(DesignState &design, DocDevMode &record)
{
    DocDevMode copy = record;
    BlockBytes bytes(bytesOf(copy));
    if (!anyTrackEnabled(design)) {
        copy.setI32(RecordAt::MagneticUsed, 0);
    } else {
        copy.setI32(RecordAt::MagneticUsed, 1);
        copy.setI32(RecordAt::OptionByte0, design.MagCoercivity);
        copy.setI32(RecordAt::OptionByte1, design.MagMode);
        for (const TrackArea &area : RecordTrackAreas)
            bytes.clear(area);
        const bool keepsCoding = m_documentDeviceType != 2 && m_documentDeviceType != 4;
        for (int t = 0; t < MagTrack::Count; ++t) {
            const MagTrackRecord &track = MagTracks::track(design, t);
            if (!track.enabled || !keepsCoding)
                continue;
            const int slot = 4 * codingSlot(t);
            copy.setI32(RecordAt::Format + slot, track.format);
            copy.setI32(RecordAt::Density + slot, track.density);
            copy.setI32(RecordAt::Standard + slot, track.standard);
            if (t == MagTrack::Jis)
                copy.setI32(RecordAt::JisOption, design.MagJisOption);
        }
    }
    for (int t : {MagTrack::Iso1, MagTrack::Iso2, MagTrack::Iso3, MagTrack::Jis})
        CollectTrackFields(design, t);
    applyEncodingSwitches(copy);
    record = copy;
}

void CVantaDB::GetMagSettingsFromDocDev(DesignState &design, DocDevMode &record)
{
    DocDevMode copy = record;
    if (copy.i32(RecordAt::MagneticUsed) == 1) {
        design.MagCoercivity = std::uint8_t(copy.u32(RecordAt::OptionByte0));
        design.MagMode = std::uint8_t(copy.u32(RecordAt::OptionByte1));
        if (m_documentDeviceType == 2 || m_documentDeviceType == 4 || m_documentDeviceType == 6) {
            for (int t = 0; t < MagTrack::Count; ++t) {
                const int slot = 4 * codingSlot(t);
                copy.setI32(RecordAt::Format + slot, DefaultCoding[std::size_t(t)].format);
                copy.setI32(RecordAt::Density + slot, DefaultCoding[std::size_t(t)].density);
                copy.setI32(RecordAt::Standard + slot, DefaultCoding[std::size_t(t)].standard);
            }
        }
        const QString printer = copy.deviceName();
        if (!printer.contains(QLatin1String("JX400")) && !printer.contains(QLatin1String("JX350")))
            copy.setI32(RecordAt::JisOption, 0);
        for (int t = 0; t < MagTrack::Count; ++t) {
            MagTrackRecord &track = MagTracks::track(design, t);
            const int slot = 4 * codingSlot(t);
            track.format = copy.i32(RecordAt::Format + slot);
            track.density = copy.i32(RecordAt::Density + slot);
            track.standard = copy.i32(RecordAt::Standard + slot);
        }
        design.MagJisOption = copy.i32(RecordAt::JisOption);
    } else {
        design.MagCoercivity = 0;
        design.MagMode = 0;
        for (int t = 0; t < MagTrack::Count; ++t)
            MagTracks::track(design, t).enabled = 0;
    }
    applyEncodingSwitches(copy);
    record = copy;
}

void CVantaDB::applyEncodingSwitches(DocDevMode &record)
{
    m_magneticEncoding = record.i32(RecordAt::MagneticUsed) == 1 ? 1 : 0;
    if (!usesVanta60())
        return;
    const bool anyEncoding = m_icByUserPlugin || m_rfByUserPlugin || m_icBySystemPlugin || m_rfBySystemPlugin
                             || m_magneticEncoding;
    record.setI32(RecordAt::EncodingModules, anyEncoding ? AllEncodingModules : 0);
}

int CVantaDB::CollectTrackFields(DesignState &design, int trackNumber)
{
    if (trackNumber < 0 || trackNumber >= MagTrack::Count)
        return 0;
    MagTrackRecord &track = MagTracks::track(design, trackNumber);
    // Emptied first: storing the same design twice lists each field once.
    track.fieldCopies.clear();
    std::int32_t lastId = -1;
    for (const _tagMagCellInfoProperty &cell : track.cells) {
        const std::size_t head = cell.groupStart;
        const std::int32_t id = head < track.cells.size() ? track.cells[head].fieldId : cell.fieldId;
        if (id == -1 || id == lastId)
            continue;
        if (const CGFld *field = FieldList::find(design, id)) {
            track.fieldCopies.push_back(*field);
            lastId = id;
        }
    }
    return int(track.fieldCopies.size());
}

void CVantaDB::SetStaticMagTracks(DesignState &design, const MagPrintSetup &setup)
{
    DriverMagLayout withJis{};
    const DriverMagLayout *layout = driverLayout(setup.deviceType, withJis);
    if (!layout)
        return;
    BlockBytes bytes(setup.driverBlock);
    bool anyFixed = false;
    for (int t = 0; t < MagTrack::Count; ++t)
        anyFixed = anyFixed || isFixedTrack(MagTracks::track(design, t));

    if (layout->flagFollowsTracks || anyFixed)
        bytes.setI32(layout->fixedFlag, anyFixed ? 1 : 0);
    if (layout->optionByte0 >= 0)
        bytes.setI32(layout->optionByte0, design.MagCoercivity);
    if (layout->optionByte1 >= 0)
        bytes.setI32(layout->optionByte1, design.MagMode);
    if (layout->codeFields >= 0) {
        const int code = design.MagMode != 0 || design.MagCoercivity == 1 ? 3 : 0;
        for (int i = 0; i < 4; ++i)
            bytes.setI32(layout->codeFields + 4 * i, code);
    }
    for (const TrackArea &area : layout->areas)
        bytes.clear(area);
    for (int t = 0; t < MagTrack::Count; ++t) {
        const MagTrackRecord &track = MagTracks::track(design, t);
        if (!isFixedTrack(track))
            continue;
        bytes.setText(layout->areas[std::size_t(t)], track.BuildTrackData(design));
        if (layout->format < 0)
            continue;
        const int slot = 4 * codingSlot(t);
        bytes.setI32(layout->format + slot, track.format);
        bytes.setI32(layout->density + slot, track.density);
        bytes.setI32(layout->standard + slot, track.standard);
        if (t == MagTrack::Jis && layout->jisOption >= 0)
            bytes.setI32(layout->jisOption, design.MagJisOption);
    }
}
