#include "ProgramPrintManager.h"

#include "encoding/ui/FormatProgressWindow.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/DatabasePrintRun.h"
#include "printqueue/VantaPrintJob.h"
#include "printqueue/ui/CPrintContDlg.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FrameCardCommands.h"
#include "view/printing/LaserPrintCommand.h"

#include "document/DesignState.h"
#include "printer/SdkDesignFields.h"

#include "database/CVantaDB.h"
#include "database/DatabaseConstants.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include "database/RecordCellView.h"
#include "database/RecordRowColours.h"

#include <QWidget>

#include <algorithm>

namespace {

// Grid rows 0 and 1 are the headers; columns 0 to 2 come before the field columns.
using DatabaseConstants::kFirstRecordRow;
using DatabaseConstants::kFirstFieldColumn;
constexpr int kImageColumn = 11;

} // namespace

ProgramPrintManager::ProgramPrintManager(CVantaDB &database, PrintClock &clock) : m_database(database), m_clock(clock)
{
}

ProgramPrintManager::~ProgramPrintManager() = default;

void ProgramPrintManager::create(QWidget *frame)
{
    m_frame = frame;
    m_formatProgress = std::make_unique<FormatProgressWindow>(frame);
    m_manager = std::make_unique<CPrintManager>(m_database.cardDatabase(), frame);
    m_manager->setWindowFactory(this);
    m_run = std::make_unique<DatabasePrintRun>(*m_manager, m_database);
    m_manager->setValueWritten([this](int64_t index, const QString &column, const QString &value) {
        showWrittenValue(index, column, value);
    });
    // A printed mark changes which records the Printed and Unprinted lists hold: the
    // record view's kept order is read again on its next load.
    m_manager->recorder().setMarksWrittenHook([this] { m_database.recordsChanged(); });
    // A card printed since the Backup copy was made keeps its mark through a discard.
    m_manager->recorder().setMarkHook([this](int64_t index, bool marked, const VantaPrintJob &job) {
        PrintedSinceBackup &printed = m_database.printedSinceBackup();
        if (!marked) {
            printed.unprinted(index);
            return;
        }
        // Told when the card starts printing and again when it is done; a result whose
        // values cannot be told keeps what the first one recorded, and a card whose values
        // were never told is recorded by its key alone.
        printed.printed(index, m_run->printedValues(job));
    });
    // Made hidden with the manager; command 1176 shows it.
    m_queue = std::make_unique<CVantaPrintQueueDlg>(*m_manager, frame);
    m_queue->setWindowFlag(Qt::Window);
    m_queue->setRecordPainter([this](int64_t index, COLORREF colour) { paintRecordRow(index, colour); });
    if (auto *mainFrame = qobject_cast<CMainFrame *>(frame))
        mainFrame->commands().add(ShowPrintQueueCommand, [this] { ShowPrintQueueDlg(); });
    FrameCardCommands::setPrintHandOver(this);
    LaserPrintCommand::install(this);
}

void ProgramPrintManager::ShowPrintQueueDlg()
{
    if (!m_queue)
        return;
    // The columns of the fields a run sends, in its order: each value under its header.
    m_queue->setFieldNames(m_run ? m_run->cardFieldNames() : QStringList());
    m_queue->setProjectName(m_database.m_projectName);
    Utils::WriteLog(u"CPrintManager::ShowPrintQueueDlg", u"QueueDlg Open!!");
    if (m_frame)
        m_queue->placeOver(m_frame->frameGeometry());
    m_queue->InitControls();
    if (m_queue->isVisible()) {
        m_queue->raise();
        m_queue->activateWindow();
    } else {
        m_queue->show();
    }
    // Shown, its frame is known: still whole on the screen.
    m_queue->keepOnScreen();
}

std::unique_ptr<PrintWindow> ProgramPrintManager::create(const QString &printerName, PrintManagerPort *manager)
{
    const PrintProcess::Ports ports{manager, nullptr, &m_laserSetup, &m_selectedPrinter, m_formatProgress.get()};
    auto window = std::make_unique<CVantaPrintDlg>(printerName, Places::programFolder(), ports, m_clock, m_frame.data());
    // A tool window of the frame, not a modal dialog.
    window->setWindowFlag(Qt::Window);
    return window;
}

void ProgramPrintManager::destroy()
{
    FrameCardCommands::setPrintHandOver(nullptr);
    LaserPrintCommand::install(nullptr);
    m_run.reset();
    m_queue.reset();
    m_manager.reset();
    // After the engines: a worker may have been formatting a card.
    m_formatProgress.reset();
}

bool ProgramPrintManager::hasPrintingJob() const
{
    return m_manager && m_manager->hasPrintingJob();
}

bool ProgramPrintManager::hasCardInRun() const
{
    return m_manager && m_manager->hasCardInRun();
}

