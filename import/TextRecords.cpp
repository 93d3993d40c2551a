/*
 * Packs rows of cells into one UTF-16 buffer and reads them back by walking it. A writer calls
 * beginRow, then appends each cell as a length followed by its text; a reader starts at the row's
 * offset and hops from length to length until rowEnd. No cell offsets are kept, so reaching a
 * column costs a step for each cell before it. The length format is known to appendLength and
 * readLength alone, and the two must change together.
 */
#include "TextRecords.h"

#include "foundation/SystemUtils.h"

namespace {

// A length below this takes one unit; a longer one two, the first with its high bit set.
constexpr qsizetype kShortLength = 0x8000;

} // namespace

qsizetype TextRecords::rowEnd(qsizetype row) const
{
    return row + 1 < m_rowStarts.size() ? qsizetype(m_rowStarts[row + 1]) : m_units.size();
}

qsizetype TextRecords::readLength(qsizetype &at) const
{
    const char16_t first = m_units[at++].unicode();
    if (first < kShortLength)
        return first;
    return (qsizetype(first & 0x7FFF) << 15) | qsizetype(m_units[at++].unicode());
}

// Past the short range the upper bits go first with the flag, then the low 15 bits: 40,000 is
// stored as 0x8001 and 7,232, and readLength gives back (1 << 15) | 7,232. A length must stay
// below 2^30, or its upper part would run into the flag bit.
void TextRecords::appendLength(qsizetype length)
{
    if (length < kShortLength) {
        m_units.append(QChar(char16_t(length)));
        return;
    }
    m_units.append(QChar(char16_t(kShortLength | (length >> 15))));
    m_units.append(QChar(char16_t(length & 0x7FFF)));
}

int TextRecords::cellCount(qsizetype row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    int cells = 0;
    const qsizetype end = rowEnd(row);
    for (qsizetype at = m_rowStarts[row]; at < end; ++cells)
        at += readLength(at);
    return cells;
}

QString TextRecords::cell(qsizetype row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return QString();
    const qsizetype end = rowEnd(row);
    qsizetype at = m_rowStarts[row];
    for (int c = 0; at < end; ++c) {
        const qsizetype length = readLength(at);
        if (c == column)
            return QString(m_units.constData() + at, length);
        at += length;
    }
    return QString();
}

QStringList TextRecords::row(qsizetype row) const
{
    QStringList cells;
    if (row < 0 || row >= rowCount())
        return cells;
    const qsizetype end = rowEnd(row);
    for (qsizetype at = m_rowStarts[row]; at < end;) {
        const qsizetype length = readLength(at);
        cells.append(QString(m_units.constData() + at, length));
        at += length;
    }
    return cells;
}

void TextRecords::beginRow()
{
    // Offsets are kept in 32 bits, so a row has to begin below 2^32 units.
    m_rowStarts.append(quint32(m_units.size()));
}

void TextRecords::appendCell(QStringView text)
{
    appendLength(text.size());
    m_units.append(text);
}

void TextRecords::appendAsciiCell(const char *bytes, qsizetype size)
{
    appendLength(size);
    // Taken after the length is written, so the text lands right behind it.
    const qsizetype at = m_units.size();
    m_units.resize(at + size);
    char16_t *to = reinterpret_cast<char16_t *>(m_units.data()) + at;
    for (qsizetype i = 0; i < size; ++i)
        to[i] = char16_t(static_cast<unsigned char>(bytes[i]));
}

void TextRecords::squeeze()
{
    m_units.squeeze();
    m_rowStarts.squeeze();
}

void TextRecords::releasePages()
{
    // A copy that shares the texts goes on reading them.
    if (m_units.isDetached())
        Utils::ReleasePagesInPieces(m_units.constData(), std::size_t(m_units.size()) * sizeof(QChar));
    if (m_rowStarts.isDetached())
        Utils::ReleasePagesInPieces(m_rowStarts.constData(), std::size_t(m_rowStarts.size()) * sizeof(quint32));
}
