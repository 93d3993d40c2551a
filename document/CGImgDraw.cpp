// Drawing and hit testing of the picture element.

#include "CGImg.h"

#include "DesignState.h"
#include "ModelCodes.h"
#include "ShapePainter.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

// R intersected with Q, with rounded corners when the element has a corner radius.
QPainterPath clipPath(const QRect &frame, const QRect &picture, int radius)
{
    const QRect area = frame.intersected(picture);
    QPainterPath path;
    if (area.isEmpty())
        return path;
    if (radius != 0) {
        const double corner = double(radius) * std::min(area.width(), area.height()) / 100.0;
        path.addRoundedRect(QRectF(area), corner / 2, corner / 2);
    } else {
        path.addRect(QRectF(area));
    }
    return path;
}

} // namespace

void CGImg::Draw(QPainter &painter, const DesignState &state) const
{
    // Drawing applies whatever is pending, as the picture on screen must show it.
    const_cast<CGImg *>(this)->drawPicture(painter, state);
}

void CGImg::drawPicture(QPainter &painter, const DesignState &state)
{
    painter.save();
    if (m_picture.isValid() || !raw.isEmpty()) {
        const QRect frame(x, y, width, height);
        QRect picture = GetPictureRect().translated(x, y);
        if (alignment != ImageAlignment::Free) {
            const QPoint offsets = ImagePlacement::rotateExtent(
                RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()},
                RECT{picture.left(), picture.top(), picture.left() + picture.width(),
                     picture.top() + picture.height()},
                rotation);
            offsetX = offsets.x();
            offsetY = offsets.y();
        }
        ProcessImage(state);
        if (background)
            ApplyAlpha(opacity);
        // Processing may have changed the size or the zoom.
        picture = GetPictureRect().translated(x, y);
        m_clip = clipPath(frame, picture, radius);
        const bool onScreen = painter.device() && painter.device()->devType() != QInternal::Printer;
        const CxxImage &shown = onScreen && panel == 2 && m_black.isValid() ? m_black : m_picture;
        const bool smooth = &shown == &m_picture;
        shown.drawClipped(painter, QRectF(picture), m_clip, smooth);
    }
    if (!background) {
        // The outline follows the visible part of the picture.
        CGRRect outline(*this);
        outline.fill = 0;
        if (!m_clip.isEmpty()) {
            const QRect box = m_clip.boundingRect().toAlignedRect();
            outline.x = box.x();
            outline.y = box.y();
            outline.width = box.width();
            outline.height = box.height();
        }
        ShapePainter::drawRoundRect(painter, outline, state);
    }
    painter.restore();
}

int CGImg::HitTest(int px, int py) const
{
    int result = CGBase::HitTest(px, py);
    if (m_clip.contains(QPointF(px + 0.5, py + 0.5)))
        result = HitResult::Content;
    return result;
}
