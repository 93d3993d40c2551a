#include "CBaseDialog.h"

#include "WaitCursor.h"

CBaseDialog::CBaseDialog(QWidget *parent) : QDialog(parent)
{
    WaitCursor::follow(this);
}
