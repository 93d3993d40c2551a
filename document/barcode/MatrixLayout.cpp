#include "document/barcode/MatrixLayout.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

bool quarterTurned(int rotation)
{
    return rotation == 90 || rotation == 270;
}

// Top-left corner of a box placed at (u along the row, v down the rows) in the
// unrotated symbol, once the symbol is turned; W and H are the turned symbol's size.
QPointF turned(int rotation, double u, double v, double boxAlong, double boxAcross, QSize size)
{
    const double w = size.width();
    const double h = size.height();
    switch (rotation) {
    case 90: return {w - (v + boxAcross), u};
    case 180: return {w - (u + boxAlong), h - (v + boxAcross)};
    case 270: return {v, h - (u + boxAlong)};
    default: return {u, v};
    }
}

// MaxiCode's finder: six rings, bar colour and background alternating from the outside,
// each background ring one unit larger all round.
void addBullseye(int m, int rotation, QSize size, QPointF origin, BarcodeDrawing &drawing)
{
    const int w = size.width();
    QPointF centre;
    switch (rotation) {
    case 90: centre = QPointF(w / 2, w / 2 - m / 2); break;
    case 180: centre = QPointF(w / 2 + m / 2, w / 2); break;
    case 270: centre = QPointF(w / 2, w / 2 + m / 2); break;
    default: centre = QPointF(w / 2 - m / 2, w / 2); break;
    }
    centre += origin;
    const int outer = m / 2 + 4 * m;
    for (int k = 0; k < 6; ++k) {
        const bool bar = k % 2 == 0;
        const int radius = outer - k * outer / 6 + (bar ? 0 : 1);
        drawing.discs.append({QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), bar});
    }
}

void stretch(BarcodeDrawing &drawing, int fromBars, int fromDiscs, const QTransform &transform)
{
    for (int i = fromBars; i < drawing.bars.size(); ++i)
        drawing.bars[i] = transform.mapRect(drawing.bars[i]);
    for (int i = fromDiscs; i < drawing.discs.size(); ++i)
        drawing.discs[i].box = transform.mapRect(drawing.discs[i].box);
}

// The symbol's primitives, drawn at the origin at `size`, laid into the frame: scaled by
// `scale` (1 keeps whole modules) and centred.
RECT placeInFrame(BarcodeDrawing &drawing, int firstBar, int firstDisc, QSize size, const RECT &frame, double scale)
{
    const int width = int(std::floor(size.width() * scale + 0.5));
    const int height = int(std::floor(size.height() * scale + 0.5));
    const int left = frame.left + (frame.width() - width) / 2;
    const int top = frame.top + (frame.height() - height) / 2;
    QTransform toFrame;
    toFrame.translate(left, top);
    toFrame.scale(double(width) / size.width(), double(height) / size.height());
    stretch(drawing, firstBar, firstDisc, toFrame);
    return RECT{left, top, left + width, top + height};
}

bool fits(QSize size, const RECT &frame)
{
    return size.width() <= frame.width() && size.height() <= frame.height();
}

} // namespace

