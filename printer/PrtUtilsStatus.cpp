// Texts of SDK results and printer status words, and the printer error box.

#include "PrtUtils.h"

#include "ResultCodeTable.h"
#include "StatusTextTables.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/texts/TextLookup.h"

#include <cerrno>

// How many printer error boxes are open at the moment, kept by ShowErrorBox; atomic so that boxes
// raised on different threads are counted correctly.
std::atomic<int> PrtUtils::m_errorDlg{0};

namespace {

const QString kUnknownSymbol = QStringLiteral("VA_FAIL Or Unknown");

// Walks a family's table: each row that fires logs its symbol and adds its key's text
// and CR LF; a group row whose mask finds nothing skips the rows up to the next group.
QString statusLines(std::span<const StatusTextRow> table, QStringView tag, const uint64_t (&values)[4])
{
    QString lines;
    // Open at the start, so rows ahead of the first group row are tested without a gate.
    bool gateOpen = true;
    for (const StatusTextRow &row : table) {
        // row.value picks one of the four words. Families with fewer words pass 0 for the rest,
        // and a row testing such a word can't fire.
        const bool set = (values[row.value] & row.mask) != 0;
        if (row.group) {
            gateOpen = set;
            continue;
        }
        if (!gateOpen || !set)
            continue;
        Utils::WriteLog(tag, u"STATE => %s", row.symbol);
        lines += Utils::GetMsgString(QStringView(row.key)) + QStringLiteral("\r\n");
    }
    return lines;
}

} // namespace

// The code is looked up by its bit pattern, so -1 is searched and logged as 0xFFFFFFFF. The
// returned symbol doubles as the message key in GetErrorToString.
QString PrtUtils::GetErrorType(int32_t resultCode)
{
    if (const ResultCodeRow *row = ResultCodeTable::find(uint32_t(resultCode))) {
        Utils::WriteLog(u"PrtUtils::GetErrorType", u"[ERROR: 0x%08X | %s] %s", uint32_t(resultCode), row->symbol,
                        row->description);
        return QString::fromUtf16(row->symbol);
    }
    Utils::WriteLog(u"PrtUtils::GetErrorType", u"[ERROR: 0x%08X | %s]", uint32_t(resultCode), kUnknownSymbol);
    return kUnknownSymbol;
}

// Translates the symbol from GetErrorType; when that key has no text, as can happen for the
// unknown symbol, the general message M0107 stands in.
QString PrtUtils::GetErrorToString(int32_t resultCode)
{
    const QString symbol = GetErrorType(resultCode);
    Utils::WriteLog(u"PrtUtils::GetErrorToString", u"ERROR = 0x%08X", uint32_t(resultCode));
    Utils::WriteLog(u"PrtUtils::GetErrorToString", u"ERROR TYPE = %s", symbol);
    const QString text = Utils::GetMsgString(symbol);
    return text.isEmpty() ? Utils::GetMsgString(u"M0107") : text;
}

QString PrtUtils::VANTA_GetErrorToString(uint64_t s0)
{
    return statusLines(StatusTextTables::vanta(), u"PrtUtils::VANTA_GetErrorToString", {s0, 0, 0, 0});
}

QString PrtUtils::VANTA31_GetErrorToString(uint64_t s0)
{
    return statusLines(StatusTextTables::vanta31(), u"PrtUtils::VANTA31_GetErrorToString", {s0, 0, 0, 0});
}

// All four words go to the table, and the order matters: s0 is value 0 and s3 is value 3 in the
// rows.
QString PrtUtils::VANTA32_GetErrorToString(uint64_t s0, uint64_t s1, uint64_t s2, uint64_t s3)
{
    return statusLines(StatusTextTables::vanta32(), u"PrtUtils::VANTA32_GetErrorToString", {s0, s1, s2, s3});
}

QString PrtUtils::VANTA71_GetErrorToString(uint64_t s0, uint64_t s1)
{
    return statusLines(StatusTextTables::vanta71(), u"PrtUtils::VANTA71_GetErrorToString", {s0, s1, 0, 0});
}

QString PrtUtils::VANTA60_GetErrorToString(uint64_t s0)
{
    return statusLines(StatusTextTables::vanta60(), u"PrtUtils::VANTA60_GetErrorToString", {s0, 0, 0, 0});
}

QString PrtUtils::VANTA60X_GetErrorToString(uint64_t s0)
{
    return statusLines(StatusTextTables::vanta60x(), u"PrtUtils::VANTA60X_GetErrorToString", {s0, 0, 0, 0});
}

// Packs the failure into a request, waits for the operator's answer and maps it to IDOK or
// IDCANCEL; an answer other than Ok counts as cancel.
int PrtUtils::ShowErrorBox(int deviceType, int32_t resultCode, const PrinterStatusWords *status, bool retry,
                           const QString &printerName)
{
    PrinterErrorRequest request;
    request.printerName = printerName;
    // Taken here, on the thread that met the failure, before the box moves elsewhere.
    request.lastError = errno;
    request.deviceType = deviceType;
    request.resultCode = resultCode;
    request.retry = retry;
    // With a null status the request keeps its initial status, which is not the same as four zero
    // words. The cast to signed keeps all 64 bits, and PrtUtilsStatusTexts casts them back.
    if (status) {
        QList<std::int64_t> values;
        for (int i = 0; i < 4; ++i)
            values.append(std::int64_t(status->value(i)));
        request.status = values;
    }
    // Raised before the box is shown and lowered once it has answered, so the count covers the
    // whole time it is up.
    ++m_errorDlg;
    const PromptButton answer = Prompts::showPrinterError(request);
    --m_errorDlg;
    return answer == PromptButton::Ok ? IDOK : IDCANCEL;
}
