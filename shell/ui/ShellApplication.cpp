#include "ShellApplication.h"

#include "CDApp.h"
#include "CMainFrame.h"

#include "shell/core/ExceptionDiagnostics.h"

#include "foundation/PromptService.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_terminationPipe[0], &byte, 1);
}

} // namespace

ShellApplication::ShellApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    ExceptionDiagnostics::installFatalSignalHandler();
    // The signal only writes a byte; the close runs in the event loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_terminationPipe) == 0) {
        m_terminationNotifier = new QSocketNotifier(g_terminationPipe[1], QSocketNotifier::Read, this);
        connect(m_terminationNotifier, &QSocketNotifier::activated, this, &ShellApplication::onTerminationRequest);
        struct sigaction action{};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaction(signal, &action, nullptr);
    }
}

ShellApplication::~ShellApplication()
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    ExceptionDiagnostics::uninstallFatalSignalHandler();
}

void ShellApplication::onTerminationRequest()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(g_terminationPipe[1], &byte, 1);
    requestClose();
}

void ShellApplication::requestClose()
{
    // While start-up runs (its splash lets events through after the frame shows) the
    // request waits: a frame closed then would leave start-up to carry on with no
    // window and the program running with nothing to close.
    // Before the application object exists, a quit would be lost too: the event loop
    // has not started.
    CDApp *app = CDApp::instance();
    if (app && app->started() && app->mainFrame() && app->mainFrame()->isVisible())
        app->mainFrame()->close();
    else
        QTimer::singleShot(50, this, &ShellApplication::requestClose);
}

bool ShellApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::invalid_argument &e) {
        CDApp::ProcessWndProcException(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        // Any other exception: its own text, as the framework reports it.
        Prompts::show(PromptKind::Error, QString(), {QString::fromUtf8(e.what())});
    } catch (...) {
        Prompts::show(PromptKind::Error, QString(), {tr("An unexpected error occurred.")});
    }
    return true;
}
