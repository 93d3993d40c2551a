/*
 * Carries an import from the press of the button to the report. The click handler checks the
 * matches, has the row count confirmed and copies the grids; then a worker thread calls runImport
 * while a local event loop keeps the window alive and polls the progress. The worker ends that
 * loop, and its result is read only after the join. Closing or cancelling during a run just places
 * a request in the run state. LaunchImportDialog has a source read and shown before it runs the
 * dialog.
 */
#include "CImportDialogBase.h"

#include "CImportLoadingWnd.h"
#include "CImportResultDlg.h"
#include "ImportGridSetup.h"

#include "import/ImportWorker.h"

#include "foundation/PromptService.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/ProgressMessages.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"
#include "foundation/texts/BusyState.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <new>
#include <thread>

using namespace ProgressMessages;

namespace {

constexpr int kWaitSlice = 50;
constexpr int kProgressRepaint = 100;

} // namespace

CImportDialogBase::CImportDialogBase(QString logTag, QWidget *parent)
    : CBaseDialog(parent), m_logTag(std::move(logTag)), m_errors(m_logTag), m_snapshot(nullptr, nullptr)
{
}

void CImportDialogBase::initProgressBar()
{
    ImportGridSetup::initProgressBar(*progressBar());
}

void CImportDialogBase::SetImportControlsEnabled(bool enable)
{
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!enable) {
        m_disabledBefore.clear();
        for (QWidget *child : children) {
            if (child == cancelButton() || child == progressBar())
                continue;
            // Widgets that were disabled before the run are remembered, so that enabling
            // everything afterwards does not switch them on.
            if (!child->isEnabled())
                m_disabledBefore.emplace_back(child);
            child->setEnabled(false);
        }
        cancelButton()->setEnabled(true);
        return;
    }
    for (QWidget *child : children)
        child->setEnabled(true);
    for (const QPointer<QWidget> &child : m_disabledBefore) {
        if (child && child != cancelButton())
            child->setEnabled(false);
    }
    m_disabledBefore.clear();
    cancelButton()->setEnabled(true);
    // The Import button was already disabled by the click handler and so stands in
    // m_disabledBefore; without this line it would stay disabled after the run.
    importButton()->setEnabled(true);
}

