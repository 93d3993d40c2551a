// Scrolling a record grid of 1,000,000 records page by page, each page painted offscreen,
// against the same grid over a model that answers one constant text for every cell (goal:
// the record grid within 1.5 times). The record grid gets its windows as the loader hands
// them over; reading them is the loader's work and not timed. Also printed: the time to
// give the grid 1,000,000 rows and the record model's bytes per row.

#include "bench/common/GoalLine.h"

#include "database/ui/RecordGridModel.h"

#include "foundation/controls/ui/SpreadList.h"


#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int kRecords = 1000000;
constexpr int kPages = 400;
constexpr int kWindow = 50;
constexpr int kRuns = 3;

// Every cell the same text; the header rows and number column as the record grid has them.
class ConstantTextModel : public FlexGridModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kRecords + 2; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == FlexGrid::PictureAlignmentRole)
            return int(FlexGrid::AlignCenterCenter);
        return role == Qt::DisplayRole ? QVariant(m_text) : QVariant();
    }
    bool resizeGrid(int, int) override { return false; }
    void clearCells() override {}

private:
    const QString m_text = QStringLiteral("Constant");
};

QList<RecordGridColumn> recordColumns()
{
    QList<RecordGridColumn> columns{{QStringLiteral("VDZ"), {}, QStringLiteral("DB"), 10, false, 700},
                                    {{}, QStringLiteral("PRTMARK"), QStringLiteral("PRTMARK"), 10, true, 2000},
                                    {{}, QStringLiteral("PRTINFO"), QStringLiteral("PRTINFO"), 10, true, 2000}};
    for (const QString &name : {QStringLiteral("NAME"), QStringLiteral("DEPARTMENT"), QStringLiteral("NUMBER")})
        columns.append({name, name, name, 10, false, 2000});
    return columns;
}

RecordWindowData windowAt(const IndexSnapshot &snapshot, int begin)
{
    RecordWindowData window;
    window.begin = begin;
    window.columns = {QStringLiteral("INDEX_"), QStringLiteral("PRTMARK"), QStringLiteral("PRTINFO"),
                      QStringLiteral("NAME"), QStringLiteral("DEPARTMENT"), QStringLiteral("NUMBER")};
    for (int i = 0; i < kWindow && begin + i < int(snapshot->size()); ++i) {
        const qint64 key = (*snapshot)[size_t(begin + i)];
        window.keys.append(key);
        window.rows.append({QString::number(key), (key % 3 == 0) ? QStringLiteral("*") : QString(), QString(),
                            QStringLiteral("Name %1").arg(key), QStringLiteral("Department %1").arg(key % 40),
                            QStringLiteral("%1").arg(key, 8, 10, QLatin1Char('0'))});
    }
    return window;
}

void shapeGrid(SpreadList &grid)
{
    grid.setFixedRows(2);
    grid.setFixedCols(1);
    grid.setRowHeight(-1, 1200);
    grid.setRowHeight(0, 300);
    grid.setRowHeight(1, 300);
    for (int col = 0; col < grid.cols(); ++col) {
        grid.setColWidth(col, col == 0 ? 700 : 2000);
        grid.setColHidden(col, col == 1 || col == 2);
        grid.setColAlignment(col, FlexGrid::AlignCenterCenter);
    }
    grid.resize(900, 700);
    grid.show();
    QCoreApplication::processEvents();
}

// Pages down from the first record; before painting a page the record grid is handed the
// window the loader would read for its top row.
double scrollSeconds(SpreadList &grid, const std::function<void(int top)> &beforePaint)
{
    QImage canvas(grid.viewport()->size(), QImage::Format_RGB32);
    const int pageRows = std::max(1, grid.viewport()->height() / grid.toPixels(1200));
    const auto start = std::chrono::steady_clock::now();
    for (int page = 0; page < kPages; ++page) {
        const int top = 2 + page * pageRows;
        grid.setTopRow(top);
        beforePaint(top);
        QPainter painter(&canvas);
        grid.viewport()->render(&painter);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto keys = std::make_shared<std::vector<qint64>>(size_t(kRecords));
    for (int i = 0; i < kRecords; ++i)
        (*keys)[size_t(i)] = kRecords - i; // a descending sort
    const IndexSnapshot snapshot = keys;

    SpreadList recordGrid;
    RecordGridModel recordModel;
    recordModel.setPauseMs(3600 * 1000); // the windows come from this loop
    recordModel.setColumns(recordColumns());
    recordGrid.setGridModel(&recordModel);
    const auto setStart = std::chrono::steady_clock::now();
    recordModel.setRecords(snapshot, kRecords + 2);
    shapeGrid(recordGrid);
    const double setSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - setStart).count();

    // The windows the loader would hand over, read before the clock runs.
    std::map<int, RecordWindowData> windows;
    const int pageRows = std::max(1, recordGrid.viewport()->height() / recordGrid.toPixels(1200));
    int windowEnd = 0;
    for (int page = 0; page < kPages; ++page) {
        const int top = 2 + page * pageRows;
        if (top + pageRows > windowEnd) {
            const int begin = std::clamp(top - 2, 0, kRecords - kWindow);
            windows[top] = windowAt(snapshot, begin);
            windowEnd = begin + kWindow + 2;
        }
    }
    const auto handOver = [&](int top) {
        const auto found = windows.find(top);
        if (found != windows.end())
            recordModel.showWindow(found->second, {});
    };

    SpreadList constantGrid;
    ConstantTextModel constantModel;
    constantGrid.setGridModel(&constantModel);
    shapeGrid(constantGrid);

    double recordBest = 1e30;
    double constantBest = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        recordModel.showWindow({}, {});
        recordBest = std::min(recordBest, scrollSeconds(recordGrid, handOver));
        constantBest = std::min(constantBest, scrollSeconds(constantGrid, [](int) {}));
    }

    GoalLine::report(GoalLine::format("record grid scrolling %d pages / constant-text grid", kPages),
                     recordBest / constantBest, 1.5, 2,
                     GoalLine::format("[record grid %.1f ms, constant-text grid %.1f ms]", recordBest * 1000,
                                      constantBest * 1000));
    // The grid is given its rows on the window thread when a project opens or a sort ends.
    GoalLine::report("giving the record grid 1,000,000 rows, ms", setSeconds * 1000, 100, 1);
    GoalLine::report("record model bytes per row (the index snapshot, 8 per row, is shared)",
                     recordModel.bytesPerRow(), 1, 1);
    return GoalLine::exitCode();
}
