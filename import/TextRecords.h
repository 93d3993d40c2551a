#pragma once

// The rows of a text source as the text import keeps them: every cell's text in one
// buffer of UTF-16 units, each cell led by its length (one unit, two for a cell of
// 32,768 characters or more), and where each row begins. A row costs four bytes and a
// cell two beyond its text, so a file of millions of short lines is held in about twice
// its size, and letting it go is two frees, not one per cell.

#include <QList>
#include <QString>
#include <QStringList>

namespace TextRecordReader {

// The most fields a header line may have; a wider file is refused before anything is laid
// out (a first line read in pieces of 4,095 bytes never had more).
constexpr int kMaxHeaderFields = 4096;
// The most records (lines after the header) one import takes: five times the largest card
// databases the program is measured with, and what keeps every file up to the size limit
// within a small multiple of its size. Further lines are only counted.
constexpr qint64 kMaxRecords = 5'000'000;

} // namespace TextRecordReader

class TextRecords
{
public:
    qsizetype rowCount() const { return m_rowStarts.size(); }
    // The cells a row holds: the header's number at most, fewer on a shorter line.
    int cellCount(qsizetype row) const;
    // An index outside the rows or the row's cells gives an empty text.
    QString cell(qsizetype row, int column) const;
    QStringList row(qsizetype row) const;

    // The header's number of cells; a later row holds no more and may hold fewer.
    int headerCells() const { return rowCount() == 0 ? 0 : cellCount(0); }
    // A header wider than an import takes: only the header's first cells were kept and
    // no further line was read.
    bool headerTooWide() const { return headerFields > TextRecordReader::kMaxHeaderFields; }
    // More records than one import takes: those past the most were counted, not kept.
    bool tooManyRecords() const { return records > TextRecordReader::kMaxRecords; }

    // Building: a row begins, then its cells follow one by one.
    void beginRow();
    void appendCell(QStringView text);
    // A cell of ASCII bytes, widened in place.
    void appendAsciiCell(const char *bytes, qsizetype size);
    // The room left over from growing given back.
    void squeeze();
    // The texts' memory given back piece by piece, ahead of their going: a source of
    // hundreds of MB freed at once stops every thread that maps memory meanwhile. Only
    // on the way out: the records read as empty after it.
    void releasePages();

    // Every field of the first line, also those past kMaxHeaderFields, which are only counted.
    qint64 headerFields = 0;
    // The lines after the header, also those past kMaxRecords, which are only counted.
    qint64 records = 0;

private:
    qsizetype rowEnd(qsizetype row) const;
    void appendLength(qsizetype length);
    // The cell's length at `at`, and `at` moved to its first character.
    qsizetype readLength(qsizetype &at) const;

    QString m_units;
    QList<quint32> m_rowStarts;
};
