#pragma once

// The print jobs that hold record rows, as a printed mark settles them: the print
// manager implements it under its own locks; without it no job is settled.

class PrintJobRows
{
public:
    virtual ~PrintJobRows() = default;

    // Gives the first job of the print windows that holds the grid row the status
    // (3 success, 0 none); false when no job holds the row.
    virtual bool settleJobOfRow(int row, int status) = 0;
};
