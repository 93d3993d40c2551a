/*
 * Checks the conversion between Unicode text and a Windows ANSI code page, once with the current
 * page and otherwise with a page named in the call. Setting the current page to 0 selects the
 * default, 949 here.
 */
#include "platform/win/AnsiCodePage.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, RoundTripsKoreanInTheDefaultCodePage)
{
    AnsiCodePage::setCurrent(0);
    EXPECT_EQ(AnsiCodePage::current(), 949);
    const QString text = QStringLiteral("카드 발급 ABC");
    const QByteArray bytes = AnsiCodePage::fromUnicode(text);
    EXPECT_EQ(bytes.left(2), QByteArray("\xC4\xAB", 2)); // 카 in code page 949
    EXPECT_EQ(AnsiCodePage::toUnicode(bytes).value_or(QString()), text);
}

TEST(AnsiCodePage, UnmappableCharactersBecomeQuestionMarksAndBadBytesFail)
{
    EXPECT_EQ(AnsiCodePage::fromUnicode(QStringLiteral("a\u20ACb"), 1252), QByteArray("a\x80" "b"));
    EXPECT_EQ(AnsiCodePage::fromUnicode(QStringLiteral("a\u0416b"), 1252), QByteArray("a?b"));
    // The emoji takes two UTF-16 units, yet it becomes one question mark, not two.
    EXPECT_EQ(AnsiCodePage::fromUnicode(QStringLiteral("x\U0001F600y"), 1252), QByteArray("x?y"));
    EXPECT_FALSE(AnsiCodePage::toUnicode(QByteArray("\xC4", 1), 949).has_value()) << "a cut double-byte character";
}
