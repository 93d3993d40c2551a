/*
 * Checks how spreadsheet format codes turn numbers, dates and text into the strings a cell shows.
 * Most tests hand a table of code, value and expected text to one shared helper, which formats
 * each row and compares the result. The era test starts from calendar dates and converts them to
 * serials first, so it depends on that conversion too. The remaining tests cover the era lookup,
 * text sections, the sharing of parsed codes and the codes behind built-in ids. Expected strings
 * are exact, down to padding spaces.
 */
#include "platform/workbook/BuiltinNumberFormats.h"
#include "platform/workbook/JapaneseEra.h"
#include "platform/workbook/NumberFormatter.h"
#include "platform/workbook/SerialDate.h"

#include <gtest/gtest.h>

namespace {

// One table row. Both strings must end in a null character, because QString::fromUtf16 is called
// without a length and reads up to the terminator.
struct FormatCase
{
    const char *name;
    const char16_t *code;
    double value;
    const char16_t *expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row, labelled by
// its trace. Both sides are turned into UTF-8 std::string, which googletest prints as text.
void check(const std::vector<FormatCase> &cases)
{
    for (const FormatCase &row : cases) {
        SCOPED_TRACE(row.name);
        const QString code = QString::fromUtf16(row.code);
        EXPECT_EQ(NumberFormatter::format(code, row.value).toStdString(),
                  QString::fromUtf16(row.expected).toStdString())
            << "code " << code.toStdString() << ", value " << row.value;
    }
}

TEST(NumberFormatter, GeneralShowsAtMostElevenCharacters)
{
    // The eleven characters include the decimal point but not the minus sign: 1234567.891 is cut
    // to eleven, while -0.333333333 has twelve. With ten digits before the point no decimal fits,
    // so 1234567890.56 rounds to 1234567891. The choice of form depends on the rounded value:
    // 99999999999.5 rounds up to twelve digits and becomes 1E+11. For 5e-10 the nine decimals of
    // the plain form would show 0.000000001, twice the value, so the scientific form is expected.
    check({
        {"whole serial stays a number", u"General", 44927, u"44927"},
        {"short decimal", u"General", 0.1, u"0.1"},
        {"long decimal cut to eleven characters", u"General", 1234567.891234, u"1234567.891"},
        {"small fraction", u"General", 0.123456789012, u"0.123456789"},
        {"large number goes scientific", u"General", 123456789012, u"1.23457E+11"},
        {"negative", u"General", -1.5, u"-1.5"},
        {"zero", u"General", 0, u"0"},
        {"empty code reads as General", u"", 3.25, u"3.25"},
        {"literal around General", u"General\" pcs\"", 12, u"12 pcs"},
        {"a million stays whole", u"General", 1000000, u"1000000"},
        {"eleven-digit whole number", u"General", 12345678901, u"12345678901"},
        {"ten digits before the point", u"General", 1234567890.56, u"1234567891"},
        {"twenty digits", u"General", 12345678901234567890.0, u"1.23457E+19"},
        {"negative twenty digits", u"General", -12345678901234567890.0, u"-1.23457E+19"},
        {"rounding up to twelve digits goes scientific", u"General", 99999999999.5, u"1E+11"},
        {"scientific mantissa rounds up into the next power", u"General", 999999500000, u"1E+12"},
        {"huge", u"General", 1e100, u"1E+100"},
        {"tiny", u"General", 1e-10, u"1E-10"},
        {"smallest plain", u"General", 1e-9, u"0.000000001"},
        {"rounding in plain form would change the digit", u"General", 5e-10, u"5E-10"},
        {"small that fits", u"General", 0.00001, u"0.00001"},
        {"small with more digits than fit", u"General", 0.0000123456, u"1.23456E-05"},
        {"rounds up to the smallest power kept", u"General", 0.0000099999999, u"0.00001"},
        {"0.1 + 0.2", u"General", 0.1 + 0.2, u"0.3"},
        {"two thirds round half up", u"General", 2.0 / 3, u"0.666666667"},
        {"negative third", u"General", -1.0 / 3, u"-0.333333333"},
        {"negative zero", u"General", -0.0, u"0"},
        {"ten significant digits", u"General", 1234.5678901234, u"1234.56789"},
        {"rounding carries into the whole part", u"General", 123456789.987654, u"123456790"},
        {"rounding up to eleven digits", u"General", 9999999999.7, u"10000000000"},
        {"a half at the last place rounds up", u"General", 1.0000000005, u"1.000000001"},
        {"binary error below a half", u"General", 1.00000000005, u"1"},
    });
}

TEST(NumberFormatter, DigitPlaceholders)
{
    check({
        {"rounds half away from zero", u"0", 3.5, u"4"},
        {"decimal halves round up despite binary error", u"0.00", 2.675, u"2.68"},
        {"zero placeholder keeps trailing zero", u"0.00", 0.5, u"0.50"},
        {"hash drops leading zero", u"#.##", 0.5, u".5"},
        {"hash shows nothing for zero", u"#", 0, u""},
        {"optional second decimal dropped", u"0.0#", 1.5, u"1.5"},
        {"optional second decimal kept", u"0.0#", 1.256, u"1.26"},
        {"question marks pad with spaces", u"???.??", 1.5, u"  1.5 "},
        {"leading zeros", u"00000", 123, u"00123"},
        {"literals between digits", u"000-00-0000", 123456789, u"123-45-6789"},
        {"more digits than placeholders", u"0", 123456, u"123456"},
        {"no integer placeholder still shows the integer", u".00", 12.5, u"12.50"},
        {"negative single section gets a minus", u"0.0", -2.25, u"-2.3"},
        {"more decimals than the precision kept", u"0.0000000000000000000000000000000000", 0.5,
         u"0.5000000000000000000000000000000000"},
    });
}

TEST(NumberFormatter, ThousandsScalingAndPercent)
{
    // A comma between digit placeholders groups thousands, but each comma after the last
    // placeholder divides by 1000. Thus 12345678 under 0.0,, becomes 12.345678 and shows 12.3. A
    // percent sign multiplies by 100 before rounding, so 0.12345 becomes 12.345 and then 12.35%.
    check({
        {"thousands separators", u"#,##0", 1234567, u"1,234,567"},
        {"thousands with decimals", u"#,##0.00", 1234.5, u"1,234.50"},
        {"thousands of zero", u"#,##0", 0, u"0"},
        {"two trailing commas scale by a million", u"0.0,,", 12345678, u"12.3"},
        {"trailing comma before a literal", u"#,##0,\"K\"", 12345, u"12K"},
        {"percent", u"0%", 0.256, u"26%"},
        {"percent with decimals", u"0.00%", 0.12345, u"12.35%"},
    });
}

TEST(NumberFormatter, ExponentAndFractions)
{
    check({
        {"exponent with plus", u"0.00E+00", 12345, u"1.23E+04"},
        {"negative exponent", u"0.00E+00", 0.000123, u"1.23E-04"},
        {"exponent with minus only", u"0.00E-00", 12345, u"1.23E04"},
        {"engineering exponent", u"##0.0E+0", 12345, u"12.3E+3"},
        {"zero in exponent form", u"0.00E+00", 0, u"0.00E+00"},
        {"mixed fraction", u"# ?/?", 1.5, u"1 1/2"},
        {"fraction below one", u"# ?/?", 0.75, u" 3/4"},
        {"fixed denominator", u"?/4", 0.75, u"3/4"},
        {"improper fraction without whole part", u"?/?", 1.5, u"3/2"},
        {"two-digit denominator", u"# ?\?/??", 3.14159265, u"3 14/99"},
    });
}

TEST(NumberFormatter, LiteralsEscapesAndSections)
{
    // With two sections the second takes negative values and formats their magnitude, so the
    // brackets or minus must come from the code itself: -2.25 gives (2.3). An underscore leaves a
    // space in place of the character after it, while an asterisk and its fill character vanish.
    // Conditions replace the usual choice by sign and are tried in order: 150 meets >=100, -3
    // fails that but meets <0, and 5 falls through to the last section. An empty section shows
    // nothing at all.
    check({
        {"quoted prefix", u"\"Total: \"0", 5, u"Total: 5"},
        {"quoted suffix", u"0\" kg\"", 12, u"12 kg"},
        {"backslash escape", u"\\$0.00", 3, u"$3.00"},
        {"bare dollar sign", u"$#,##0.00", 1234.5, u"$1,234.50"},
        {"underscore leaves a space", u"0_);(0)", 5, u"5 "},
        {"negative section drops the minus", u"0_);(0)", -5, u"(5)"},
        {"zero section", u"0;-0;\"zero\"", 0, u"zero"},
        {"negative section rounds", u"0.0;(0.0)", -2.25, u"(2.3)"},
        {"fill character is dropped", u"*-0", 7, u"7"},
        {"empty negative section hides the value", u"0;;", -3, u""},
        {"colours change no text", u"[Red]0.00;[Blue]-0.00", -1.5, u"-1.50"},
        {"currency symbol of a locale prefix", u"[$\u20AC-407]#,##0.00", 1234.5, u"\u20AC1,234.50"},
        {"first condition", u"[>=100]\"big\";[<0]\"neg\";0", 150, u"big"},
        {"second condition", u"[>=100]\"big\";[<0]\"neg\";0", -3, u"neg"},
        {"neither condition", u"[>=100]\"big\";[<0]\"neg\";0", 5, u"5"},
        {"phone number short", u"[<=9999999]###-####;(###) ###-####", 5551234, u"555-1234"},
        {"phone number long", u"[<=9999999]###-####;(###) ###-####", 8005551234, u"(800) 555-1234"},
    });
}

TEST(NumberFormatter, DatesInTheNineteenHundredSystem)
{
    // The 1900 system counts a 29 February 1900 that never existed, as serial 60, so real dates
    // before it sit one serial lower than the later run of days would suggest. The weekday follows
    // the serial alone: serial 1 is a Sunday, and 45000 leaves 4 when divided by 7, which makes it
    // a Wednesday. Serial 1 therefore shows Sunday although 1 January 1900 was a Monday. Values
    // outside 0 to 2958465 have no date and show as plain numbers.
    check({
        {"ISO date", u"yyyy-mm-dd", 44927, u"2023-01-01"},
        {"built-in 14", u"mm-dd-yy", 44927, u"01-01-23"},
        {"abbreviated month", u"d-mmm-yy", 45000, u"15-Mar-23"},
        {"full names", u"dddd, mmmm d, yyyy", 45000, u"Wednesday, March 15, 2023"},
        {"abbreviated weekday", u"ddd", 45000, u"Wed"},
        {"month initial", u"mmmmm", 45000, u"M"},
        {"two-digit year", u"yy", 45000, u"23"},
        {"single m is the month", u"m", 45000, u"3"},
        {"first day", u"m/d/yyyy", 1, u"1/1/1900"},
        {"day before the phantom day", u"yyyy-mm-dd", 59, u"1900-02-28"},
        {"serial 60 is 29 February 1900", u"yyyy-mm-dd", 60, u"1900-02-29"},
        {"day after the phantom day", u"yyyy-mm-dd", 61, u"1900-03-01"},
        {"serial 1 is a Sunday", u"dddd", 1, u"Sunday"},
        {"serial 0", u"yyyy-mm-dd", 0, u"1900-01-00"},
        {"last day", u"yyyy-mm-dd", 2958465, u"9999-12-31"},
        {"beyond the last day shows the number", u"yyyy-mm-dd", 2958466, u"2958466"},
        {"negative date shows the number", u"yyyy-mm-dd", -1, u"-1"},
        {"locale prefix on a date", u"[$-409]mmmm d", 44927, u"January 1"},
        {"date and time", u"yyyy-mm-dd hh:mm", 44927.75, u"2023-01-01 18:00"},
        {"quoted CJK literals", u"yyyy\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 44927, u"2023\u5E741\u67081\u65E5"},
        {"unknown bracket codes change no text", u"[DBNum1]yyyy-mm-dd", 44927, u"2023-01-01"},
    });
}

TEST(NumberFormatter, TimesAmPmAndElapsed)
{
    // A time is a fraction of a day, so 0.0625 is 90 minutes and 0.001 is 86.4 seconds, shown as
    // 86. The letter m means minutes only next to hours or seconds. Rounding comes before the
    // split into fields: 0.99999999 is 86399.999 seconds, which rounds to a full day and shows
    // 00:00:00 rather than 23:59:60. Square brackets stop hours, minutes or seconds from wrapping,
    // so 1.5 days show as 36 hours.
    check({
        {"noon", u"h:mm", 0.5, u"12:00"},
        {"two-digit fields", u"hh:mm:ss", 0.75, u"18:00:00"},
        {"midnight is 12 AM", u"h:mm AM/PM", 0, u"12:00 AM"},
        {"noon is 12 PM", u"h:mm AM/PM", 0.5, u"12:00 PM"},
        {"lower-case am/pm", u"h:mm am/pm", 0.25, u"6:00 AM"},
        {"A/P", u"h:mm A/P", 0.75, u"6:00 P"},
        {"a/p keeps its case", u"h:mm a/p", 0.75, u"6:00 p"},
        {"locale prefix on a time", u"[$-409]h:mm AM/PM", 0.75, u"6:00 PM"},
        {"m before s is minutes", u"mm:ss", 75.0 / 86400, u"01:15"},
        {"m after h is minutes", u"h:m", 0.5 + 5.0 / 1440, u"12:5"},
        {"milliseconds", u"h:mm:ss.000", 0.5 + 0.123 / 86400, u"12:00:00.123"},
        {"rounding carries into the next day", u"hh:mm:ss", 0.99999999, u"00:00:00"},
        {"elapsed hours", u"[h]:mm:ss", 1.5, u"36:00:00"},
        {"elapsed minutes", u"[mm]:ss", 0.0625, u"90:00"},
        {"elapsed seconds", u"[ss]", 0.001, u"86"},
        {"built-in 47", u"mmss.0", 61.5 / 86400, u"0101.5"},
    });
}

// Japanese era dates: each row a Gregorian date, the era code and what it shows.
TEST(NumberFormatter, JapaneseEras)
{
    // Dates are given as year, month and day, so the era boundaries can be read directly from the
    // table.
    struct EraCase
    {
        const char *name;
        const char16_t *code;
        int year, month, day;
        const char16_t *expected;
    };
    const char16_t *const full = u"[$-411]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"";
    // Era years count from 1 in the starting year, so 1989 is 1989 - 1926 + 1 = 64 on 7 January
    // and 1 on the next day. One, two or three g give the letter, the first character or the full
    // name. Without a Japanese locale prefix g shows nothing and e is the Gregorian year.
    const std::vector<EraCase> cases = {
        {"first day of the 1900 system", full, 1900, 1, 1, u"\u660E\u6CBB33\u5E741\u67081\u65E5"},
        {"last day of Meiji", full, 1912, 7, 29, u"\u660E\u6CBB45\u5E747\u670829\u65E5"},
        {"first day of Taisho", full, 1912, 7, 30, u"\u5927\u6B63\u5143\u5E747\u670830\u65E5"},
        {"last day of Taisho", full, 1926, 12, 24, u"\u5927\u6B6315\u5E7412\u670824\u65E5"},
        {"first day of Showa", full, 1926, 12, 25, u"\u662D\u548C\u5143\u5E7412\u670825\u65E5"},
        {"last day of Showa", full, 1989, 1, 7, u"\u662D\u548C64\u5E741\u67087\u65E5"},
        {"first day of Heisei", full, 1989, 1, 8, u"\u5E73\u6210\u5143\u5E741\u67088\u65E5"},
        {"last day of Heisei", full, 2019, 4, 30, u"\u5E73\u621031\u5E744\u670830\u65E5"},
        {"first day of Reiwa", full, 2019, 5, 1, u"\u4EE4\u548C\u5143\u5E745\u67081\u65E5"},
        {"second year of Reiwa", full, 2020, 1, 1, u"\u4EE4\u548C2\u5E741\u67081\u65E5"},
        {"letter and year", u"[$-411]ge.m.d", 1989, 1, 8, u"H1.1.8"},
        {"letter, year and month of Meiji", u"[$-411]ge.m.d", 1912, 7, 29, u"M45.7.29"},
        {"first character", u"[$-411]gge", 1926, 12, 25, u"\u662D1"},
        {"two-digit era year", u"[$-411]gee.mm.dd", 2023, 1, 1, u"R05.01.01"},
        {"two-digit first year before the year sign", u"[$-411]ggg ee\"\u5E74\"", 2019, 5, 1, u"\u4EE4\u548C \u5143\u5E74"},
        {"upper-case codes", u"[$-411]GGGE", 2023, 1, 1, u"\u4EE4\u548C5"},
        {"language tag prefix", u"[$-ja-JP]ggge", 2023, 1, 1, u"\u4EE4\u548C5"},
        {"first-year tag prefix", u"[$-ja-JP-x-gannen]ggge\"\u5E74\"", 2019, 5, 1, u"\u4EE4\u548C\u5143\u5E74"},
        {"four-digit locale id", u"[$-0411]ge", 2023, 1, 1, u"R5"},
        {"era calendar in the locale id", u"[$-30411]ge", 2023, 1, 1, u"R5"},
        {"era year before a dash is not an exponent", u"[$-411]e-m-d", 2023, 1, 1, u"5-1-1"},
        {"Gregorian year beside the era", u"[$-411]yyyy\"(\"ggge\")\"", 1989, 1, 8, u"1989(\u5E73\u62101)"},
        {"a section without its own prefix keeps the first one's", u"[$-411]ge;@", 2023, 1, 1, u"R5"},
        {"other locale: e is the year, g shows nothing", u"[$-409]ge.m.d", 2023, 1, 1, u"2023.1.1"},
        {"no locale: e is the year, g shows nothing", u"ggge", 2023, 1, 1, u"2023"},
    };
    for (const EraCase &row : cases) {
        SCOPED_TRACE(row.name);
        // Midnight gives a whole serial. Going through SerialDate also checks that the formatter
        // turns the number back into the same calendar day.
        const double serial = SerialDate::toSerial(QDateTime(QDate(row.year, row.month, row.day), QTime(0, 0)));
        EXPECT_EQ(NumberFormatter::format(QString::fromUtf16(row.code), serial).toStdString(),
                  QString::fromUtf16(row.expected).toStdString());
    }
}

TEST(JapaneseEra, EraOfADate)
{
    struct DateCase
    {
        int year, month, day;
        const char16_t *name; // null: before the first era
        int eraYear;
    };
    // A year alone does not settle the era: 1912 is year 45 on 29 July and year 1 on 30 July, so
    // the lookup needs month and day as well. The last era is open-ended, which gives 9999 - 2019
    // + 1 = 7981.
    const std::vector<DateCase> cases = {
        {1867, 12, 31, nullptr, 0},
        {1868, 1, 1, u"\u660E\u6CBB", 1},
        {1912, 7, 29, u"\u660E\u6CBB", 45},
        {1912, 7, 30, u"\u5927\u6B63", 1},
        {2019, 4, 30, u"\u5E73\u6210", 31},
        {2019, 5, 1, u"\u4EE4\u548C", 1},
        {9999, 12, 31, u"\u4EE4\u548C", 7981},
    };
    for (const DateCase &row : cases) {
        SCOPED_TRACE(QDate(row.year, row.month, row.day).toString(Qt::ISODate).toStdString());
        const JapaneseEra *era = JapaneseEra::of(row.year, row.month, row.day);
        // No era is expected here, so the row must end before the null name is read or the era
        // pointer is followed.
        if (!row.name) {
            EXPECT_EQ(era, nullptr);
            continue;
        }
        // ASSERT leaves the whole test on a null era, because the checks below dereference it.
        // Later rows are then not run.
        ASSERT_NE(era, nullptr);
        EXPECT_EQ(era->nameText(), QString::fromUtf16(row.name));
        EXPECT_EQ(era->yearOf(row.year), row.eraYear);
    }
}

TEST(NumberFormatter, AmPmWordsOfTheLocale)
{
    // The locale may be a hexadecimal id such as 412 or a language tag such as ko-KR, and both
    // must select the same words. Only AM/PM is translated; A/P keeps its letters. Prefixes
    // without words of their own fall back to AM and PM. Text between the dollar sign and the dash
    // is a currency symbol and is printed, as in the last row.
    check({
        {"Korean afternoon", u"[$-412]AM/PM h:mm", 0.75, u"\uC624\uD6C4 6:00"},
        {"Korean morning", u"[$-412]AM/PM h:mm", 0.25, u"\uC624\uC804 6:00"},
        {"Korean tag", u"[$-ko-KR]h:mm AM/PM", 0.75, u"6:00 \uC624\uD6C4"},
        {"Japanese morning", u"[$-411]h:mm AM/PM", 0.25, u"6:00 \u5348\u524D"},
        {"Japanese afternoon", u"[$-ja-JP]AM/PM h:mm", 0.75, u"\u5348\u5F8C 6:00"},
        {"Chinese (PRC) afternoon", u"[$-804]AM/PM h:mm", 0.75, u"\u4E0B\u5348 6:00"},
        {"Chinese (Taiwan) morning", u"[$-404]AM/PM h:mm", 0.25, u"\u4E0A\u5348 6:00"},
        {"Chinese tag", u"[$-zh-CN]h:mm AM/PM", 0.25, u"6:00 \u4E0A\u5348"},
        {"A/P keeps its letters", u"[$-412]h:mm A/P", 0.75, u"6:00 P"},
        {"another language", u"[$-40C]h:mm AM/PM", 0.75, u"6:00 PM"},
        {"unknown locale prefix", u"[$-xx-YY]h:mm AM/PM", 0.75, u"6:00 PM"},
        {"system time prefix", u"[$-F400]h:mm:ss AM/PM", 0.25, u"6:00:00 AM"},
        {"currency symbol before the locale", u"[$\u20A9-412]#,##0", 1500, u"\u20A91,500"},
    });
}

TEST(NumberFormatter, TextSection)
{
    // Text goes to the fourth section, where @ stands for the text itself. A code with no text
    // section, such as 0.00, leaves the text unchanged.
    EXPECT_EQ(NumberFormatter(u"0;0;0;\"Name: \"@").formatText(QStringLiteral("Ann")), QStringLiteral("Name: Ann"));
    EXPECT_EQ(NumberFormatter(u"@").formatText(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(NumberFormatter(u"0.00").formatText(QStringLiteral("abc")), QStringLiteral("abc"));
    // A number under a text-only code reads as General.
    EXPECT_EQ(NumberFormatter::format(u"@", 12.5), QStringLiteral("12.5"));
}

// Cells sharing a code share one parse of it, found by the code's text.
TEST(NumberFormatter, CompiledCodesAreSharedByText)
{
    const QString code = QStringLiteral("#,##0.00");
    const auto first = NumberFormatter::compiled(code);
    // This QString constructor copies the characters into a new buffer, so equal pointers show
    // that the lookup compares text and not the string's storage.
    EXPECT_EQ(NumberFormatter::compiled(QString(code.constData(), code.size())).get(), first.get());
    EXPECT_NE(NumberFormatter::compiled(QStringLiteral("0.00")).get(), first.get());
    EXPECT_EQ(first->format(1234.5), QStringLiteral("1,234.50"));
}

TEST(BuiltinNumberFormats, KnownAndUnknownIds)
{
    EXPECT_EQ(BuiltinNumberFormats::code(0), QStringLiteral("General"));
    EXPECT_EQ(BuiltinNumberFormats::code(14), QStringLiteral("mm-dd-yy"));
    EXPECT_EQ(BuiltinNumberFormats::code(22), QStringLiteral("m/d/yy h:mm"));
    EXPECT_EQ(BuiltinNumberFormats::code(46), QStringLiteral("[h]:mm:ss"));
    EXPECT_EQ(BuiltinNumberFormats::code(49), QStringLiteral("@"));
    // Ids without a built-in code answer an empty string. Passed on to the formatter, an empty
    // code reads as General.
    EXPECT_TRUE(BuiltinNumberFormats::code(30).isEmpty());
    EXPECT_TRUE(BuiltinNumberFormats::code(164).isEmpty());
}

} // namespace
