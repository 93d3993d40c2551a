#pragma once

// Reports of failures that escape their handlers: an exception that leaves an event
// handler (one log line written whatever the log switch, and an error box, both naming
// the program function that threw), and a fatal signal (the stack written to the log
// before the process ends).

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

// Writes the stack of a fatal signal (segmentation fault, bus error, illegal
// instruction, arithmetic fault, abort) to the program log, then lets the signal end
// the process as it would have.
void installFatalSignalHandler();

} // namespace ExceptionDiagnostics
