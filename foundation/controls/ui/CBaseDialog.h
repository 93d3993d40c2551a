#pragma once

// The base of every dialog of the program: shows the wait cursor over the dialog and
// its controls while the program is busy. A dialog closed only by its buttons (and the
// close box, as Cancel) ignores Return and Escape.

#include <QDialog>

class CBaseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CBaseDialog(QWidget *parent = nullptr);

protected:
    void setClosedByButtonsOnly(bool on) { m_closedByButtonsOnly = on; }
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_closedByButtonsOnly = false;
};
