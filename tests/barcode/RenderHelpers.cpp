/*
 * Draws a barcode on a white image and turns lines of pixels back into run lengths. renderDrawing
 * gives the image, darkRuns walks it through isDark, and moduleRuns gives comparable lengths for a
 * string of modules.
 */
#include "RenderHelpers.h"

#include "document/barcode/BarcodePainter.h"

#include <QPainter>

QImage renderDrawing(const BarcodeDrawing &drawing, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Merged as the design element merges them, so the pixels are the program's.
    BarcodeDrawing merged = drawing;
    merged.bars = BarcodePainter::mergedBars(drawing.bars);
    QPainter painter(&image);
    BarcodePainter::paint(painter, merged);
    return image;
}

// A point outside the image counts as light, so a scan may run past the edge.
bool isDark(const QImage &image, int x, int y)
{
    return image.valid(x, y) && qGray(image.pixel(x, y)) < 128;
}

QVector<int> darkRuns(const QImage &image, QPoint from, QPoint step, int count)
{
    QVector<int> runs;
    bool started = false;
    bool dark = true;
    int run = 0;
    int lastDarkRuns = 0;
    for (int i = 0; i < count; ++i) {
        const QPoint p = from + step * i;
        const bool d = isDark(image, p.x(), p.y());
        if (!started) {
            if (!d)
                continue;
            started = true;
        }
        if (d == dark) {
            ++run;
        } else {
            runs.append(run);
            run = 1;
            dark = d;
        }
        // The number of runs there will be once this dark run is appended. For light, dark, dark,
        // light, dark, light the runs become 2, 1, 1, 1 and this stays 3, so the cut leaves 2, 1,
        // 1. With no dark pixel it stays 0.
        if (d)
            lastDarkRuns = int(runs.size()) + 1;
    }
    if (started)
        runs.append(run);
    runs.resize(lastDarkRuns); // drop the light run after the last bar
    return runs;
}

// Unlike darkRuns, it keeps the light runs at both ends: 0110 gives 1, 2, 1.
QVector<int> moduleRuns(const QByteArray &modules)
{
    QVector<int> runs;
    for (int i = 0; i < modules.size();) {
        int j = i;
        while (j < modules.size() && modules[j] == modules[i])
            ++j;
        runs.append(j - i);
        i = j;
    }
    return runs;
}

BarcodeRequest requestFor(const char16_t *typeName, const QString &data, RECT frame, int size)
{
    BarcodeRequest request;
    request.tag = GetBarcodeTagByName(QString::fromUtf16(typeName));
    request.data = data;
    request.frame = frame;
    request.size = size;
    return request;
}
