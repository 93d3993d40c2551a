#include "ExceptionDiagnostics.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include <csignal>

#include <execinfo.h>

namespace ExceptionDiagnostics {

ExceptionReport describe(const QString &errorText, int commandId, std::uint32_t threadId,
                         const std::optional<FirstChanceRecord> &snapshot)
{
    const QString text = errorText.left(MaxErrorTextLength);
    FrameDescription frame{QStringLiteral("(unavailable)"), QStringLiteral("(first-chance stack unavailable)")};
    if (snapshot)
        frame = FirstChanceRecorder::describeFirstOwnFrame(*snapshot);
    QString oneLine = text;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    ExceptionReport report;
    report.logLine = winFormat(u"[ExceptionDiagnostics] Exception=CInvalidArgException, Function=%s, Location=%s, "
                               u"CommandID=%u, ThreadID=%u, Message=%s",
                               frame.function, frame.location, unsigned(commandId), unsigned(threadId), oneLine);
    report.boxText = winFormat(u"%s\r\n\r\nException: CInvalidArgException\r\nFunction: %s\r\nLocation: %s\r\n"
                               u"Command ID: %u\r\nThread ID: %u",
                               text, frame.function, frame.location, unsigned(commandId), unsigned(threadId));
    return report;
}

void report(const QString &errorText, int commandId)
{
    const auto snapshot = FirstChanceRecorder::takeSnapshot();
    const ExceptionReport report = describe(errorText, commandId, FirstChanceRecorder::currentThreadId(), snapshot);
    Utils::WriteLogForced(u"CDApp::ProcessWndProcException", u"%s", report.logLine);
    Prompts::show(PromptKind::Error, QString(), {report.boxText});
}

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void onFatalSignal(int signal)
{
    // Best effort: the process is already broken, and the log writer is not
    // async-signal-safe; the default action follows whatever happens here.
    constexpr QStringView tag = u"CDApp::CrashHandler";
    Utils::WriteLogForced(tag, u"[CrashDiagnostics] Signal=%d", signal);
    void *frames[FirstChanceRecord::MaxFrames];
    const int count = backtrace(frames, int(std::size(frames)));
    for (int i = 1; i < count; ++i) {
        FirstChanceRecord single;
        single.frameCount = 1;
        single.frames[0] = frames[i];
        FrameDescription frame = FirstChanceRecorder::describeFirstOwnFrame(single);
        if (frame.function == u"(unavailable)")
            frame = FirstChanceRecorder::describeAddress(frames[i]);
        Utils::WriteLogForced(tag, u"#%d %s", i, frame.function);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void installFatalSignalHandler()
{
    // Its own stack, so a stack overflow can still be reported.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : FatalSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace ExceptionDiagnostics
