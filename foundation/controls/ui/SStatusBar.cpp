/*
 * Lets QStatusBar paint itself, then outlines each visible pane over it.
 */
#include "SStatusBar.h"

#include <QPainter>
#include <QSizeGrip>

#include <algorithm>

SStatusBar::SStatusBar(QWidget *parent) : QStatusBar(parent)
{
}

QList<QRect> SStatusBar::paneFrames() const
{
    QList<QRect> frames;
    const auto children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *pane : children) {
        // isVisibleTo() also counts panes while the bar itself is hidden; the size grip is no
        // pane.
        if (!pane->isVisibleTo(this) || qobject_cast<QSizeGrip *>(pane))
            continue;
        frames.append(pane->geometry());
    }
    std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
    return frames;
}

void SStatusBar::paintEvent(QPaintEvent *event)
{
    QStatusBar::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Dark), 0));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws on the right and bottom edge too, so the rectangle shrinks by one to
    // stay inside the pane.
    for (const QRect &frame : paneFrames())
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
}
