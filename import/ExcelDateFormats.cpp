/*
 * Turns cell texts into date or time texts in a format chosen by id. FormatCellByFormatId drives
 * it: ParseDateTimeText fills a DateTimeValue from the text, DateTimeFromSerial steps in for plain
 * numbers it could not read, and expand prints the value through the id's pattern. The id thus
 * serves twice, to tell whether digits mean a date or a time and to pick the pattern.
 * ParseColumnFormatList stands apart and splits the dialog's pairs of column and id.
 */
#include "ExcelDateFormats.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <unordered_map>

namespace {

// The patterns of the format ids. In braces: {Y} year, {y} year mod 100, {M} month,
// {MM} two-digit month, {D} day, {DD} two-digit day, {h} hour 0-23, {H} hour of the
// 12-hour clock, {m} minute, {s} second, {ms} milliseconds, {b} {B} {c} English month
// abbreviation, name and initial, {e} {E} {a} the Spanish ones, {f} French and {p}
// Portuguese abbreviation, {w} Korean weekday, {A} " AM"/" PM" and {K} "오전 "/"오후 ":
// the two markers vanish with their blank at hour 24.
struct Pattern
{
    std::initializer_list<int> ids;
    const char16_t *text;
};

// A new format needs its id in a row here; a new token also needs a branch in expand, where an
// unknown token prints nothing.
const Pattern kPatterns[] = {
    {{10101, 20101, 60101}, u"{Y}年{M}月{D}日"},
    {{10102, 20102, 60102}, u"{Y}年{M}月"},
    {{10103, 20103, 60103}, u"{M}月{D}日"},
    {{10104, 20104, 60104, 70112}, u"{Y}-{M}-{D}"},
    {{10105, 20105, 60105}, u"{Y}-{M}-{D} {H}:{m}{A}"},
    {{10106, 20106, 60106}, u"{Y}-{M}-{D} {h}:{m}"},
    {{10107, 20107, 70107}, u"{y}-{M}-{D}"},
    {{10108, 20108, 30101, 60107}, u"{M}-{D}"},
    {{10109, 20109, 30102, 60108}, u"{M}-{D}-{y}"},
    {{10110, 20110, 30103, 60109}, u"{MM}-{DD}-{y}"},
    {{10111, 20111, 30104, 60110, 70117}, u"{DD}-{b}"},
    {{10112, 20112, 30105, 60111, 70118}, u"{DD}-{b}-{y}"},
    {{10113, 20113, 30106, 60112, 70119}, u"{b}-{y}"},
    {{30107, 60113, 70120}, u"{B}-{y}"},
    {{10114, 20114, 30111, 60114, 70121}, u"{c}"},
    {{10115, 20115, 30112, 60115, 70122}, u"{c}-{y}"},
    {{30108}, u"{B} {D}, {Y}"},
    {{30109}, u"{M}-{D}-{y} {H}:{m}{A}"},
    {{30110}, u"{M}-{D}-{y} {h}:{m}"},
    {{30113, 50112}, u"{M}-{D}-{Y}"},
    {{30114}, u"{D}-{b}-{Y}"},
    {{40101, 50101, 100101}, u"{D}-{M}"},
    {{40102, 50102, 90102, 100102}, u"{D}-{M}-{y}"},
    {{40103, 50103, 90103, 100103}, u"{D}-{MM}-{y}"},
    {{40104}, u"{D}-{e}"},
    {{40105}, u"{D}-{e}-{y}"},
    {{40106}, u"{e}-{y}"},
    {{40107}, u"{E}-{y}"},
    {{40108}, u"{D} de {E} de {Y}"},
    {{40109, 50108, 90107}, u"{D}-{M}-{y} {H}:{m}{A}"},
    {{40110, 50109, 90108}, u"{D}-{M}-{y} {h}:{m}"},
    // The French and Portuguese initials are the Spanish ones, as the sample sets show.
    {{40111, 50110, 90109}, u"{a}"},
    {{40112, 50111, 90110}, u"{a}-{y}"},
    {{40113, 80111, 90111}, u"{D}-{M}-{Y}"},
    {{40114}, u"{D}-{e}-{Y}"},
    {{50104}, u"{D}-{f}"},
    {{50105}, u"{D}-{f}-{y}"},
    {{50106}, u"{f}-{y}"},
    {{50107}, u"{D} {f} {Y}"},
    {{50113}, u"{D}-{f}-{Y}"},
    {{70101, 80102}, u"{Y}-{MM}-{DD}"},
    {{70102}, u"{Y}년 {M}월 {D}일 {w}"},
    {{70103}, u"{Y}년 {M}월 {D}일"},
    {{70104}, u"{y}年 {M}月 {D}日"},
    {{70105}, u"{Y}년 {M}월"},
    {{70106}, u"{M}월 {D}일"},
    {{70108}, u"{y}-{M}-{D} {h}:{m}"},
    {{70109}, u"{y}-{M}-{D} {K}{H}:{m}"},
    {{70110}, u"{y}-{M}-{D} {H}:{m}{A}"},
    {{70111}, u"{y}/{M}/{D}"},
    {{70113}, u"{Y}/{M}/{D}"},
    {{70114}, u"{M}/{D}"},
    {{70115}, u"{M}/{D}/{y}"},
    {{70116}, u"{MM}/{D}/{y}"},
    {{80103}, u"{D}-{M}-{Y} {H}:{m}{A}"},
    {{90101}, u"{D}-{MM}-{Y}"},
    {{90104}, u"{D}-{p}"},
    {{90105}, u"{D}-{p}-{y}"},
    {{90106}, u"{p}-{y}"},
    {{90112}, u"{D}-{p}-{Y}"},
    {{100104}, u"{D}-{MM}-{y} {H}:{m}{A}"},
    {{100105}, u"{D}-{MM}-{y} {h}:{m}"},
    {{10201, 20201, 30201, 40201, 50201, 60201, 70202, 90201, 100201}, u"{h}:{m}"},
    {{10202, 20202, 30202, 40202, 50202, 60202, 70205, 80202, 90202, 100202}, u"{H}:{m}{A}"},
    {{10203, 20203, 30203, 40203, 50203, 60203, 70203, 80201, 90203, 100203}, u"{h}:{m}:{s}"},
    {{10204, 20204, 30204, 40204, 50204, 60204, 70206, 90204, 100204}, u"{H}:{m}:{s}{A}"},
    {{30205, 40205, 50205, 90205, 100205}, u"{m}:{s}.{ms}"},
    {{30206, 40206, 50206, 90206, 100206}, u"{m}:{s}:{ms}"},
    {{60205}, u"{h}時{m}分"},
    {{60206}, u"{h}時{m}分{s}秒"},
    {{70201}, u"{K}{H}:{m}:{s}"},
    {{70204}, u"{K}{H}:{m}"},
    {{70207}, u"{h}시 {m}분"},
    {{70208}, u"{h}시 {m}분 {s}초"},
    {{70209}, u"{K}{H}시 {m}분"},
};

using Names = std::array<const char16_t *, 12>;
// The month tables are indexed by month minus 1, so their order is fixed. {c} and {a} print the
// first character of an abbreviation.
const Names kEnglishAbbreviations{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                  u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const Names kEnglishNames{u"January", u"February", u"March",     u"April",   u"May",      u"June",
                          u"July",    u"August",   u"September", u"October", u"November", u"December"};
const Names kSpanishAbbreviations{u"ene.", u"feb.", u"mar.", u"abr.", u"may.", u"jun.",
                                  u"jul.", u"ago.", u"sep.", u"oct.", u"nov.", u"dic."};
const Names kSpanishNames{u"enero", u"febrero", u"marzo",      u"abril",   u"mayo",      u"junio",
                          u"julio", u"agosto",  u"septiembre", u"octubre", u"noviembre", u"diciembre"};
const Names kFrenchAbbreviations{u"janv.", u"fevr.", u"mars", u"avr.", u"mai",  u"juin",
                                 u"juil",  u"aout",  u"sept.", u"oct.", u"nov.", u"dec."};
const Names kPortugueseAbbreviations{u"jan", u"fev", u"mar", u"abr", u"mai", u"jun",
                                     u"jul", u"ago", u"set", u"out", u"nov", u"dez"};
const std::array<const char16_t *, 7> kKoreanWeekdays{u"일요일", u"월요일", u"화요일", u"수요일",
                                                      u"목요일", u"금요일", u"토요일"};

// The table is filled on the first call and then shared. emplace leaves an existing entry alone,
// so of two rows naming the same id the earlier one would count.
const std::unordered_map<int, const char16_t *> &patternById()
{
    static const std::unordered_map<int, const char16_t *> table = [] {
        std::unordered_map<int, const char16_t *> byId;
        for (const Pattern &pattern : kPatterns)
            for (int id : pattern.ids)
                byId.emplace(id, pattern.text);
        return byId;
    }();
    return table;
}

// Takes ASCII digits only. An empty text passes too; ParseDateTimeText turns it away by its
// length.
bool allDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int digitsAt(const QString &text, int position, int length)
{
    return text.mid(position, length).toInt();
}

// Fills the value's date or time fields from the pattern's tokens; nothing when a token
// needs what the value cannot give (a weekday of no calendar date).
std::optional<QString> expand(const QString &pattern, const DateTimeValue &v)
{
    const bool midnightEnd = v.hour == 24;
    // Hour 0 stays 0 and does not become 12: 0:30 gives 0:30 AM, 12:30 gives 12:30 PM and 13:30
    // gives 1:30 PM.
    const int hour12 = v.hour == 0 ? 0 : v.hour <= 12 ? v.hour : v.hour - 12;
    const bool afternoon = v.hour >= 12 && v.hour < 24;
    // A value read as a time has month 0, yet this index is computed for every pattern. The clamp
    // keeps it within the twelve names.
    const int monthIndex = std::clamp(v.month, 1, 12) - 1;
    QString out;
    out.reserve(pattern.size() + 16);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'{') {
            out.append(pattern[i]);
            continue;
        }
        // The closing brace becomes the loop position, so the scan resumes behind the token. Every
        // opening brace in a pattern must have its closing one: close would otherwise be -1 and
        // the loop would begin again at the start.
        const qsizetype close = pattern.indexOf(u'}', i);
        const QString token = pattern.mid(i + 1, close - i - 1);
        i = close;
        if (token == u"Y")
            out += QString::number(v.year);
        else if (token == u"y")
            out += QString::number(v.year % 100);
        else if (token == u"M")
            out += QString::number(v.month);
        else if (token == u"MM")
            out += QStringLiteral("%1").arg(v.month, 2, 10, QLatin1Char('0'));
        else if (token == u"D")
            out += QString::number(v.day);
        else if (token == u"DD")
            out += QStringLiteral("%1").arg(v.day, 2, 10, QLatin1Char('0'));
        else if (token == u"h")
            out += QString::number(v.hour);
        else if (token == u"H")
            out += QString::number(midnightEnd ? 12 : hour12);
        else if (token == u"m")
            out += QString::number(v.minute);
        else if (token == u"s")
            out += QString::number(v.second);
        else if (token == u"ms")
            out += QString::number(v.milliseconds);
        else if (token == u"b")
            out += QString::fromUtf16(kEnglishAbbreviations[monthIndex]);
        else if (token == u"B")
            out += QString::fromUtf16(kEnglishNames[monthIndex]);
        else if (token == u"c")
            out += QChar(kEnglishAbbreviations[monthIndex][0]);
        else if (token == u"e")
            out += QString::fromUtf16(kSpanishAbbreviations[monthIndex]);
        else if (token == u"E")
            out += QString::fromUtf16(kSpanishNames[monthIndex]);
        else if (token == u"a")
            out += QChar(kSpanishAbbreviations[monthIndex][0]);
        else if (token == u"f")
            out += QString::fromUtf16(kFrenchAbbreviations[monthIndex]);
        else if (token == u"p")
            out += QString::fromUtf16(kPortugueseAbbreviations[monthIndex]);
        else if (token == u"A")
            out += midnightEnd ? QString() : afternoon ? QStringLiteral(" PM") : QStringLiteral(" AM");
        else if (token == u"K")
            out += midnightEnd ? QString() : afternoon ? QStringLiteral("오후 ") : QStringLiteral("오전 ");
        else if (token == u"w") {
            // ParseDateTimeText accepts day 31 in any month, so 31 February gets this far. Only
            // the weekday needs a real calendar date; the other tokens print the numbers as they
            // are.
            const QDate date(v.year, v.month, v.day);
            if (!date.isValid())
                return std::nullopt;
            // Qt counts Monday as 1 to Sunday as 7; the remainder moves Sunday to 0, the first
            // name in the table.
            out += QString::fromUtf16(kKoreanWeekdays[size_t(date.dayOfWeek() % 7)]);
        }
    }
    return out;
}

} // namespace

