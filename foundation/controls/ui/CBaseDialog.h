#pragma once

// The base of every dialog of the program: shows the wait cursor over the dialog and
// its controls while the program is busy.

#include <QDialog>

class CBaseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CBaseDialog(QWidget *parent = nullptr);
};
