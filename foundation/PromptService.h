#pragma once

// The one way the program's libraries ask the operator something or tell them of a
// failure. Callers name a message by its key and pass the arguments; the installed
// service looks the text up, marshals to the GUI thread and shows the box. No lock may
// be held while a prompt is shown.
//
// Until a service is installed, Prompts::show writes the request to standard error and
// (while logging is on) to the program log, and answers Cancel: nothing is shown, and a
// caller that asked a question must treat the answer as a refusal. A save question is
// answered Dismissed there: its Cancel would discard.

#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class PromptKind {
    Error,         // error box, one button
    ErrorOkCancel, // error box with OK and Cancel
    Info,          // information box, one button
    Question,      // information box with OK and Cancel: a question to the operator
    // The save question: as Question, but Escape and the box's close button answer
    // Dismissed (nothing is to change), not Cancel (which discards).
    SaveQuestion,
};

// The button that closed the box. Cancel is 0 so that "no answer" reads as a refusal.
// Dismissed: a save question closed by Escape or its close button, no button chosen.
enum class PromptButton {
    Cancel = 0,
    Ok = 1,
    Dismissed = 2,
};

struct PromptRequest
{
    PromptKind kind = PromptKind::Error;
    QString messageKey; // "M0123", or a numeric text id written as text
    QStringList arguments;

    bool operator==(const PromptRequest &other) const = default;
};

// The printer error box: a printer SDK result with its message, the printer's status
// values for the detail area (absent when none were read), and Retry offered or not.
struct PrinterErrorRequest
{
    int deviceType = 0;
    std::int32_t resultCode = 0;
    std::optional<QList<std::int64_t>> status;
    bool retry = false;
    // The system error code of the thread that met the failure, taken there.
    int lastError = 0;
    // The printer the failure is about, named in the box's first line; empty when the
    // failure is of no one printer.
    QString printerName;

    bool operator==(const PrinterErrorRequest &other) const = default;
};

class PromptService
{
public:
    virtual ~PromptService() = default;
    // Shows the prompt and waits for the operator; may be called from any thread.
    virtual PromptButton prompt(const PromptRequest &request) = 0;
    // Shows the printer error box and waits: Ok for Retry, Cancel for Cancel or OK. A
    // service without that box logs the request and answers Cancel.
    virtual PromptButton printerError(const PrinterErrorRequest &request);
};

namespace Prompts {

// Installs the process-wide service (not owned); nullptr uninstalls it.
void install(PromptService *service);
PromptService *installed();

PromptButton show(const PromptRequest &request);
inline PromptButton show(PromptKind kind, const QString &messageKey, const QStringList &arguments = {})
{
    return show(PromptRequest{kind, messageKey, arguments});
}

// The message with a failure's reason (the file and the system's words) below it; a
// failure without a message shows the text alone.
inline PromptButton showFailure(PromptKind kind, const QString &messageKey, const Status &reason)
{
    return show(kind, messageKey, reason.message().isEmpty() ? QStringList() : QStringList{reason.message()});
}

PromptButton showPrinterError(const PrinterErrorRequest &request);

// Installs a service for one scope and restores the previous one after it (tests).
class ScopedService
{
public:
    explicit ScopedService(PromptService *service) : m_previous(installed()) { install(service); }
    ~ScopedService() { install(m_previous); }
    ScopedService(const ScopedService &) = delete;
    ScopedService &operator=(const ScopedService &) = delete;

private:
    PromptService *m_previous;
};

} // namespace Prompts
