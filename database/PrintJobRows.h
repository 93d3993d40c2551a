#pragma once

// The print jobs that hold record rows, as a printed mark settles them: the print
// manager implements it under its own locks; without it no job is settled.

#include <QtGlobal>

class PrintJobRows
{
public:
    virtual ~PrintJobRows() = default;

    // Gives the newest job of the record (its INDEX_) the status (3 success, 0 none);
    // false when no job holds the record.
    virtual bool settleJobOfRecord(qint64 recordIndex, int status) = 0;
};
