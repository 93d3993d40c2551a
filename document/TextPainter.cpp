/*
 * Draws a text element in layers: fill, text, outline, and on certain printers a shifted repeat of
 * text and outline. The draw step gathers printer data and element fields into one layout input,
 * gets the layout from a per-thread memo, and stores the resulting text rectangle back in the
 * element. The line painter then turns and mirrors each line around the anchors it was given. Both
 * passes share one layout, so they differ only in their offset.
 */
#include "TextPainter.h"

#include "CGTxt.h"
#include "DesignState.h"
#include "ModelEnvironment.h"
#include "QtTextMeasurer.h"
#include "ResultMemo.h"
#include "ShapePainter.h"
#include "TextLayout.h"

#include <QPaintDevice>
#include <QPainter>

#include <cstdint>

namespace {

bool isPrinting(const QPainter &painter)
{
    return painter.device() && painter.device()->devType() == QInternal::Printer;
}

struct PrinterInfo {
    int xResolution = 0;
    int yResolution = 0;
    bool landscape = false;
};

PrinterInfo printerInfo()
{
    PrinterInfo info;
    // Without an environment the resolutions stay 0, which the layout takes as unknown and which
    // rules out the second pass.
    if (const ModelEnvironment *env = ModelEnvironment::current()) {
        info.xResolution = env->printerXResolution();
        info.yResolution = env->printerYResolution();
        info.landscape = env->paperOrientation() == 2;
    }
    return info;
}

// Resolutions compare as the 16-bit values the printer settings hold.
bool needsThickerPass(const PrinterInfo &p)
{
    // Only the low 16 bits count: 65836 compares as 300.
    const auto x = std::uint16_t(p.xResolution);
    const auto y = std::uint16_t(p.yResolution);
    return x == 300 && (y == 600 || y == 1200);
}

} // namespace

void TextPainter::draw(QPainter &painter, const CGTxt &e, const DesignState &state)
{
    const PrinterInfo printer = printerInfo();
    painter.save();
    if (e.fill)
        painter.fillRect(QRectF(e.x, e.y, e.width, e.height), ShapePainter::toQColor(e.GetFillColor(state)));

    // Declared outside the branch because the second pass paints the same lines again.
    TextLayoutResult layout;
    const bool hasText = !e.text.isEmpty();
    if (hasText) {
        TextLayoutInput in;
        in.text = e.text;
        in.inner = e.innerRect();
        in.rotation = e.rotation;
        in.alignment = e.alignment;
        in.textOptions = e.textOptions;
        in.font = e.GetLogFont(state, isPrinting(painter));
        in.printerXResolution = printer.xResolution;
        in.printerYResolution = printer.yResolution;
        in.doubleWidth = e.doubleWidth != 0;
        in.doubleHeight = e.doubleHeight != 0;
        // Laying a text out measures it many times over; the same input lays out the same.
        thread_local ResultMemo<TextLayoutInput, TextLayoutResult> layouts;
        // The result is copied out, since the memo's reference may be overwritten by a later call.
        // Whatever affects the layout must be part of the input, or a stale result would be
        // returned.
        layout = layouts.get(in, [](const TextLayoutInput &input) {
            return TextLayout::layout(input, TextMeasurer::standard());
        });
        // The flags are cleared only after they have gone into the input; clearing them sooner
        // would lose the doubling. These writes change the element although it is passed as const.
        e.doubleWidth = 0;
        e.doubleHeight = 0;
        e.textRect = layout.textRect;
        paintLines(painter, e, layout, state, 0, 0);
    } else {
        e.textRect = RECT{};
    }
    ShapePainter::drawRectangleOutline(painter, e, state);

    if (needsThickerPass(printer)) {
        const int dx = printer.landscape ? 0 : 1;
        const int dy = printer.landscape ? 1 : 0;
        if (hasText)
            paintLines(painter, e, layout, state, dx, dy);
        // The outline again with a pen of width 0, its style kept.
        CGBase frame(e);
        // frame is a copy, so shifting it and dropping its width leave the element as it was.
        frame.x += dx;
        frame.y += dy;
        frame.fill = 0;
        frame.lineWidth = 0;
        ShapePainter::drawRectangleOutline(painter, frame, state);
    }
    painter.restore();
}

void TextPainter::paintLines(QPainter &painter, const CGTxt &e, const TextLayoutResult &layout,
                             const DesignState &state, int dx, int dy)
{
    painter.save();
    RECT inner = e.innerRect();
    inner.offset(dx, dy);
    // The clip is set before any line is turned, so it stays upright, and it moves with the offset
    // of the second pass.
    painter.setClipRect(QRect(inner.left, inner.top, inner.width(), inner.height()), Qt::IntersectClip);
    painter.setRenderHint(QPainter::TextAntialiasing, layout.font.antialias);
    painter.setFont(toQFont(layout.font));
    painter.setPen(ShapePainter::toQColor(e.textOutputColor(state)));
    // Anchors mark the top of a line while drawText expects the baseline, hence the ascent.
    const qreal ascent = QtTextMeasurer::ascent(layout.font);
    // Kept from before the loop because setTransform replaces the whole matrix; otherwise the
    // turns would pile up from line to line.
    const QTransform base = painter.transform();
    const qreal cx = (inner.left + inner.right) / 2.0;
    const qreal cy = (inner.top + inner.bottom) / 2.0;
    for (const TextLayoutLine &line : layout.lines) {
        if (line.text.isEmpty())
            continue;
        const qreal ax = line.anchor.x + dx;
        const qreal ay = line.anchor.y + dy;
        // Qt applies these factors from left to right: the anchor moves to the origin, the line
        // turns, and the anchor moves back. Mirroring comes after the turn, and the card-to-device
        // transform last.
        QTransform t = QTransform::fromTranslate(-ax, -ay) * QTransform().rotate(e.rotation)
                       * QTransform::fromTranslate(ax, ay);
        if (e.flipX || e.flipY) {
            t = t * QTransform::fromTranslate(-cx, -cy)
                * QTransform::fromScale(e.flipX ? -1 : 1, e.flipY ? -1 : 1) * QTransform::fromTranslate(cx, cy);
        }
        painter.setTransform(t * base);
        if (line.justified) {
            // Characters are drawn one by one with the spread advances. x runs along the unturned
            // line, and the transform does the turning.
            qreal x = ax;
            for (qsizetype i = 0; i < line.text.size(); ++i) {
                painter.drawText(QPointF(x, ay + ascent), QString(line.text[i]));
                x += line.advances[size_t(i)];
            }
        } else {
            painter.drawText(QPointF(ax, ay + ascent), line.text);
        }
    }
    painter.restore();
}
