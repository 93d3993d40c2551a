#pragma once

// A three-state check box whose clicks the page decides: the box itself never moves on
// to its next state, so a page can make a click check an indeterminate box, or
// uncheck a partner.

#include <QCheckBox>

class PropCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    PropCheckBox(const QString &text, int controlId, QWidget *parent);

    // CheckState values: 0 unchecked, 1 checked, 2 indeterminate.
    int state() const;
    void setState(int state);
    // A click on an automatic box: checked turns unchecked, anything else checked, and
    // the box keeps two states from then on.
    void toggleTwoState();

protected:
    void nextCheckState() override {}
};