// The remainder drops the group: 70112 leaves 112, a date, and 100201 leaves 201, a time. Id 0 is
// no date.
bool IsDateFormatId(int formatId)
{
    const int inGroup = formatId % 10000;
    return inGroup >= 100 && inGroup <= 199;
}

// The shape of the text chooses the reading; the id decides where the shape leaves it open, as
// with six digits or three groups. Fields not read keep what the caller passed, so value should
// come in zeroed: FormatCellByFormatId uses that to see whether anything was read.
bool ParseDateTimeText(int formatId, const QString &text, DateTimeValue &value)
{
    const bool dateFormat = IsDateFormatId(formatId);
    bool dateRead = false;
    if (allDigits(text)) {
        if (text.size() == 6 && dateFormat) {
            value.year = digitsAt(text, 0, 2);
            value.month = digitsAt(text, 2, 2);
            value.day = digitsAt(text, 4, 2);
            dateRead = true;
        } else if (text.size() == 6) {
            value.hour = digitsAt(text, 0, 2);
            value.minute = digitsAt(text, 2, 2);
            value.second = digitsAt(text, 4, 2);
        } else if (text.size() == 8) {
            // Eight digits are a date even for a time format. The time fields then keep their
            // values, and the final check looks at those alone.
            value.year = digitsAt(text, 0, 4);
            value.month = digitsAt(text, 4, 2);
            value.day = digitsAt(text, 6, 2);
            dateRead = true;
        } else {
            return false;
        }
    } else {
        // Each other character opens a new group, so two separators in a row leave an empty group,
        // which is refused among the first three. Groups past the third are ignored: 2024-05-01
        // 13:45 under a date format yields the date alone.
        QStringList groups{QString()};
        for (QChar c : text) {
            if (c >= u'0' && c <= u'9')
                groups.last().append(c);
            else
                groups.append(QString());
        }
        if (groups.size() < 3 || groups[0].isEmpty() || groups[1].isEmpty() || groups[2].isEmpty())
            return false;
        // Nine digits fit an int. A longer run could make toInt fail and give 0, which would pass
        // as an hour or minute.
        const int first = groups[0].left(9).toInt();
        const int second = groups[1].left(9).toInt();
        const int third = groups[2].left(9).toInt();
        if (dateFormat) {
            value.year = first;
            value.month = second;
            value.day = third;
            dateRead = true;
        } else {
            value.hour = first;
            value.minute = second;
            value.second = third;
        }
    }
    // This runs before the range check, so even a refused date leaves a nonzero year: 000000
    // becomes year 2000 with month 0, and FormatCellByFormatId then does not try it as a serial
    // number.
    if (dateRead && value.year < 100)
        value.year += 2000;
    if (dateFormat)
        return value.month >= 1 && value.month <= 12 && value.day >= 1 && value.day <= 31;
    return value.hour <= 24 && value.minute <= 59 && value.second <= 59;
}

