/*
 * Maps Qt's check states to the dialog's CheckState numbers and back, and toggles between two of
 * them on demand.
 */
#include "PropCheckBox.h"

#include "properties/ObjPropValues.h"

PropCheckBox::PropCheckBox(const QString &text, int controlId, QWidget *parent)
    : QCheckBox(text, parent)
{
    setObjectName(QString::number(controlId));
    setTristate(true);
}

int PropCheckBox::state() const
{
    switch (checkState()) {
    case Qt::Checked: return CheckState::Checked;
    case Qt::PartiallyChecked: return CheckState::Indeterminate;
    default: return CheckState::Unchecked;
    }
}

void PropCheckBox::setState(int state)
{
    if (state == CheckState::Indeterminate) {
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
    } else {
        setCheckState(state == CheckState::Checked ? Qt::Checked : Qt::Unchecked);
    }
}

void PropCheckBox::toggleTwoState()
{
    // Read before the third state goes: Qt reports a partly checked box as such only while it is
    // tristate.
    const bool wasChecked = state() == CheckState::Checked;
    setTristate(false);
    setState(wasChecked ? CheckState::Unchecked : CheckState::Checked);
}
