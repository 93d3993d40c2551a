// The thumbnail grid with 2,000 pictures of 2000 x 1500 pixels (JPEG files made in a
// temporary folder at the start): adding them all against reading their headers
// alone, and showing the first screen of faces with 2,000 pictures against 40.

#include "properties/ui/CImageViewer.h"

#include "bench/common/RatioReporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPictures = 2000;
constexpr int kFewPictures = 40;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString pictureName(int i)
{
    return QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
}

// One picture with gradients and shapes, so the decoder has real work, copied under
// every name.
bool makePictures()
{
    QImage picture(2000, 1500, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 2000, 1500);
    gradient.setColorAt(0, QColor(40, 80, 160));
    gradient.setColorAt(1, QColor(230, 200, 150));
    painter.fillRect(picture.rect(), gradient);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(i * 9, 160, 220));
        painter.drawEllipse(QPoint(50 * i, 37 * i), 120 + i, 90 + i);
    }
    painter.end();
    const QString first = folder().filePath(pictureName(0));
    if (!picture.save(first, "JPEG", 90))
        return false;
    for (int i = 1; i < kPictures; ++i) {
        if (!QFile::copy(first, folder().filePath(pictureName(i))))
            return false;
    }
    return true;
}

std::unique_ptr<CImageViewer> filledViewer(int count)
{
    auto viewer = std::make_unique<CImageViewer>();
    viewer->resize(1000, 760);
    viewer->SetItemSize(238, 350);
    const QString path = folder().path() + u'/';
    for (int i = 0; i < count; ++i)
        viewer->AddImage(path, pictureName(i), pictureName(i), i + 1);
    return viewer;
}

void BM_ReadHeaders(benchmark::State &state)
{
    for (auto _ : state) {
        qint64 pixels = 0;
        for (int i = 0; i < kPictures; ++i) {
            QImageReader reader(folder().filePath(pictureName(i)));
            pixels += reader.canRead() ? reader.size().width() : 0;
        }
        benchmark::DoNotOptimize(pixels);
    }
}

void BM_AddPictures(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<CImageViewer> viewer = filledViewer(kPictures);
        state.PauseTiming();
        viewer.reset();
        state.ResumeTiming();
    }
}

// From showing the grid until the faces of every cell in view are on their buttons.
void BM_ShowFirstScreen(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CImageViewer> viewer = filledViewer(int(state.range(0)));
        state.ResumeTiming();
        viewer->show();
        while (viewer->pendingFaces() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.PauseTiming();
        viewer.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReadHeaders)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_AddPictures)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ShowFirstScreen)->Arg(kFewPictures)->Arg(kPictures)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void report(const char *what, double ours, double plain, double goal)
{
    if (ours > 0 && plain > 0)
        std::printf("%s = %.2f (goal: at most %.2f)\n", what, ours / plain, goal);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!folder().isValid() || !makePictures()) {
        std::fprintf(stderr, "could not write the pictures into %s\n", qPrintable(folder().path()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report("adding 2000 pictures / reading their headers", reporter.time("BM_AddPictures"),
           reporter.time("BM_ReadHeaders"), 2.0);
    report("first screen of faces with 2000 pictures / with 40", reporter.time("BM_ShowFirstScreen/2000"),
           reporter.time("BM_ShowFirstScreen/40"), 2.0);
    benchmark::Shutdown();
    return 0;
}
