#pragma once

// The frame's print manager: made when the frame is created, over the program's card
// database, with the frame as the window its busy-off message goes to and the parent of
// the print windows it makes (each printer's engine over the program folder's
// libraries); gone with the frame.

#include "FrameParts.h"

#include "printqueue/PrintEnginePorts.h"

#include <QPointer>

#include <memory>

class CPrintManager;
class SQLiteWrapper;

class ProgramPrintManager : public PrintManagerHost, private PrintWindowFactory
{
public:
    explicit ProgramPrintManager(SQLiteWrapper &cardDatabase);
    ~ProgramPrintManager() override;

    void create(QWidget *frame) override;
    void destroy() override;
    // The manager while the frame lives; nullptr before and after.
    CPrintManager *manager() const { return m_manager.get(); }

private:
    std::unique_ptr<PrintWindow> create(const QString &printerName, PrintManagerPort *manager) override;

    SQLiteWrapper &m_cardDatabase;
    QPointer<QWidget> m_frame;
    std::unique_ptr<CPrintManager> m_manager;
};
