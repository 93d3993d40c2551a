#include "RecordPositions.h"

#include <algorithm>

RecordPositions::RecordPositions(const IndexSnapshot &snapshot)
{
    if (!snapshot || snapshot->empty())
        return;
    const auto [lowest, highest] = std::minmax_element(snapshot->begin(), snapshot->end());
    // The distance between the keys, taken modulo 2^64, is exact for any two int64 keys;
    // one more slot (the span) would wrap to 0 with keys at both ends of the range.
    const quint64 distance = quint64(*highest) - quint64(*lowest);
    // A table of at most four slots per record (and a small floor); beyond that the
    // keys are sparse enough for a hash to be the smaller one.
    if (distance < 4 * quint64(snapshot->size()) + 1024) {
        m_lowest = *lowest;
        m_byKey.assign(size_t(distance) + 1, -1);
        for (size_t p = 0; p < snapshot->size(); ++p)
            m_byKey[size_t(quint64((*snapshot)[p]) - quint64(m_lowest))] = int(p);
        return;
    }
    m_hash.reserve(qsizetype(snapshot->size()));
    for (size_t p = 0; p < snapshot->size(); ++p)
        m_hash.insert((*snapshot)[p], int(p));
}
