#pragma once

// The credits of the program's icons: the designer and the list of icons used.

#include <QDialog>

class CLicenseDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CLicenseDlg(QWidget *parent = nullptr);

    // The captions of the credit lines, in order.
    QStringList captions() const;
};
