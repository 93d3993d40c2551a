/*
 * Picks a record row's back colour: a printed mark decides first, and without one the job status
 * is looked up in a table.
 */
#include "RecordRowColours.h"

namespace RecordRowColours {

namespace {

struct StatusColour
{
    int status;
    std::optional<std::uint32_t> colour;
};

// Rows not marked printed, by job status.
constexpr StatusColour kUnprinted[] = {
    {NoJob, 0xFFFFFF}, {None, 0xFFFFFF},       {Ready, 0xF0F0F0},      {Spool, 0xF0F0F0},
    {Cancel, 0x0066FF}, {Error, 0x0000FF},     {Printing, std::nullopt}, {Success, std::nullopt},
    {Pause, std::nullopt},
};

} // namespace

std::optional<std::uint32_t> colourFor(const QString &printMark, int jobStatus)
{
    if (printMark == QLatin1String("*"))
        return jobStatus == Printing ? kPrinting : kPrinted;
    // Success without a mark gives no colour, so the row keeps its own; a status not listed gives
    // white.
    for (const StatusColour &entry : kUnprinted) {
        if (entry.status == jobStatus)
            return entry.colour;
    }
    return 0xFFFFFF;
}

} // namespace RecordRowColours
