#pragma once

// Serial day numbers of the 1900 date system: 1 is 1 January 1900, the fraction is the
// time of day. The system counts a 29 February 1900 that never was (serial 60), so
// serials from 61 on are one day ahead of a plain day count from 31 December 1899.

#include <QDate>
#include <QDateTime>

#include <optional>

struct SerialDate
{
    int year = 1900;
    int month = 1;
    int day = 0;     // serial 0 shows as day 0 of January 1900
    int weekday = 0; // 0 Sunday .. 6 Saturday

    // The calendar date of a whole serial from 0 to 2,958,465 (31 December 9999).
    static std::optional<SerialDate> fromSerial(qint64 serial);
    // The serial of a date-time (the inverse, for ISO dates stored in a workbook).
    static double toSerial(const QDateTime &dateTime);

    static constexpr qint64 lastSerial = 2958465;
};
