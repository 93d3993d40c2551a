/*
 * Shows a job's progress by sending positions to the bar of a window it owns, then running pending
 * events so the change is seen. The job calls open(), setPercent() as it advances, and close().
 */
#include "FormatProgressDialog.h"

#include "CFormatDlg.h"
#include "CTextProgressCtrl.h"

#include "foundation/controls/ProgressMessages.h"
#include "platform/win/WindowMessage.h"

#include <QCoreApplication>

namespace {

// Paints the window now; the operator's input waits until the job ends.
void paintNow()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

FormatProgressDialog::FormatProgressDialog(QWidget *mainWindow, const QString &title)
    : m_mainWindow(mainWindow), m_title(title)
{
}

FormatProgressDialog::~FormatProgressDialog()
{
    close();
}

void FormatProgressDialog::open()
{
    // Ends a window left from an earlier run, so at most one exists.
    close();
    m_dialog = new CFormatDlg();
    m_dialog->setWindowTitle(m_title);
    WindowMessage::send(m_dialog->progress(), ProgressMessages::PBM_SETPOS, WPARAM(0));
    m_dialog->showCentredOver(m_mainWindow);
    paintNow();
}

void FormatProgressDialog::setPercent(int percent)
{
    // Percentages sent before open() or after close() are ignored.
    if (!m_dialog)
        return;
    WindowMessage::send(m_dialog->progress(), ProgressMessages::PBM_SETPOS, WPARAM(percent));
    paintNow();
}

void FormatProgressDialog::close()
{
    if (!m_dialog)
        return;
    m_dialog->hide();
    // The QPointer becomes null on deletion, so a second close(), such as the destructor's, does
    // nothing.
    delete m_dialog;
}

CFormatDlg *FormatProgressDialog::window() const
{
    return m_dialog;
}
