/*
 * Checks the linear encoders against zint as an independent reference. Each test pairs the text
 * given to LinearEncoder with the content zint needs for the same symbol, encodes the first and
 * passes the result to expectSameAsZint, which encodes the second and compares the two module
 * patterns. Where the two texts differ, the difference is the clean-up expected of the encoder,
 * such as padding, upper-casing or dropping characters. Human-readable text is compared with
 * zint's only where a test asks for it; some tests check it against a literal as well.
 */
#include "ZintOracle.h"

#include "document/barcode/LinearEncoder.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Both spellings must lead to one symbol. "55" against "0000055", for example, states that the
// encoder pads to seven digits itself.
struct OracleCase
{
    const char *name;
    QString ours;   // what the element holds
    QByteArray zint; // the same content as zint takes it
};

// Bars and spaces as narrow 'n' and wide 'w', for symbologies whose wide-to-narrow
// ratio is a printing choice (zint prints Interleaved 2 of 5 at 3:1, we at 2:1).
std::string narrowWide(const QByteArray &modules)
{
    std::vector<int> runs;
    // Each pass measures one run of equal modules and jumps to its end, so "1110100" gives 3, 1,
    // 1, 2.
    for (int i = 0; i < modules.size();) {
        int j = i;
        while (j < modules.size() && modules[j] == modules[i])
            ++j;
        runs.push_back(j - i);
        i = j;
    }
    std::string out;
    // The shortest run sets the narrow width and anything longer is wide, so 3, 1, 1, 3 and 2, 1,
    // 1, 2 both become "wnnw". Without runs there is no minimum to dereference, hence the test for
    // empty.
    const int narrow = runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
    for (int run : runs)
        out += run == narrow ? 'n' : 'w';
    return out;
}

// A failed ASSERT leaves only this helper, not the calling test, so the caller's loop goes on with
// its next case.
void expectSameAsZint(int symbology, const OracleCase &c, const Result<LinearCode> &code, bool compareText,
                      bool narrowWideOnly = false)
{
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(code.ok()) << code.message().toStdString();
    const ZintReference ref = zintEncode(symbology, c.zint);
    // Codes below ZINT_ERROR are warnings, with which zint still delivers a symbol.
    ASSERT_LT(ref.error, ZINT_ERROR) << c.zint.constData();
    if (narrowWideOnly)
        EXPECT_EQ(narrowWide(code->modules()), narrowWide(ref.firstRow));
    else
        EXPECT_EQ(code->modules().toStdString(), ref.firstRow.toStdString());
    if (compareText)
        EXPECT_EQ(code->text, ref.text);
}

} // namespace

TEST(LinearOracle, Code39)
{
    // The asterisk is the start and stop character of Code 39, which is why it cannot appear
    // inside the data and ends it instead.
    const OracleCase cases[] = {
        {"letters", QStringLiteral("ABC"), "ABC"},
        {"lower case is upper-cased", QStringLiteral("abc"), "ABC"},
        {"digits", QStringLiteral("0123456789"), "0123456789"},
        {"symbols", QStringLiteral("-. $/+%"), "-. $/+%"},
        {"all letters", QStringLiteral("THE QUICK BROWN FOX JUMPS OVER LAZY DOG"), "THE QUICK BROWN FOX JUMPS OVER LAZY DOG"},
        {"characters outside Code 39 dropped", QStringLiteral("A#B!C"), "ABC"},
        {"data ends at its first asterisk", QStringLiteral("AB*CD"), "AB"},
    };
    for (const OracleCase &c : cases)
        expectSameAsZint(BARCODE_CODE39, c, LinearEncoder::code39(c.ours), true);
}

TEST(LinearOracle, Code39FullAscii)
{
    const OracleCase cases[] = {
        {"mixed case", QStringLiteral("Hello, World!"), "Hello, World!"},
        {"punctuation", QStringLiteral("a*b{|}~"), "a*b{|}~"},
        {"control characters", QString::fromLatin1("\x01\t\x1f\x7f"), "\x01\t\x1f\x7f"},
        {"printable, first half", QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@"),
         " !\"#$%&'()*+,-./0123456789:;<=>?@"},
        {"printable, second half", QStringLiteral("[\\]^_`abcdefghijklmnopqrstuvwxyz"),
         "[\\]^_`abcdefghijklmnopqrstuvwxyz"},
        {"characters from 128 up dropped", QStringLiteral("A\u00e9B"), "AB"},
    };
    for (const OracleCase &c : cases) {
        const Result<LinearCode> code = LinearEncoder::code39Extended(c.ours);
        expectSameAsZint(BARCODE_EXCODE39, c, code, false);
        // Needed although the helper has already asserted it: that assertion returned only from
        // the helper, and the next line dereferences the result.
        ASSERT_TRUE(code.ok());
        // The text shows the characters as entered, case included, between asterisks, not the
        // shifted pairs that encode them. Dropped characters are missing here too, so the
        // expectation is built from zint's input.
        EXPECT_EQ(code->text, QLatin1Char('*') + QString::fromLatin1(c.zint) + QLatin1Char('*')) << c.name;
    }
}

