/*
 * Reduces bar rectangles to fewer, larger ones and paints a finished drawing. Painting goes from
 * bars to discs to text, and the painter's state is restored at the end.
 */
#include "document/barcode/BarcodePainter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace {

QColor colourOf(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

} // namespace

namespace BarcodePainter {

QVector<QRectF> mergedBars(const QVector<QRectF> &bars)
{
    QVector<QRectF> runs;
    runs.reserve(bars.size());
    // Only neighbours in the list are joined, so bars of a row must come left to right. Edges are
    // compared exactly: bars over columns 0-1 and 1-2 of one row become a run over 0-2.
    for (const QRectF &bar : bars) {
        if (!runs.isEmpty()) {
            QRectF &last = runs.last();
            if (last.top() == bar.top() && last.height() == bar.height() && last.right() == bar.left()) {
                last.setRight(bar.right());
                continue;
            }
        }
        runs.append(bar);
    }
    // Blocks still open, by their columns; one whose bottom meets a run's top grows.
    QVector<QRectF> blocks;
    blocks.reserve(runs.size());
    // Maps a column pair to an index in blocks. After a gap between rows, the insert below
    // replaces the old index, so the earlier block stops growing.
    QHash<std::pair<qreal, qreal>, qsizetype> open;
    for (const QRectF &run : runs) {
        const std::pair<qreal, qreal> columns{run.left(), run.right()};
        const auto found = open.constFind(columns);
        if (found != open.constEnd() && blocks[*found].bottom() == run.top()) {
            blocks[*found].setBottom(run.bottom());
            continue;
        }
        open.insert(columns, blocks.size());
        blocks.append(run);
    }
    return blocks;
}

void paint(QPainter &painter, const BarcodeDrawing &drawing)
{
    if (!drawing.hasSymbol)
        return;
    painter.save();
    // Bars meet edge to edge at print resolution; smoothing would grey their edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const QColor bar = colourOf(drawing.barColour);
    const QColor background = colourOf(drawing.backgroundColour);
    for (const QRectF &rect : drawing.bars)
        painter.fillRect(rect, bar);
    // Order matters: a background disc over a larger bar-coloured one leaves a ring.
    for (const BarcodeDisc &disc : drawing.discs) {
        painter.setBrush(disc.barColour ? bar : background);
        painter.drawEllipse(disc.box);
    }
    if (!drawing.glyphs.isEmpty()) {
        painter.setFont(drawing.textFont);
        painter.setPen(bar);
        // Measured for the painter's device, so the centring fits the resolution the text is drawn
        // at.
        const QFontMetricsF metrics(drawing.textFont, painter.device());
        for (const BarcodeGlyph &glyph : drawing.glyphs) {
            painter.save();
            painter.translate(glyph.baseline);
            painter.rotate(glyph.rotation);
            const QString text(glyph.character);
            // The origin is now the glyph's baseline centre; an advance of 8 starts the character
            // at -4, along the rotated baseline.
            painter.drawText(QPointF(-metrics.horizontalAdvance(text) / 2, 0), text);
            painter.restore();
        }
    }
    painter.restore();
}

} // namespace BarcodePainter
