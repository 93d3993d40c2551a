#pragma once

// A spreadsheet number-format code split into sections and tokens: what the formatter
// walks. Parsing never fails; characters it does not know are kept as literal text.

#include <QString>
#include <QStringView>

#include <vector>

struct FormatToken
{
    enum Kind {
        Literal,
        Zero,        // 0: digit or zero
        Hash,        // #: digit or nothing
        Question,    // ?: digit or space
        Point,
        Comma,
        Percent,
        Exponent,    // E+ / E- (plus: the sign is always shown)
        Slash,       // a fraction bar between digit placeholders
        TextValue,   // @
        General,
        Year,
        Month,
        Day,
        Hour,
        Minute,
        Second,
        SubSecond,   // .0 .00 .000 after seconds
        AmPm,        // AM/PM (count 2) or A/P (count 1)
        ElapsedHours,
        ElapsedMinutes,
        ElapsedSeconds,
        EraName,     // g, gg, ggg: the era's letter, first character or name
        EraYear,     // e, ee: the year of the era, ee with two digits
    };
    Kind kind = Literal;
    QString text;  // literal text; for AmPm the letters as written
    int count = 1; // run length (yyyy = 4, [hh] = 2, .000 = 3)
    bool plus = false;
};

// The language a locale prefix ([$-411], [$-ko-KR]) names, where it changes the text
// shown: Japanese era dates and the AM/PM words of Japanese, Korean and Chinese.
enum class FormatLanguage : quint8 { Unspecified, Japanese, Korean, Chinese, Other };

struct FormatSection
{
    std::vector<FormatToken> tokens;
    bool hasCondition = false;
    QString conditionOperator; // <, <=, >, >=, =, <>
    double conditionValue = 0;
    bool isDateTime = false;
    bool hasAmPm = false;
    bool hasText = false;       // contains @
    bool isGeneral = false;     // contains General
    FormatLanguage language = FormatLanguage::Unspecified;
    bool eraCalendar = false;   // g and e count Japanese eras

    bool conditionHolds(double value) const;
};

class NumberFormatCode
{
public:
    explicit NumberFormatCode(QStringView code);

    const std::vector<FormatSection> &sections() const { return m_sections; }

private:
    std::vector<FormatSection> m_sections;
};
