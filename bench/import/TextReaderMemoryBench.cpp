// The text import's reader given sources no list of records looks like, and one that is
// an ordinary list of records at its largest: the most memory the reading took above what
// the process held before, and how long it took. One line of 500 MB (one value without a
// comma; short fields, a header far wider than an import takes, whose fields are only
// counted) against the file's size; many short lines (ten million one-letter lines, 50 MB
// of empty lines) and 500 MB of ten-field rows against three times the file's size and
// 100 MB. Then the workbook reader given a small .xlsx of many small cells (600,000 rows
// of 50 one-digit cells), against 300 MB. The peak is the kernel's (VmHWM, reset before
// each read). Run: bench_text_reader_memory

#include "import/ExcelSheetReader.h"
#include "import/TextRecordReader.h"

#include "platform/workbook/ZipPackage.h"

#include "bench/common/GoalLine.h"
#include "bench/common/PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr double kMB = 1e6;

// A file of `bytes` bytes made of the blocks `block` gives (the one of number n), then
// the tail.
bool writeSource(const QString &path, qint64 bytes, const std::function<QByteArray(qint64 n)> &block,
                 const QByteArray &tail = QByteArray())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 written = 0;
    for (qint64 n = 0; written < bytes; ++n) {
        const QByteArray part = block(n);
        const qint64 size = std::min<qint64>(part.size(), bytes - written);
        if (file.write(part.constData(), size) != size)
            return false;
        written += size;
    }
    return file.write(tail) == tail.size();
}

// Repeats a unit to about a MB: one block of a source made of that unit.
QByteArray repeatedBlock(const QByteArray &unit)
{
    return unit.repeated(std::max<qsizetype>(1, (1 << 20) / unit.size()));
}

// Ten fields as a card list has them, the numbers counting on from the block's first row.
QByteArray recordRows(qint64 block)
{
    QByteArray rows;
    rows.reserve((1 << 20) + 256);
    for (qint64 r = block * 9000; rows.size() < (1 << 20) - 200; ++r)
        rows += QByteArray::number(r).rightJustified(7, '0') + ",Kim Min-jun " + QByteArray::number(r % 997)
                + ",Seoul Office,Department of Records,Clerk,2024-03-01,+82-2-555-0100,staff"
                + QByteArray::number(r) + "@example.com,ACTIVE,Card holder\n";
    return rows;
}

QString outcomeOf(const Result<TextRecords> &read)
{
    if (!read.ok())
        return QStringLiteral("refused: ") + read.message();
    if (read->headerTooWide())
        return QStringLiteral("refused, %1 header fields").arg(read->headerFields);
    if (read->tooManyRecords())
        return QStringLiteral("refused, %1 records (at most %2)").arg(read->records).arg(TextRecordReader::kMaxRecords);
    return QStringLiteral("read, %1 records").arg(read->records);
}

struct Source
{
    const char *what;
    qint64 bytes;
    std::function<QByteArray(qint64)> block;
    QByteArray tail;
    bool againstSize; // the goal: at most twice the size; else three times the size and 100 MB
};

