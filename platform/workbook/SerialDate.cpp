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
    const QDate base = serial < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = base.addDays(serial);
    result.year = date.year();
    result.month = date.month();
    result.day = date.day();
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
