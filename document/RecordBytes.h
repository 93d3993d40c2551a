#pragma once

// Little-endian fields of clipboard records and UTF-16 strings of stored records:
// written field by field, never copied from memory, so written bytes never depend on
// stale memory behind a terminator.

#include "platform/archive/ArchiveReader.h"
#include "platform/archive/ArchiveWriter.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace RecordBytes {

inline void putU8(std::uint8_t *at, std::uint8_t v) { at[0] = v; }

inline void putU16(std::uint8_t *at, std::uint16_t v)
{
    at[0] = std::uint8_t(v & 0xFF);
    at[1] = std::uint8_t(v >> 8);
}

inline void putI32(std::uint8_t *at, std::int32_t v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t((u >> (8 * i)) & 0xFF);
}

// The text's units followed by one zero unit; returns the bytes written.
inline int putUtf16z(std::uint8_t *at, QStringView text)
{
    int n = 0;
    for (QChar c : text) {
        putU16(at + n, c.unicode());
        n += 2;
    }
    putU16(at + n, 0);
    return n + 2;
}

// A fixed field of `units` UTF-16 units: the text (cut to units - 1 when
// terminated) and zeros behind it.
inline void putFixedUtf16(std::uint8_t *at, QStringView text, int units)
{
    for (int i = 0; i < units; ++i)
        putU16(at + 2 * i, i < text.size() && i < units - 1 ? text[i].unicode() : 0);
}

// The text cut to fit a field of `units` units with its terminator.
inline QString cutToField(const QString &text, int units)
{
    return text.size() < units ? text : text.left(units - 1);
}

inline void writeFixedUtf16(ArchiveWriter &w, QStringView text, int units)
{
    for (int i = 0; i < units; ++i)
        w.writeU16(i < text.size() && i < units - 1 ? text[i].unicode() : 0);
}

// A fixed field: the units up to the first zero (the rest is read and dropped).
inline QString readFixedUtf16(ArchiveReader &r, int units)
{
    QString text;
    bool ended = false;
    for (int i = 0; i < units; ++i) {
        const std::uint16_t u = r.readU16();
        if (u == 0)
            ended = true;
        else if (!ended)
            text.append(QChar(u));
    }
    return text;
}

inline void writeUtf16(ArchiveWriter &w, QStringView text)
{
    for (QChar c : text)
        w.writeU16(c.unicode());
}

// n UTF-16 units without terminator; a count the remaining bytes cannot hold is a
// format error before anything is allocated.
inline QString readUtf16(ArchiveReader &r, std::int64_t n)
{
    if (n < 0 || n * 2 > r.remaining()) {
        r.fail(QStringLiteral("A stored text is longer than the file."));
        return {};
    }
    QString text;
    text.reserve(int(n));
    for (std::int64_t i = 0; i < n; ++i)
        text.append(QChar(r.readU16()));
    return text;
}

} // namespace RecordBytes
