// The object property pane refreshed over 500 selected texts (categories already
// built: the idle refresh) against a plain walk that reads the same properties of
// every object without comparing or showing them.

#include "properties/PaneContext.h"
#include "properties/PaneRows.h"
#include "properties/ui/CObjPropertiesPane.h"

#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"

#include "bench/common/GoalLine.h"
#include "bench/common/RatioReporter.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kObjects = 500;

class BenchContext : public PropertyPaneContext
{
public:
    const DesignState &design() const override { return state; }
    int currentSide() const override { return 0; }
    int sidePanels() const override { return 7; }
    bool backgroundEditing() const override { return false; }
    bool designOnly() const override { return false; }
    DesignState state;
};

BenchContext &context()
{
    static BenchContext c;
    return c;
}

std::vector<OwnedPtr<CWObj>> &objects()
{
    static std::vector<OwnedPtr<CWObj>> list;
    return list;
}

// Texts that agree on everything but their position, so every item is compared to the end.
void makeSelection()
{
    for (int i = 0; i < kObjects; ++i) {
        const RECT r{10 + i, 10, 300 + i, 100};
        objects().push_back(CreateCardObject(0, 1, 0, ObjectType::Text, r, LineSettings{(1u << 16), 0}, FillSettings{1, 0xFFFFFF, 0}));
        static_cast<CGTxt *>(objects().back()->element())->text = QStringLiteral("Jane Doe");
        context().state.SelectionList.push_back(objects().back().get());
    }
}

void BM_PlainWalk(benchmark::State &state)
{
    for (auto _ : state) {
        qint64 sum = 0;
        for (PaneRows::Group group : {PaneRows::Group::Common, PaneRows::Group::Text})
            for (const PaneRows::Line &line : PaneRows::linesOf(group))
                if (line.read)
                    for (const CWObj *obj : context().state.SelectionList) {
                        const PaneRows::Value v = line.read(*obj, 96);
                        sum += v.number + v.text.size() + v.font.height;
                    }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PaneRefresh(benchmark::State &state)
{
    CObjPropertiesPane pane(context());
    pane.setRepaintHook({});
    pane.RefreshFromSelection(1);
    for (auto _ : state)
        pane.RefreshFromSelection(0);
}

BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_PaneRefresh)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    makeSelection();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Processor);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.time("BM_PaneRefresh"), plain = reporter.time("BM_PlainWalk");
    if (ours > 0 && plain > 0)
        GoalLine::report(GoalLine::format("pane refresh over %d objects / plain walk", kObjects), ours / plain, 3);
    context().state.SelectionList.clear();
    objects().clear();
    benchmark::Shutdown();
    return GoalLine::exitCode();
}
