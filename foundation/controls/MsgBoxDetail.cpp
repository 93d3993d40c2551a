/*
 * Builds the detail text in three steps: the status texts of the printer's family, the general
 * message if that gave nothing, then the system error in front. The device type selects a table
 * row, whose adapter function hands the status values to the matching text method in the order it
 * takes them.
 */
#include "MsgBoxDetail.h"

#include "foundation/texts/TextLookup.h"

namespace MsgBoxDetail {

namespace {

using FamilyText = QString (*)(const PrinterStatusTexts &, const StatusRecord &);

std::int64_t valueAt(const StatusRecord &record, int index)
{
    // Lets a short record pass: with a single value, vanta71 sends that value and 0.
    return index < record.size() ? record.at(index) : 0;
}

QString vanta31(const PrinterStatusTexts &t, const StatusRecord &r) { return t.VANTA31_GetErrorToString(valueAt(r, 0)); }
QString vanta(const PrinterStatusTexts &t, const StatusRecord &r) { return t.VANTA_GetErrorToString(valueAt(r, 0)); }
QString vanta60(const PrinterStatusTexts &t, const StatusRecord &r) { return t.VANTA60_GetErrorToString(valueAt(r, 0)); }
QString vanta60x(const PrinterStatusTexts &t, const StatusRecord &r) { return t.VANTA60X_GetErrorToString(valueAt(r, 0)); }
QString vanta71(const PrinterStatusTexts &t, const StatusRecord &r)
{
    return t.VANTA71_GetErrorToString(valueAt(r, 0), valueAt(r, 1));
}
// The four values are msg1, msg2, err1 and err2; the texts read them as s0 = msg1,
// s1 = err1, s2 = msg2 (hopper empty and lock), s3 = err2.
QString vanta32(const PrinterStatusTexts &t, const StatusRecord &r)
{
    return t.VANTA32_GetErrorToString(valueAt(r, 0), valueAt(r, 2), valueAt(r, 1), valueAt(r, 3));
}

// One signature for all families, so the lookup need not know how many status values each one
// reads.
struct FamilyRow
{
    int deviceType;
    FamilyText text;
};

// Which family's texts describe the status of each device type.
constexpr FamilyRow kFamilies[] = {
    {1, vanta31}, {3, vanta31}, {5, vanta31},
    {2, vanta},   {4, vanta},
    {6, vanta60},
    {7, vanta60x},
    {8, vanta71},
    {9, vanta32}, {10, vanta32}, {11, vanta32},
};

} // namespace

QString build(bool open, int deviceType, std::int32_t resultCode, const std::optional<StatusRecord> &status,
              const PrinterStatusTexts &texts, int lastError)
{
    QString detail;
    if (open && status) {
        for (const FamilyRow &row : kFamilies) {
            if (row.deviceType == deviceType) {
                detail = row.text(texts, *status);
                break;
            }
        }
    }
    // Still empty when the area is closed, there is no status, the type has no row or the family
    // returned no text.
    if (detail.isEmpty())
        detail += Utils::GetMsgString(u"M0102");
    // Put in front only now, because a filled detail would have kept the general message out.
    // Error 5 gives "GetLastError = 5" on a line of its own before the text.
    if (resultCode == kDeviceIoFailure)
        detail = QStringLiteral("GetLastError = %1\r\n").arg(lastError) + detail;
    return detail;
}

} // namespace MsgBoxDetail
