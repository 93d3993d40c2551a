#include "ProgramPrintManager.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintDlg.h"

#include "foundation/Places.h"

#include <QWidget>

ProgramPrintManager::ProgramPrintManager(SQLiteWrapper &cardDatabase) : m_cardDatabase(cardDatabase) {}

ProgramPrintManager::~ProgramPrintManager() = default;

void ProgramPrintManager::create(QWidget *frame)
{
    m_frame = frame;
    m_manager = std::make_unique<CPrintManager>(m_cardDatabase, frame);
    m_manager->setWindowFactory(this);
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
