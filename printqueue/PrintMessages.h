#pragma once

// The messages between the print manager, the print engines and the print windows:
// the WM_COPYDATA message ids with their records (ProtocolRecords.h), the print
// results, and the three private messages.

#include "VantaPrintJob.h"

#include "platform/win/WindowMessage.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace PrintMessage {

// WM_COPYDATA message ids (the record's dwData).
enum : uint32_t {
    MID_HWNDCALLE = 0,
    MID_SETDOCINFO = 1,
    MID_FIELDINFO = 2,
    MID_FIELDDATA = 3,
    MID_PRINTRESULT = 4,
    MID_REQTERMINATE = 5,
    MID_GETPRINTINFO = 6, // reserved; nothing sends it
    MID_SETENCINFO_RF = 7,
    MID_SETENCINFO_IC = 8,
    MID_SETENCINFO_MS = 9,
    MID_ADDITEM = 10,
};

// Private messages.
constexpr UINT UM_PRINTRESULT = WM_USER + 2000; // 0xBD0: handle the oldest queued result
constexpr UINT WM_APP = 0x8000;
constexpr UINT UM_STOPPRINT = WM_APP + 5;       // wParam: an SDK result, 0 when none
constexpr UINT UM_SHOWERRORPOP = WM_APP + 7;    // wParam: an ErrorPopRequest the receiver takes
constexpr UINT UM_ENDWAIT = 0x1638;             // to the main window: its wait cursor goes

// Print results (MLP_PRINTRESULT.stat).
enum : int32_t {
    RESULT_ERROR = 0,
    RESULT_PRINTSUCCESS = 1,
    RESULT_NOTPRINTED = 2,
    RESULT_PRINTING = 3,
};

// Sends a record synchronously (SendMessage with WM_COPYDATA): the receiver's answer.
// sender is the sending window's id, carried as wParam.
LRESULT sendRecord(QObject *receiver, uint32_t messageId, WPARAM sender, const QByteArray &record);
// The message id of a WM_COPYDATA message; -1 for any other message.
int64_t recordId(const WindowMessage &message);

// The request an engine worker posts to its engine window to show an error box.
struct ErrorPopRequest
{
    PrintJobRef job; // held until the box is answered
    int32_t result = 0;
};
// Posts UM_SHOWERRORPOP; the receiver takes the request with takeErrorPop.
bool postErrorPop(QObject *receiver, std::unique_ptr<ErrorPopRequest> request);
std::unique_ptr<ErrorPopRequest> takeErrorPop(const WindowMessage &message);

bool postPrintResult(QObject *manager);
bool postStopPrint(QObject *receiver, int32_t sdkResult);

} // namespace PrintMessage
