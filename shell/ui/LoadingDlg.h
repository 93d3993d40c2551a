#pragma once

// The start-up splash: a picture with a progress bar that advances every 5 ms until
// the main frame stands. Qt keeps widgets on the GUI thread, so the start-up pumps
// the splash between its steps instead of running it on a thread of its own.

#include <QDialog>
#include <QTimer>

class QProgressBar;

class LoadingDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int StepMs = 5;

    explicit LoadingDlg(QWidget *parent = nullptr);

    // Cleared once the frame stands; the splash then closes.
    bool keepRunning() const { return m_bKeepRunning; }
    void stop();

    // Lets the splash advance and repaint while start-up works on the GUI thread.
    void pump();

    int progress() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QProgressBar *m_progress;
    QTimer m_timer;
    int m_counter = 0;
    bool m_bKeepRunning = true;
};
