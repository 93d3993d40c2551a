/*
 * Keeps a small window with moving dots on screen while a slow read runs on another thread. The
 * guard's run() places and shows the window, then waits in RunOffGuiThread; the window is a local,
 * so it goes away when the read returns or throws. runWithinMemory wraps run() and turns a failed
 * allocation into a message and a false result, while other exceptions pass through to the caller.
 */
#include "CImportLoadingWnd.h"

#include "foundation/OffGuiThread.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <new>

CImportLoadingWnd::CImportLoadingWnd()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
      m_text(new QLabel(tr("Loading") + QLatin1Char('.'), this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("importLoading"));
    setStyleSheet(QStringLiteral("#importLoading { background: #F5F5F5; border: 1px solid #A0A0A0; }"
                                 "QLabel { color: #3C3C3C; background: transparent; }"));
    // A QWidget subclass paints the background and border of its style sheet only with this
    // attribute set.
    setAttribute(Qt::WA_StyledBackground);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setGeometry(8, 6, kWidth - 16, kHeight - 12);
    m_timer.setInterval(kDotInterval);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { stepDots(); });
}

bool CImportLoadingWnd::CreatePopup(const QRect &rect)
{
    setGeometry(rect);
    show();
    m_timer.start();
    // Paints at once instead of waiting for the event loop, so the window does not first appear
    // blank.
    repaint();
    return true;
}

void CImportLoadingWnd::stepDots()
{
    // At 3 dots, 3 + 1 reaches 4 and the count returns to 1, so the text is never without a dot.
    m_dots = m_dots + 1 >= 4 ? 1 : m_dots + 1;
    m_text->setText(tr("Loading") + QString(m_dots, QLatin1Char('.')));
    m_text->repaint();
}

QRect CalcLoadingWindowRect(const QWidget *owner)
{
    const QWidget *reference = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(top) && top->isVisible()) {
            reference = top;
            break;
        }
    }
    // The owner counts only when no main window is visible; a minimised main window leads to the
    // screen, not to the owner.
    if (!reference && owner)
        reference = owner->window();
    QRect area;
    if (reference && !reference->isMinimized() && !reference->frameGeometry().isEmpty())
        area = reference->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->virtualGeometry();
    // A reference window at left 100 and 1000 wide gives 100 + (1000 - 150) / 2 = 525.
    const int left = area.left() + (area.width() - CImportLoadingWnd::kWidth) / 2;
    const int top = area.top() + (area.height() - CImportLoadingWnd::kHeight) / 2;
    return QRect(left, top, CImportLoadingWnd::kWidth, CImportLoadingWnd::kHeight);
}

void CImportLoadingGuard::run(const std::function<void()> &slowRead)
{
    CImportLoadingWnd window;
    window.CreatePopup(CalcLoadingWindowRect(m_owner));
    // The dots keep moving and the window repaints; input to the dialog waits.
    RunOffGuiThread(slowRead);
}

bool CImportLoadingGuard::runWithinMemory(const QString &path, const std::function<void()> &slowRead)
{
    // Relies on RunOffGuiThread handing an exception of the worker on to this thread. By the time
    // of the catch the loading window is already destroyed, so it cannot cover the message.
    try {
        run(slowRead);
        return true;
    } catch (const std::bad_alloc &) {
        // What the reading had taken is given back as it unwinds; the operator learns which
        // file could not be held, not the bare name of the failure.
        Utils::WriteLogForced(u"CImportLoadingGuard", u"NOT ENOUGH MEMORY TO READ %s", path);
        Prompts::show(PromptKind::Error, QStringLiteral("IMPORT_SOURCE_NO_MEMORY"), {path});
        return false;
    }
}
