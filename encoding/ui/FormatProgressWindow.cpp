/*
 * Turns progress calls from a worker thread into queued calls on the main window's thread. They
 * run there in the order they were posted, and each finds the dialog through the shared block,
 * which the queued call keeps alive even after this object is gone.
 */
#include "FormatProgressWindow.h"

#include "foundation/controls/ui/CFormatDlg.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"
#include "platform/win/WindowMessage.h"

#include <QMetaObject>

namespace {

constexpr UINT PBM_SETPOS = WM_USER + 2; // 1026

} // namespace

// Lives as long as the last posted call that needs it; used on the GUI thread only.
struct FormatProgressWindow::Shared
{
    // Becomes null by itself when the dialog is deleted, so later percentages are dropped.
    QPointer<CFormatDlg> dialog;
};

FormatProgressWindow::FormatProgressWindow(QWidget *mainWindow)
    : m_mainWindow(mainWindow)
    , m_shared(std::make_shared<Shared>())
{
}

FormatProgressWindow::~FormatProgressWindow()
{
    // Only posts the closing; the dialog may outlive this object briefly.
    close();
}

void FormatProgressWindow::open()
{
    if (!m_mainWindow)
        return;
    QMetaObject::invokeMethod(
        m_mainWindow.data(),
        [shared = m_shared, mainWindow = m_mainWindow] {
            if (shared->dialog)
                return;
            // Has no parent, so delete-on-close is what frees it.
            shared->dialog = new CFormatDlg();
            shared->dialog->setAttribute(Qt::WA_DeleteOnClose);
            shared->dialog->showCentredOver(mainWindow);
        },
        Qt::QueuedConnection);
}

void FormatProgressWindow::setPercent(int percent)
{
    if (!m_mainWindow)
        return;
    QMetaObject::invokeMethod(
        m_mainWindow.data(),
        [shared = m_shared, percent] {
            if (shared->dialog)
                WindowMessage::send(shared->dialog->progress(), PBM_SETPOS, WPARAM(percent));
        },
        Qt::QueuedConnection);
}

void FormatProgressWindow::close()
{
    if (!m_mainWindow)
        return;
    QMetaObject::invokeMethod(
        m_mainWindow.data(),
        [shared = m_shared] {
            if (shared->dialog) {
                shared->dialog->hide();
                shared->dialog->close(); // deletes it
                // Cleared at once because the deletion is deferred; a following open would
                // otherwise find the old dialog and make none.
                shared->dialog = nullptr;
            }
        },
        Qt::QueuedConnection);
}

CFormatDlg *FormatProgressWindow::window() const
{
    return m_shared->dialog;
}
