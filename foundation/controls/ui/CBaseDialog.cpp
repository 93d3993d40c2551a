/*
 * Registers the dialog with the wait cursor and filters its key presses, swallowing the closing
 * keys before QDialog can act on them.
 */
#include "CBaseDialog.h"

#include "WaitCursor.h"

#include <QKeyEvent>

CBaseDialog::CBaseDialog(QWidget *parent) : QDialog(parent)
{
    WaitCursor::follow(this);
}

void CBaseDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_closedByButtonsOnly && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
