/*
 * Lets the base button act on each key press and release first, then passes a copy to the parent
 * through KeyForwarding.
 */
#include "CIButton.h"

#include "CIEdit.h"
#include "WaitCursor.h"

#include <QKeyEvent>

CIButton::CIButton(QWidget *parent) : QPushButton(parent)
{
    WaitCursor::follow(this);
}

void CIButton::keyPressEvent(QKeyEvent *event)
{
    QPushButton::keyPressEvent(event);
    KeyForwarding::toParent(this, event);
}

void CIButton::keyReleaseEvent(QKeyEvent *event)
{
    QPushButton::keyReleaseEvent(event);
    KeyForwarding::toParent(this, event);
}