namespace MatrixLayout {

Cell cellFor(BarcodeType type, int k)
{
    switch (type) {
    case BarcodeType::Pdf417: return {k, 3 * k};
    case BarcodeType::MicroPdf417: return {k, 2 * k};
    default: return {k + 1, k + 1};
    }
}

QSize measure(BarcodeType type, const ModuleMatrix &matrix, int k, int rotation)
{
    if (matrix.rows < 1 || matrix.columns < 1)
        return {};
    const Cell cell = cellFor(type, k);
    int w = cell.module * matrix.columns;
    int h = cell.rowHeight * matrix.rows;
    if (type == BarcodeType::MaxiCode)
        h = cell.module * matrix.columns + cell.module / 4; // room for the odd rows' offset
    return quarterTurned(rotation) ? QSize(h, w) : QSize(w, h);
}

void addSymbol(BarcodeType type, const ModuleMatrix &matrix, int k, int rotation, QPointF origin,
               BarcodeDrawing &drawing)
{
    const QSize size = measure(type, matrix, k, rotation);
    if (size.isEmpty())
        return;
    const Cell cell = cellFor(type, k);
    const int m = cell.module;
    if (type == BarcodeType::MaxiCode) {
        addBullseye(m, rotation, size, origin, drawing);
        const int unturnedWidth = m * matrix.columns;
        for (int i = 0; i < matrix.rows; ++i) {
            for (int j = 0; j < matrix.columns; ++j) {
                if (!matrix.at(i, j))
                    continue;
                const double u = j * m + (i % 2 ? m / 2 : 0);
                const double v = unturnedWidth * i / 33;
                drawing.discs.append({QRectF(origin + turned(rotation, u, v, m, m, size), QSizeF(m, m)), true});
            }
        }
        return;
    }
    const QSizeF box = quarterTurned(rotation) ? QSizeF(cell.rowHeight, m) : QSizeF(m, cell.rowHeight);
    for (int i = 0; i < matrix.rows; ++i) {
        for (int j = 0; j < matrix.columns; ++j) {
            if (matrix.at(i, j))
                drawing.bars.append(QRectF(origin + turned(rotation, j * m, i * cell.rowHeight, m, cell.rowHeight, size), box));
        }
    }
}

int largestFitting(BarcodeType type, const ModuleMatrix &matrix, int rotation, const RECT &frame)
{
    // The symbol grows with k by a whole number of units on each side: the largest
    // fitting k follows from the size at k = 1 and the growth per step.
    const QSize one = measure(type, matrix, 1, rotation);
    const QSize two = measure(type, matrix, 2, rotation);
    const int growW = two.width() - one.width();
    const int growH = two.height() - one.height();
    if (one.isEmpty() || growW < 1 || growH < 1 || !fits(one, frame))
        return 1;
    int k = 1 + std::min((frame.width() - one.width()) / growW, (frame.height() - one.height()) / growH);
    // MaxiCode's extra quarter module does not grow evenly: step back where it overhangs.
    while (k > 1 && !fits(measure(type, matrix, k, rotation), frame))
        --k;
    return k;
}

void drawIntoFrame(BarcodeType type, const ModuleMatrix &matrix, const FrameRequest &request,
                   BarcodeDrawing &drawing)
{
    const QSize one = measure(type, matrix, 1, request.rotation);
    if (one.width() < 1 || one.height() < 1)
        return;
    const RECT frame = request.frame;
    const int fw = frame.width();
    const int fh = frame.height();
    if (fw < 1 || fh < 1)
        return;
    const int dpi = request.dpi < 1 ? 300 : request.dpi;
    const int target = std::max(1, int(std::floor(dpi * request.size / 72.0 + 0.5)));
    const int smaller = std::min(one.width(), one.height());
    const double q = double(target) / smaller;
    const int qr = std::max(1, int(std::floor(q + 0.5)));

    drawing.frame = frame;
    const int firstBar = int(drawing.bars.size());
    const int firstDisc = int(drawing.discs.size());

    if (!request.fit) {
        // The whole module size whose symbol comes closest to the requested size, made
        // smaller until the symbol fits the frame: a symbol never reaches past its frame.
        const int low = std::max(1, int(std::floor(q)));
        const int high = std::max(1, int(std::ceil(q)));
        int k = std::abs(high * smaller - target) < std::abs(low * smaller - target) ? high : low;
        k = std::min(k, largestFitting(type, matrix, request.rotation, frame));
        const QSize size = measure(type, matrix, k, request.rotation);
        addSymbol(type, matrix, k, request.rotation, QPointF(), drawing);
        // Even the smallest modules too large: the symbol is drawn smaller than a module.
        const double scale = fits(size, frame) ? 1.0
                                               : std::min(double(fw) / size.width(), double(fh) / size.height());
        drawing.symbolRect = placeInFrame(drawing, firstBar, firstDisc, size, frame, scale);
        drawing.moduleSize = k;
    } else if (type == BarcodeType::Pdf417 || type == BarcodeType::MicroPdf417) {
        // Stacked symbols stretch to the whole frame.
        int k = std::max(1, std::min(fw / one.width(), fh / one.height()));
        if (k >= qr)
            k = std::max(1, k / qr) * qr;
        const QSize size = measure(type, matrix, k, request.rotation);
        addSymbol(type, matrix, k, request.rotation, QPointF(), drawing);
        QTransform toFrame;
        toFrame.translate(frame.left, frame.top);
        toFrame.scale(double(fw) / size.width(), double(fh) / size.height());
        stretch(drawing, firstBar, firstDisc, toFrame);
        drawing.symbolRect = frame;
        drawing.moduleSize = k;
    } else {
        // Square symbols keep their proportions and take as much of the frame as they can.
        const int k = std::min(qr, std::max(1, fh / one.height()));
        const QSize size = measure(type, matrix, k, request.rotation);
        addSymbol(type, matrix, k, request.rotation, QPointF(), drawing);
        const double scale = std::min(double(fw) / size.width(), double(fh) / size.height());
        drawing.symbolRect = placeInFrame(drawing, firstBar, firstDisc, size, frame, scale);
        drawing.moduleSize = k;
    }
    drawing.hasSymbol = true;
}

} // namespace MatrixLayout
