#include "platform/workbook/BuiltinNumberFormats.h"
#include "platform/workbook/NumberFormatter.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    const char *name;
    const char16_t *code;
    double value;
    const char16_t *expected;
};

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

TEST(NumberFormatter, TextSection)
{
    EXPECT_EQ(NumberFormatter(u"0;0;0;\"Name: \"@").formatText(QStringLiteral("Ann")), QStringLiteral("Name: Ann"));
    EXPECT_EQ(NumberFormatter(u"@").formatText(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(NumberFormatter(u"0.00").formatText(QStringLiteral("abc")), QStringLiteral("abc"));
    // A number under a text-only code reads as General.
    EXPECT_EQ(NumberFormatter::format(u"@", 12.5), QStringLiteral("12.5"));
}

TEST(BuiltinNumberFormats, KnownAndUnknownIds)
{
    EXPECT_EQ(BuiltinNumberFormats::code(0), QStringLiteral("General"));
    EXPECT_EQ(BuiltinNumberFormats::code(14), QStringLiteral("mm-dd-yy"));
    EXPECT_EQ(BuiltinNumberFormats::code(22), QStringLiteral("m/d/yy h:mm"));
    EXPECT_EQ(BuiltinNumberFormats::code(46), QStringLiteral("[h]:mm:ss"));
    EXPECT_EQ(BuiltinNumberFormats::code(49), QStringLiteral("@"));
    EXPECT_TRUE(BuiltinNumberFormats::code(30).isEmpty());
    EXPECT_TRUE(BuiltinNumberFormats::code(164).isEmpty());
}

} // namespace
