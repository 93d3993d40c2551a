/*
 * Lists the cards meant for one printer in a grid and turns its rows into jobs of a print engine
 * that the window owns. The engine's fields give the columns, each arriving record adds a row, and
 * Print queues the rows and starts the worker; closing only hides the window, so engine and queue
 * live on. Three maps tie it together: record-grid row to record key, window row to record-grid
 * row, and window row to the key of a card already queued. They and the grid are used under
 * m_lock, since the worker can call in as well. A record's key has to be remembered before its
 * data arrives, or its row shows no RId.
 */
#include "CVantaPrintDlg.h"

#include "printqueue/JobStatusTarget.h"
#include "printqueue/PrintJobStatus.h"
#include "printqueue/PrintQueueState.h"

#include "database/CardStates.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/TempImages.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/TextLookup.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace {

const QString kTag = QStringLiteral("CVantaPrintDlg::");
constexpr int kTitleLimit = 99;
// Widths are in twips, 1440 to the inch: at 96 dots per inch 1200 is 80 pixels and 360 is 24.
constexpr int kColumnTwips = 1200;
constexpr int kNumberColumnTwips = 360;
constexpr COLORREF kWhite = 0xFFFFFF;
// The letter a newly arrived row carries in column 2; Print counts the rows that still show it.
const QString kReady = QStringLiteral("R");
// Looked for anywhere in a field's name, not just at its end. Such a column is hidden, but its
// cells still go into the job.
const QString kConfigSuffix = QStringLiteral("_CONFIG");

QString tagOf(const char16_t *operation)
{
    return kTag + QString::fromUtf16(operation);
}

} // namespace

CVantaPrintDlg::CVantaPrintDlg(const QString &printerName, const QString &programFolder, PrintProcess::Ports ports,
                               PrintClock &clock, QWidget *parent)
    : CBaseDialog(parent), m_printerName(printerName), m_ports(ports)
{
    setObjectName(QString::number(DialogId));
    setWindowTitle(printerName.left(kTitleLimit));
    setClosedByButtonsOnly(true);
    setModal(false);

    m_grid = new SpreadList(this);
    m_grid->setObjectName(QString::number(GridId));
    m_printButton = new QPushButton(this);
    m_printButton->setObjectName(QString::number(PrintButtonId));
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_printButton);
    buttons->addWidget(m_closeButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(720, 420);
    connect(m_printButton, &QPushButton::clicked, this, &CVantaPrintDlg::OnBnClickedButtonPrint);
    connect(m_closeButton, &QPushButton::clicked, this, &CVantaPrintDlg::reject);

    // The grid and both buttons must exist by now: this call labels the buttons, and ResetGrid
    // below works on the grid.
    setLanguageIndex(Utils::GetUiLanguageIndex(), false);
    // Filled in before the engine is built, because the engine is handed these ports.
    m_ports.window = this;
    m_engine = std::make_unique<PrintProcess>(programFolder, m_ports, clock);
    m_engine->setPrintWindowFlag(true);
    ResetGrid();
    m_closeButton->setEnabled(m_engine->threadStatus() != PrintThreadStatus::PRINTING);
    if (m_ports.manager)
        m_ports.manager->endWait();
}

CVantaPrintDlg::~CVantaPrintDlg()
{
    // Read while the engine still exists; the manager needs it after the engine is gone. Without
    // an engine it is -1.
    const int32_t pid = m_engine ? m_engine->pid() : -1;
    // The worker may still clear the queue through this window: it ends first.
    m_engine.reset();
    if (m_ports.manager)
        m_ports.manager->terminate(pid, 3);
}

