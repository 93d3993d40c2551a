#pragma once

// The up-down control of a spin edit: 11 pixels wide, an up arrow in its upper half
// and a down arrow in the lower half. A press gives the edit the focus and steps it;
// holding the button repeats. Its own position and range are not used.

#include <QTimer>
#include <QWidget>

class CSpinEdit;

class CSpinWnd : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 11;

    CSpinWnd(CSpinEdit *target, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fire();

    CSpinEdit *m_target;
    bool m_up = false;
    bool m_pressed = false;
    QTimer m_repeat;
};
