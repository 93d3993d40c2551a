/*
 * Checks text helpers that apply an Excel-style text format and convert between UTF-8 and wide
 * strings. Conversions that can fail return an optional, and the tests cover both the converted
 * text and the empty result. The repair of misread text also depends on the current ANSI code
 * page, which its test sets first and puts back to 0 at the end.
 */
#include "foundation/StringUtils.h"

#include "platform/win/AnsiCodePage.h"

#include <gtest/gtest.h>

TEST(ApplyExcelTextFormat, AppliesTheWholeFormat)
{
    struct Case {
        const char *name;
        QByteArray format, text, expected;
    };
    // Quoted characters are copied, @ becomes the text, and other unquoted characters are dropped.
    // So "ID-"@; with 123 gives ID-123, while lower-case general has neither quotes nor @ and
    // gives nothing. Three quotes in a format leave one unclosed, and the text is then returned
    // unformatted.
    const Case cases[] = {
        {"General keeps the text", "General", "123", "123"},
        {"general in other case is a format", "general", "123", ""},
        {"single character keeps the text", "@", "123", "123"},
        {"literal then text", "\"ID-\"@", "123", "ID-123"},
        {"literal, text and a trailing semicolon", "\"ID-\"@;", "123", "ID-123"},
        {"odd number of quotes keeps the text", "\"a\"\"@", "x", "x"},
        {"text between literals", "\"[\"@\"]\"", "7", "[7]"},
        {"at sign inside quotes is the text too", "\"<@>\"", "7", "<7>"},
        {"backslash and unquoted characters add nothing", "\\-0@", "9", "9"},
        {"text used twice", "@\" / \"@", "ab", "ab / ab"},
        {"empty format keeps the text", "", "x", "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utils::ApplyExcelTextFormat(c.format, c.text), c.expected);
    }
}

TEST(Conversions, Utf8AndWide)
{
    // The text ends at the first null character, as a C string would, so cd is lost although the
    // QString holds it.
    EXPECT_EQ(Utils::WideToUtf8(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd")), QByteArray("ab"));
    EXPECT_EQ(Utils::CStringToUtf8(QStringLiteral("é")), QByteArray("\xC3\xA9"));
    EXPECT_EQ(Utils::Utf8ToWide(QByteArray("\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89")).value_or(QString()),
              QStringLiteral("カード"));
    // C3 announces a two-byte sequence and the second byte is missing. The whole conversion fails
    // instead of returning a partial text.
    EXPECT_FALSE(Utils::Utf8ToWide(QByteArray("\xC3")).has_value()) << "cut sequence";
    EXPECT_FALSE(Utils::Utf8ToWide(QByteArray("\xF0\x9F\x98\x80")).has_value()) << "outside the BMP";
    // Half of a surrogate pair is not a character by itself, so the copy carries the replacement
    // character U+FFFD in its place.
    const QString lone = QString(QChar(0xD800));
    EXPECT_EQ(Utils::CopyWideString(lone), QString(QChar(0xFFFD)));
}

TEST(Conversions, RedecodeAnsiAsUtf8RepairsMisreadText)
{
    AnsiCodePage::setCurrent(1252);
    // "Café" whose UTF-8 bytes were read as Windows-1252 characters.
    const QString misread = QString::fromLatin1("Caf\xC3\xA9");
    EXPECT_EQ(Utils::RedecodeAnsiAsUtf8(misread).value_or(QString()), QStringLiteral("Café"));
    EXPECT_FALSE(Utils::RedecodeAnsiAsUtf8(QString()).has_value());
    AnsiCodePage::setCurrent(0);
}
