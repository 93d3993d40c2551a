#include "ProgramPrintManager.h"

#include "printqueue/CPrintManager.h"

#include <QWidget>

ProgramPrintManager::ProgramPrintManager(SQLiteWrapper &cardDatabase) : m_cardDatabase(cardDatabase) {}

ProgramPrintManager::~ProgramPrintManager() = default;

void ProgramPrintManager::create(QWidget *frame)
{
    m_manager = std::make_unique<CPrintManager>(m_cardDatabase, frame);
}

void ProgramPrintManager::destroy()
{
    m_manager.reset();
}
