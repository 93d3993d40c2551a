/*
 * Collects pointer input as a list of strokes in widget coordinates and draws that list both on
 * screen and into a saved bitmap. Mouse, pen and touch handlers all feed the same begin, extend
 * and end steps, so a new input kind only needs to call these. Nothing is recorded until the pad
 * has been switched on, since a stroke cannot begin before that.
 */
#include "SigningCanvas.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTabletEvent>
#include <QTouchEvent>

namespace {

void drawStrokes(QPainter &painter, const QList<QPolygonF> &strokes, qreal width)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF &stroke : strokes) {
        // A polyline of one point draws nothing, so a tap is drawn as a dot.
        if (stroke.size() == 1)
            painter.drawPoint(stroke.first());
        else
            painter.drawPolyline(stroke);
    }
}

} // namespace

SigningCanvas::SigningCanvas(QWidget *parent) : QWidget(parent)
{
    // Without this attribute Qt does not deliver touch events to the widget.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_StaticContents);
    setCursor(Qt::CrossCursor);
    setAutoFillBackground(false);
}

QSize SigningCanvas::sizeHint() const
{
    return {428, 128};
}

bool SigningCanvas::switchOn()
{
    m_on = qEnvironmentVariable("VANTA_SIGNATURE_PAD") != QLatin1String("none");
    return m_on;
}

// Also ends a stroke in progress: further moves are ignored until the next press. The pad stays
// switched on.
void SigningCanvas::clear()
{
    m_strokes.clear();
    m_drawing = false;
    update();
}

void SigningCanvas::beginStroke(const QPointF &point)
{
    if (!m_on)
        return;
    m_drawing = true;
    m_strokes.append(QPolygonF{point});
    update();
}

// Moves without a begun stroke are dropped, which also covers a pad that is switched off.
void SigningCanvas::extendStroke(const QPointF &point)
{
    if (!m_drawing || m_strokes.isEmpty())
        return;
    m_strokes.last().append(point);
    update();
}

void SigningCanvas::endStroke()
{
    m_drawing = false;
}

void SigningCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        beginStroke(event->position());
}

void SigningCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        extendStroke(event->position());
}

void SigningCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        extendStroke(event->position());
        endStroke();
    }
}

void SigningCanvas::tabletEvent(QTabletEvent *event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
        beginStroke(event->position());
        break;
    case QEvent::TabletMove:
        extendStroke(event->position());
        break;
    case QEvent::TabletRelease:
        endStroke();
        break;
    default:
        break;
    }
    // An ignored pen event would be sent again by Qt as a mouse event and the stroke drawn twice.
    event->accept();
}

bool SigningCanvas::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (!touch->points().isEmpty()) {
            // Only the first listed point is followed; other fingers add nothing.
            const QEventPoint &point = touch->points().first();
            if (event->type() == QEvent::TouchBegin)
                beginStroke(point.position());
            else
                extendStroke(point.position());
            if (event->type() == QEvent::TouchEnd)
                endStroke();
        }
        // The begin event must be accepted, or the updates and the end of the touch would not
        // arrive here.
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void SigningCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Automatic background filling is off, so the whole area is painted here first and the ink
    // last, above the frame and the guide line.
    painter.fillRect(rect(), m_on ? QColor(Qt::white) : palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    // A one-pixel outline extends one pixel beyond its rectangle at the right and bottom, hence
    // the reduced size.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int line = height() * 3 / 4;
    painter.setPen(QPen(palette().color(QPalette::Midlight), 1, Qt::DashLine));
    painter.drawLine(12, line, width() - 12, line);
    drawStrokes(painter, m_strokes, 2.0);
}

// Redraws the strokes at the target size instead of scaling a screenshot, so the frame and guide
// line are left out. An empty pad gives a white picture. Sizes outside 1 to 10000 are refused
// before memory is taken.
bool SigningCanvas::saveBitmap(const QString &path, int width, int height) const
{
    if (width <= 0 || height <= 0 || width > 10000 || height > 10000)
        return false;
    QImage picture(width, height, QImage::Format_Grayscale8);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        if (this->width() > 0 && this->height() > 0)
            painter.scale(qreal(width) / this->width(), qreal(height) / this->height());
        drawStrokes(painter, m_strokes, 2.0);
    }
    // Qt writes an 8-bit image with a colour table as an 8-bit bitmap with its palette.
    QList<QRgb> greys(256);
    for (int level = 0; level < 256; ++level)
        greys[level] = qRgb(level, level, level);
    // The block above has ended the painter, so the picture is complete here. With one table entry
    // per grey level, the conversion finds an exact match for each pixel.
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, greys);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
    // was.
    return indexed.save(&file, "BMP") && file.commit();
}
