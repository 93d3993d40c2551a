#pragma once

// The eras of the Japanese calendar from Meiji on, for era codes in date formats: each
// era's first day in the Gregorian calendar, its name and its letter.

#include <QString>

struct JapaneseEra
{
    int firstYear;
    int firstMonth;
    int firstDay;
    const char16_t *name; // 明治, 大正, 昭和, 平成, 令和
    char16_t letter;      // M, T, S, H, R

    // The era a Gregorian date falls in; null before the first era.
    static const JapaneseEra *of(int year, int month, int day);

    // The year of the era a Gregorian year falls in: the first year is 1.
    int yearOf(int year) const { return year - firstYear + 1; }
    QString nameText() const { return QString::fromUtf16(name); }
};
