/*
 * Snapshots a design's stripe options and its four tracks in TrackOrder sequence, so each position
 * matches the header's order.
 */
#include "MsInfo.h"

#include "document/DesignState.h"
#include "document/designfile/MagTracks.h"

MsInfo MsInfo::fromDesign(DesignState &design)
{
    MsInfo info;
    info.bitMode = design.MagMode;
    info.coercivity = design.MagCoercivity;
    for (std::size_t i = 0; i < TrackOrder.size(); ++i)
        info.tracks[i] = MagTracks::track(design, TrackOrder[i]);
    return info;
}
