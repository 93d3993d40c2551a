#include "PreviewFit.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace PreviewFit {

namespace {

// The width of a landscape page the pane centres; any other is drawn over the whole area.
constexpr int CentredWidth = 1012;

} // namespace

QRect cardArea(QSize control)
{
    const int width = control.width() - 4;
    const int height = control.height() - 4;
    if (width <= 0 || height <= 0)
        return {};
    return {0, 0, width, height};
}

Placement place(const QRect &area, QSize page)
{
    const int W = area.width();
    const int H = area.height();
    const int w = page.width();
    const int h = page.height();
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return {};
    if (h < w) {
        if (w != CentredWidth)
            return {area, false};
        const int t = int(std::ceil(double(W) * h / w));
        const int top = H / 2 - t / 2;
        return {QRect(area.left(), area.top() + top, W, t), false};
    }
    const int t = int(std::ceil(double(H) * w / h));
    const int left = W / 2 - t / 2;
    return {QRect(area.left() + left, area.top(), t, H), true};
}

bool startsWithFourZeroBytes(const QImage &page)
{
    if (page.isNull())
        return false;
    // The first stored row is the picture's bottom row: its first pixel's blue, green
    // and red, then the next pixel's blue (or the row's padding in a one-pixel row).
    const QRgb first = page.pixel(0, page.height() - 1);
    if (qRed(first) || qGreen(first) || qBlue(first))
        return false;
    return page.width() < 2 || qBlue(page.pixel(1, page.height() - 1)) == 0;
}

QImage render(QSize control, const QImage &page, QSize cardPixels, QRgb background)
{
    if (control.isEmpty())
        return {};
    QImage shown(control, QImage::Format_RGB32);
    shown.fill(background);
    const QRect area = cardArea(control);
    if (area.isEmpty())
        return shown;
    QPainter painter(&shown);
    painter.fillRect(area, Qt::white);
    if (page.isNull() || startsWithFourZeroBytes(page))
        return shown;
    painter.setClipRect(area);
    const Placement placed = place(area, page.size());
    // The card's pixels in the page's own orientation.
    QSize card = cardPixels.isEmpty() ? QSize(1012, 636) : cardPixels;
    if ((page.height() > page.width()) != (card.height() > card.width()))
        card.transpose();
    const QRect source = QRect(QPoint(0, 0), card).intersected(page.rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placed.target, page, source);
    if (placed.framed) {
        QPen dotted(QColor::fromRgb(FrameColour), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(placed.target.adjusted(-1, -1, 0, 0));
    }
    return shown;
}

} // namespace PreviewFit
