#pragma once

// The magnetic stripe set-up a print engine gets for a run: the document's bit mode and
// coercivity and copies of its four tracks, in the order ISO 1, ISO 2, ISO 3, JIS
// (the design file keeps another order).

#include "document/designfile/MagTrackRecord.h"

#include <array>
#include <cstdint>

class DesignState;

struct MsInfo
{
    int32_t bitMode = 0;
    int32_t coercivity = 0;
    std::array<MagTrackRecord, 4> tracks{
        MagTrackRecord(MagTrack::Iso1, MagTrack::DefaultCellCounts[MagTrack::Iso1]),
        MagTrackRecord(MagTrack::Iso2, MagTrack::DefaultCellCounts[MagTrack::Iso2]),
        MagTrackRecord(MagTrack::Iso3, MagTrack::DefaultCellCounts[MagTrack::Iso3]),
        MagTrackRecord(MagTrack::Jis, MagTrack::DefaultCellCounts[MagTrack::Jis]),
    };

    // The track number each position holds.
    static constexpr std::array<int, 4> TrackOrder{MagTrack::Iso1, MagTrack::Iso2, MagTrack::Iso3, MagTrack::Jis};

    // The design's option bytes, widened, and copies of its tracks (made with their
    // defaults where the design has none yet).
    static MsInfo fromDesign(DesignState &design);
};
