/*
 * Turns a mouse press on either half of the control into steps of the target edit, and holding the
 * button into a run of steps. The press picks the half once and fires the first step itself; the
 * timer then calls the same fire() until the release stops it. Painting reads the same two flags
 * to show the held half sunken.
 */
#include "CSpinWnd.h"

#include "CSpinEdit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 60;
}

CSpinWnd::CSpinWnd(CSpinEdit *target, QWidget *parent) : QWidget(parent), m_target(target)
{
    setFocusPolicy(Qt::NoFocus);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        // The first timeout ends the long initial wait, and later ones follow at the short
        // interval. A held button therefore steps at about 0, 400, 460 and 520 ms.
        m_repeat.setInterval(kRepeatMs);
        fire();
    });
}

void CSpinWnd::fire()
{
    if (!m_target)
        return;
    // Focus moves before the step, so a field that held it has handled its focus loss by the time
    // the value changes.
    m_target->setFocus(Qt::OtherFocusReason);
    if (m_up)
        m_target->StepUp();
    else
        m_target->StepDown();
}

void CSpinWnd::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_up = event->position().y() < height() / 2.0;
    m_pressed = true;
    update();
    fire();
    // Passing the interval again matters: the last hold may have left the timer at the short one.
    m_repeat.start(kFirstRepeatMs);
}

void CSpinWnd::mouseReleaseEvent(QMouseEvent *)
{
    m_repeat.stop();
    m_pressed = false;
    update();
}

void CSpinWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    const int half = height() / 2;
    const QRect upper(0, 0, width(), half);
    // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
    const QRect lower(0, half, width(), height() - half);
    for (const QRect &r : {upper, lower}) {
        const bool sunken = m_pressed && (m_up == (r == upper));
        painter.fillRect(r, pal.color(sunken ? QPalette::Mid : QPalette::Button));
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const int cx = width() / 2;
    const int a = qMax(2, qMin(3, half / 3));
    const int upMid = half / 2;
    const int downMid = half + (height() - half) / 2;
    painter.drawPolygon(QPolygon({QPoint(cx - a, upMid + a / 2 + 1), QPoint(cx + a, upMid + a / 2 + 1), QPoint(cx, upMid - a / 2 - 1)}));
    painter.drawPolygon(QPolygon({QPoint(cx - a, downMid - a / 2 - 1), QPoint(cx + a, downMid - a / 2 - 1), QPoint(cx, downMid + a / 2 + 1)}));
}
