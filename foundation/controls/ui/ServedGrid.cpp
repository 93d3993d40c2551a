/*
 * Registers a filter with OffGuiThread that decides, event by event, what still reaches a grid
 * during a wait. The filter looks at the grid's state first, then at the receiver and the kind of
 * event, and refuses whatever it does not list.
 */
#include "ServedGrid.h"

#include "foundation/OffGuiThread.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

// The cast relies on takes() calling this for key events alone. Shift and Control count too, as
// they extend a selection made with the arrows.
bool isNavigationKey(const QEvent *event)
{
    switch (static_cast<const QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Shift:
    case Qt::Key_Control:
        return true;
    default:
        return false;
    }
}

bool takes(const QAbstractItemView &grid, QObject *receiver, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || !grid.isVisible() || !grid.isEnabled())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    // Focus inside the viewport, but not on the grid itself, means a cell editor is open.
    if (focus && focus != &grid && grid.viewport()->isAncestorOf(focus))
        return false;
    const bool rows = widget == &grid || widget == grid.viewport();
    const bool scrollBar = qobject_cast<QScrollBar *>(widget) && grid.isAncestorOf(widget);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton && (rows || scrollBar);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return rows && isNavigationKey(event);
    case QEvent::Wheel:
        return rows || scrollBar;
    default:
        return false;
    }
}

} // namespace

namespace ServedGrid {

void serveWhileWaiting(QAbstractItemView *grid)
{
    OffGuiThread::serveWhileWaiting(
        grid, [grid = QPointer<QAbstractItemView>(grid)](QObject *receiver, QEvent *event) {
            return grid && takes(*grid, receiver, event);
        });
}

} // namespace ServedGrid
