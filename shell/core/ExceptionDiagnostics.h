#pragma once

// Reports of failures that escape their handlers: an exception that leaves an event
// handler (one log line written whatever the log switch, and an error box, both naming
// the program function that threw), and a fatal signal (one line naming it written to
// the program log before the process ends).

#include "FirstChanceRecorder.h"

#include <QString>

#include <optional>

struct ExceptionReport
{
    QString logLine; // the program log line (without time stamp and tag)
    QString boxText; // the error box's text
};

namespace ExceptionDiagnostics {

constexpr int MaxErrorTextLength = 512;

// The report of an invalid-argument exception with its error text, the command whose
// handler was running (0 when none), the thread and the throwing stack, if recorded.
ExceptionReport describe(const QString &errorText, int commandId, std::uint32_t threadId,
                         const std::optional<FirstChanceRecord> &snapshot);

// Takes the calling thread's record, then logs and shows the report.
void report(const QString &errorText, int commandId);

// On a fatal signal (segmentation fault, bus error, illegal instruction, arithmetic
// fault, abort) writes one line naming it to the program log of the day of the call,
// then lets the signal end the process as it would have. The line, the log file's name
// and its folder are made ready here: the handler only fills in digits, opens the file
// in that folder and writes, as a broken heap or a lock held by the faulting thread
// leaves nothing else safe to call.
void installFatalSignalHandler();
// Restores the default actions and lets the log folder go.
void uninstallFatalSignalHandler();

} // namespace ExceptionDiagnostics
