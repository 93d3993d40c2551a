#pragma once

// The date and time formats an Excel import can write a field in: ten locales, each
// with its date and time samples (the date 14 March 2012 and the time 13:30:55 as the
// locale writes them), and the format code that names a locale's sample:
// locale index x 10000 + 10100 + sample row for a date, + 10200 + sample row for a
// time, the sample row counted from 1. Code 0 is a general value.

#include <QString>
#include <QStringList>

namespace CellFormatCodes {

enum class Kind { General, Date, Time };

// "CHS", "CHT", "ENG", "ESP", "FRA", "JPN", "KOR", "PER", "PTB", "RUS".
const QStringList &locales();
constexpr int kEnglish = 2;

// The samples of a locale in their order; empty for an unknown locale or General.
QStringList samples(int locale, Kind kind);

// 0 when the locale, kind or row is outside the tables.
int code(int locale, Kind kind, int sampleRow);

struct Decoded {
    int locale = -1;
    Kind kind = Kind::General;
    int sampleRow = 0;
};
// A code that names no sample decodes as General.
Decoded decode(int code);

} // namespace CellFormatCodes
