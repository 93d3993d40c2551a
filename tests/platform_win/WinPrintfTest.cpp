/*
 * Checks winFormat against a table of expected strings, then against sizes too large to honour.
 * Both tests build a table whose rows already hold the formatted result, so every winFormat call
 * in a table runs before its first check. The loops then only compare, and a failed row does not
 * stop the rows after it.
 */
#include "platform/win/WinPrintf.h"

#include <gtest/gtest.h>

#include <limits>

TEST(WinPrintf, WritesWhatTheWindowsRuntimeWrites)
{
    // The address is only printed, never dereferenced; the expected text is 16 uppercase digits,
    // zero-padded and without a 0x prefix.
    const void *pointer = reinterpret_cast<const void *>(std::uintptr_t(0xA1B2C3));
    struct Case {
        const char *name;
        QString got;
        const char16_t *expected;
    };
    // Integer arguments are cut to the size the conversion names, not the size passed: 0x100000005
    // under %d keeps its low 32 bits and gives 5, and 65535 under %hd becomes -1. A conversion
    // with no argument left ends the output there, so the text stops after "b=".
    const Case cases[] = {
        {"wide %s takes a QString", winFormat(u"[%s]", QStringLiteral("Ä")), u"[Ä]"},
        {"%S takes a narrow string", winFormat(u"%S", "bad alloc"), u"bad alloc"},
        {"%I64u prints 64 bits", winFormat(u"%I64u", std::uint64_t(18446744073709551615ULL)), u"18446744073709551615"},
        {"%I64d negative", winFormat(u"%I64d", std::int64_t(-5000000000LL)), u"-5000000000"},
        {"%d reads 32 bits", winFormat(u"%d", std::int64_t(0x100000005LL)), u"5"},
        {"%ld is 32 bits on Windows", winFormat(u"%ld", std::int64_t(-1)), u"-1"},
        {"%lu of -1", winFormat(u"%lu", -1), u"4294967295"},
        {"%hd reads 16 bits", winFormat(u"%hd", 65535), u"-1"},
        {"zero padding", winFormat(u"%04d.%02d", 7, 3), u"0007.03"},
        {"zero padding after sign", winFormat(u"%05d", -42), u"-0042"},
        {"left aligned", winFormat(u"[%-5s]", QStringLiteral("ab")), u"[ab   ]"},
        {"hex with prefix", winFormat(u"0x%08X", 0xBEEFu), u"0x0000BEEF"},
        {"alternate hex", winFormat(u"%#x", 255), u"0xff"},
        {"precision cuts strings", winFormat(u"%.3s", QStringLiteral("abcdef")), u"abc"},
        {"star width", winFormat(u"%*d", 4, 7), u"   7"},
        {"doubles", winFormat(u"%.2f", 3.14159), u"3.14"},
        {"three exponent digits", winFormat(u"%e", 12345.0), u"1.234500e+004"},
        {"percent sign", winFormat(u"100%%"), u"100%"},
        {"pointer", winFormat(u"%p", pointer), u"0000000000A1B2C3"},
        {"null string", winFormat(u"%s", static_cast<const char16_t *>(nullptr)), u"(null)"},
        {"missing argument stops", winFormat(u"a=%d b=%d", 1), u"a=1 b="},
        {"character", winFormat(u"%c", u'Z'), u"Z"},
        {"unsigned of negative", winFormat(u"%u", -2), u"4294967294"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, QString::fromUtf16(c.expected));
    }
}

TEST(WinPrintf, ClampsHugeWidthsAndPrecisions)
{
    // Formats also come from plug-ins: a width near 2^31 overflowed the parse and asked
    // for gigabytes. Widths and precisions stop at 65535.
    constexpr int kClamp = 65535;
    // The length counts the whole result, so text around the padded field adds to the clamp: "1."
    // plus 65535 decimals gives kClamp + 2. A negative star width means left alignment, so for
    // INT_MIN, which has no positive int counterpart, the padding stands between the 7 and the
    // bar.
    const struct {
        const char *name;
        QString got;
        qsizetype length;
        QString ends;
    } cases[] = {
        {"width near 2^31", winFormat(u"%2147483647d", 7), kClamp, QStringLiteral(" 7")},
        {"width past 2^32", winFormat(u"%99999999999999999999d|", 7), kClamp + 1, QStringLiteral("7|")},
        {"star width of INT_MIN", winFormat(u"%*d|", std::numeric_limits<int>::min(), 7), kClamp + 1,
         QStringLiteral(" |")},
        {"star width of INT_MAX", winFormat(u"%*s", std::numeric_limits<int>::max(), QStringLiteral("x")), kClamp,
         QStringLiteral(" x")},
        {"huge precision of an integer", winFormat(u"%.4294967296d", 5), kClamp, QStringLiteral("05")},
        {"huge precision of a double", winFormat(u"%.2147483647f", 1.5), kClamp + 2, QStringLiteral("000")},
        {"star precision of INT_MAX", winFormat(u"%.*f", std::numeric_limits<int>::max(), 0.25), kClamp + 2,
         QStringLiteral("000")},
        {"ordinary width unchanged", winFormat(u"%6d", 42), 6, QStringLiteral("    42")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.size(), c.length);
        // Only the last 12 characters are printed on failure, as the whole result can exceed
        // 65535.
        EXPECT_TRUE(c.got.endsWith(c.ends)) << c.got.right(12).toStdString();
    }
}
