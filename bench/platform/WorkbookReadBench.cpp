// Reading a 100,000-row by 10-column .xlsx cell by cell through XlsxWorkbook, against
// only unzipping its cell-holding parts (the sheet and its shared strings) and parsing
// them with pugixml. Prints the ratio (goal: within 2 times) and rows per second.

#include "platform/workbook/XlsxWorkbook.h"
#include "platform/workbook/XlsxWriter.h"
#include "platform/workbook/ZipPackage.h"

#include <QCoreApplication>

#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <map>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;

// Written once by our writer: a header row and record-like texts, mostly distinct.
const QByteArray &workbookBytes()
{
    static const QByteArray bytes = [] {
        XlsxWriter writer(QStringLiteral("Records"));
        for (int c = 1; c <= kColumns; ++c)
            (void)writer.setCell(c, 1, QStringLiteral("Field%1").arg(c));
        for (int r = 2; r <= kRows; ++r) {
            (void)writer.setCell(1, r, QString::number(r - 1));
            for (int c = 2; c <= kColumns; ++c)
                (void)writer.setCell(c, r, c % 3 ? QStringLiteral("Value %1 of field %2 \u00C9").arg(r).arg(c)
                                                 : QStringLiteral("Group %1").arg(r % 50));
        }
        return writer.toBytes().value();
    }();
    return bytes;
}

void BM_ReadCellByCell(benchmark::State &state)
{
    qint64 characters = 0;
    for (auto _ : state) {
        Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(workbookBytes());
        if (!book) {
            state.SkipWithError("load failed");
            break;
        }
        const XlsxSheet &sheet = *book->activeSheet();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                if (const XlsxCell *cell = sheet.cell(c, r))
                    characters += cell->text().size();
    }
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
        for (const QString &part : {QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/worksheets/sheet1.xml")}) {
            QByteArray xml = (*package)->read(part, qint64(1) << 30).value();
            pugi::xml_document document;
            document.load_buffer_inplace(xml.data(), size_t(xml.size()));
            nodes += document.document_element().last_child() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(nodes);
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ReadCellByCell)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_UnzipAndParseOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("workbook: %lld bytes\n", static_cast<long long>(workbookBytes().size()));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double read = reporter.time("BM_ReadCellByCell");
    const double raw = reporter.time("BM_UnzipAndParseOnly");
    if (read > 0 && raw > 0) {
        // Times are in the benchmarks' unit (milliseconds).
        std::printf("cell-by-cell read / unzip and parse = %.2f (goal: at most 2.00)\n", read / raw);
        std::printf("rows per second: %.0f\n", kRows / (read / 1000.0));
    }
    benchmark::Shutdown();
    return 0;
}
