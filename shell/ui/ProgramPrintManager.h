#pragma once

// The frame's print manager: made when the frame is created, over the program's card
// database, with the frame as the window its busy-off message goes to; gone with the
// frame.

#include "FrameParts.h"

#include <memory>

class CPrintManager;
class SQLiteWrapper;

class ProgramPrintManager : public PrintManagerHost
{
public:
    explicit ProgramPrintManager(SQLiteWrapper &cardDatabase);
    ~ProgramPrintManager() override;

    void create(QWidget *frame) override;
    void destroy() override;
    // The manager while the frame lives; nullptr before and after.
    CPrintManager *manager() const { return m_manager.get(); }

private:
    SQLiteWrapper &m_cardDatabase;
    std::unique_ptr<CPrintManager> m_manager;
};
