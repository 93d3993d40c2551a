/*
 * Passes prompts to the one installed service or, with none, records the request and returns an
 * answer that refuses. Each call loads the atomic pointer once and uses that copy for both test
 * and call, so a concurrent uninstall cannot null it in between. A service must therefore outlive
 * the calls already running on it.
 */
#include "PromptService.h"

#include "ProgramLog.h"

#include <QDebug>

#include <atomic>

namespace {

std::atomic<PromptService *> g_service{nullptr};

QString kindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Error:
        return QStringLiteral("ERROR");
    case PromptKind::ErrorOkCancel:
        return QStringLiteral("ERROR OK/CANCEL");
    case PromptKind::Info:
        return QStringLiteral("INFO");
    case PromptKind::Question:
        return QStringLiteral("INFO OK/CANCEL");
    case PromptKind::SaveQuestion:
        return QStringLiteral("INFO OK/CANCEL SAVE");
    }
    return QString();
}

} // namespace

PromptButton PromptService::printerError(const PrinterErrorRequest &request)
{
    // Forced, so the line is written even with the log switch off. The cast prints a negative code
    // as its 32-bit pattern: -1 becomes 0xFFFFFFFF.
    Utils::WriteLogForced(u"PromptService::printerError", u"NO PRINTER ERROR BOX :: type=%d, code=0x%08X",
                          request.deviceType, std::uint32_t(request.resultCode));
    return PromptButton::Cancel;
}

namespace Prompts {

PromptButton showPrinterError(const PrinterErrorRequest &request)
{
    if (PromptService *service = g_service.load())
        return service->printerError(request);
    Utils::WriteLogForced(u"Prompts::showPrinterError", u"NO PROMPT SERVICE :: type=%d, code=0x%08X",
                          request.deviceType, std::uint32_t(request.resultCode));
    return PromptButton::Cancel;
}

void install(PromptService *service)
{
    g_service.store(service);
}

PromptService *installed()
{
    return g_service.load();
}

PromptButton show(const PromptRequest &request)
{
    if (PromptService *service = g_service.load())
        return service->prompt(request);
    // No service yet: leave a trace of what would have been shown and refuse.
    const QString line = winFormat(u"NO PROMPT SERVICE :: kind=%s, key=%s, arguments=%s",
                                   kindName(request.kind), request.messageKey,
                                   request.arguments.join(QStringLiteral(" | ")));
    // Passed through "%s" because a '%' in an argument would otherwise be read as a format.
    qWarning("%s", qUtf8Printable(line));
    // Dropped while the log switch is off, unlike showPrinterError's forced line; the warning
    // above is then the only trace.
    Utils::WriteLog(u"Prompts::show", u"%s", line);
    // Unanswered, a save question changes nothing: Cancel would discard.
    return request.kind == PromptKind::SaveQuestion ? PromptButton::Dismissed : PromptButton::Cancel;
}

} // namespace Prompts