TEST(LinearOracle, Ean8)
{
    // An eighth digit is discarded: for 1234567 the weights 3 and 1 in turn give 3 + 2 + 9 + 4 +
    // 15 + 6 + 21 = 60, so the check digit is 0 and the 9 entered does not survive.
    const OracleCase cases[] = {
        {"seven digits get check 0", QStringLiteral("1234567"), "1234567"},
        {"eight digits: check computed anew", QStringLiteral("12345679"), "1234567"},
        {"short data padded on the left", QStringLiteral("55"), "0000055"},
        {"nines", QStringLiteral("9999999"), "9999999"},
        {"zeros", QStringLiteral("0"), "0000000"},
    };
    // zint tells EAN-8 from EAN-13 by the number of digits under this one symbology, so its input
    // is written out in full.
    for (const OracleCase &c : cases)
        expectSameAsZint(BARCODE_EANX, c, LinearEncoder::ean8(c.ours), true);
    EXPECT_EQ(LinearEncoder::ean8(QStringLiteral("1234567"))->text, QStringLiteral("12345670"));
}

TEST(LinearOracle, Ean13)
{
    // The first digit has no bars of its own; it selects the parity pattern of the six digits
    // after it. Every value from 0 to 9 therefore has a case.
    const OracleCase cases[] = {
        {"short data padded", QStringLiteral("123"), "000000000123"},
        {"first digit 0", QStringLiteral("012345678901"), "012345678901"},
        {"first digit 1", QStringLiteral("123456789012"), "123456789012"},
        {"first digit 2", QStringLiteral("234567890123"), "234567890123"},
        {"first digit 3", QStringLiteral("345678901234"), "345678901234"},
        {"first digit 4", QStringLiteral("490123456789"), "490123456789"},
        {"first digit 5", QStringLiteral("567890123456"), "567890123456"},
        {"first digit 6", QStringLiteral("678901234567"), "678901234567"},
        {"first digit 7", QStringLiteral("789012345678"), "789012345678"},
        {"first digit 8", QStringLiteral("890123456789"), "890123456789"},
        {"first digit 9", QStringLiteral("978020137962"), "978020137962"},
    };
    for (const OracleCase &c : cases)
        expectSameAsZint(BARCODE_EANX, c, LinearEncoder::ean13(c.ours), true);
    // Weighted from the right, 3 x 3 + 2 x 1 + 1 x 3 = 14, which leaves 6 as the check digit.
    EXPECT_EQ(LinearEncoder::ean13(QStringLiteral("123"))->text, QStringLiteral("0000000001236"));
}

TEST(LinearOracle, InterleavedTwoOfFive)
{
    // Digits go in pairs, the first in the bars and the second in the spaces. The last case has 19
    // digits; with the leading zero its pairs are 00 91 82 73 64 55 46 37 28 19, which puts each
    // digit once in the bars and once in the spaces.
    const OracleCase cases[] = {
        {"odd count gets a leading zero", QStringLiteral("123"), "0123"},
        {"even count", QStringLiteral("1234567890"), "1234567890"},
        {"every digit in bars and spaces", QStringLiteral("0918273645546372819"), "0918273645546372819"},
    };
    for (const OracleCase &c : cases)
        expectSameAsZint(BARCODE_C25INTER, c, LinearEncoder::itf(c.ours), true, true);
}

TEST(LinearOracle, Code128SetB)
{
    // A switch to set C would pack "123456" into three symbol characters instead of six and change
    // the pattern.
    const OracleCase cases[] = {
        {"mixed case", QStringLiteral("Ab"), "Ab"},
        {"words", QStringLiteral("Hello World"), "Hello World"},
        {"digits stay in set B", QStringLiteral("123456"), "123456"},
        {"high printable", QStringLiteral("`{|}~"), "`{|}~"},
        {"space", QStringLiteral(" "), " "},
        {"long", QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789"),
         "The quick brown fox jumps over the lazy dog 0123456789"},
    };
    for (const OracleCase &c : cases)
        expectSameAsZint(BARCODE_CODE128B, c, LinearEncoder::code128(c.ours, 'B'), false);
}
