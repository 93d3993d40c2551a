/*
 * Draws the start-up splash and moves its bar by timer. The timer only fires while events are
 * processed, so the bar advances when start-up calls pump, until stop ends it.
 */
#include "LoadingDlg.h"

#include "ProgramIcon.h"

#include "foundation/SystemUtils.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

LoadingDlg::LoadingDlg(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_progress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("LoadingDlg"));
    setFixedSize(600, 340);
    // The default range: the bar is full after 100 steps and stays full.
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_progress);
    connect(&m_timer, &QTimer::timeout, this, &LoadingDlg::advance);
    m_timer.start(StepMs);
}

void LoadingDlg::advance()
{
    if (!m_bKeepRunning)
        return;
    // setValue ignores values beyond the range, so the counter is capped: tick 101 still sets 100.
    // At 5 ms a step the bar is full after half a second at the earliest.
    m_progress->setValue(std::min(++m_counter, m_progress->maximum()));
}

void LoadingDlg::pump()
{
    // This delivers all pending events, not just the splash's, so other handlers can run inside
    // the call.
    QCoreApplication::processEvents();
}

void LoadingDlg::stop()
{
    m_bKeepRunning = false;
    m_timer.stop();
    done(0);
    hide();
}

int LoadingDlg::progress() const
{
    return m_progress->value();
}

void LoadingDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    gradient.setColorAt(1, QColor(0x3d, 0x6e, 0x9e));
    painter.fillRect(rect(), gradient);
    const FileVersionInfo version = Utils::GetModuleVersionInfo();
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(24);
    font.setBold(true);
    painter.setFont(font);
    // The program's card icon above its name.
    constexpr int IconSize = 96;
    // With the fixed width of 600 the icon starts at x = 252 and covers y from 60 to 156; the
    // name's box begins 10 below it, at 166. The pixel ratio keeps the icon sharp on scaled
    // screens.
    painter.drawPixmap(QPoint((width() - IconSize) / 2, 60), ProgramIcon::pixmap(IconSize, devicePixelRatioF()));
    painter.drawText(QRect(0, 60 + IconSize + 10, width(), 60), Qt::AlignCenter,
                     version.string(FileVersionInfo::ProductName));
}
