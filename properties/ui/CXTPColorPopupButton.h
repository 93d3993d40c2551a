#pragma once

// The colour button of a property page: a push button with a drop-down arrow whose
// face shows the current colour, or a checkerboard when there is no colour.

#include "platform/win/WinTypes.h"

#include <QPushButton>

class CXTPColorPopupButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CXTPColorPopupButton(QWidget *parent = nullptr);

    void setColor(COLORREF color, bool hasColor);
    COLORREF color() const { return m_color; }
    bool hasColor() const { return m_hasColor; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    COLORREF m_color = 0;
    bool m_hasColor = false;
};
