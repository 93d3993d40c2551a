/*
 * Lets the line edit act on each key press and release first, then passes it to the parent through
 * a helper that works for other widgets too.
 */
#include "CIEdit.h"

#include "WaitCursor.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace KeyForwarding {

void toParent(QWidget *widget, QKeyEvent *event)
{
    QWidget *parent = widget->parentWidget();
    if (!parent)
        return;
    // The copy has its own accepted flag, so the parent's answer does not reach the original.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), event->count());
    QCoreApplication::sendEvent(parent, &copy);
    // Handled here; the parent must not get it a second time by propagation.
    event->accept();
}

} // namespace KeyForwarding

CIEdit::CIEdit(QWidget *parent) : QLineEdit(parent)
{
    WaitCursor::follow(this);
}

void CIEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    KeyForwarding::toParent(this, event);
}

void CIEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    KeyForwarding::toParent(this, event);
}
