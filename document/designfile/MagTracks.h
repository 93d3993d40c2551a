#pragma once

// The design's magnetic section: the two option bytes and the four track records
// (JIS, ISO 1, ISO 2, ISO 3) kept in the design state.

class Archive;
class DesignState;
class MagTrackRecord;

namespace MagTracks {

// Destroys the four records and makes the defaults; both option bytes become 0.
void ResetMagTracks(DesignState &state);
// Makes the default records where a design state has none yet.
void ensure(DesignState &state);
// Replaces every enabled record that is inconsistent by a default record of its track
// (keeping only its enabled value); returns how many were replaced.
int ValidateMagTracks(DesignState &state);
// The option bytes and the four records, by the archive's file version. Reading a
// record that failed to load resets all four; files of 1.0.15 and older derive the
// coercivity from their tracks.
void SerializeMagTracks(Archive &ar, DesignState &state);

// The record of a track 0-3 (made with its defaults when missing).
MagTrackRecord &track(DesignState &state, int trackNumber);

} // namespace MagTracks
