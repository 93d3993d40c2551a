// Any record values on a magnetic track laid out from the input (fixed characters and
// groups bound to fields): the track text is never longer than its track, and its
// bytes for the printer fit the track's buffer.

#include "document/designfile/MagTrackRecord.h"
#include "encoding/MagStripeEncoder.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Reads the input front to back; 0 once it is used up.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    QString text()
    {
        const size_t length = std::min<size_t>(byte(), m_size - m_at);
        const QString value = QString::fromUtf8(reinterpret_cast<const char *>(m_data + m_at), qsizetype(length));
        m_at += length;
        return value;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input(data, size);
    const int position = input.byte() % 4; // ISO 1, 2, 3, JIS
    const int trackNumbers[4] = {MagTrack::Iso1, MagTrack::Iso2, MagTrack::Iso3, MagTrack::Jis};
    const int length = MagStripe::TrackLengths[position];
    MagTrackRecord track(trackNumbers[position], 1 + input.byte() % length);
    track.enabled = 1;
    track.fillFlag = input.byte() % 2;
    track.fillCharacter = input.byte();

    const int fieldCount = 1 + input.byte() % 3;
    for (int id = 0; id < fieldCount; ++id)
        track.fieldCopies.emplace_back(id, QStringLiteral("F%1").arg(id));
    // Consecutive groups over the cells: a fixed character or a group bound to a field.
    track.cells.clear();
    for (int index = 0; index < track.cellCount;) {
        const uint8_t kind = input.byte();
        const int groupLength = std::min(1 + kind / 8 % 16, track.cellCount - index);
        const int fieldId = kind % 4 < fieldCount ? kind % 4 : -1;
        const uint16_t character = u'0' + kind % 43;
        for (int cell = 0; cell < groupLength; ++cell) {
            _tagMagCellInfoProperty property;
            property.index = uint16_t(index + cell);
            property.groupStart = uint16_t(index);
            property.groupLength = uint16_t(groupLength);
            property.fieldId = cell == 0 ? fieldId : -1;
            property.character = fieldId < 0 ? character : 0;
            track.cells.push_back(property);
        }
        index += groupLength;
    }

    MagStripe::JobValues values;
    for (int id = 0; id < fieldCount; ++id)
        values.emplace_back(QStringLiteral("F%1").arg(id), input.text());

    const QString text = MagStripe::GetTrackValue(track, values);
    if (text.size() > length)
        std::abort();
    MagStripeStation station;
    QByteArray buffer(length, '\x55');
    if (!MagStripe::BuildTrackBuffer(station, text, 210, false, buffer) || buffer.size() != length)
        std::abort();
    uint8_t bytes[64];
    if (MagStripe::HexPairsToBytes(text, int(sizeof bytes), bytes) > int(sizeof bytes))
        std::abort();
    return 0;
}
