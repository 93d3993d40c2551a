/*
 * Keeps one process-wide pointer to the colour dialog service and forwards requests to it; with
 * none installed, a request is logged and answered as a cancel.
 */
#include "ColorDialogService.h"

#include "foundation/ProgramLog.h"

namespace {
ColorDialogService *g_service = nullptr;
}

namespace ColorDialogs {

void install(ColorDialogService *service)
{
    g_service = service;
}

ColorDialogService *installed()
{
    return g_service;
}

std::optional<COLORREF> choose(QWidget *owner, COLORREF initial)
{
    if (!g_service) {
        Utils::WriteLog(u"ColorDialogs::choose", u"No colour dialog installed.");
        return std::nullopt;
    }
    return g_service->chooseColor(owner, initial);
}

} // namespace ColorDialogs
