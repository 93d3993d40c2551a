#pragma once

// Where each record of an index snapshot sits: INDEX_ -> snapshot position. Card keys
// are integer primary keys, mostly dense, so the positions are a table over the key
// range (one pass over the snapshot, no hashing); keys spread far apart fall back to a
// hash. Built for one snapshot and shared read-only with the readers that took it.

#include "RecordWindowData.h"

#include <QHash>

#include <vector>

class RecordPositions
{
public:
    explicit RecordPositions(const IndexSnapshot &snapshot);

    // The key's position in the snapshot, -1 when it is not there.
    int of(qint64 key) const
    {
        if (!m_byKey.empty()) {
            const quint64 slot = quint64(key) - quint64(m_lowest);
            return slot < m_byKey.size() ? m_byKey[slot] : -1;
        }
        return m_hash.value(key, -1);
    }

private:
    qint64 m_lowest = 0;
    std::vector<int> m_byKey; // by key - lowest; -1 for keys the snapshot lacks
    QHash<qint64, int> m_hash;
};
