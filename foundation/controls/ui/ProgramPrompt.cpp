#include "ProgramPrompt.h"

#include "CMsgBoxDlg.h"

#include "foundation/ProgramLog.h"
#include "foundation/texts/BusyState.h"

#include <QApplication>
#include <QThread>

#include <atomic>

namespace {

std::atomic<ProgramPrompt::BoxHook> g_boxHook{nullptr};

} // namespace

void ProgramPrompt::setBoxHookForTests(BoxHook hook)
{
    g_boxHook.store(hook);
}

PromptButton ProgramPrompt::runPrinterBox(const PrinterErrorRequest &request, const PrinterStatusTexts &texts)
{
    BusyState::instance().end();
    // A box for the GUI thread's own call sits over the active window; a worker's has none.
    QWidget *parent = QThread::currentThread() == qApp->thread() ? QApplication::activeWindow() : nullptr;
    CMsgBoxDlg box(texts, parent);
    box.deviceType = request.deviceType;
    box.resultCode = request.resultCode;
    box.statusRecord = request.status;
    box.retryFlag = request.retry ? 1 : 0;
    box.lastError = request.lastError;
    box.printerName = request.printerName;
    if (BoxHook hook = g_boxHook.load())
        hook(box);
    return box.exec() == CMsgBoxDlg::Retry ? PromptButton::Ok : PromptButton::Cancel;
}

PromptButton ProgramPrompt::printerError(const PrinterErrorRequest &request)
{
    const PrinterStatusTexts *texts = m_texts.load();
    if (!texts || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return MessageBoxPrompt::printerError(request);

    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        return runPrinterBox(request, *texts);
    // Widgets live on the GUI thread: the worker waits there for its own answer. Qt's
    // semaphore orders the answer; the atomic lets a ThreadSanitizer build see it too.
    std::atomic<PromptButton> answer = PromptButton::Cancel;
    QMetaObject::invokeMethod(
        app, [&] { answer = runPrinterBox(request, *texts); }, Qt::BlockingQueuedConnection);
    return answer;
}
