// EAN-8, EAN-13 and Interleaved 2 of 5.

#include "document/barcode/LinearEncoder.h"
#include "document/barcode/LinearTables.h"

#include <algorithm>

namespace {

// Only digits are accepted: dropping a stray letter would print a different number
// from the one typed, under a valid check digit.
bool allDigits(const QString &data)
{
    // Empty data passes too: ean8() and ean13() then encode zeros, while itf() refuses it
    // separately.
    return std::all_of(data.begin(), data.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Left-padded with zeros to `count` digits, cut to that many, check digit appended.
// Weights run 3, 1, 3 ... from the right end of the padded digits.
QString withCheckDigit(const QString &digits, int count)
{
    // Truncation keeps the leading digits, so a check digit typed as the 8th or 13th digit is
    // dropped and worked out again.
    QString padded = digits.rightJustified(count, QLatin1Char('0'), true);
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (padded[i].unicode() - '0') * ((count - i) % 2 ? 3 : 1);
    // For "1234567" the sum is 3 + 2 + 9 + 4 + 15 + 6 + 21 = 60, which gives 0; the outer % 10
    // turns a 10 into that 0.
    padded.append(QChar(u'0' + (10 - sum % 10) % 10));
    return padded;
}

LinearChar guard(const char *widths, bool firstIsBar)
{
    return LinearChar{QByteArray(widths), firstIsBar, true};
}

// Left digits open with a space because the guard before them ends in a bar. A parity other than
// 'A' takes set B.
LinearChar leftDigit(QChar digit, char parity)
{
    const int d = digit.unicode() - '0';
    return LinearChar{QByteArray(parity == 'A' ? LinearTables::EanSetA[d] : LinearTables::EanSetB[d]), false};
}

// Takes the set A widths with bars and spaces swapped: the centre guard ends in a space, so a
// right digit has to open with a bar.
LinearChar rightDigit(QChar digit)
{
    return LinearChar{QByteArray(LinearTables::EanSetA[digit.unicode() - '0']), true};
}

} // namespace

namespace LinearEncoder {

Result<LinearCode> ean8(const QString &data)
{
    if (!allDigits(data))
        return Result<LinearCode>::failure(QStringLiteral("EAN-8 data must be digits"));
    LinearCode code;
    code.family = LinearFamily::Ean8;
    code.text = withCheckDigit(data, 7);
    code.chars.append(guard("111", true));
    for (int i = 0; i < 8; ++i) {
        if (i == 4)
            code.chars.append(guard("11111", false));
        code.chars.append(i < 4 ? leftDigit(code.text[i], 'A') : rightDigit(code.text[i]));
        // Read after the append, the index allows for the guards: text index 4 lies under symbol
        // character 6.
        code.cells.append(TextCell{int(code.chars.size()) - 1, 0, 1});
    }
    code.chars.append(guard("111", true));
    return code;
}

Result<LinearCode> ean13(const QString &data)
{
    if (!allDigits(data))
        return Result<LinearCode>::failure(QStringLiteral("EAN-13 data must be digits"));
    LinearCode code;
    code.family = LinearFamily::Ean13;
    code.text = withCheckDigit(data, 12);
    // The leading digit has no bars of its own; it picks the row that tells for each of the next
    // six digits whether set A or set B is used.
    const char *parity = LinearTables::Ean13Parity[code.text[0].unicode() - '0'];
    code.chars.append(guard("111", true));
    // The first digit is carried by the parities; its text stands left of the start
    // guard, seven modules wide.
    code.cells.append(TextCell{0, -7.0 / 3.0, 7.0 / 3.0});
    for (int i = 1; i < 13; ++i) {
        if (i == 7)
            code.chars.append(guard("11111", false));
        code.chars.append(i < 7 ? leftDigit(code.text[i], parity[i - 1]) : rightDigit(code.text[i]));
        code.cells.append(TextCell{int(code.chars.size()) - 1, 0, 1});
    }
    code.chars.append(guard("111", true));
    return code;
}

Result<LinearCode> itf(const QString &data)
{
    if (!allDigits(data) || data.isEmpty())
        return Result<LinearCode>::failure(QStringLiteral("Interleaved 2 of 5 data must be digits"));
    if (data.size() + 1 > MaxTextLength)
        return Result<LinearCode>::failure(QStringLiteral("Interleaved 2 of 5 data too long"));
    LinearCode code;
    code.family = LinearFamily::Itf;
    // Digits go out in pairs, so an odd count gets a leading zero: "123" becomes "0123", drawn as
    // 01 and 23.
    code.text = data.size() % 2 ? QLatin1Char('0') + data : data;
    code.chars.append(LinearChar{QByteArrayLiteral("1111")});
    for (int i = 0; i < code.text.size(); i += 2) {
        const char *bars = LinearTables::Itf[code.text[i].unicode() - '0'];
        const char *spaces = LinearTables::Itf[code.text[i + 1].unicode() - '0'];
        QByteArray pair;
        // The first digit of the pair sets the five bars and the second the five spaces, taken in
        // turn. The two text cells below therefore share this one character, half its width each.
        for (int k = 0; k < 5; ++k) {
            pair.append(bars[k]);
            pair.append(spaces[k]);
        }
        code.chars.append(LinearChar{pair});
        const int at = int(code.chars.size()) - 1;
        code.cells.append(TextCell{at, 0, 0.5});
        code.cells.append(TextCell{at, 0.5, 0.5});
    }
    code.chars.append(LinearChar{QByteArrayLiteral("211")});
    return code;
}

} // namespace LinearEncoder
