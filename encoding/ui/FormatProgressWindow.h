#pragma once

// The format progress of a contactless encoding shown in the "Format" window. The
// encoder calls it on its print worker thread; every call is posted to the GUI thread,
// where the window is made, advanced, and ended, so the worker never waits on the
// window and the window never touches the worker's data.

#include "foundation/FormatProgress.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CFormatDlg;

class FormatProgressWindow : public FormatProgress
{
public:
    // The window is centred over mainWindow, which must live on the GUI thread.
    explicit FormatProgressWindow(QWidget *mainWindow);
    ~FormatProgressWindow() override;

    void open() override;
    void setPercent(int percent) override;
    void close() override;

    // The window while it is open (GUI thread only).
    CFormatDlg *window() const;

private:
    struct Shared;
    QPointer<QWidget> m_mainWindow;
    std::shared_ptr<Shared> m_shared;
};
