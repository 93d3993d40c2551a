// The thumbnail grid with 2,000 pictures of 2000 x 1500 pixels (JPEG files made in a
// temporary folder at the start): adding them all against reading their headers alone
// with Qt's reader; showing the first screen of faces with 2,000 pictures against
// decoding the faces of the cells in view with Qt's reader at their size on Qt's thread
// pool, and against the first screen with 40 pictures. Sides in turns, medians of the
// runs. Run offscreen: QT_QPA_PLATFORM=offscreen bench_properties_thumbnails

#include "properties/ui/CImageViewer.h"

#include "bench/common/BestTime.h"
#include "bench/common/GoalLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRunnable>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPictures = 2000;
constexpr int kFewPictures = 40;
constexpr int kRuns = 7;
// The grid's window and cells; the faces are 95 % of a cell.
const QSize kViewer(1000, 760);
const QSize kCell(238, 350);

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
    viewer->resize(kViewer);
    viewer->SetItemSize(kCell.width(), kCell.height());
    const QString path = folder().path() + u'/';
    for (int i = 0; i < count; ++i)
        viewer->AddImage(path, pictureName(i), pictureName(i), i + 1);
    return viewer;
}

qint64 readHeaders()
{
    qint64 pixels = 0;
    for (int i = 0; i < kPictures; ++i) {
        QImageReader reader(folder().filePath(pictureName(i)));
        pixels += reader.canRead() ? reader.size().width() : 0;
    }
    return pixels;
}

// The cells a grid of this window shows before any scrolling: whole columns of the
// width, rows down to the window's bottom edge.
int cellsInView()
{
    const int columns = kViewer.width() / (kCell.width() + 4);
    const int rows = (kViewer.height() - 4 + kCell.height() + 4 - 1) / (kCell.height() + 4);
    return columns * rows;
}

// The faces of the cells in view decoded at the face size by Qt's reader, one task each
// on Qt's pool, until all are there.
void decodeFacesInView()
{
    const QSize face(int(0.95f * float(kCell.width())), int(0.95f * float(kCell.height())));
    std::atomic<qint64> pixels{0};
    const int count = cellsInView();
    for (int i = 0; i < count; ++i) {
        QThreadPool::globalInstance()->start([i, face, &pixels] {
            QImageReader reader(folder().filePath(pictureName(i)));
            reader.setScaledSize(reader.size().scaled(face, Qt::KeepAspectRatio));
            pixels += reader.read().width();
        });
    }
    QThreadPool::globalInstance()->waitForDone();
}

void report(const char *what, double ours, double peer, double goal)
{
    GoalLine::report(what, ours / peer, goal, 2, GoalLine::format("[%.1f ms against %.1f ms]", ours * 1e3, peer * 1e3));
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

    std::unique_ptr<CImageViewer> viewer;
    const TimedSide adding{[&] { viewer = filledViewer(kPictures); }, {}, [&] { viewer.reset(); }};
    const TimedSide headers{[] { readHeaders(); }};
    const std::vector<double> add = medianSecondsOfSides({adding, headers}, kRuns);
    report("adding 2000 pictures / reading their headers", add[0], add[1], 2.0);

    // From showing the grid until the faces of every cell in view are on their buttons.
    const auto firstScreen = [&](int count) {
        return TimedSide{[&] {
                             viewer->show();
                             while (viewer->pendingFaces() > 0)
                                 QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                         },
                         [&viewer, count] { viewer = filledViewer(count); }, [&] { viewer.reset(); }};
    };
    const std::vector<double> screen = medianSecondsOfSides({firstScreen(kPictures), TimedSide{decodeFacesInView},
                                                             firstScreen(kFewPictures)},
                                                            kRuns);
    std::printf("(%d cells in view)\n", cellsInView());
    report("first screen of faces with 2000 pictures / Qt's reader decoding the faces in view", screen[0], screen[1],
           2.0);
    report("first screen of faces with 2000 pictures / with 40", screen[0], screen[2], 2.0);
    return GoalLine::exitCode();
}
