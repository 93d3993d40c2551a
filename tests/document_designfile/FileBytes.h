#pragma once

// Design-file bytes written out by hand, little-endian, field by field.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct FileBytes {
    QByteArray data;
    FileBytes &u8(int v)
    {
        data.append(char(v));
        return *this;
    }
    FileBytes &u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    FileBytes &i32(std::int64_t v) { return u16(int(v & 0xFFFF)).u16(int((v >> 16) & 0xFFFF)); }
    FileBytes &zeros(qsizetype n)
    {
        data.append(n, '\0');
        return *this;
    }
    FileBytes &ascii(const char *s)
    {
        data.append(s);
        return *this;
    }
    FileBytes &raw(const QByteArray &bytes)
    {
        data.append(bytes);
        return *this;
    }
    // A fixed field of `units` UTF-16 units: the text, then zeros.
    FileBytes &fixed(const QString &s, int units)
    {
        for (QChar c : s)
            u16(c.unicode());
        return zeros(2 * (units - s.size()));
    }
};
