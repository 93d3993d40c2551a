#pragma once

// The date and time formats the Excel import can rewrite a source column in. A format
// id is group x 10000 + class x 100 + variant: the group one of the cell format
// dialog's ten regional sample sets, class 1 a date and class 2 a time. Id 0 leaves a
// text as read.

#include <QString>

#include <optional>
#include <vector>

struct DateTimeValue
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;

    bool isZero() const { return !year && !month && !day && !hour && !minute && !second; }
    bool operator==(const DateTimeValue &) const = default;
};

bool IsDateFormatId(int formatId);

// Reads a cell text as the format's date or time: six digits as yymmdd or hhmmss,
// eight as yyyymmdd, anything else as three groups of digits split by any other
// characters. Years below 100 are after 2000. The fields read stay in `value` even
// when they make no valid date or time (then false).
bool ParseDateTimeText(int formatId, const QString &text, DateTimeValue &value);

// A date serial number of the OLE date system (1 is 31 December 1899, the fraction the
// time of day, to the nearest second); nothing outside years 100 to 9999.
std::optional<DateTimeValue> DateTimeFromSerial(double serial);

// The cell text rewritten in the format: read as a date or time, else (digits and "."
// only) as a serial number; nothing when it is neither, so the cell stays as it was. An
// id without a pattern gives the text unchanged.
std::optional<QString> FormatCellByFormatId(int formatId, const QString &text);

// One entry of the cell format dialog's result: a source column and its format id.
struct ColumnFormat
{
    QString column;
    int formatId = 0;
};
// "NAME:code|NAME:code" as the cell format dialog returns it.
std::vector<ColumnFormat> ParseColumnFormatList(const QString &list);
