#pragma once

// The print jobs that hold record rows, as a printed mark settles them: the print
// manager implements it under its own locks; without it no job is settled.

#include <QtGlobal>

class PrintJobRows
{
public:
    virtual ~PrintJobRows() = default;

    // Gives the newest job of the record (its INDEX_) the status (3 success, 0 none),
    // unless a printer has its card; false when no job holds the record.
    virtual bool settleJobOfRecord(qint64 recordIndex, int status) = 0;
    // True while a print worker runs: it may hold the printer library, which lays out
    // the record pane's card too, for as long as the printer or the disk keeps it.
    virtual bool printWorkerRunning() const { return false; }
};
