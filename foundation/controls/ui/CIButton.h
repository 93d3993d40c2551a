#pragma once

// A push button that hands its key strokes on to its parent dialog after handling
// them itself, so the dialog sees Tab, Enter and Escape pressed on it.

#include <QPushButton>

class CIButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CIButton(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};