// The fraction counts forward from midnight for negative serials too: -1.25 is 29 December 1899,
// 06:00. The finite test is needed because NaN would pass both range comparisons.
std::optional<DateTimeValue> DateTimeFromSerial(double serial)
{
    // Year 100 to year 9999 in the OLE date system.
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0)
        return std::nullopt;
    double days = std::trunc(serial);
    qint64 seconds = qint64(std::llround(std::fabs(serial - days) * 86400.0));
    // Rounding can fill the day: 45000.999999 gives 86399.9136 seconds, rounded to 86400, so the
    // time becomes 0:00:00 and the date moves on to serial 45001.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    if (!date.isValid())
        return std::nullopt;
    DateTimeValue value;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = int(seconds / 3600);
    value.minute = int(seconds / 60 % 60);
    value.second = int(seconds % 60);
    return value;
}

std::optional<QString> FormatCellByFormatId(int formatId, const QString &text)
{
    if (formatId == 0)
        return text;
    if (text.isEmpty())
        return std::nullopt;
    DateTimeValue value;
    bool known = ParseDateTimeText(formatId, text, value);
    if (!known && value.isZero()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; })) {
        bool number = false;
        const double serial = text.toDouble(&number);
        if (const std::optional<DateTimeValue> fromSerial = number ? DateTimeFromSerial(serial) : std::nullopt) {
            value = *fromSerial;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    const auto found = patternById().find(formatId);
    // This comes after the reading, so an id without a pattern gives the text back only if the
    // text could be read.
    if (found == patternById().end())
        return text;
    return expand(QString::fromUtf16(found->second), value);
}

std::vector<ColumnFormat> ParseColumnFormatList(const QString &list)
{
    std::vector<ColumnFormat> formats;
    for (const QString &item : list.split(u'|', Qt::SkipEmptyParts)) {
        // The last colon splits the item, so a column name may hold colons: A:B:10104 gives column
        // A:B and id 10104. A code that is no number becomes 0, the id that leaves texts alone.
        const qsizetype colon = item.lastIndexOf(u':');
        if (colon < 0)
            continue;
        formats.push_back({item.left(colon), item.mid(colon + 1).trimmed().toInt()});
    }
    return formats;
}
