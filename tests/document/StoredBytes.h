#pragma once

// Stored fields written out by hand, little-endian, for byte comparisons.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct StoredBytes {
    QByteArray data;
    StoredBytes &u8(int v)
    {
        data.append(char(v));
        return *this;
    }
    StoredBytes &u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    StoredBytes &i32(std::int64_t v) { return u16(int(v & 0xFFFF)).u16(int((v >> 16) & 0xFFFF)); }
    StoredBytes &zeros(int n)
    {
        data.append(n, '\0');
        return *this;
    }
    StoredBytes &raw(const QByteArray &bytes)
    {
        data.append(bytes);
        return *this;
    }
    // UTF-16 units without terminator.
    StoredBytes &utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    // A fixed field of `units` units: the text, then zeros.
    StoredBytes &fixed(const QString &s, int units) { return utf16(s).zeros(2 * (units - int(s.size()))); }
    StoredBytes &append(const StoredBytes &other)
    {
        data.append(other.data);
        return *this;
    }
};
