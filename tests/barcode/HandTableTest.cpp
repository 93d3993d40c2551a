// Code 128 sets A and C, EAN-128 and Codabar, which zint encodes by other rules
// (its own code-set choice, its own Codabar checks): values and check characters worked
// out by hand from the symbologies' definitions.

#include "ZintOracle.h"

#include "document/barcode/LinearEncoder.h"

#include <zint.h>

#include <gtest/gtest.h>

namespace {

struct ValueCase
{
    const char *name;
    QString data;
    QVector<int> values; // start ... check, stop
    QString text;
};

void expectValues(const ValueCase &c, const Result<LinearCode> &code)
{
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(code.ok()) << code.message().toStdString();
    EXPECT_EQ(code->values(), c.values);
    EXPECT_EQ(code->text, c.text);
    // Every symbol character is 11 modules wide, the stop 13.
    EXPECT_EQ(code->modules().size(), 11 * (c.values.size() - 1) + 13);
}

} // namespace

TEST(Code128HandTable, SetA)
{
    const ValueCase cases[] = {
        // 103 + 33 + 2x34 + 3x35 = 309 = 3 x 103: check 0, shown as a space.
        {"check value 0", QStringLiteral("ABC"), {103, 33, 34, 35, 0, 106}, QStringLiteral("ABC ")},
        {"lower case upper-cased", QStringLiteral("abc"), {103, 33, 34, 35, 0, 106}, QStringLiteral("ABC ")},
        // 103 + 33 + 2x17 = 170, mod 103 = 67: shown as 'c' (67 + 32).
        {"letter and digit", QStringLiteral("a1"), {103, 33, 17, 67, 106}, QStringLiteral("A1c")},
    };
    for (const ValueCase &c : cases)
        expectValues(c, LinearEncoder::code128(c.data, 'A'));
}

TEST(Code128HandTable, SetB)
{
    // 104 + 33 + 2x66 = 269, mod 103 = 63: the text ends with '_' (63 + 32).
    const ValueCase c{"Ab shows its check character", QStringLiteral("Ab"), {104, 33, 66, 63, 106}, QStringLiteral("Ab_")};
    expectValues(c, LinearEncoder::code128(c.data, 'B'));
}

TEST(Code128HandTable, SetC)
{
    const ValueCase cases[] = {
        // 105 + 12 + 2x34 + 3x56 = 353, mod 103 = 44.
        {"even digit count", QStringLiteral("123456"), {105, 12, 34, 56, 44, 106}, QStringLiteral("123456")},
        // The odd last digit goes out after a switch to set B (100), '5' = 21:
        // 105 + 12 + 68 + 300 + 84 = 569, mod 103 = 54. The bars carry 12345 as shown.
        {"odd digit count", QStringLiteral("12345"), {105, 12, 34, 100, 21, 54, 106}, QStringLiteral("12345")},
        // 105 + 100 + 2x23 = 251, mod 103 = 45.
        {"one digit", QStringLiteral("7"), {105, 100, 23, 45, 106}, QStringLiteral("7")},
        // 105 + 0 + 2x99 = 303, mod 103 = 97.
        {"leading zeros kept", QStringLiteral("0099"), {105, 0, 99, 97, 106}, QStringLiteral("0099")},
    };
    for (const ValueCase &c : cases)
        expectValues(c, LinearEncoder::code128(c.data, 'C'));
}

TEST(Code128HandTable, Ean128)
{
    const ValueCase cases[] = {
        // AI 01 is digits: start C. 105 + 102 + 2x1 + 3x12 + 4x34 + 5x56 + 6x78 + 7x90
        // + 8x12 + 9x31 = 2134, mod 103 = 74.
        {"AI 01 starts in set C", QStringLiteral("(01)12345678901231"),
         {105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 74, 106}, QStringLiteral("(01)12345678901231")},
        // Each group after its own FNC1; the first value runs to the second "(". "AB"
        // switches to set A (101); the lone "C" stays there. Sum mod 103 = 35.
        {"two groups", QStringLiteral("(01)12345678901231(10)ABC"),
         {105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 102, 10, 101, 33, 34, 35, 35, 106},
         QStringLiteral("(01)12345678901231(10)ABC")},
        // Odd AI: "235" plus the first value character "x" has a lower-case letter: start
        // B. "23" switches to C (99); "5x" back to B (100). Sum mod 103 = 68.
        {"odd AI with lower case", QStringLiteral("(235)xyz"),
         {104, 102, 99, 23, 100, 21, 88, 89, 90, 68, 106}, QStringLiteral("(235)xyz")},
        // "C1" is encoded in set A; the lone "2" stays in A. Sum mod 103 = 69.
        {"lone last character", QStringLiteral("(10)ABC12"),
         {105, 102, 10, 101, 33, 34, 35, 17, 18, 69, 106}, QStringLiteral("(10)ABC12")},
    };
    for (const ValueCase &c : cases)
        expectValues(c, LinearEncoder::ean128(c.data));
}