void CImportDialogBase::OnBnClickedBtnImport()
{
    if (m_importRunning)
        return;
    if (!CheckMatchedFields(matchGrid())) {
        Prompts::show(PromptKind::Error, noMatchedFieldMessage());
        return;
    }
    importButton()->setEnabled(false);
    cancelButton()->setEnabled(true);
    m_selectedRows = selectedSourceRows();
    const auto backToIdle = [this] {
        m_selectedRows.clear();
        importButton()->setEnabled(true);
        cancelButton()->setEnabled(true);
    };
    // Three listed rows ask about 3; an empty list asks about the count unlistedSelectionRows
    // gives, and 0 there ends with M0064.
    const int confirmedRows = m_selectedRows.empty() ? unlistedSelectionRows() : int(m_selectedRows.size());
    if (confirmedRows <= 0) {
        BusyState::instance().end();
        Prompts::show(PromptKind::Error, QStringLiteral("M0064"));
        backToIdle();
        return;
    }
    BusyState::instance().end();
    if (Prompts::show(PromptKind::Question, QStringLiteral("M0069"), {QString::number(confirmedRows)})
        != PromptButton::Ok) {
        backToIdle();
        return;
    }
    BusyState::instance().begin();
    m_snapshot = ImportSnapshot(&matchGrid(), sourceGrid());
    if (!m_snapshot.CaptureImportSnapshot()) {
        Utils::WriteLog(QString(m_logTag + QStringLiteral("::OnBnClickedBtnImport")), u"FAIL CaptureImportSnapshot");
        backToIdle();
        BusyState::instance().end();
        return;
    }

    // Set before the loop starts: the key, close and reject handlers behave differently while it
    // is true.
    m_importRunning = true;
    m_runState.reset();
    m_lastShownTick = 0;
    m_lastShownPosition = -1;
    m_errors.clear();
    m_committed = {};
    SetImportControlsEnabled(false);
    m_importResult = 0;

    ImportWorkerJob job;
    job.logTag = m_logTag;
    job.importFunction = [this] { return runImport(); };
    QEventLoop loop;
    QTimer slice;
    slice.setInterval(kWaitSlice);
    QObject::connect(&slice, &QTimer::timeout, &loop, [this] { showProgress(false); });
    std::thread worker([&job, &loop] {
        ImportWorkerProc(&job);
        // Queued to the loop's thread, so a worker that finishes before exec() is reached still
        // ends the loop; a direct quit() at that moment would be lost and the wait would not end.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    slice.start();
    loop.exec();
    slice.stop();
    // job and loop are locals the worker refers to, so it must have ended before they go out of
    // scope.
    worker.join();
    m_importResult = job.result.load();
    showProgress(true);
    m_importRunning = false;
    finishRun();
}

// Sends the position when forced, when it changed, or when 100 ms have passed: a move from 40 to
// 41 shows at the next slice, while a steady 40 is sent again about every second slice.
void CImportDialogBase::showProgress(bool force)
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const int value = m_runState.progress();
    const qint64 now = clock.elapsed();
    if (force || value != m_lastShownPosition || now - m_lastShownTick >= kProgressRepaint) {
        progressBar()->message(PBM_SETPOS, WPARAM(value));
        m_lastShownPosition = value;
        m_lastShownTick = now;
    }
}

void CImportDialogBase::finishRun()
{
    SetImportControlsEnabled(true);
    m_snapshot.ClearImportSnapshot();
    m_selectedRows.clear();
    const bool succeeded = m_importResult != 0;
    const bool keptRows = m_committed.records > 0;
    // A run that stopped after committing batches changed the table: the views show it
    // and the report says where to go on.
    const bool refreshed = (succeeded || keptRows) && m_refreshViews ? m_refreshViews() : succeeded;
    BusyState::instance().end();
    if (succeeded) {
        if (refreshed) {
            ShowImportResult(this, m_errors, true, m_committed);
            accept();
        }
        return;
    }
    // A failed run that kept rows is reported even after Cancel; one that kept none is reported
    // only when it was not cancelled and has problems to list.
    if (keptRows || (!m_runState.cancelRequested() && m_errors.count() > 0))
        ShowImportResult(this, m_errors, false, m_committed);
}

// Goes through the slot of this kind: the grid's matches are put into it, then the slot is written
// to the file. The kind is the index of that slot, hence the range check.
void CImportDialogBase::OnBindingSave(BindingGrid &grid, int kind, const QString &projectFolder,
                                      const QString &projectName)
{
    if (kind < 0 || kind >= BindingMemCopyMgr::kKinds)
        return;
    if (!CheckMatchedFields(grid)) {
        Prompts::show(PromptKind::Error, QStringLiteral("M0010"));
        return;
    }
    BindingMemCopyMgr::DataBindingExport(grid, kind);
    // The old file stays whole when the new one cannot be written; the operator is told.
    if (!BindingMemCopyMgr::Instance()[size_t(kind)].WriteBNDFile(projectFolder, projectName))
        Prompts::show(PromptKind::Error, QStringLiteral("IMPORT_BINDING_NOT_SAVED"));
}

// The way back: the file fills the slot, then the slot fills the grid. M0090 means the file was
// not read, M0010 that its matches were not applied.
void CImportDialogBase::OnBindingLoad(BindingGrid &grid, int kind, const QString &projectFolder,
                                      const QString &projectName)
{
    if (kind < 0 || kind >= BindingMemCopyMgr::kKinds)
        return;
    if (!BindingMemCopyMgr::Instance()[size_t(kind)].ReadBNDFile(projectFolder, projectName)) {
        Utils::WriteLog(QString(m_logTag + QStringLiteral("::OnBnClickedBtnBindingFormatImport")), u"FAIL BINDING");
        Prompts::show(PromptKind::Error, QStringLiteral("M0090"));
        return;
    }
    if (!BindingMemCopyMgr::DataBindingImport(grid, kind))
        Prompts::show(PromptKind::Error, QStringLiteral("M0010"));
}

// Returns at once; the run goes on until the worker notices the request. The button stays off
// until SetImportControlsEnabled(true), as one request is enough.
void CImportDialogBase::requestCancel()
{
    m_runState.requestCancel();
    cancelButton()->setEnabled(false);
}

void CImportDialogBase::keyPressEvent(QKeyEvent *event)
{
    // While a run goes the keyboard does nothing; Enter and Escape never end the dialog.
    if (m_importRunning || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

void CImportDialogBase::closeEvent(QCloseEvent *event)
{
    // The close is refused while the worker runs, because the worker calls into this dialog; the
    // operator can close it after the run.
    if (m_importRunning) {
        requestCancel();
        event->ignore();
        return;
    }
    CBaseDialog::closeEvent(event);
}

void CImportDialogBase::reject()
{
    if (m_importRunning) {
        requestCancel();
        return;
    }
    CBaseDialog::reject();
}

namespace {

std::function<int(CImportDialogBase &)> &dialogRunner()
{
    static std::function<int(CImportDialogBase &)> runner;
    return runner;
}

} // namespace

// Only a source that was read and then shown gets its dialog run. A source that wants to report a
// read failure on the dialog's thread returns true from readSource and false from SetInfo.
int LaunchImportDialog(CImportDialogBase &dialog, ImportSource &source, const QString &path)
{
    BusyState::instance().begin();
    bool read = false;
    if (!CImportLoadingGuard(&dialog).runWithinMemory(path, [&] { read = source.readSource(path); }))
        read = false;
    const bool shown = read && source.SetInfo(path);
    BusyState::instance().end();
    if (!shown)
        return 0;
    return dialogRunner() ? dialogRunner()(dialog) : dialog.exec();
}

void SetImportDialogRunnerForTests(std::function<int(CImportDialogBase &)> runner)
{
    dialogRunner() = std::move(runner);
}
