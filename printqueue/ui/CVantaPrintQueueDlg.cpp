/*
 * Shows the queued jobs of one print window in a grid and lets the operator cancel or remove them.
 * InitControls fills the printer list from the manager, and ShowPrinterJobs copies the engine's
 * job list into the grid, so that grid row n stands for the job at position n - 1. Menu commands
 * pass through runCommand, which changes jobs under the print window's job lock and then draws the
 * grid anew. Status changes come the other way, through the status target registered in the
 * constructor. A second lock, m_shownLock, covers just the shown printer's name and the visible
 * flag. Field and project names belong before InitControls, which builds headings and title from
 * them.
 */
#include "CVantaPrintQueueDlg.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/PrintJobStatus.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/PrintQueueState.h"

#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/TextLookup.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Columns 0 to 3 hold the row number, owner, status and record row. The header list in
// InitSpreadColumn has exactly this many entries, so the two change together.
constexpr int kFirstFieldColumn = 4;
// Grid widths count 20 units to the pixel, as fitColumns converts them: 1600 is 80 pixels, 480 is
// 24.
constexpr int kColumnTwips = 1600;
constexpr int kNumberColumnTwips = 480;
const QString kConfigSuffix = QStringLiteral("_CONFIG");

// A command's text of the text database; with commas, its second part.
QString commandText(int command)
{
    // A text such as "Cancel,Cancel job" gives "Cancel job"; one without a comma is returned
    // whole. An empty text stays empty, and both menus then leave the command out.
    const QString text = Utils::GetResString(command);
    const QStringList parts = text.split(u',');
    return parts.size() > 1 ? parts[1].trimmed() : text;
}

// Goes by the status alone, whether or not a worker is running. Cancelling uses this test
// directly, while removal uses isBusy, so a row left PRINTING by an ended worker can be removed
// but not cancelled.
bool isAtThePrinter(const VantaPrintJob *job)
{
    const int32_t status = job->status();
    return status == int32_t(PrintJobStatus::PRINTING) || status == int32_t(PrintJobStatus::SPOOL);
}

// A job the worker has taken (feeding, filling in, encoding a READY card) or whose
// result waits is in use as much as one at the printer: it is not removed. A row left
// PRINTING or SPOOL by a worker that has ended is at no printer any more.
bool isBusy(const PrintProcess &engine, const VantaPrintJob *job)
{
    return (isAtThePrinter(job) && engine.workerRunning()) || engine.isInUse(job);
}

QString threadStateText(PrintThreadStatus status)
{
    switch (status) {
    case PrintThreadStatus::READY:
        return QStringLiteral("READY");
    case PrintThreadStatus::PRINTING:
        return QStringLiteral("PRINTING");
    case PrintThreadStatus::PAUSED:
        return QStringLiteral("PAUSED");
    case PrintThreadStatus::TERMINATED:
        return QStringLiteral("TERMINATED");
    }
    // Reached for a status that is none of the four cases above.
    return QStringLiteral("NONE");
}

} // namespace

CVantaPrintQueueDlg::CVantaPrintQueueDlg(CPrintManager &manager, QWidget *parent)
    : CBaseDialog(parent), m_manager(manager)
{
    setObjectName(QString::number(DialogId));
    setModal(false);
    m_printers = new QComboBox(this);
    m_printers->setObjectName(QString::number(PrinterListId));
    m_grid = new SpreadList(this);
    m_grid->setObjectName(QString::number(GridId));
    auto *menuBar = new QMenuBar(this);
    m_documentMenu = menuBar->addMenu(QString());
    refreshTexts();
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_printers);
    layout->addWidget(m_grid, 1);
    resize(760, 420);
    // QComboBox::activated comes from the operator's choice and not from setCurrentIndex, so
    // ShowPrinterJobs can set the index without starting this handler again. The rows are cut back
    // to the header first because ShowPrinterJobs leaves the grid untouched when the chosen queue
    // is empty.
    connect(m_printers, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        InitSpreadColumn();
        m_grid->setRows(1);
        ShowPrinterJobs(index);
    });
    // Registered last, when the grid and the printer list that updateQueueRow uses already exist.
    PrintQueueState::instance().setStatusTarget(this, this);
}

