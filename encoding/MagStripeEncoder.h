#pragma once

// Writes a queued card's magnetic stripe during print: builds each track from the
// magnetic layout and the job's values, writes the tracks through the printer's SDK
// table, reads them back and compares, with passes by coercivity. One writer for the
// families of the VantaComm2 library, one for the modular VANTA60.
//
// The writers run on the print worker thread. What they need of the print engine is
// the narrow MagStripeStation; the Retry question goes through the prompt service.

#include "MsInfo.h"

#include "simulators/printersdk/SdkTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class VantaComm2Table;
class VantaComm60Table;

// The print engine as the track writers see it.
struct MagStripeStation
{
    VantaComm2Table *comm2 = nullptr;
    VantaComm60Table *comm60 = nullptr;
    int deviceType = 0;
    int designDeviceType = 0;     // the design's device type (7: the laser module reads)
    uint8_t magneticModule = 0;   // 0 outside the VANTA60 family
    uint8_t *cardModule = nullptr; // where the card is; follows successful moves
    std::recursive_mutex *sdkMutex = nullptr;
    std::function<void(int)> sleepMs;
    // Takes the main window's wait cursor down before a question.
    std::function<void()> busyOff;
};

namespace MagStripe {

// A failed move, full buffers on all four tracks, a failed buffer set-up, a coercivity
// or bit-mode track the printer cannot take, or a read-back difference.
constexpr SdkResult EncodingFailed = SdkResult(0x80000018);

// The ISO track lengths and the JIS track's, by position in MsInfo (ISO 1, 2, 3, JIS).
constexpr int TrackLengths[4] = {76, 37, 104, 69};
// Track ids and masks by position.
constexpr int TrackIds[4] = {1, 2, 3, 4};
constexpr int TrackMasks[4] = {1, 2, 4, 8};

using JobValues = std::vector<std::pair<QString, QString>>;

// The track text for a card: the layout's text with each group bound to a field the job
// has filled with the job's value, padded to the group with the fill character ('0' on
// tracks 2 and 3, a blank on the others, when the track has no fill). Track 1 values
// are upper-cased; blanks in track 2 and 3 values become '0'. Cut at the track length.
QString GetTrackValue(const MagTrackRecord &track, const JobValues &values);

// A job's value that an enabled track cannot hold: the field, its value and the first
// character the track refuses. Writing it would fail at the read-back with no word of
// why; the print engine refuses the card before its stripe is written.
struct UnwritableValue
{
    QString field;
    QString value;
    int trackNumber = 0;
    QChar character;
};
std::optional<UnwritableValue> FindUnwritableValue(const MsInfo &info, const JobValues &values);

// The bytes of an ISO track for the VantaComm2 writer, into buffer (length bytes, zero
// filled): the text in the ANSI code page, or in bit mode its '0'/'1' characters packed
// eight to a byte, most significant bit first, as upper-case hexadecimal text. False
// when a bit-mode text is longer than the printer allows at the density, or does not
// fit the buffer as hexadecimal text.
bool BuildTrackBuffer(MagStripeStation &station, const QString &text, int density, bool bitMode, QByteArray &buffer);

// The JIS track read back from the card holds what was written: an empty or shorter
// read-back is a failed verification, never a pass (the printer may drop trailing
// blanks only).
bool jisReadBackMatches(const QString &written, const QString &read);

// Two characters a byte ('0'-'9', 'A'-'F'; any other counts as 0), one blank between
// pairs allowed; stops at the end of the text or after count bytes. The byte count.
int HexPairsToBytes(QStringView text, int count, uint8_t *bytes);

// The writers: 0 or the failure (EncodingFailed or an SDK result).
SdkResult Vanta_MS_Encoding_QueueType(MagStripeStation &station, const MsInfo &info, const JobValues &values);
SdkResult Vanta60_MS_Encoding_QueueType(MagStripeStation &station, const MsInfo &info, const JobValues &values);

} // namespace MagStripe
