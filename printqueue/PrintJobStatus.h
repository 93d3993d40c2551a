#pragma once

// The states of a queued card, their texts and the colours that paint the card's
// record-grid row: one table.

#include "platform/win/WinTypes.h"

#include <QString>

#include <cstdint>

enum class PrintJobStatus : int32_t {
    NONE = 0,     // taken out of a queue
    READY = 1,
    PRINTING = 2,
    SUCCESS = 3,
    SPOOL = 4,
    PAUSE = 5,    // nothing sets it; it has a text and a colour
    CANCEL = 6,
    ERROR = 7,
};

struct PrintJobStatusInfo
{
    PrintJobStatus status;
    const char16_t *text;
    COLORREF tableColour; // the job status colour table
    COLORREF rowColour;   // what a status change paints (READY rows are grey, not white)
};

namespace PrintJobStatuses {

constexpr PrintJobStatusInfo Table[] = {
    {PrintJobStatus::NONE, u"NONE", 0xFFFFFF, 0xFFFFFF},
    {PrintJobStatus::READY, u"READY", 0xFFFFFF, 0xF0F0F0},
    {PrintJobStatus::PRINTING, u"PRINTING", 0x00FF00, 0x00FF00},
    {PrintJobStatus::SUCCESS, u"SUCCESS", 0xC0F4FA, 0xC0F4FA},
    {PrintJobStatus::SPOOL, u"SPOOL", 0xF0F0F0, 0xF0F0F0},
    {PrintJobStatus::PAUSE, u"PAUSE", 0x00F2FF, 0x00F2FF},
    {PrintJobStatus::CANCEL, u"CANCEL", 0x0066FF, 0x0066FF},
    {PrintJobStatus::ERROR, u"ERROR", 0x0000FF, 0x0000FF},
};

inline bool isKnown(int32_t status)
{
    return status >= int32_t(PrintJobStatus::NONE) && status <= int32_t(PrintJobStatus::ERROR);
}

// The row of a status; NONE's row for any other value.
inline const PrintJobStatusInfo &infoOf(int32_t status)
{
    return Table[isKnown(status) ? status : 0];
}

inline QString textOf(int32_t status)
{
    return QString::fromUtf16(infoOf(status).text);
}

} // namespace PrintJobStatuses
