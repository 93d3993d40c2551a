#pragma once

// Where a job's status change shows: the print queue dialog's job row and the card's
// row in the record grid. The print manager and the database workspace implement it;
// until they do, tests use a fake.
//
// shownQueuePrinter is asked on the thread that changes the status, before the job's
// lock is taken. Its caller may hold a print window's lock, so it must not take the
// print manager's lock (that would reverse the order manager, window, job): it reads
// a copy of the dialog's state that the GUI thread keeps under a lock of its own.
// The two updates and showPrinterJobsAgain run on the GUI thread only.

#include "platform/win/WinTypes.h"

#include <QString>

#include <cstdint>

class JobStatusTarget
{
public:
    virtual ~JobStatusTarget() = default;

    // The printer whose queue the print queue dialog shows; empty when it is hidden.
    virtual QString shownQueuePrinter() const = 0;
    // Writes the status text into the dialog's row of the job at jobIndex.
    virtual void updateQueueRow(int32_t jobIndex, const QString &statusText) = 0;
    // Paints the record whose INDEX_ is recordIndex, when the current window shows it.
    virtual void paintRecordRow(int64_t recordIndex, COLORREF colour) = 0;
    // A printer's engine took new jobs: the dialog lists that printer's jobs again when
    // it is showing them. A target without a queue list has nothing to list.
    virtual void showPrinterJobsAgain(const QString &) {}
};