// A sheet of `rows` rows of `columns` one-digit cells in an .xlsx package; with the
// dimension written before the cells or without one.
QByteArray manySmallCells(int rows, int columns, bool dimension)
{
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (dimension)
        sheet += "<dimension ref=\"A1:AX" + QByteArray::number(rows) + "\"/>";
    sheet += "<sheetData>";
    const QByteArray cells = QByteArray("<c><v>7</v></c>").repeated(columns);
    sheet.reserve(qsizetype(rows) * (cells.size() + 32) + 64);
    for (int r = 1; r <= rows; ++r)
        sheet += "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
    sheet += "</sheetData></worksheet>";
    ZipPackageWriter writer;
    writer.add(QStringLiteral("[Content_Types].xml"),
               "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    writer.add(QStringLiteral("xl/workbook.xml"),
               "<workbook xmlns:r=\"r\"><bookViews><workbookView/></bookViews>"
               "<sheets><sheet name=\"Cards\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    writer.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
               "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "</Relationships>");
    writer.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    sheet.clear();
    sheet.squeeze();
    return writer.finish().value();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    constexpr qint64 kOneLine = qint64(500) * 1000 * 1000;
    const Source sources[] = {
        {"one line of 500 MB (one value)", kOneLine, [](qint64) { return repeatedBlock("abcdefghij"); }, "\n", true},
        {"one line of 500 MB (short fields)", kOneLine, [](qint64) { return repeatedBlock("abcd,"); }, "\n", true},
        {"10,485,761 one-letter lines (20 MB)", qint64(10'485'761) * 2, [](qint64) { return repeatedBlock("x\n"); },
         QByteArray(), false},
        {"50 MB of empty lines", qint64(50) << 20, [](qint64) { return repeatedBlock("\n"); }, QByteArray(), false},
        {"500 MB of ten-field rows", kOneLine, recordRows, QByteArray(), false},
    };
    const QString path = folder.filePath(QStringLiteral("source.csv"));
    for (const Source &source : sources) {
        if (!writeSource(path, source.bytes, source.block, source.tail)) {
            std::printf("the source could not be written\n");
            return 1;
        }
        const double size = double(QFile(path).size());
        QString outcome;
        const PeakMemory::Peak peak = PeakMemory::measure([&] { outcome = outcomeOf(TextRecordReader::readFile(path)); });
        QFile::remove(path);
        const std::string detail =
            GoalLine::format("[%.0f MB above the %.0f MB held before, %.1f s; %s]", peak.grownBytes / kMB,
                             double(peak.beforeKb) * 1024.0 / kMB, peak.seconds, qPrintable(outcome));
        if (source.againstSize)
            GoalLine::report(GoalLine::format("peak memory reading a text source of %s / the file's size", source.what),
                             peak.grownBytes / size, 2, 2, detail);
        else
            GoalLine::report(GoalLine::format("peak memory reading a text source of %s / (3 x the file's size + 100 MB)",
                                              source.what),
                             peak.grownBytes / (3 * size + 100 * kMB), 1, 2, detail);
    }

    const struct
    {
        const char *what;
        bool dimension;
    } sheets[] = {
        {"its dimension written", true},
        {"no dimension: its cells counted", false},
    };
    const QString workbookPath = folder.filePath(QStringLiteral("cells.xlsx"));
    for (const auto &sheet : sheets) {
        {
            QFile file(workbookPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(manySmallCells(600'000, 50, sheet.dimension)) <= 0) {
                std::printf("the workbook could not be written\n");
                return 1;
            }
        }
        const double size = double(QFile(workbookPath).size());
        QString outcome;
        const PeakMemory::Peak peak = PeakMemory::measure([&] {
            Result<ExcelWorkbookFile> book = ExcelWorkbookFile::load(workbookPath);
            if (!book) {
                outcome = QStringLiteral("not loaded: ") + book.message();
                return;
            }
            const Result<ExcelTextTable> table = book->readSheet(0);
            outcome = table ? QStringLiteral("shown, %1 rows").arg(table->rowCount())
                            : QStringLiteral("refused: ") + table.message();
        });
        GoalLine::report(
            GoalLine::format("peak memory refusing a sheet of 600,000 rows of 50 one-digit cells (%s) / 300 MB",
                             sheet.what),
            peak.grownBytes / (300 * kMB), 1, 2,
            GoalLine::format("[%.1f MB .xlsx, %.0f MB above the %.0f MB held before, %.1f s; %s]", size / kMB,
                             peak.grownBytes / kMB, double(peak.beforeKb) * 1024.0 / kMB, peak.seconds,
                             qPrintable(outcome)));
    }
    return GoalLine::exitCode();
}
