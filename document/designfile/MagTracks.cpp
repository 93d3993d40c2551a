/*
 * Keeps the four track slots of the design state filled, replaces inconsistent records, and stores
 * and loads the whole section. A slot may be empty, so ensure and track create its record on
 * demand, and storing calls ensure before it writes. Loading fills the slots one by one and only
 * then applies the rules that need all four records.
 */
#include "MagTracks.h"

#include "MagTrackRecord.h"

#include "document/DesignState.h"

#include "platform/archive/Archive.h"

namespace {

constexpr ArchiveVersion FirstOptionBytes = makeVersion(1, 0, 16);

OwnedPtr<MagTrackRecord> defaultRecord(int trackNumber)
{
    return createOwned<MagTrackRecord>(trackNumber, MagTrack::DefaultCellCounts[std::size_t(trackNumber)]);
}

// The coercivity of a file of 1.0.15 or older from its enabled tracks' old flags:
// 1 or 0, or -1 when the enabled tracks disagree.
int oldCoercivity(const DesignState &state)
{
    int enabledCount = 0;
    int flagged = 0;
    for (const auto &t : state.MagTracks) {
        if (!t || !t->enabled)
            continue;
        ++enabledCount;
        if (t->oldCoercivity == 1)
            ++flagged;
    }
    // Disabled tracks have no say, and with none enabled the result is 0. Flags of 1, 1 and 0 on
    // three enabled tracks count 2 of 3, which is a disagreement.
    if (flagged == 0)
        return 0;
    return flagged == enabledCount ? 1 : -1;
}

} // namespace

namespace MagTracks {

void ResetMagTracks(DesignState &state)
{
    for (int i = 0; i < MagTrack::Count; ++i)
        state.MagTracks[std::size_t(i)] = defaultRecord(i);
    state.MagCoercivity = 0;
    state.MagMode = 0;
}

void ensure(DesignState &state)
{
    for (int i = 0; i < MagTrack::Count; ++i) {
        if (!state.MagTracks[std::size_t(i)])
            state.MagTracks[std::size_t(i)] = defaultRecord(i);
    }
}

MagTrackRecord &track(DesignState &state, int trackNumber)
{
    auto &slot = state.MagTracks[std::size_t(trackNumber)];
    if (!slot)
        slot = defaultRecord(trackNumber);
    return *slot;
}

int ValidateMagTracks(DesignState &state)
{
    int replaced = 0;
    for (int t : {MagTrack::Iso1, MagTrack::Iso2, MagTrack::Iso3, MagTrack::Jis}) {
        auto &slot = state.MagTracks[std::size_t(t)];
        // Disabled tracks are passed over, so an inconsistent one keeps its cells.
        if (!slot || !slot->enabled || slot->isConsistent())
            continue;
        const std::int32_t enabled = slot->enabled;
        slot = defaultRecord(t);
        slot->enabled = enabled;
        ++replaced;
    }
    return replaced;
}

void SerializeMagTracks(Archive &ar, DesignState &state)
{
    if (ar.IsStoring()) {
        ensure(state);
        ArchiveWriter &w = ar.writer();
        w.writeU8(state.MagCoercivity);
        w.writeU8(state.MagMode);
        for (auto &t : state.MagTracks)
            t->Serialize(ar);
        return;
    }

    ArchiveReader &r = ar.reader();
    const ArchiveVersion version = r.fileVersion();
    // Both bytes are in the file whatever its version, so they are read even when their values go
    // unused; otherwise the track records would be read from the wrong place.
    const std::uint8_t coercivity = r.readU8();
    const std::uint8_t mode = r.readU8();
    if (version >= FirstOptionBytes) {
        state.MagCoercivity = coercivity;
        state.MagMode = mode;
    }
    bool failedRecord = false;
    for (int i = 0; i < MagTrack::Count; ++i) {
        OwnedPtr<MagTrackRecord> record = defaultRecord(i);
        record->Serialize(ar);
        if (!r.ok())
            return;
        failedRecord = failedRecord || record->cellCount == -1;
        state.MagTracks[std::size_t(i)] = std::move(record);
    }
    // Waits until all four records are read, since stopping earlier would leave the reader in the
    // middle of the section.
    if (failedRecord)
        ResetMagTracks(state);
    if (version < FirstOptionBytes) {
        // Runs after the reset above, whose default records are disabled and so give 0.
        const int derived = oldCoercivity(state);
        if (derived < 0)
            ResetMagTracks(state);
        state.MagCoercivity = std::uint8_t(std::max(derived, 0));
        state.MagMode = 0;
    }
}

} // namespace MagTracks
