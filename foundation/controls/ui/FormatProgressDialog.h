#pragma once

// The "Format" progress window of a job that runs on the GUI thread (the preview
// pictures of chosen records): made, advanced and ended directly, each step painted at
// once, as the job gives the event loop no turn until it ends.

#include "foundation/FormatProgress.h"

#include <QPointer>
#include <QString>

class CFormatDlg;
class QWidget;

class FormatProgressDialog : public FormatProgress
{
public:
    // The window is titled title and centred over mainWindow.
    FormatProgressDialog(QWidget *mainWindow, const QString &title);
    ~FormatProgressDialog() override;

    void open() override;
    void setPercent(int percent) override;
    void close() override;

    // The window while it is open.
    CFormatDlg *window() const;

private:
    QPointer<QWidget> m_mainWindow;
    QString m_title;
    QPointer<CFormatDlg> m_dialog;
};