CVantaPrintQueueDlg::~CVantaPrintQueueDlg()
{
    QPointer<QObject> context;
    JobStatusTarget *target = nullptr;
    // Another target may have been registered since; it is left in place, and the registration is
    // withdrawn only if it still points here.
    PrintQueueState::instance().statusTarget(context, target);
    if (target == this)
        PrintQueueState::instance().setStatusTarget(nullptr, nullptr);
}

void CVantaPrintQueueDlg::refreshTexts()
{
    m_documentMenu->setTitle(tr("Document"));
    // Clearing deletes the menu's old actions together with their connections, so repeated calls
    // on a language change do not make a command run twice.
    m_documentMenu->clear();
    for (const int command : {int(CancelSelectedCommand), int(RemoveSelectedCommand), int(CancelAllCommand),
                              int(RemoveAllCommand)}) {
        const QString text = commandText(command);
        if (text.isEmpty())
            continue;
        QAction *action = m_documentMenu->addAction(text);
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
}

void CVantaPrintQueueDlg::placeOver(const QRect &frame)
{
    // The size the content needs, known before the first showing.
    resize(size().expandedTo(sizeHint()));
    const QRect outer = frameGeometry();
    // Half the difference in width goes to each side: a frame at 100 that is 1000 wide and a
    // window 760 wide give x = 100 + 120 = 220. A window larger than the frame gets a negative
    // offset, which keepOnScreen corrects where it leaves the screen.
    const int x = frame.left() + (frame.width() - outer.width()) / 2;
    const int y = frame.top() + (frame.height() - outer.height()) / 2;
    Utils::WriteLog(u"CPrintManager::SetPosition", u"x = %d, y = %d", x, y);
    move(x, y);
    // When the frame's centre lies on no screen, screenAt gives null and keepOnScreen falls back
    // to the window's own screen.
    keepOnScreen(QGuiApplication::screenAt(frame.center()));
}

void CVantaPrintQueueDlg::keepOnScreen(QScreen *screen)
{
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    // No larger than the screen's free area, and moved inside it; the frame's margins
    // are known once the window has been shown.
    const QRect area = screen->availableGeometry();
    // resize sets the size without the frame, so the frame's share is taken off the free area
    // before the two are compared.
    const QSize margins = frameGeometry().size() - size();
    const QSize fitted = size().boundedTo(area.size() - margins);
    if (fitted != size())
        resize(fitted);
    const QRect outer = frameGeometry();
    // QRect::right() is left + width - 1, hence the + 1: with an area from 0 to 1919 and a window
    // 760 wide, the largest left edge is 1160. std::max keeps the upper bound from falling below
    // the lower one, which std::clamp requires, so a window still too wide stands at the area's
    // left edge.
    const int x = std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (x != outer.left() || y != outer.top())
        move(x, y);
}

PrintWindow *CVantaPrintQueueDlg::shownWindow() const
{
    // Looks the window up by the printer's name on each call instead of trusting the list
    // position. Callers treat null as nothing to do.
    return m_manager.printWindow(m_manager.FindPrintWindow(m_printers->currentText()));
}

void CVantaPrintQueueDlg::InitControls()
{
    const QString tag = QStringLiteral("CVantaPrintQueueDlg::InitTitle");
    Utils::WriteLog(tag, u"idx = %d", m_printers->currentIndex());
    if (m_printers->currentIndex() >= 0) {
        PrintWindow *window = shownWindow();
        Utils::WriteLog(tag, u"pdlg == NULL > %s", window ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
        if (window) {
            const QString state = threadStateText(window->engine()->threadStatus());
            Utils::WriteLog(tag, u"threadStatusStr = %s", state);
            setWindowTitle(QStringLiteral("VANTA Lumidesk Card Printer(%1.vdq)[%2]").arg(m_projectName, state));
            Utils::WriteLog(tag, u"strTitle = %s", windowTitle());
        }
    }
    InitSpread();
    InitSpreadColumn();
    m_printers->clear();
    Utils::WriteLog(u"CVantaPrintQueueDlg::InitComboBox", u"printingListCnt = %d", m_manager.printWindowCount());
    // List positions are the manager's window indexes: the printer list's index is handed straight
    // to ShowPrinterJobs, which passes it to printWindow. Sorting or filtering the list would show
    // another printer's jobs.
    for (int i = 0; i < m_manager.printWindowCount(); ++i)
        m_printers->addItem(m_manager.printWindow(i)->printerName());
    if (m_printers->count() == 0) {
        setShown(-1);
        return;
    }
    ShowPrinterJobs(0);
}

void CVantaPrintQueueDlg::InitSpread()
{
    Utils::WriteLog(u"CVantaPrintQueueDlg::InitSpread", u"Start");
    m_grid->setFixedRows(1);
    m_grid->setFixedCols(1);
    // Leaves only the header row, which drops the rows of the previous list.
    m_grid->setRows(1);
}

void CVantaPrintQueueDlg::InitSpreadColumn()
{
    const QString tag = QStringLiteral("CVantaPrintQueueDlg::InitSpreadColumn");
    Utils::WriteLog(tag, u"Start");
    // Three field names give 7 columns, and column 5 is headed by the second of them. Each call
    // also resets the widths, including a status column that ShowPrinterJobs had widened.
    m_grid->setCols(kFirstFieldColumn + int(m_fieldNames.size()));
    const QStringList headers = {QString(), QStringLiteral("OWNER"), QStringLiteral("PRINT STATUS"),
                                 QStringLiteral("ROWID")};
    for (int col = 0; col < m_grid->cols(); ++col) {
        m_grid->setColWidth(col, col == 0 ? kNumberColumnTwips : kColumnTwips);
        m_grid->setColAlignment(col, FlexGrid::AlignCenterCenter);
        m_grid->setTextMatrix(0, col, col < kFirstFieldColumn ? headers[col] : m_fieldNames[col - kFirstFieldColumn]);
    }
    Utils::WriteLog(tag, u"m_binding_len = %d", int(m_fieldNames.size()));
    fitColumns();
}

void CVantaPrintQueueDlg::fitColumns()
{
    // Calculates in pixels. Only columns from 3 on are counted and stretched; owner and status
    // keep their widths.
    const int available = m_grid->clientWidth() / 20 - m_grid->colWidth(0) / 20;
    int used = 0;
    for (int col = 3; col < m_grid->cols(); ++col)
        used += m_grid->colHidden(col) ? 0 : m_grid->colWidth(col) / 20;
    if (used >= available || m_grid->cols() < 4)
        return;
    // Shares the space among all columns, fixed and hidden ones included, so the stretched ones do
    // not fill it completely. With 700 pixels available and 6 columns, columns 3 to 5 use 240;
    // each becomes 700 / 6 = 116 pixels, set as 2320 units.
    const int width = available / m_grid->cols();
    for (int col = 3; col < m_grid->cols(); ++col) {
        if (!m_grid->colHidden(col))
            m_grid->setColWidth(col, width * 20);
    }
}

void CVantaPrintQueueDlg::setShown(int index)
{
    // The manager's lock comes before any other: never taken under this one.
    PrintWindow *window = m_manager.printWindow(index);
    // With no window at this index the name becomes empty, so no printer counts as shown.
    const QString printer = window ? window->printerName() : QString();
    std::lock_guard lock(m_shownLock);
    m_shownPrinter = printer;
}

void CVantaPrintQueueDlg::ShowPrinterJobs(int index)
{
    PrintWindow *window = m_manager.printWindow(index);
    if (!window)
        return;
    {
        // Held only for this look at the queue. It must be released before setShown, which goes to
        // the manager, whose lock comes first in the order.
        std::lock_guard lock(window->jobLock());
        if (window->engine()->jobs().empty())
            return;
    }
    m_printers->setCurrentIndex(index);
    InitSpreadColumn();
    setShown(index);
    std::lock_guard lock(window->jobLock());
    // Read again under the second lock, since the queue may have changed in between. The lock
    // stays held to the end because the loop uses the job pointers.
    const std::vector<VantaPrintJob *> jobs = window->engine()->jobs();
    // A READY card with no worker to take it says so, and how it is sent.
    const QString notSent = window->engine()->cardsLeftReady()
                                ? Utils::GetMsgString(u"PRINT_QUEUE_CARD_NOT_SENT").arg(Utils::GetMsgString(u"W0004"))
                                : QString();
    m_grid->SetRowCount(int(jobs.size()) + 1);
    for (size_t n = 0; n < jobs.size(); ++n) {
        const VantaPrintJob *job = jobs[n];
        const int row = int(n) + 1;
        m_grid->setTextMatrix(row, 1, job->GetOwnerText());
        // notSent doubles as the flag: it is filled only when the engine reports cards left READY.
        // Rows with another status keep their own text.
        const bool left = !notSent.isEmpty() && job->status() == int32_t(PrintJobStatus::READY);
        m_grid->setTextMatrix(row, 2, left ? notSent : job->GetStatusText());
        // Wide enough to read whole: it says what to do.
        if (left && m_grid->colWidth(2) < (m_grid->fontMetrics().horizontalAdvance(notSent) + 16) * 20)
            m_grid->setColWidth(2, (m_grid->fontMetrics().horizontalAdvance(notSent) + 16) * 20);
        m_grid->setTextMatrix(row, 3, QString::number(job->row() - 1));
        // A settings item keeps its place and leaves its column empty.
        const std::vector<JobFieldItem *> items = job->GetFieldItems();
        // Items beyond the last heading are left out, so a job with more fields than m_fieldNames
        // cannot write past the grid's columns.
        for (size_t i = 0; i < items.size() && kFirstFieldColumn + int(i) < m_grid->cols(); ++i) {
            if (!items[i]->name().contains(kConfigSuffix))
                m_grid->setTextMatrix(row, kFirstFieldColumn + int(i), items[i]->value());
        }
        // Painted without touching the operator's selection or current row.
        m_grid->PaintRow(row, PrintJobStatuses::infoOf(job->status()).tableColour);
    }
}

void CVantaPrintQueueDlg::showPrinterJobsAgain(const QString &printerName)
{
    // Does nothing for a hidden window, because shownQueuePrinter is then empty and an empty name
    // has been turned away first. m_shownLock is free again by the time ShowPrinterJobs runs;
    // setShown takes it there, and a std::mutex cannot be taken twice by one thread.
    if (printerName.isEmpty() || shownQueuePrinter() != printerName)
        return;
    ShowPrinterJobs(m_manager.FindPrintWindow(printerName));
}

QString CVantaPrintQueueDlg::shownQueuePrinter() const
{
    // Rows are written only while the window shows them.
    std::lock_guard lock(m_shownLock);
    return m_visible ? m_shownPrinter : QString();
}

void CVantaPrintQueueDlg::showEvent(QShowEvent *event)
{
    CBaseDialog::showEvent(event);
    // Taken after the base class has finished, so code run from its handler can still call
    // shownQueuePrinter.
    std::lock_guard lock(m_shownLock);
    m_visible = true;
}

void CVantaPrintQueueDlg::hideEvent(QHideEvent *event)
{
    CBaseDialog::hideEvent(event);
    std::lock_guard lock(m_shownLock);
    m_visible = false;
}

void CVantaPrintQueueDlg::updateQueueRow(int32_t jobIndex, const QString &statusText)
{
    // The row is found by the job's index() and not by a stored row number, since removals shift
    // the positions.
    PrintWindow *window = shownWindow();
    if (!window)
        return;
    // The list under the window's lock: a worker clearing the queue waits.
    std::lock_guard lock(window->jobLock());
    const std::vector<VantaPrintJob *> jobs = window->engine()->jobs();
    for (size_t n = 0; n < jobs.size(); ++n) {
        if (jobs[n]->index() != jobIndex)
            continue;
        const int row = int(n) + 1;
        m_grid->setTextMatrix(row, 2, statusText);
        // A status change never moves the operator's selection or current row: the
        // command they are choosing acts on the rows they chose.
        for (const PrintJobStatusInfo &info : PrintJobStatuses::Table) {
            // The colour is found by matching the text against the status table; a text that is
            // not in the table changes the cell but leaves the row's colour.
            if (QString::fromUtf16(info.text) == statusText)
                m_grid->PaintRow(row, info.tableColour);
        }
        return;
    }
}

void CVantaPrintQueueDlg::paintRecordRow(int64_t recordIndex, COLORREF colour)
{
    if (m_recordPainter)
        m_recordPainter(recordIndex, colour);
}

QList<int> CVantaPrintQueueDlg::targetRows(int row) const
{
    // A row of 0 or more means that row alone; -1 stands for the grid's selection. The header row
    // or a row past the list can come back, so callers check the range.
    QList<int> rows = row >= 0 ? QList<int>{row} : m_grid->GetSelectedRows();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CVantaPrintQueueDlg::CancelJobs(int row)
{
    PrintWindow *window = shownWindow();
    if (!window)
        return;
    // The print window's lock is recursive: if a status change comes back through updateQueueRow
    // on this thread, it can take the lock again.
    std::lock_guard lock(window->jobLock());
    const std::vector<VantaPrintJob *> jobs = window->engine()->jobs();
    for (const int gridRow : targetRows(row)) {
        if (gridRow < 1 || gridRow > int(jobs.size()))
            continue;
        VantaPrintJob *job = jobs[size_t(gridRow - 1)];
        // Never a job at the printer or printed; the record row takes the CANCEL colour.
        if (!isAtThePrinter(job) && job->status() != int32_t(PrintJobStatus::SUCCESS))
            job->SetStatus(int32_t(PrintJobStatus::CANCEL));
    }
}

void CVantaPrintQueueDlg::OnCancelAllJobs()
{
    PrintWindow *window = shownWindow();
    if (!window)
        return;
    std::lock_guard lock(window->jobLock());
    // Walks the engine's jobs directly, so neither the grid nor its selection matters. Jobs whose
    // row is -1 are passed over.
    for (VantaPrintJob *job : window->engine()->jobs()) {
        if (job->row() != -1 && !isAtThePrinter(job) && job->status() != int32_t(PrintJobStatus::SUCCESS))
            job->SetStatus(int32_t(PrintJobStatus::CANCEL));
    }
}

void CVantaPrintQueueDlg::RemoveJobs(int row)
{
    PrintWindow *window = shownWindow();
    if (!window)
        return;
    // The window's lock keeps the worker from taking a job between the test and the
    // removal; the GUI thread never waits for the worker itself. The jobs taken out are
    // freed once the lock is let go.
    std::vector<PrintJobRef> taken;
    std::lock_guard lock(window->jobLock());
    const PrintProcess &engine = *window->engine();
    const std::vector<VantaPrintJob *> jobs = engine.jobs();
    // Jobs are collected by address and taken out in one call, so no removal shifts the row
    // numbers still to be handled. The addresses stay good because the lock is held throughout.
    std::set<const VantaPrintJob *> removed;
    for (const int gridRow : targetRows(row)) {
        if (gridRow < 1 || gridRow > int(jobs.size()))
            continue;
        VantaPrintJob *job = jobs[size_t(gridRow - 1)];
        // The worker is using it: it stays, and finishes.
        if (isBusy(engine, job)) {
            Utils::WriteLog(u"CVantaPrintQueueDlg::RemoveJobs", u"job of row %d in use: kept", job->row());
            continue;
        }
        // A job that was not printed is set to NONE before it leaves the queue; a printed one
        // keeps SUCCESS.
        if (job->status() != int32_t(PrintJobStatus::SUCCESS))
            job->SetStatus(int32_t(PrintJobStatus::NONE));
        removed.insert(job);
    }
    taken = window->engine()->removeJobs([&](VantaPrintJob &job) { return removed.count(&job) > 0; });
}

void CVantaPrintQueueDlg::runCommand(int command)
{
    switch (command) {
    case CancelJobCommand:
        CancelJobs(m_grid->row());
        break;
    case CancelSelectedCommand:
        CancelJobs(-1);
        break;
    case RemoveJobCommand:
        RemoveJobs(m_grid->row());
        break;
    case RemoveSelectedCommand:
        RemoveJobs(-1);
        break;
    case CancelAllCommand:
        OnCancelAllJobs();
        break;
    case RemoveAllCommand:
        // Removing all is a removal of the whole selection, so jobs in use are kept here too.
        m_grid->SelectAllCells();
        RemoveJobs(-1);
        break;
    default:
        return;
    }
    // The grid is cut to its header before the jobs are listed again. If the command emptied the
    // queue, ShowPrinterJobs returns early and the header alone remains.
    const int shown = m_printers->currentIndex();
    InitSpread();
    InitSpreadColumn();
    ShowPrinterJobs(shown);
}

QList<int> CVantaPrintQueueDlg::contextCommands(int mouseRow)
{
    PrintWindow *window = shownWindow();
    if (!window)
        return {};
    std::lock_guard lock(window->jobLock());
    const std::vector<VantaPrintJob *> jobs = window->engine()->jobs();
    auto jobAt = [&](int gridRow) -> VantaPrintJob * {
        return gridRow >= 1 && gridRow <= int(jobs.size()) ? jobs[size_t(gridRow - 1)] : nullptr;
    };
    // With at most one row selected, the row under the mouse becomes the selection. With several,
    // the mouse position is ignored and the rows at the printer are dropped from the selection.
    const QList<int> selected = m_grid->GetSelectedRows();
    if (selected.size() <= 1) {
        if (mouseRow <= 0)
            return {};
        m_grid->SelectRow(mouseRow);
        const VantaPrintJob *job = jobAt(mouseRow);
        if (!job || isAtThePrinter(job))
            return {};
    } else {
        QList<int> kept;
        for (const int gridRow : selected) {
            const VantaPrintJob *job = jobAt(gridRow);
            if (!job || !isAtThePrinter(job))
                kept.append(gridRow);
        }
        m_grid->dropSelection();
        m_grid->RestoreSelectedRows(kept);
    }
    // Counted after the trimming: three selected rows with one at the printer still give the
    // selection commands, two with one at the printer give the single-row commands.
    return m_grid->GetSelectedRows().size() >= 2 ? QList<int>{CancelSelectedCommand, RemoveSelectedCommand}
                                                 : QList<int>{CancelJobCommand, RemoveJobCommand};
}

void CVantaPrintQueueDlg::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's position is relative to this window, while rowAt expects the grid's viewport.
    const QPoint inGrid = m_grid->viewport()->mapFrom(this, event->pos());
    const int row = m_grid->rowAt(inGrid.y());
    // The job lock is released when this call returns, so an open menu does not hold up the
    // worker. A job may therefore reach the printer meanwhile, which is why CancelJobs and
    // RemoveJobs test the status again.
    const QList<int> commands = contextCommands(row);
    if (commands.isEmpty())
        return;
    QMenu menu(this);
    for (const int command : commands) {
        const QString text = commandText(command);
        if (!text.isEmpty())
            menu.addAction(text)->setData(command);
    }
    if (QAction *chosen = menu.exec(event->globalPos()))
        runCommand(chosen->data().toInt());
}

void CVantaPrintQueueDlg::reject()
{
    // Hiding leads to hideEvent, after which shownQueuePrinter names no printer and
    // showPrinterJobsAgain does nothing.
    hide();
}
