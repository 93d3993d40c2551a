// Date and time reformatting of Excel source columns: how a cell text is read as a date,
// a time or a serial number, and what each class of pattern writes.

#include "import/ExcelDateFormats.h"

#include <gtest/gtest.h>

namespace {

// Runs each text through FormatCellByFormatId, where the id decides both how the text is read and
// how it is written. The same digits "230105" become 5 January 2023 under 10101 and the time
// 23:1:5 under 10203.
TEST(ExcelDateFormats, RewritesCellTexts)
{
    // Serial numbers count days, with the time as a fraction: 44927 is 2023-01-01, and .75 of a
    // day is 18 hours, written 6:0 PM. Six digits are split in pairs and eight as a date with a
    // four-digit year, while seven fit neither and are taken as a serial number. Fields out of
    // range, a missing group and an empty group give no result.
    const struct
    {
        const char *what;
        int formatId;
        QString text;
        // An empty optional differs from a text equal to the input: the first means that nothing
        // could be formatted, the second that the format writes the text unchanged.
        std::optional<QString> result; // nothing: the cell stays as it was
    } cases[] = {
        {"serial number to an ISO date", 70101, QStringLiteral("44927"), QStringLiteral("2023-01-01")},
        {"serial with a time of day", 30109, QStringLiteral("44927.75"), QStringLiteral("1-1-23 6:0 PM")},
        {"slashes to month-day-year", 30102, QStringLiteral("2023/1/5"), QStringLiteral("1-5-23")},
        {"Spanish long date", 40108, QStringLiteral("2023/1/5"), QStringLiteral("5 de enero de 2023")},
        {"six digits as a date", 10101, QStringLiteral("230105"), QStringLiteral("2023年1月5日")},
        {"six digits as a time", 10203, QStringLiteral("230105"), QStringLiteral("23:1:5")},
        {"eight digits", 30108, QStringLiteral("20230105"), QStringLiteral("January 5, 2023")},
        {"afternoon on the 12-hour clock", 10204, QStringLiteral("14:5:9"), QStringLiteral("2:5:9 PM")},
        {"Korean afternoon word first", 70201, QStringLiteral("14:5:9"), QStringLiteral("오후 2:5:9")},
        {"hour 0 is 0 AM", 10202, QStringLiteral("0:7:0"), QStringLiteral("0:7 AM")},
        {"noon is 12 PM", 10202, QStringLiteral("12:00:00"), QStringLiteral("12:0 PM")},
        {"hour 24 is 12 without a marker", 10204, QStringLiteral("24:0:0"), QStringLiteral("12:0:0")},
        {"hour 24 drops the Korean word", 70204, QStringLiteral("24:10:0"), QStringLiteral("12:10")},
        {"date and time read as a time has hour 2023", 10201, QStringLiteral("2023-01-05 10:20"), std::nullopt},
        {"French initial is the Spanish one", 50110, QStringLiteral("2023-01-05"), QStringLiteral("e")},
        {"English initial and year", 10115, QStringLiteral("2023-03-09"), QStringLiteral("M-23")},
        {"two-digit month and day", 10110, QStringLiteral("2023-3-9"), QStringLiteral("03-09-23")},
        {"English abbreviation", 30114, QStringLiteral("2023-3-9"), QStringLiteral("9-Mar-2023")},
        {"Spanish abbreviation", 40104, QStringLiteral("2023-3-9"), QStringLiteral("9-mar.")},
        {"French abbreviation", 50107, QStringLiteral("2023-8-9"), QStringLiteral("9 aout 2023")},
        {"Portuguese abbreviation", 90105, QStringLiteral("2023-9-9"), QStringLiteral("9-set-23")},
        {"Korean date", 70103, QStringLiteral("2023.3.9"), QStringLiteral("2023년 3월 9일")},
        {"weekday of a date before 1970", 70102, QStringLiteral("1969-07-20"),
         QStringLiteral("1969년 7월 20일 일요일")},
        {"weekday of no calendar date", 70102, QStringLiteral("2023-02-31"), std::nullopt},
        {"Japanese time", 60206, QStringLiteral("8:05:07"), QStringLiteral("8時5分7秒")},
        {"Korean hour words", 70209, QStringLiteral("13:30:0"), QStringLiteral("오후 1시 30분")},
        {"minutes, seconds and milliseconds", 30205, QStringLiteral("1:2:3"), QStringLiteral("2:3.0")},
        {"two-digit year after 2000", 70113, QStringLiteral("23-1-5"), QStringLiteral("2023/1/5")},
        {"month 13 is no date", 10104, QStringLiteral("2023-13-01"), std::nullopt},
        {"minute 60 is no time", 10201, QStringLiteral("10:60:00"), std::nullopt},
        {"two groups only", 10104, QStringLiteral("2023-01"), std::nullopt},
        {"an empty group", 10104, QStringLiteral("2023--01-05"), std::nullopt},
        {"seven digits read as a serial number", 10104, QStringLiteral("2023010"), QStringLiteral("7438-10-23")},
        {"text", 10104, QStringLiteral("hello"), std::nullopt},
        {"empty cell", 10104, QString(), std::nullopt},
        {"format 0 keeps the text", 0, QStringLiteral("hello"), QStringLiteral("hello")},
        {"a group id without a pattern writes the text", 80101, QStringLiteral("2023-1-5"), QStringLiteral("2023-1-5")},
    };
    for (const auto &c : cases) {
        // Names the failing case, since all of them share the one comparison below.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatCellByFormatId(c.formatId, c.text), c.result);
    }
}

TEST(ExcelDateFormats, FieldsReadStayWhenTheyMakeNoDate)
{
    // A text that reads as digits but gives no date is not taken as a serial number.
    DateTimeValue value;
    // "100000" is split into 10, 00 and 00, which gives the year 2010 with month 0 and day 0. The
    // call returns false but leaves these fields in value. Taken as a serial number the same text
    // would be a day in the year 2173, so an empty result shows that there is no second attempt.
    EXPECT_FALSE(ParseDateTimeText(10104, QStringLiteral("100000"), value));
    EXPECT_EQ(value, (DateTimeValue{2010, 0, 0}));
    EXPECT_EQ(FormatCellByFormatId(10104, QStringLiteral("100000")), std::nullopt);
}

TEST(ExcelDateFormats, FormatListOfTheCellFormatDialog)
{
    // Entries are separated by a bar, and each is a column name, a colon and a format id. The
    // blank before 10203 does no harm. "broken" has no colon and the part after the last bar is
    // empty, so both are left out and two entries remain in their order.
    const std::vector<ColumnFormat> list = ParseColumnFormatList(QStringLiteral("Birth:70101|Time: 10203|broken|"));
    // The size is asserted first because the lines below index the vector directly.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].column, QStringLiteral("Birth"));
    EXPECT_EQ(list[0].formatId, 70101);
    EXPECT_EQ(list[1].column, QStringLiteral("Time"));
    EXPECT_EQ(list[1].formatId, 10203);
}

} // namespace
