#pragma once

// An edit box that hands its key strokes on to its parent dialog after handling them
// itself, so the dialog sees Tab, Enter and Escape typed in it.

#include <QLineEdit>

class CIEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CIEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};

namespace KeyForwarding {
// Sends a copy of the key event to the widget's parent; the event counts as handled.
void toParent(QWidget *widget, QKeyEvent *event);
}
