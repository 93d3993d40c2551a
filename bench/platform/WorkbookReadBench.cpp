// Reading a 100,000-row by 10-column .xlsx through XlsxWorkbook and taking every cell's
// shown text, against only unzipping the same file's cell-holding parts (sheet, shared
// strings, styles) and parsing them with pugixml, measured side by side in one run.
// Prints the ratio (goal: at most 2) and rows per second.

#include "platform/workbook/XlsxWorkbook.h"
#include "platform/workbook/ZipPackage.h"

#include <QCoreApplication>

#include "bench/common/GoalLine.h"
#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>

namespace {

// Counts the header too: row 1 holds the field names and rows 2 to 100,000 hold 99,999 records.
constexpr int kRows = 100000;
constexpr int kColumns = 10;

// The columns of a record sheet as spreadsheet programs and scripts write them: plain
// numbers without a style, shared and inline strings, dates, amounts, a Japanese era
// date and a Korean time through their number formats.
const char styles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"3\">"
    "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"[$-411]ggge&quot;\xE5\xB9\xB4&quot;m&quot;\xE6\x9C\x88&quot;d&quot;\xE6\x97\xA5&quot;\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"[$-412]AM/PM h:mm\"/></numFmts>"
    "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\" applyNumberFormat=\"1\"/><xf numFmtId=\"4\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"165\" applyNumberFormat=\"1\"/><xf numFmtId=\"166\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";

// Columns count from 1, so 1 gives A and 10 gives J. A single letter is made, so this holds up to
// column 26.
QByteArray column(int c)
{
    return QByteArray(1, char('A' + c - 1));
}

// Written once, by hand, as a writer that leaves plain numbers unstyled writes it.
const QByteArray &workbookBytes()
{
    // Built on the first call and kept for the process. main makes that call when it prints the
    // size, before either benchmark runs, so generating the workbook is not timed and both sides
    // read the same bytes.
    static const QByteArray bytes = [] {
        QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        QByteArray strings;
        int stringCount = 0;
        // Returns the zero-based position of the text just appended, which a cell with t="s"
        // stores as its value. Nothing is deduplicated or XML-escaped: each call adds an entry,
        // and the text must be free of markup characters.
        auto sharedString = [&](const QByteArray &text) {
            strings += "<si><t>" + text + "</t></si>";
            return QByteArray::number(stringCount++);
        };
        sheet += "<row r=\"1\">";
        for (int c = 1; c <= kColumns; ++c)
            sheet += "<c r=\"" + column(c) + "1\" t=\"s\"><v>" + sharedString("Field" + QByteArray::number(c)) + "</v></c>";
        sheet += "</row>";
        // The positions are kept so that many rows can point at one entry. The ten headers took 0
        // to 9, so the groups get 10 to 59; row 52 uses groups[2], which is entry 12.
        QByteArray groups[50];
        for (int g = 0; g < 50; ++g)
            groups[g] = sharedString("Group " + QByteArray::number(g));
        for (int r = 2; r <= kRows; ++r) {
            const QByteArray row = QByteArray::number(r);
            // The attributes go straight after the closing quote of the cell reference, so a
            // non-empty one has to begin with a space.
            auto cell = [&](int c, const char *attributes, const QByteArray &value) {
                sheet += "<c r=\"" + column(c) + row + "\"" + attributes + "><v>" + value + "</v></c>";
            };
            // Day serials run from 20000 to 49999 and start over every 30,000 rows. Even with the
            // 12000 added below they stay at five digits, which QByteArray::number writes whole at
            // its default six significant digits.
            const double date = 20000 + r % 30000;
            sheet += "<row r=\"" + row + "\">";
            cell(1, "", QByteArray::number(100000 + r));
            // A new shared string for each row, so the table grows with the sheet to 100,059
            // entries.
            cell(2, " t=\"s\"", sharedString("Value " + row + " of field 2 \xC3\x89"));
            cell(3, " t=\"s\"", groups[r % 50]);
            // The s attribute is a zero-based index into cellXfs in styles: 2 selects format 164,
            // yyyy-mm-dd. Reordering the xf entries would change what these cells show.
            cell(4, " s=\"2\"", QByteArray::number(date));
            cell(5, " s=\"1\"", QByteArray::number(date + 7000));
            // Row 99,999 gives 1224987.75, which the default six digits would round; 17 digits
            // keep the exact double.
            cell(6, " s=\"3\"", QByteArray::number(r * 12.25, 'g', 17));
            cell(7, " s=\"4\"", QByteArray::number(date + 12000));
            // A time is a fraction of a day, here one minute per row: row 720 gives 0.5, noon, and
            // row 1440 wraps to midnight.
            cell(8, " s=\"5\"", QByteArray::number((r % 1440) / 1440.0, 'g', 17));
            // Written without the helper because an inline string carries its text in an is
            // element instead of v, and adds nothing to the shared table.
            sheet += "<c r=\"I" + row + "\" t=\"inlineStr\"><is><t>Note " + row + "</t></is></c>";
            cell(10, "", QByteArray::number(r / 8.0, 'g', 17));
            sheet += "</row>";
        }
        sheet += "</sheetData></worksheet>";
        ZipPackageWriter writer;
        writer.add(QStringLiteral("xl/workbook.xml"),
                   "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                   "<bookViews><workbookView/></bookViews><sheets><sheet name=\"Records\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        writer.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                   "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>");
        writer.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        writer.add(QStringLiteral("xl/sharedStrings.xml"),
                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + strings + "</sst>");
        writer.add(QStringLiteral("xl/styles.xml"), styles);
        return writer.finish().value();
    }();
    return bytes;
}

// Each iteration loads the workbook anew, so the time covers unzipping, parsing and formatting
// together, to be set against the bare unzip and parse.
void BM_ReadShownTexts(benchmark::State &state)
{
    qint64 characters = 0;
    for (auto _ : state) {
        Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(workbookBytes());
        if (!book) {
            state.SkipWithError("load failed");
            // SkipWithError does not end a range-for loop over the state by itself, so the break
            // is required.
            break;
        }
        const XlsxSheet &sheet = *book->activeSheet();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                if (const XlsxCell *cell = sheet.cell(c, r))
                    characters += sheet.shownText(*cell).size();
    }
    // Keeps the sum observable, so the compiler cannot drop the work that produced it.
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_UnzipAndParseOnly(benchmark::State &state)
{
    size_t nodes = 0;
    for (auto _ : state) {
        Result<std::shared_ptr<ZipPackage>> package = ZipPackage::open(workbookBytes());
        if (!package) {
            state.SkipWithError("unzip failed");
            break;
        }
        for (const QString &part : {QStringLiteral("xl/styles.xml"), QStringLiteral("xl/sharedStrings.xml"),
                                    QStringLiteral("xl/worksheets/sheet1.xml")}) {
            QByteArray xml = (*package)->read(part, qint64(1) << 30).value();
            pugi::xml_document document;
            // Parsing in place rewrites the buffer and leaves the document pointing into it. xml
            // is therefore not const and is declared before document, so that it is destroyed
            // after it.
            document.load_buffer_inplace(xml.data(), size_t(xml.size()));
            nodes += document.document_element().last_child() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(nodes);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Processor time, not wall time: the machine is shared, and both sides run on one thread.
BENCHMARK(BM_ReadShownTexts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// main looks both results up by these function names, so renaming one means changing its string
// there.
BENCHMARK(BM_UnzipAndParseOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("workbook: %lld bytes\n", static_cast<long long>(workbookBytes().size()));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Processor);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double read = reporter.time("BM_ReadShownTexts");
    const double raw = reporter.time("BM_UnzipAndParseOnly");
    // The ratio needs both times; without this check a missing one could end up as the divisor. As
    // an example of the rate, a read of 500 ms gives 200,000 rows a second.
    if (read > 0 && raw > 0) {
        // Times are in the benchmarks' unit (milliseconds).
        GoalLine::report("workbook read with every shown text / unzip and XML parse", read / raw, 2, 2,
                         GoalLine::format("[%.0f rows a second]", kRows / (read / 1000.0)));
    }
    benchmark::Shutdown();
    return GoalLine::exitCode();
}