void ProgramPrintManager::recordQueuedResults()
{
    if (!m_manager)
        return;
    m_manager->recordQueuedResults();
    // What is saved, copied or closed next holds every mark.
    m_manager->recorder().waitUntilWritten();
}

void ProgramPrintManager::cardDatabaseClosing()
{
    if (m_manager)
        m_manager->cardDatabaseClosing();
}

void ProgramPrintManager::projectClosing()
{
    if (m_manager)
        m_manager->projectClosing(m_database.m_projectName);
}

QList<std::pair<qint64, QString>> ProgramPrintManager::dropLeftCards()
{
    return m_manager ? m_manager->dropLeftCards() : QList<std::pair<qint64, QString>>();
}

bool ProgramPrintManager::settleJobOfRecord(qint64 recordIndex, int status)
{
    return m_manager && m_manager->settleJobOfRecord(recordIndex, status);
}

bool ProgramPrintManager::printWorkerRunning() const
{
    return m_manager && m_manager->hasRunningWorker();
}

PrintManagerAccess *ProgramPrintManager::access()
{
    return m_run.get();
}

int ProgramPrintManager::jobStatusOfRecord(qint64 recordIndex) const
{
    return m_manager ? m_manager->FindPrintJobStatus(recordIndex) : -1;
}

void ProgramPrintManager::removeAllPrintWindows()
{
    if (m_manager)
        m_manager->RemoveAllPrintDlg();
}

void ProgramPrintManager::updateLanguage(int languageIndex)
{
    if (m_manager)
        m_manager->UpdateLanguage(languageIndex);
    if (m_queue)
        m_queue->refreshTexts();
}

void ProgramPrintManager::showWrittenValue(int64_t recordIndex, const QString &column, const QString &value)
{
    m_database.recordsChanged();
    // The grid shows the record where the query's order put it, whatever row printed it.
    const int row = gridRowOf(recordIndex);
    // The previews show the record with the value it now holds.
    m_database.ApplyRecordToDesign(row, recordIndex);
    RecordCellView *cells = m_database.recordCells();
    if (!cells || row < 0)
        return;
    for (int b = 0; b < m_database.m_bindings.size(); ++b) {
        if (m_database.m_bindings[b].tableField == column && m_database.m_bindings[b].columnKind != kImageColumn)
            cells->setCellText(row, b + kFirstFieldColumn, value);
    }
}

void ProgramPrintManager::paintRecordRow(int64_t recordIndex, uint32_t colour)
{
    RecordCellView *cells = m_database.recordCells();
    const int row = cells ? gridRowOf(recordIndex) : -1;
    if (row < 0 || row >= cells->rowCount())
        return;
    // Whatever a window or queue let go of, the row shows what the card is: one still
    // queued keeps its colour, one held as printed shows printed.
    switch (m_database.cardStates()->cardOf(recordIndex).kind) {
    case CardStates::Kind::Waiting:
        colour = RecordRowColours::kQueued;
        break;
    case CardStates::Kind::Held:
        if (colour != RecordRowColours::kPrinting)
            colour = RecordRowColours::kPrinted;
        break;
    default:
        break;
    }
    cells->setRowColour(row, colour);
}

int ProgramPrintManager::gridRowOf(int64_t recordIndex) const
{
    return m_database.GetRecordRow(recordIndex);
}

int ProgramPrintManager::setFieldValue(const QString &designField, const QString &value)
{
    SdkDesignFields fields;
    return fields.setFieldValue(DesignFieldSdk::Library::VantaComm60, designField, value);
}

bool ProgramPrintManager::selectPrinter()
{
    auto *frame = qobject_cast<CMainFrame *>(m_frame.data());
    return frame && frame->SelectPrinter() == 1;
}

std::array<CPrintContDlg::Side, 4> ProgramPrintManager::previewSides() const
{
    std::array<CPrintContDlg::Side, 4> sides;
    const DesignState &design = DesignState::current();
    for (size_t i = 0; i < sides.size(); ++i)
        sides[i] = {design.SideInUse[i] != 0, m_database.m_previews[i]};
    return sides;
}

void ProgramPrintManager::printAndContinue()
{
    if (!m_run)
        return;
    CPrintContDlg dialog(m_run->request().printerNameText(), previewSides(), [this] { m_run->PrintProcess(); },
                         m_frame.data());
    PrintContinueDialog::run(dialog);
}

QString ProgramPrintManager::FindLaserPrinter()
{
    if (!m_run)
        return {};
    // The dialog opens whatever the search found: the request keeps its earlier printer.
    m_run->FindLaserPrinter();
    return m_run->request().printerNameText();
}

void ProgramPrintManager::runPrintAndContinue(const QString &printer)
{
    CPrintContDlg dialog(printer, previewSides(), {}, m_frame.data());
    dialog.setLaserMode({Places::programFolder(), m_database.m_vdz_path, &m_clock});
    PrintContinueDialog::run(dialog);
}
