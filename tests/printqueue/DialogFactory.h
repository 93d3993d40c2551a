#pragma once

// Print windows for the print manager's tests: the program's own print window over a
// test program folder and step clock.

#include "printqueue/ui/CVantaPrintDlg.h"

#include <memory>

class DialogFactory : public PrintWindowFactory
{
public:
    DialogFactory(const QString &programFolder, PrintClock &clock) : m_folder(programFolder), m_clock(clock) {}
    std::unique_ptr<PrintWindow> create(const QString &printerName, PrintManagerPort *manager) override
    {
        ++made;
        return std::make_unique<CVantaPrintDlg>(printerName, m_folder, PrintProcess::Ports{manager}, m_clock);
    }
    int made = 0;

private:
    QString m_folder;
    PrintClock &m_clock;
};
