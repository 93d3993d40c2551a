/*
 * Translates between a locale, kind and sample row and the single number that stands for them. Two
 * tables hold the samples of a locale as one text split at "|", and the position in that text is
 * the sample row. code() and decode() both check rows against samples(), so the tables alone
 * decide which codes exist. Inserting or removing a sample renumbers those after it and changes
 * what their codes mean.
 */
#include "CellFormatCodes.h"

#include <array>

namespace CellFormatCodes {

namespace {

// Samples by locale, in locale order; the texts are exact.
const std::array<const char *, 10> DateSamples = {
    "2012年3月14日|2012年3月|3月14日|2012-3-14|2012-3-14 1:30 PM|2012-3-14 13:30|12-3-14|3-14|3-14-12|03-14-12|"
    "14-Mar|14-Mar-12|Mar-12|M|M-12",
    "2012年3月14日|2012年3月|3月14日|2012-3-14|2012-3-14 1:30 PM|2012-3-14 13:30|12-3-14|3-14|3-14-12|03-14-12|"
    "14-Mar|14-Mar-12|Mar-12|M|M-12",
    "3-14|3-14-12|03-14-12|14-Mar|14-Mar-12|Mar-12|March-12|March 14, 2012|3-14-12 1:30 PM|3-14-12 13:30|M|M-12|"
    "3-14-2012|14-Mar-2012",
    "14-3|14-3-12|14-03-12|14-mar.|14-mar.-12|mar.-12|marzo-12|14 de marzo de 2012|14-3-12 1:30 PM|14-3-12 13:30|m|"
    "m-12|14-3-2012|14-mar.-2012",
    "14-3|14-3-12|14-03-12|14-mars|14-mars-12|mars-12|14 mars 2012|14-3-12 1:30 PM|14-3-12 13:30|m|m-12|3-14-2012|"
    "14-mars-2012",
    "2012年3月14日|2012年3月|3月14日|2012-3-14|2012-3-14 1:30 PM|2012-3-14 13:30|3-14|3-14-12|03-14-12|14-Mar|"
    "14-Mar-12|Mar-12|March-12|M|M-12",
    "2012-03-14|2012년 3월 14일 수요일|2012년 3월 14일|12年 3月 14日|2012년 3월|3월 14일|12-3-14|12-3-14 13:30|"
    "12-3-14 오후 1:30|12-3-14 1:30 PM|12/3/14|2012-3-14|2012/3/14|3/14|3/14/12|03/14/12|14-Mar|14-Mar-12|Mar-12|"
    "March-12|M|M-12",
    "14-3-2012|2012-03-14|14-3-2012 1:30 PM",
    "14-03-2012|14-3-12|14-03-12|14-mar|14-mar-12|mar-12|14-3-12 1:30 PM|14-3-12 13:30|m|m-12|14-3-2012|14-mar-2012",
    "14-3|14-3-12|14-03-12|14-03-12 1:30 PM|14-03-12 13:30",
};

// Shared by ENG, ESP, FRA, PTB and RUS, so a change here shifts the time codes of all five.
constexpr const char *WesternTimes = "13:30|1:30 PM|13:30:55|1:30:55 PM|30:55.2|37:30:55";
constexpr const char *ChineseTimes = "13:30|1:30 PM|13:30:55|1:30:55 PM";
const std::array<const char *, 10> TimeSamples = {
    ChineseTimes, ChineseTimes, WesternTimes, WesternTimes, WesternTimes,
    "13:30|1:30 PM|13:30:55|1:30:55 PM|13時30分|13時30分55秒",
    "오후 1:30:55|13:30|13:30:55|오후 1:30|1:30 PM|1:30:55 PM|13시 30분|13시 30분 55초|오후 1시 30분",
    "13:30:55|1:30 PM",
    WesternTimes, WesternTimes,
};

} // namespace

const QStringList &locales()
{
    // The order must match both sample tables and kEnglish, since a locale is known only by its
    // index.
    static const QStringList Locales{QStringLiteral("CHS"), QStringLiteral("CHT"), QStringLiteral("ENG"),
                                     QStringLiteral("ESP"), QStringLiteral("FRA"), QStringLiteral("JPN"),
                                     QStringLiteral("KOR"), QStringLiteral("PER"), QStringLiteral("PTB"),
                                     QStringLiteral("RUS")};
    return Locales;
}

QStringList samples(int locale, Kind kind)
{
    // Both tables have ten entries, so one bound serves for both.
    if (locale < 0 || locale >= int(DateSamples.size()) || kind == Kind::General)
        return {};
    const char *list = kind == Kind::Date ? DateSamples[size_t(locale)] : TimeSamples[size_t(locale)];
    return QString::fromUtf8(list).split(u'|');
}

int code(int locale, Kind kind, int sampleRow)
{
    // An unknown locale or General has no samples, so any row fails here.
    if (sampleRow < 1 || sampleRow > samples(locale, kind).size())
        return 0;
    // English is locale 2 and "March 14, 2012" its date row 8: 20000 + 10100 + 8 = 30108. Rows
    // must stay below 100, or a date's code would run into the time range.
    return locale * 10000 + (kind == Kind::Date ? 10100 : 10200) + sampleRow;
}

Decoded decode(int code)
{
    // 30108 leaves 108, a date; 30108 / 10000 - 1 gives locale 2, and 108 % 100 gives row 8.
    const int inLocale = code % 10000;
    Decoded decoded;
    if (code <= 0 || inLocale < 101 || inLocale > 299 || inLocale == 200)
        return decoded;
    const Kind kind = inLocale < 200 ? Kind::Date : Kind::Time;
    // A code below 10000, such as 108, gives locale -1, for which samples() is empty, so it
    // decodes as General.
    const int locale = code / 10000 - 1;
    const int row = code % 100;
    if (row < 1 || row > samples(locale, kind).size())
        return decoded;
    return {locale, kind, row};
}

} // namespace CellFormatCodes
