#pragma once

// One colour cell of the colour picker. The picker tracks the mouse itself: a cell only
// shows its state (hover, current) and its colour, with gaps above or below that set
// the base row and the shade block apart.

#include "platform/win/WinTypes.h"

#include <QWidget>

class CXTPColorButton : public QWidget
{
    Q_OBJECT

public:
    CXTPColorButton(COLORREF color, const QString &tooltip, bool topGap, bool bottomGap, QWidget *parent);

    COLORREF color() const { return m_color; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);
    // The hover highlight.
    bool isPushed() const { return m_pushed; }
    void setPushed(bool pushed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    COLORREF m_color;
    bool m_topGap;
    bool m_bottomGap;
    bool m_current = false;
    bool m_pushed = false;
};
