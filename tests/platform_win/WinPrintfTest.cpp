#include "platform/win/WinPrintf.h"

#include <gtest/gtest.h>

TEST(WinPrintf, WritesWhatTheWindowsRuntimeWrites)
{
    const void *pointer = reinterpret_cast<const void *>(std::uintptr_t(0xA1B2C3));
    struct Case {
        const char *name;
        QString got;
        const char16_t *expected;
    };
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