TEST(Code128HandTable, RefusedData)
{
    struct Case
    {
        const char *name;
        Result<LinearCode> code;
    };
    const Case cases[] = {
        {"set C with a letter", LinearEncoder::code128(QStringLiteral("12A4"), 'C')},
        {"set B with a character beyond ASCII", LinearEncoder::code128(QStringLiteral("A\u00e9"), 'B')},
        {"set B with a code that would be a function character", LinearEncoder::code128(QString(QChar(0x86)), 'B')},
        {"set B with a control character", LinearEncoder::code128(QStringLiteral("A\tB"), 'B')},
        {"EAN-128 without parentheses", LinearEncoder::ean128(QStringLiteral("0112345678901231"))},
        {"EAN-128 with an empty AI", LinearEncoder::ean128(QStringLiteral("()123"))},
        {"EAN-128 with text before the first AI", LinearEncoder::ean128(QStringLiteral("X(01)123"))},
        {"EAN-128 with an unclosed AI", LinearEncoder::ean128(QStringLiteral("(01)12(10"))},
        {"EAN-128 with a closing parenthesis first", LinearEncoder::ean128(QStringLiteral(")(01)12"))},
        {"EAN-128 overlong", LinearEncoder::ean128(QStringLiteral("(01)") + QString(8200, QLatin1Char('1')))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.code.ok());
    }
}

TEST(CodabarHandTable, StartAndStopChoice)
{
    struct Case
    {
        const char *name;
        QString data;
        int start;
        int stop;
        QString symbol;
    };
    const Case cases[] = {
        {"kept as typed: no letters", QStringLiteral("1234"), 0, 0, QStringLiteral("1234")},
        {"letters from the options", QStringLiteral("1234"), 1, 2, QStringLiteral("A1234B")},
        {"typed letters kept", QStringLiteral("a12d"), 0, 0, QStringLiteral("A12D")},
        {"typed letters replaced by the option's", QStringLiteral("A12D"), 3, 4, QStringLiteral("C12D")},
        {"letters inside dropped", QStringLiteral("1A2B3"), 0, 0, QStringLiteral("123")},
        {"one character has no stop", QStringLiteral("7"), 4, 1, QStringLiteral("D7")},
        {"symbols kept", QStringLiteral("A-$:/.+B"), 0, 0, QStringLiteral("A-$:/.+B")},
        {"unknown option keeps the character", QStringLiteral("A1B"), 9, 0, QStringLiteral("A1B")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<LinearCode> code = LinearEncoder::codabar(c.data, c.start, c.stop);
        ASSERT_TRUE(code.ok());
        EXPECT_EQ(code->text, c.symbol);
        EXPECT_EQ(code->chars.size(), c.symbol.size());
    }
    EXPECT_FALSE(LinearEncoder::codabar(QStringLiteral("ZZZ"), 0, 0).ok());
}

TEST(CodabarHandTable, BarsOfEveryCharacter)
{
    // Written out from the Codabar definition, narrow 1 and wide 2, one narrow gap.
    // A = bar, space, wide bar, wide space, bar, wide space, bar.
    const Result<LinearCode> a1b = LinearEncoder::codabar(QStringLiteral("A1B"), 0, 0);
    ASSERT_TRUE(a1b.ok());
    EXPECT_EQ(a1b->modules(), QByteArray("1011001001" "0" "101011001" "0" "1001001011"));

    // zint draws the same character patterns (with a trailing gap) once start and stop
    // letters are given: every character checked against it.
    const QString all = QStringLiteral("A0123456789-$:/.+B");
    for (const QString &data : {all, QStringLiteral("C:D"), QStringLiteral("D/.C")}) {
        SCOPED_TRACE(data.toStdString());
        const ZintReference ref = zintEncode(BARCODE_CODABAR, data.toLatin1());
        ASSERT_LT(ref.error, ZINT_ERROR);
        EXPECT_EQ(LinearEncoder::codabar(data, 0, 0)->modules() + '0', ref.firstRow);
    }
}
