#include "ProgramPrintManager.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "shell/ui/CMainFrame.h"

#include "database/CVantaDB.h"

#include "foundation/Places.h"

#include <QWidget>

ProgramPrintManager::ProgramPrintManager(CVantaDB &database) : m_database(database) {}

ProgramPrintManager::~ProgramPrintManager() = default;

void ProgramPrintManager::create(QWidget *frame)
{
    m_frame = frame;
    m_manager = std::make_unique<CPrintManager>(m_database.cardDatabase(), frame);
    m_manager->setWindowFactory(this);
    // Made hidden with the manager; command 1176 shows it.
    m_queue = std::make_unique<CVantaPrintQueueDlg>(*m_manager, frame);
    m_queue->setWindowFlag(Qt::Window);
    if (auto *mainFrame = qobject_cast<CMainFrame *>(frame))
        mainFrame->commands().add(ShowPrintQueueCommand, [this] { ShowPrintQueueDlg(); });
}

void ProgramPrintManager::ShowPrintQueueDlg()
{
    if (!m_queue)
        return;
    QStringList fields;
    for (const BindingEntry &binding : m_database.m_bindings)
        fields.append(binding.designField);
    m_queue->setFieldNames(fields);
    m_queue->setProjectName(m_database.m_projectName);
    if (m_frame)
        m_queue->move(m_frame->geometry().center() - m_queue->rect().center());
    m_queue->InitControls();
    m_queue->show();
    m_queue->raise();
    m_queue->activateWindow();
}

std::unique_ptr<PrintWindow> ProgramPrintManager::create(const QString &printerName, PrintManagerPort *manager)
{
    auto window = std::make_unique<CVantaPrintDlg>(printerName, Places::programFolder(), PrintProcess::Ports{manager},
                                                   PrintClock::real(), m_frame.data());
    // A tool window of the frame, not a modal dialog.
    window->setWindowFlag(Qt::Window);
    return window;
}

void ProgramPrintManager::destroy()
{
    m_queue.reset();
    m_manager.reset();
}

bool ProgramPrintManager::hasPrintingJob() const
{
    return m_manager && m_manager->hasPrintingJob();
}

bool ProgramPrintManager::settleJobOfRow(int row, int status)
{
    return m_manager && m_manager->settleJobOfRow(row, status);
}
