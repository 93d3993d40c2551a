#pragma once

// The program's logs: the daily program log, the daily encoder log and the project's
// monthly print log. Files are UTF-16LE with a byte-order mark, one line per call,
// each line ending in CR LF. Any thread may write; lines never interleave.
//
// Formats follow the Windows wide printf rules (platform/win/WinPrintf.h): the
// caller's text is expanded first, then the time stamp and tag are put before it,
// so a '%' in a tag or in an expanded value is written as it is. Control characters
// of the tag and text are written as escapes ("\r", "\n", "\t", "\x1B"), so a value can
// never forge a line; a line cut at its length limit keeps surrogate pairs whole.

#include "Result.h"

#include "platform/win/WinPrintf.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace Utils {

// The process-wide switch of the program and encoder logs; off at start-up.
void SetLogSwitch(bool on);
bool IsLogSwitchOn();

// Switches logging on when the settings value is exactly "YES", then prunes old
// program logs. Returns whether logging is on.
bool EnableLogFromSetting(const QString &setlogValue);

// Writers behind the variadic calls; the text is already expanded.
int WriteLogText(QStringView tag, const QString &text);       // only while the switch is on
int WriteLogForcedText(QStringView tag, const QString &text); // whatever the switch
int EncoderLogText(QStringView tag, const QString &text);     // only while the switch is on
// Appends one line to the project's monthly print log; a failure carries its message
// ("LOG ERROR = %d, CreateFile() Failed") for the caller to show. Without an open
// project that is a failure: nothing is written.
Status PrintLogText(const QString &text);
// Several print-log lines, each with the same date and time, in one append.
Status PrintLogBlock(const QStringList &lines);

// One program log line "(SUCCESS) <name> [<device type name>] " for a printer found.
int PrinterLog(const QString &printerName, int deviceType);
// The device type name written by PrinterLog; empty for 7 and unknown types.
QString DeviceTypeName(int deviceType);

template<typename... Args>
int WriteLog(QStringView tag, QStringView format, const Args &...args)
{
    if (!IsLogSwitchOn())
        return 0;
    return WriteLogText(tag, winFormat(format, args...));
}

template<typename... Args>
int WriteLogForced(QStringView tag, QStringView format, const Args &...args)
{
    return WriteLogForcedText(tag, winFormat(format, args...));
}

template<typename... Args>
int EncoderLog(QStringView tag, QStringView format, const Args &...args)
{
    if (!IsLogSwitchOn())
        return 0;
    return EncoderLogText(tag, winFormat(format, args...));
}

template<typename... Args>
Status PrintLog(QStringView format, const Args &...args)
{
    return PrintLogText(winFormat(format, args...));
}

// Program log files ("vantaproc*") in the log folder.
int CountingLOGFile();
// Removes the oldest program logs, by the date in their names, so that 49 remain.
void DeleteLOGFile(int count);

// File names for a date, as the writers build them.
QString ProgramLogFileName(const QDate &date);
QString EncoderLogFileName(const QDate &date);
QString PrintLogFileName(const QDate &date);
// The program log written to now, as the operator finds it on the disk.
QString ProgramLogPath();

// Test seam: the clock the writers read; an empty function restores local time.
void SetLogClockForTests(std::function<QDateTime()> clock);
// Test seam: called with the file's path by each append while it holds the file's
// turn, before it opens the file (a log on a slow share); an empty function stops it.
void SetLogAppendHookForTests(std::function<void(const QString &path)> hook);

} // namespace Utils
