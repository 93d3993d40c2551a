#pragma once

// The program's QApplication: an exception that leaves an event handler is reported
// instead of ending the process, and a termination request (SIGTERM, SIGINT, SIGHUP)
// asks the main frame to close as the operator would.

#include <QApplication>

class QSocketNotifier;

class ShellApplication : public QApplication
{
    Q_OBJECT

public:
    ShellApplication(int &argc, char **argv);
    ~ShellApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void onTerminationRequest();
    void requestClose();

    QSocketNotifier *m_terminationNotifier = nullptr;
};
