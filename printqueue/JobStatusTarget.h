#pragma once

// Where a job's status change shows: the print queue dialog's job row and the card's
// row in the record grid. The print manager and the database workspace implement it;
// until they do, tests use a fake.
//
// shownQueuePrinter is asked on the thread that changes the status, before any job
// lock is taken, and must be safe there. The two updates run on the GUI thread only.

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
};