void CVantaPrintDlg::present()
{
    // Centred on the first showing only, so a window the operator has moved comes back where it
    // was left. On a free area of 1920 by 1040 at the origin, a 720 by 420 window goes to (959 -
    // 359, 519 - 209) = (600, 310). With neither parent nor screen the area is invalid and the
    // window is not moved.
    if (!m_centred) {
        m_centred = true;
        const QRect area = parentWidget() ? parentWidget()->geometry()
                                          : (screen() ? screen()->availableGeometry() : QRect());
        if (area.isValid())
            move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void CVantaPrintDlg::setCloseEnabled(bool enabled)
{
    m_closeButton->setEnabled(enabled);
}

// Keyed by the record-grid row; a second call for the same row replaces the key. fieldDataArrived
// and PushPrintData look the key up here.
void CVantaPrintDlg::rememberRecord(int32_t row, int64_t recordIndex)
{
    std::lock_guard lock(m_lock);
    m_records.insert(row, recordIndex);
}

void CVantaPrintDlg::setLanguageIndex(int index, bool relabel)
{
    m_languageIndex = index;
    m_printButton->setText(Utils::GetMsgString(u"W0004"));
    // A window relabelled after a language switch says "W0003", a new one "W0032".
    m_closeButton->setText(Utils::GetMsgString(relabel ? u"W0003" : u"W0032"));
}

// Expects a grid that was just reset: cards left in the queue are appended below what is there, so
// a second call without ResetGrid would list them twice.
void CVantaPrintDlg::fieldInfoRead()
{
    std::lock_guard lock(m_lock);
    const std::vector<PrintProcess::Field> &fields = m_engine->fields();
    m_grid->setCols(int(fields.size()) + FirstFieldColumn);
    for (int col = 0; col < m_grid->cols(); ++col)
        m_grid->setColWidth(col, col == 0 ? kNumberColumnTwips : kColumnTwips);
    m_grid->setTextMatrix(0, 1, QStringLiteral("RId"));
    m_grid->setTextMatrix(0, 2, QStringLiteral("St."));
    for (size_t i = 0; i < fields.size(); ++i) {
        const int col = int(i) + FirstFieldColumn;
        m_grid->setTextMatrix(0, col, fields[i].name);
        m_grid->setColHidden(col, fields[i].name.contains(kConfigSuffix));
    }
    // Cards a stopped worker left READY go with this window's next Print: listed first,
    // so that it sends exactly the cards it lists.
    const std::vector<const VantaPrintJob *> left = cardsLeftInQueue();
    if (left.empty())
        return;
    const QString notSent = Utils::GetMsgString(u"PRINT_CARD_NOT_SENT").arg(m_printButton->text());
    // The message's pixel width plus a margin of 16, times 20 to get twips, but never under the
    // normal column: a text of 200 pixels gives (200 + 16) * 20 = 4320.
    m_grid->setColWidth(2, std::max(kColumnTwips, (fontMetrics().horizontalAdvance(notSent) + 16) * 20));
    for (const VantaPrintJob *job : left)
        listQueuedCard(*job, notSent);
}

// Gives the queued jobs that no worker is going to take by itself. The pointers are borrowed from
// the queue, so callers hold m_lock while they use them: ClearQueue needs the same lock to take
// jobs out.
std::vector<const VantaPrintJob *> CVantaPrintDlg::cardsLeftInQueue() const
{
    std::vector<const VantaPrintJob *> left;
    if (m_engine->workerRunning())
        return left; // the running worker takes them
    for (const VantaPrintJob *job : m_engine->jobs()) {
        // A job with row -1 stands for no row of the record grid and is not listed.
        if (job->status() == int32_t(PrintJobStatus::READY) && job->row() != -1)
            left.push_back(job);
    }
    return left;
}

void CVantaPrintDlg::listQueuedCard(const VantaPrintJob &job, const QString &notSent)
{
    // The row count before growing is the new row's index: with only the header there it is 1, and
    // the first card goes to row 1.
    const int row = m_grid->rows();
    m_grid->SetRowCount(row + 1);
    m_grid->setTextMatrix(row, 1, QString::number(job.recordIndex()));
    // Only this map is filled, not m_records: the job already carries its record's key.
    m_recordRows.insert(row, job.row());
    m_grid->PaintRow(row, kWhite);
    m_grid->setTextMatrix(row, 2, notSent);
    // Each value under the column of its field's name: a later run may bind other fields.
    const std::vector<JobFieldItem *> items = job.GetFieldItems();
    for (int col = FirstFieldColumn; col < m_grid->cols(); ++col) {
        const QString name = m_grid->textMatrix(0, col);
        const auto item = std::find_if(items.cbegin(), items.cend(),
                                       [&](const JobFieldItem *field) { return field->name() == name; });
        // A column the job has no field for stays empty; of two fields with the same name the
        // first one is shown.
        m_grid->setTextMatrix(row, col, item != items.cend() ? (*item)->value() : QString());
    }
    // Marks the row as a job of the queue. PushPrintData, cardsNotSent and ReleaseRecordRows skip
    // such rows.
    m_queuedRows.insert(row, job.recordIndex());
}

void CVantaPrintDlg::fieldDataArrived(const ProtocolRecords::FieldData &row)
{
    std::lock_guard lock(m_lock);
    // A minimized window comes back when a card arrives, at the place and size last stored by the
    // move and resize handlers.
    if (isMinimized()) {
        showNormal();
        if (m_lastNormal.isValid())
            setGeometry(m_lastNormal);
    }
    const int gridRow = m_grid->rows();
    m_grid->SetRowCount(gridRow + 1);
    // RId is the record's key; the record grid's row stays behind it for the sending.
    const auto record = m_records.constFind(row.row);
    m_grid->setTextMatrix(gridRow, 1, record != m_records.cend() ? QString::number(*record) : QString());
    m_recordRows.insert(gridRow, row.row);
    // Painted without the selection a row colour otherwise moves: every cell is selected
    // below, and moving it for each of a run's hundred rows held the print start.
    m_grid->PaintRow(gridRow, kWhite);
    m_grid->setTextMatrix(gridRow, 2, kReady);
    const std::vector<PrintProcess::Field> &fields = m_engine->fields();
    // The text comes from the engine's fields, which must hold this record's values by now; the
    // record's own list only limits how many cells are filled. Three values against five fields
    // fill three cells.
    for (qsizetype i = 0; i < row.values.size() && i < qsizetype(fields.size()); ++i)
        m_grid->setTextMatrix(gridRow, int(i) + FirstFieldColumn, fields[size_t(i)].value);
    m_grid->SelectAllCells();
}

void CVantaPrintDlg::OnBnClickedButtonPrint()
{
    const uint64_t trace = PrintQueueState::instance().nextTraceId();
    int ready = 0;
    bool rowsToSend = false;
    {
        std::lock_guard lock(m_lock);
        // The list may be older than the queue: a card listed as left over counts only while its
        // record still has a READY job. Two such cards and one new row marked ready give 3; if one
        // of the two has been taken since, 2.
        QSet<int64_t> stillQueued;
        for (const VantaPrintJob *job : m_engine->jobs()) {
            if (job->status() == int32_t(PrintJobStatus::READY))
                stillQueued.insert(job->recordIndex());
        }
        for (int row = 1; row < m_grid->rows(); ++row) {
            const auto queued = m_queuedRows.constFind(row);
            if (queued == m_queuedRows.cend()) {
                rowsToSend = true;
                ready += m_grid->textMatrix(row, 2) == kReady ? 1 : 0;
            } else {
                ready += stillQueued.contains(*queued) ? 1 : 0;
            }
        }
    }
    const QString tag = tagOf(u"OnBnClickedButtonPrint");
    Utils::WriteLog(tag,
                    u"[PrintQueue][Trace=%I64u] BUTTON START :: PID=%lu, TID=%lu, printer=%s, rows=%d, ready=%d, "
                    u"queueBefore=%I64u, process=%p",
                    trace, static_cast<unsigned long>(getpid()), static_cast<unsigned long>(gettid()), m_printerName,
                    m_grid->rows(), ready, uint64_t(m_engine->jobs().size()), static_cast<const void *>(m_engine.get()));
    // With nothing to print the window stays open and no row is marked as sent.
    if (ready == 0) {
        Utils::WriteLog(tag, u"[PrintQueue][Trace=%I64u] BUTTON ABORT :: invalid printable rows, rows=%d, ready=%d",
                        trace, m_grid->rows(), ready);
        Prompts::show(PromptKind::Error, QStringLiteral("M0078"));
        return;
    }
    // Cards left READY are in the queue already: queued again they would print twice.
    if (rowsToSend)
        PushPrintData(trace);
    {
        std::lock_guard lock(m_lock);
        // From here on cardsNotSent returns nothing. The flag is set here as well because
        // PushPrintData does not run when all listed rows were queued before.
        m_queuedRows.clear();
        m_rowsSent = true;
    }
    // Started with m_lock free, since the worker may call ClearQueue, which takes it.
    m_engine->PrintQueueWork(m_grid->rows(), trace);
    hide();
    // Once the rest is on its way, with no lock held.
    tellNotSent();
}

// Makes one job per row that is not queued yet and collects the refused cards in m_notSent for
// tellNotSent. With three new rows, the second of them at a printer, rows 1 and 3 become jobs and
// the card line of row 2 is kept for the message.
void CVantaPrintDlg::PushPrintData(uint64_t trace)
{
    std::lock_guard lock(m_lock);
    const QString tag = tagOf(u"PushPrintData");
    Utils::WriteLog(tag, u"[PrintQueue][Trace=%I64u] PUSH START :: printer=%s, rows=%d, cols=%d, queueBefore=%I64u",
                    trace, m_printerName, m_grid->rows(), m_grid->cols(), uint64_t(m_engine->jobs().size()));
    // Every row not queued yet is, whatever its letter, unless its card waits or is at a
    // printer now, or was printed since it was listed.
    const std::shared_ptr<CardStates> states = m_ports.manager ? m_ports.manager->cardStates() : nullptr;
    NotSent notSent;
    for (int row = 1; row < m_grid->rows(); ++row) {
        if (m_queuedRows.contains(row))
            continue;
        // Either lookup gives -1 when the entry is missing. A row with no record-grid row is
        // queued without asking for its card's state.
        const int32_t gridRow = m_recordRows.value(row, -1);
        const int64_t recordIndex = m_records.value(gridRow, -1);
        if (states && gridRow != -1) {
            const CardStates::Card card = states->cardOf(recordIndex);
            if (card.kind == CardStates::Kind::Waiting || card.kind == CardStates::Kind::AtPrinter) {
                notSent.waiting.append(card.line);
                continue;
            }
            if (card.kind == CardStates::Kind::Printed || card.kind == CardStates::Kind::Held) {
                notSent.printed = true;
                continue;
            }
        }
        auto job = std::make_unique<VantaPrintJob>(m_printerName, recordIndex, trace);
        // Hidden columns are included, so the job gets the settings as well as the visible values.
        // Names come from header row 0, which must therefore be filled before the rows are sent.
        for (int col = FirstFieldColumn; col < m_grid->cols(); ++col)
            job->addFieldItem(
                std::make_unique<JobFieldItem>(m_grid->textMatrix(0, col), m_grid->textMatrix(row, col), trace));
        job->setRow(gridRow);
        // Unique and increasing: the queue's length repeats after removals.
        job->setIndex(m_nextJobIndex++);
        m_engine->appendJob(std::move(job));
    }
    m_rowsSent = true;
    Utils::WriteLog(tag, u"[PrintQueue][Trace=%I64u] PUSH END :: queueAfter=%I64u", trace,
                    uint64_t(m_engine->jobs().size()));
    // Replaces the result of the last press rather than adding to it.
    m_notSent = std::move(notSent);
}

void CVantaPrintDlg::tellNotSent()
{
    NotSent notSent;
    {
        std::lock_guard lock(m_lock);
        // Taken and emptied in one step, so a card is told of once. The boxes below open after the
        // lock is released; a worker clearing the queue would otherwise wait for the operator's
        // answer.
        notSent = std::exchange(m_notSent, {});
    }
    if (!notSent.waiting.isEmpty())
        Prompts::show(PromptKind::Error, QStringLiteral("CARDS_WAITING_AT_PRINTER"), {notSent.waiting.join(u'\n')});
    if (notSent.printed)
        Prompts::show(PromptKind::Error, QStringLiteral("M0001"));
}

void CVantaPrintDlg::ClearQueue()
{
    // From the engine's worker too: the queue only, no widget. The jobs taken out are
    // freed once the lock is let go.
    std::vector<PrintJobRef> removed;
    // Declared after the vector, so it is released first: the jobs' destructors delete picture
    // files, which should not happen under the lock.
    std::lock_guard lock(m_lock);
    removed = m_engine->removeJobs([](VantaPrintJob &job) {
        // Read once, before SetStatus changes it: the answer below must rest on the old status, or
        // a job just set to NONE would stay in the queue. Jobs with row -1 are taken out with
        // their status unchanged, and jobs of other statuses stay.
        const int32_t status = job.status();
        const bool queued = status == int32_t(PrintJobStatus::READY) || status == int32_t(PrintJobStatus::SPOOL) ||
                            status == int32_t(PrintJobStatus::PRINTING);
        if (queued && job.row() != -1)
            job.SetStatus(int32_t(PrintJobStatus::NONE)); // paints the record white
        return queued;
    });
}

// Rebuilds the list from the queue alone once a worker has left READY cards behind, then brings
// the window up. If none are left, grid and window stay as they are.
void CVantaPrintDlg::cardsLeftReady()
{
    {
        std::lock_guard lock(m_lock);
        const std::vector<const VantaPrintJob *> left = cardsLeftInQueue();
        if (left.empty())
            return;
        // The first card's fields set the columns, and the other cards are matched to them by
        // name. A field that only a later card has gets no column, but stays in its job.
        const std::vector<JobFieldItem *> names = left.front()->GetFieldItems();
        m_grid->setFixedRows(1);
        m_grid->setFixedCols(1);
        m_grid->setCols(int(names.size()) + FirstFieldColumn);
        m_grid->setRows(1);
        const QString notSent = Utils::GetMsgString(u"PRINT_CARD_NOT_SENT").arg(m_printButton->text());
        for (int col = 0; col < m_grid->cols(); ++col)
            m_grid->setColWidth(col, col == 0 ? kNumberColumnTwips : kColumnTwips);
        // Wide enough to read whole: it says what to do.
        m_grid->setColWidth(2, std::max(kColumnTwips, (fontMetrics().horizontalAdvance(notSent) + 16) * 20));
        m_grid->setTextMatrix(0, 1, QStringLiteral("RId"));
        m_grid->setTextMatrix(0, 2, QStringLiteral("St."));
        for (size_t i = 0; i < names.size(); ++i) {
            const int col = int(i) + FirstFieldColumn;
            m_grid->setTextMatrix(0, col, names[i]->name());
            m_grid->setColHidden(col, names[i]->name().contains(kConfigSuffix));
        }
        m_records.clear();
        m_recordRows.clear();
        m_queuedRows.clear();
        for (const VantaPrintJob *job : left)
            listQueuedCard(*job, notSent);
        // All rows shown now are jobs of the queue, so cardsNotSent has none to report.
        m_rowsSent = true;
    }
    present();
}

// Brings the grid back to a bare header and forgets every row mapping; the engine's queue is not
// touched.
void CVantaPrintDlg::ResetGrid()
{
    std::lock_guard lock(m_lock);
    // Done first, while the cells still hold the paths, and only with an empty queue, because
    // waiting jobs print from the same files. DeletePrintTempFiles takes m_lock a second time on
    // this thread, so the mutex must be recursive.
    if (m_engine && m_engine->jobs().empty())
        DeletePrintTempFiles();
    m_grid->setFixedRows(1);
    m_grid->setFixedCols(1);
    m_grid->setCols(FirstFieldColumn);
    m_grid->setRows(1);
    m_records.clear();
    m_recordRows.clear();
    m_rowsSent = false;
    m_queuedRows.clear();
}

std::vector<PrintWindow::ListedCard> CVantaPrintDlg::cardsNotSent()
{
    std::lock_guard lock(m_lock);
    std::vector<ListedCard> cards;
    // All or nothing: once a Print has sent the rows, none counts as unsent, not even a card
    // PushPrintData refused.
    if (m_rowsSent)
        return cards;
    for (int row = 1; row < m_grid->rows(); ++row) {
        if (m_queuedRows.contains(row))
            continue; // a job of the queue: its own way out
        ListedCard card;
        // Two steps: window row 4 may lead to record-grid row 12, and that to key 57. A gap in
        // either map gives -1, and the card is still returned.
        card.recordIndex = m_records.value(m_recordRows.value(row, -1), -1);
        for (int col = FirstFieldColumn; col < m_grid->cols(); ++col)
            card.fields.emplace_back(m_grid->textMatrix(0, col), m_grid->textMatrix(row, col));
        cards.push_back(std::move(card));
    }
    return cards;
}

// Hands over the text of every field cell, names and numbers as well as picture paths; telling
// them apart is left to the called function.
void CVantaPrintDlg::DeletePrintTempFiles()
{
    std::lock_guard lock(m_lock);
    for (int row = 1; row < m_grid->rows(); ++row) {
        for (int col = FirstFieldColumn; col < m_grid->cols(); ++col)
            Utils::DeletePrintTempImageFile(m_grid->textMatrix(row, col));
    }
}

// Gives the listed records their colour back when the window closes. Records are matched by key,
// so one with a job at PRINTING gets the printing colour even if its row here is another listing
// of it.
void CVantaPrintDlg::ReleaseRecordRows()
{
    QPointer<QObject> context;
    JobStatusTarget *target = nullptr;
    // Fetched before m_lock is taken, so the two locks are not nested here. Without a target the
    // loop below does not run.
    PrintQueueState::instance().statusTarget(context, target);
    std::lock_guard lock(m_lock);
    // A card at the printer stays "being printed": Delete and Print Cards read the colour.
    QSet<int64_t> printing;
    for (const VantaPrintJob *job : m_engine->jobs()) {
        if (job->status() == int32_t(PrintJobStatus::PRINTING))
            printing.insert(job->recordIndex());
    }
    for (int row = 1; row < m_grid->rows() && target; ++row) {
        if (m_queuedRows.contains(row))
            continue; // still queued: it keeps its colour
        const int32_t recordRow = m_recordRows.value(row, -1);
        // A row whose key was never remembered has no record to paint.
        if (!m_records.contains(recordRow))
            continue;
        const int64_t record = m_records.value(recordRow);
        const int32_t status = int32_t(printing.contains(record) ? PrintJobStatus::PRINTING : PrintJobStatus::NONE);
        target->paintRecordRow(record, PrintJobStatuses::infoOf(status).rowColour);
    }
}

// Hides the window and releases its records only on Ok; any other answer changes nothing in the
// list or queue.
bool CVantaPrintDlg::askClose()
{
    if (m_ports.manager)
        m_ports.manager->endWait();
    if (Prompts::show(PromptKind::Question, QStringLiteral("M0072")) != PromptButton::Ok)
        return false;
    // While jobs remain, the pictures are still needed; each job deletes its own when it ends.
    if (m_engine->jobs().empty())
        DeletePrintTempFiles();
    hide();
    ReleaseRecordRows();
    return true;
}

void CVantaPrintDlg::reject()
{
    // The window, its engine and its queue stay; a running worker goes on printing.
    askClose();
}

void CVantaPrintDlg::closeEvent(QCloseEvent *event)
{
    // Ignored whatever the answer: askClose hides the window itself, and an accepted event would
    // let Qt close it even after a refusal.
    event->ignore();
    askClose();
}

void CVantaPrintDlg::moveEvent(QMoveEvent *event)
{
    CBaseDialog::moveEvent(event);
    // A minimized window's position is not stored, as it would overwrite the one fieldDataArrived
    // returns to.
    if (!isMinimized())
        m_lastNormal = geometry();
}

void CVantaPrintDlg::resizeEvent(QResizeEvent *event)
{
    CBaseDialog::resizeEvent(event);
    // Sizes reported while minimized or maximized are not the window's normal size, so they are
    // passed over.
    if (!isMinimized() && !isMaximized())
        m_lastNormal = geometry();
}
