#include "platform/workbook/SerialDate.h"

std::optional<SerialDate> SerialDate::fromSerial(qint64 serial)
{
    if (serial < 0 || serial > lastSerial)
        return std::nullopt;
    SerialDate result;
    // Serial 1 is reported as a Sunday; the count is continuous through the phantom day.
    result.weekday = int((serial + 6) % 7);
    if (serial == 0)
        return result;
    if (serial == 60) {
        result.month = 2;
        result.day = 29;
        return result;
    }
    // Days from 1 March of year 0 (so leap days end each year), then the year of 400,
    // the year and the day in it, in whole-number arithmetic: cheap for every cell.
    // Serial 61 is 1 March 1900, 693,960 days after 1 March of year 0.
    const unsigned days = unsigned(serial - (serial < 60 ? 60 : 61) + 693960);
    const unsigned cycle = days / 146097;
    const unsigned dayOfCycle = days - cycle * 146097;
    const unsigned yearOfCycle = (dayOfCycle - dayOfCycle / 1460 + dayOfCycle / 36524 - dayOfCycle / 146096) / 365;
    const unsigned dayOfYear = dayOfCycle - (365 * yearOfCycle + yearOfCycle / 4 - yearOfCycle / 100);
    const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
    result.day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    result.month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    result.year = int(cycle * 400 + yearOfCycle) + (result.month <= 2 ? 1 : 0);
    return result;
}

double SerialDate::toSerial(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    qint64 days = QDate(1899, 12, 30).daysTo(date);
    if (days < 61)
        days -= 1; // before the phantom 29 February 1900
    const QTime time = dateTime.time();
    return double(days) + time.msecsSinceStartOfDay() / 86400000.0;
}
