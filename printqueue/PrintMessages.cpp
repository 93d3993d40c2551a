/*
 * Packs engine and window messages and unpacks them again. An error request travels as a raw
 * pointer in wParam, so postErrorPop gives up ownership once the post succeeds and takeErrorPop
 * has to be called once per message to own it again.
 */
#include "PrintMessages.h"

namespace PrintMessage {

LRESULT sendRecord(QObject *receiver, uint32_t messageId, WPARAM sender, const QByteArray &record)
{
    return WindowMessage::send(receiver, WM_COPYDATA, sender, LPARAM(messageId), record);
}

// Widening through uint32_t keeps a real id from turning negative, so -1 stays free.
int64_t recordId(const WindowMessage &message)
{
    return message.id() == WM_COPYDATA ? int64_t(uint32_t(message.lParam())) : -1;
}

bool postErrorPop(QObject *receiver, std::unique_ptr<ErrorPopRequest> request)
{
    if (!WindowMessage::post(receiver, UM_SHOWERRORPOP, WPARAM(request.get())))
        return false; // not queued: the request is freed here
    request.release(); // the receiver frees it
    return true;
}

std::unique_ptr<ErrorPopRequest> takeErrorPop(const WindowMessage &message)
{
    if (message.id() != UM_SHOWERRORPOP)
        return nullptr;
    return std::unique_ptr<ErrorPopRequest>(reinterpret_cast<ErrorPopRequest *>(message.wParam()));
}

bool postPrintResult(QObject *manager)
{
    return WindowMessage::post(manager, UM_PRINTRESULT);
}

bool postStopPrint(QObject *receiver, int32_t sdkResult)
{
    return WindowMessage::post(receiver, UM_STOPPRINT, WPARAM(uint32_t(sdkResult)));
}

} // namespace PrintMessage
