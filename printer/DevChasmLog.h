#pragma once

// The identification trace: one line in the daily program log, whatever the log switch.

#include "foundation/ProgramLog.h"

template<typename... Args>
int DevChasmLog(QStringView tag, QStringView format, const Args &...args)
{
    Utils::WriteLogForced(tag, format, args...);
    return 1;
}
