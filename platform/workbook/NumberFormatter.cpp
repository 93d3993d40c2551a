/*
 * Turns a number or a text into the string a spreadsheet cell shows under a parsed format code.
 * format picks one section by condition or by sign and hands the value to a SectionRenderer, which
 * walks that section's tokens as a date, plain, scientific or fraction form; formatText splices a
 * text into the literals of its section. general is the form used without a code, and also the
 * fallback when no section or calendar date can show the value. Decimal rounding works on 15
 * significant digits, with whole-number short cuts where the outcome cannot differ. Parsed
 * formatters are shared through a per-thread cache.
 */
#include "platform/workbook/NumberFormatter.h"

#include "platform/workbook/JapaneseEra.h"
#include "platform/workbook/SerialDate.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace {

// dateTime cuts the short forms from these names (three letters for mmm, one for mmmmm), so the
// tables need full names. They are used whatever the section's language.
const char *const monthNames[12] = {"January", "February", "March", "April", "May", "June", "July",
                                    "August", "September", "October", "November", "December"};
// Indexed directly by the date's weekday, so 0 has to stand for Sunday.
const char *const dayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// AM/PM in the languages that have words of their own for it.
struct DayHalfWords
{
    FormatLanguage language;
    // Both words must end in a null character: dayHalf converts them without passing a length.
    const char16_t *am;
    const char16_t *pm;
};

constexpr DayHalfWords dayHalfWords[] = {
    {FormatLanguage::Japanese, u"\u5348\u524D", u"\u5348\u5F8C"},
    {FormatLanguage::Korean, u"\uC624\uC804", u"\uC624\uD6C4"},
    {FormatLanguage::Chinese, u"\u4E0A\u5348", u"\u4E0B\u5348"},
};

// Languages without a row in the table, Unspecified and Other among them, fall through to the
// Latin AM and PM.
QString dayHalf(FormatLanguage language, bool morning)
{
    for (const DayHalfWords &words : dayHalfWords)
        if (words.language == language)
            return QString::fromUtf16(morning ? words.am : words.pm);
    return morning ? QStringLiteral("AM") : QStringLiteral("PM");
}

// Each token of these kinds stands for a single digit place. Widths are therefore found by
// counting tokens, not by reading token.count.
bool isPlaceholder(FormatToken::Kind kind)
{
    return kind == FormatToken::Zero || kind == FormatToken::Hash || kind == FormatToken::Question;
}

// A magnitude as its significant digits d.ddd times ten to `exponent`.
struct Significand
{
    std::string digits; // fifteen at most, so it stays in the string's own buffer
    // The place of the first digit: digits "15" with exponent 2 is 1.5 times 100, so 150.
    int exponent = 0;

    // The 15 significant digits a spreadsheet keeps, trailing zeros included.
    static Significand of(double magnitude)
    {
        // The magnitude must be finite and not negative, since the fixed offsets below allow for
        // no sign or "inf". Both callers deal with non-finite values first and pass an absolute
        // value.
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
        Significand result;
        if (error != std::errc()) {
            result.digits.assign(15, '0');
            return result;
        }
        // d.dddddddddddddde[+-]x
        result.digits += buffer[0];
        // Precision 14 fixes the layout: the first digit at 0, the point at 1, fourteen digits
        // from 2 to 15, 'e' at 16 and the exponent's sign at 17.
        result.digits.append(buffer + 2, 14);
        // from_chars accepts a minus but not a plus, so a plus is stepped over while a minus is
        // read as part of the number.
        std::from_chars(buffer + (buffer[17] == '+' ? 18 : 17), end, result.exponent);
        return result;
    }

    // Rounded half up to `keep` digits, trailing zeros dropped; nothing is left when the
    // rounding leaves no digit.
    Significand rounded(int keep) const
    {
        if (keep < 0)
            return {};
        Significand result = *this;
        if (keep < int(digits.size())) {
            // Only the first dropped digit decides. 199.96 kept to four digits is 1999|6: the
            // nines turn to zeros, the 1 becomes 2, and dropping the zeros leaves "2" with the
            // exponent still 2.
            const bool roundUp = digits[size_t(keep)] >= '5';
            result.digits.resize(size_t(keep));
            if (roundUp) {
                size_t i = result.digits.size();
                while (i > 0 && result.digits[i - 1] == '9')
                    result.digits[--i] = '0';
                if (i == 0) {
                    // 9.99 up to 10: one more place, and 0.5 at the last kept place up to 1.
                    result.digits.insert(0, 1, '1');
                    ++result.exponent;
                } else {
                    ++result.digits[i - 1];
                }
            }
        }
        // general compares the digit counts of two roundings, which only means something once
        // trailing zeros are gone.
        const size_t last = result.digits.find_last_not_of('0');
        result.digits.resize(last == std::string::npos ? 0 : last + 1);
        return result;
    }

    // "123.45", "0.00012": the digits placed around the point.
    void appendDecimal(QString &out) const
    {
        const int length = int(digits.size());
        // The zeros between the point and the first digit number one less than the negated
        // exponent: digits "12" with exponent -4 give three of them, 0.00012.
        if (exponent < 0) {
            out += u"0.";
            out += QString(-exponent - 1, u'0');
            out += QLatin1String(digits.data(), length);
            return;
        }
        out += QLatin1String(digits.data(), std::min(length, exponent + 1));
        // The digits end before the units place, so zeros dropped by rounding are put back: "12"
        // with exponent 3 becomes 1200.
        if (length <= exponent + 1) {
            out += QString(exponent + 1 - length, u'0');
            return;
        }
        out += u'.';
        out += QLatin1String(digits.data() + exponent + 1, length - exponent - 1);
    }

    // "1.23457" of 1.23457E+19.
    void appendMantissa(QString &out) const
    {
        // Needs at least one digit. general returns early for zero, so the first digit is nonzero
        // and rounding to six places cannot drop it.
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            out += u'.';
            out += QLatin1String(digits.data() + 1, qsizetype(digits.size()) - 1);
        }
    }
};

// The digits of a value that is not negative, led by zeros to `width`.
void appendPadded(QString &out, qint64 value, int width)
{
    // Written from the back. A 64-bit value has at most 20 digits and the padding stops at 30, so
    // 40 places always hold the result.
    char16_t buffer[40];
    char16_t *const end = buffer + std::size(buffer);
    char16_t *begin = end;
    quint64 rest = quint64(std::max<qint64>(value, 0));
    // Runs at least once, so zero gives "0" even for width 0. Callers that want nothing for zero
    // have to handle that themselves.
    do {
        *--begin = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (end - begin < std::min(width, 30))
        *--begin = u'0';
    out += QStringView(begin, end);
}

struct Digits
{
    // Leaving zero empty lets integerPart decide by placeholder: 0 shows a zero, ? a space and #
    // nothing.
    QString integer;  // without leading zeros; empty for zero
    QString fraction; // exactly the requested number of digits
};

// |v| rounded half away from zero to `decimals` places after cutting it to the 15
// significant digits a spreadsheet keeps (so 2.675 rounds to 2.68, as users expect).
Digits roundedDigits(double v, int decimals)
{
    decimals = std::clamp(decimals, 0, 30);
    if (!std::isfinite(v))
        v = 0;
    v = std::fabs(v);
    // Below a billion units of the last place, the cut to 15 digits moves the value by
    // less than a millionth of a unit: only a value that close to a half could round
    // otherwise, so every other one is rounded here in whole numbers.
    constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals < int(std::size(powers))) {
        // Example: 0.256 to two places scales to 25.6, giving 26 units of a hundredth, so an empty
        // integer and the fraction "26". 1.005 scales to within a millionth of 100.5 and goes on
        // to the digit path, which sees 1.00500000000000 and gives 1.01.
        const double scaled = v * powers[decimals];
        const double whole = std::floor(scaled);
        if (scaled < 1e9 && std::fabs(scaled - whole - 0.5) > 1e-6) {
            const qint64 units = qint64(whole) + (scaled - whole > 0.5 ? 1 : 0);
            const qint64 unitsPerOne = qint64(powers[decimals]);
            Digits digits;
            if (units / unitsPerOne != 0)
                digits.integer = QString::number(units / unitsPerOne);
            appendPadded(digits.fraction, units % unitsPerOne, decimals);
            // appendPadded writes a "0" even for width 0, and the fraction must have exactly
            // `decimals` digits.
            if (decimals == 0)
                digits.fraction.clear();
            return digits;
        }
    }
    const Significand significand = Significand::of(std::fabs(v));
    std::string all = significand.digits;
    // The count of digits before the decimal point. For 0.00123 the exponent is -3 and this is -2,
    // so two zeros go in front and everything belongs to the fraction; for 1E+20 it is 21, and six
    // zeros are appended to the fifteen digits.
    int point = significand.exponent + 1;
    if (point < 0) {
        all.insert(0, size_t(-point), '0');
        point = 0;
    }
    if (int(all.size()) < point)
        all.append(size_t(point - int(all.size())), '0');
    std::string fraction = all.substr(size_t(point));
    std::string integer = all.substr(0, size_t(point));
    bool roundUp = false;
    if (int(fraction.size()) > decimals) {
        roundUp = fraction[size_t(decimals)] >= '5';
        fraction.resize(size_t(decimals));
    } else {
        fraction.append(size_t(decimals - int(fraction.size())), '0');
    }
    // Joined so that a carry can run from the fraction into the integer. 9.995 to two places
    // leaves "9" and "99" with a round-up: "999" turns to "000", a 1 goes in front, and splitting
    // "1000" two digits from the end gives 10 and 00.
    std::string joined = integer + fraction;
    if (roundUp) {
        int i = int(joined.size()) - 1;
        for (; i >= 0; --i) {
            if (joined[size_t(i)] == '9') {
                joined[size_t(i)] = '0';
            } else {
                ++joined[size_t(i)];
                break;
            }
        }
        if (i < 0)
            joined.insert(0, 1, '1');
    }
    // The split counts from the end because a carry may have lengthened the integer, while the
    // fraction's length is fixed.
    integer = joined.substr(0, joined.size() - size_t(decimals));
    fraction = joined.substr(joined.size() - size_t(decimals));
    const size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? std::string() : integer.substr(firstNonZero);
    return {QString::fromLatin1(integer), QString::fromLatin1(fraction)};
}

QString zeroPadded(qint64 value, int width)
{
    QString out;
    appendPadded(out, value, width);
    return out;
}

// Renders one section. It expects a value that is not negative, as the sign is settled by format:
// number takes the magnitude, and dateTime is called only after negatives are turned away. It
// keeps references to the section and its tokens, so both must outlive it.
class SectionRenderer
{
public:
    SectionRenderer(const FormatSection &section) : m_tokens(section.tokens), m_section(section) {}

    QString number(double v) const;
    QString dateTime(double v) const;

private:
    // Integer placeholders in [begin, end) filled from the right with `digits`; extra
    // leading digits go to the first placeholder. Literals in between stay in place.
    void integerPart(QString &out, size_t begin, size_t end, const QString &digits, bool thousands, bool bare = false) const;
    void fractionPart(QString &out, size_t begin, size_t end, const QString &digits) const;
    QString plain(double v) const;
    QString scientific(double v, size_t exponentAt) const;
    QString fraction(double v, size_t slashAt) const;

    const std::vector<FormatToken> &m_tokens;
    const FormatSection &m_section;
};

void SectionRenderer::integerPart(QString &out, size_t begin, size_t end, const QString &digits, bool thousands, bool bare) const
{
    int count = 0;
    for (size_t i = begin; i < end; ++i)
        count += isPlaceholder(m_tokens[i].kind) ? 1 : 0;
    const int length = int(digits.size());
    // position counts the digits still to the right, so a comma follows positions 3, 6 and so on.
    // It is written together with a digit, which is why 5 under #,##0 stays "5" while under 0,000
    // it becomes "0,005".
    auto emitDigit = [&](QChar digit, int position) {
        out += digit;
        if (thousands && position > 0 && position % 3 == 0)
            out += u',';
    };
    int index = 0;
    for (size_t i = begin; i < end; ++i) {
        const FormatToken &token = m_tokens[i];
        if (isPlaceholder(token.kind)) {
            // Placeholders are matched to digits from the right, though the output runs left to
            // right.
            const int position = count - 1 - index;
            // The first placeholder takes the digits that do not fit. 1234567 under #,##0 has four
            // places, so "1,23" comes out here and "4,567" from the places themselves.
            if (index == 0)
                for (int j = 0; j < length - count; ++j)
                    emitDigit(digits[j], length - 1 - j);
            // Beyond the number's own digits a 0 writes a zero and a ? a space; # has no branch
            // because it writes nothing.
            if (position < length)
                emitDigit(digits[length - 1 - position], position);
            else if (token.kind == FormatToken::Zero)
                emitDigit(u'0', position);
            else if (token.kind == FormatToken::Question)
                out += u' ';
            ++index;
        } else if (token.kind == FormatToken::Literal || token.kind == FormatToken::Percent) {
            out += token.text;
        } else if (token.kind == FormatToken::General || token.kind == FormatToken::TextValue) {
            out += digits.isEmpty() ? QStringLiteral("0") : digits;
        }
    }
    // ".00" still shows the integer digits before the point.
    if (bare && count == 0 && !digits.isEmpty()) {
        for (int j = 0; j < length; ++j)
            emitDigit(digits[j], length - 1 - j);
    }
}

void SectionRenderer::fractionPart(QString &out, size_t begin, size_t end, const QString &digits) const
{
    std::vector<size_t> places;
    for (size_t i = begin; i < end; ++i)
        if (isPlaceholder(m_tokens[i].kind))
            places.push_back(i);
    // Digits past the precision kept (30 places) read as zeros.
    auto digitAt = [&](size_t index) { return qsizetype(index) < digits.size() ? digits[qsizetype(index)] : QChar(u'0'); };
    // Trailing zeros are dropped under # and blanked under ?, up to the last 0 placeholder.
    size_t kept = places.size();
    // Stops at the first 0 placeholder or nonzero digit from the right. 1.5 under 0.0#? has the
    // fraction "500": the ? and the # are given up, the 0 stays, and the text is "1.5" with one
    // space after it.
    while (kept > 0 && m_tokens[places[kept - 1]].kind != FormatToken::Zero && digitAt(kept - 1) == u'0')
        --kept;
    size_t index = 0;
    for (size_t i = begin; i < end; ++i) {
        const FormatToken &token = m_tokens[i];
        if (isPlaceholder(token.kind)) {
            if (index < kept)
                out += digitAt(index);
            else if (token.kind == FormatToken::Question)
                out += u' ';
            ++index;
        } else if (token.kind == FormatToken::Literal || token.kind == FormatToken::Percent) {
            out += token.text;
        }
    }
}

// Scales the value, then picks the form by whichever exponent or fraction bar comes first in the
// section.
QString SectionRenderer::number(double v) const
{
    // Scaling needs its own pass before any rendering, since a percent sign or scaling comma
    // usually follows the digits it affects. A comma with count 1 divides by a thousand, so two of
    // them show 12300000 as 12.3; count 0 marks grouping and is left to plain.
    for (const FormatToken &token : m_tokens) {
        if (token.kind == FormatToken::Percent)
            v *= 100;
        else if (token.kind == FormatToken::Comma && token.count == 1)
            v /= 1000;
    }
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        if (m_tokens[i].kind == FormatToken::Exponent)
            return scientific(v, i);
        if (m_tokens[i].kind == FormatToken::Slash)
            return fraction(v, i);
    }
    return plain(v);
}

QString SectionRenderer::plain(double v) const
{
    size_t point = m_tokens.size();
    bool thousands = false;
    int decimals = 0;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        // Only the first point splits the number. m_tokens.size() stands for "no point yet", which
        // also makes the integer part run to the end when there is none.
        if (m_tokens[i].kind == FormatToken::Point && point == m_tokens.size())
            point = i;
        else if (m_tokens[i].kind == FormatToken::Comma && m_tokens[i].count == 0)
            thousands = true;
        else if (point < i && isPlaceholder(m_tokens[i].kind))
            ++decimals;
    }
    const Digits digits = roundedDigits(v, decimals);
    QString out;
    out.reserve(digits.integer.size() * 4 / 3 + decimals + 8);
    // The last argument is set only when there are decimal places: under .00 the value 12.5 has no
    // integer placeholder to print its 12, and would otherwise show as ".50".
    integerPart(out, 0, point, digits.integer, thousands, decimals > 0);
    if (point < m_tokens.size()) {
        out += u'.';
        fractionPart(out, point + 1, m_tokens.size(), digits.fraction);
    }
    return out;
}

// Chooses an exponent that leaves the mantissa as many integer digits as there are integer
// placeholders, rounds the mantissa, then writes mantissa, marker, exponent and the remaining
// literals.
QString SectionRenderer::scientific(double v, size_t exponentAt) const
{
    size_t point = exponentAt;
    int integerCount = 0;
    int decimals = 0;
    bool hashInInteger = false;
    for (size_t i = 0; i < exponentAt; ++i) {
        if (m_tokens[i].kind == FormatToken::Point && point == exponentAt)
            point = i;
        else if (isPlaceholder(m_tokens[i].kind)) {
            if (point < i)
                ++decimals;
            else {
                ++integerCount;
                hashInInteger = hashInInteger || m_tokens[i].kind == FormatToken::Hash;
            }
        }
    }
    const int width = std::max(integerCount, 1);
    // With "##0.0E+0" the exponent is a multiple of the integer width (engineering).
    const bool engineering = width > 1 && hashInInteger;
    int exponent = 0;
    Digits mantissa = roundedDigits(0, decimals);
    if (v != 0) {
        const int magnitude = int(std::floor(std::log10(v)));
        // Under 00.0E+0, 1234 has magnitude 3 and width 2, so the exponent is 2 and the mantissa
        // 12.3. Under ##0.0E+0 the division must round down for negative magnitudes too: 0.00012
        // has magnitude -4, -4/3 goes to -2, and the result is 120.0E-6.
        exponent = engineering ? int(std::floor(double(magnitude) / width)) * width : magnitude - (width - 1);
        // Rounding can add an integer digit. 9.99 under 0.0E+0 first gives 10.0, which is too
        // wide, so the exponent goes up and the second pass gives 1.0E+1.
        for (int attempt = 0; attempt < 2; ++attempt) {
            mantissa = roundedDigits(v / std::pow(10.0, exponent), decimals);
            if (mantissa.integer.size() <= width)
                break;
            exponent += engineering ? width : 1;
        }
    }
    QString out;
    integerPart(out, 0, point, mantissa.integer, false);
    if (point < exponentAt) {
        out += u'.';
        fractionPart(out, point + 1, exponentAt, mantissa.fraction);
    }
    const FormatToken &marker = m_tokens[exponentAt];
    out += marker.text;
    if (exponent < 0)
        out += u'-';
    else if (marker.plus)
        out += u'+';
    size_t end = exponentAt + 1;
    int exponentDigits = 0;
    while (end < m_tokens.size() && isPlaceholder(m_tokens[end].kind)) {
        ++exponentDigits;
        ++end;
    }
    // The exponent placeholders set a least width only; a longer exponent is written in full.
    appendPadded(out, std::abs(exponent), exponentDigits);
    for (size_t i = end; i < m_tokens.size(); ++i)
        if (m_tokens[i].kind == FormatToken::Literal || m_tokens[i].kind == FormatToken::Percent)
            out += m_tokens[i].text;
    return out;
}

// Splits the section into whole number, numerator, bar and denominator. The placeholders touching
// the bar on its left form the numerator, and any before them show the whole number.
QString SectionRenderer::fraction(double v, size_t slashAt) const
{
    // Beyond whole numbers a 64-bit count can hold, no fraction is left to show.
    if (v >= 1e15)
        return plain(v);
    size_t numeratorStart = slashAt;
    while (numeratorStart > 0 && isPlaceholder(m_tokens[numeratorStart - 1].kind))
        --numeratorStart;
    // Without a place for the whole number nothing is split off and the fraction may be improper:
    // 1.5 under ?/? is 3/2.
    bool hasWhole = false;
    for (size_t i = 0; i < numeratorStart; ++i)
        hasWhole = hasWhole || isPlaceholder(m_tokens[i].kind);
    size_t denominatorEnd = slashAt + 1;
    int denominatorDigits = 0;
    while (denominatorEnd < m_tokens.size() && isPlaceholder(m_tokens[denominatorEnd].kind)) {
        ++denominatorDigits;
        ++denominatorEnd;
    }
    int fixedDenominator = 0;
    QString fixedRest;
    // No placeholder after the bar means a denominator written out in the code, as in # ?/16. It
    // is read from the leading digits of the next token, and the text behind them is kept to
    // follow it.
    if (denominatorDigits == 0 && denominatorEnd < m_tokens.size()) {
        const QString &text = m_tokens[denominatorEnd].text;
        qsizetype digitsEnd = 0;
        while (digitsEnd < text.size() && text[digitsEnd].isDigit())
            ++digitsEnd;
        fixedDenominator = text.left(std::min<qsizetype>(digitsEnd, 6)).toInt();
        fixedRest = text.mid(digitsEnd);
        ++denominatorEnd;
    }
    double whole = hasWhole ? std::floor(v) : 0;
    const double part = v - whole;
    qint64 numerator = 0;
    qint64 denominator = 1;
    if (fixedDenominator > 0) {
        denominator = fixedDenominator;
        // A denominator given by the code is not reduced: 0.5 in eighths is 4/8.
        numerator = qint64(std::llround(part * double(denominator)));
    } else {
        // One place allows denominators up to 9, two up to 99; four places, 9999, is the limit,
        // which also bounds the search.
        const int maxDenominator = int(std::pow(10.0, std::min(denominatorDigits, 4))) - 1;
        double bestError = 2;
        for (int d = 1; d <= maxDenominator; ++d) {
            const qint64 n = std::llround(part * d);
            const double error = std::fabs(part - double(n) / d);
            // A later denominator has to be better by more than rounding noise, so the smallest
            // one wins: 0.5 gives 1/2, and 2/4 with the same error does not replace it.
            if (error < bestError - 1e-12) {
                bestError = error;
                numerator = n;
                denominator = d;
            }
        }
    }
    // The searched fraction rounded up to a whole. 2.99 under # ?/? finds 1/1 as its best, which
    // is carried to show 3 rather than 2 1/1.
    if (hasWhole && numerator == denominator && fixedDenominator == 0) {
        whole += 1;
        numerator = 0;
    }
    QString out;
    // An empty string for zero keeps a # in front from printing "0": 0.5 under # ?/? has only the
    // literal space before 1/2.
    const QString wholeDigits = whole == 0 ? QString() : QString::number(qint64(whole));
    if (hasWhole && numerator == 0) {
        // No fraction to show: the whole number, the fraction's place left blank.
        integerPart(out, 0, numeratorStart, wholeDigits.isEmpty() ? QStringLiteral("0") : wholeDigits, false);
        const int blank = int(slashAt - numeratorStart) + 1 + std::max(denominatorDigits, int(QString::number(fixedDenominator).size()));
        out += QString(blank, u' ');
        return out;
    }
    integerPart(out, 0, numeratorStart, wholeDigits, false);
    integerPart(out, numeratorStart, slashAt, QString::number(numerator), false);
    out += u'/';
    if (fixedDenominator > 0) {
        out += QString::number(fixedDenominator) + fixedRest;
    } else {
        const QString digits = QString::number(denominator);
        out += digits;
        // The denominator is written from the left, so its unused ? places become spaces after it,
        // which keeps the bars aligned.
        for (int i = int(digits.size()); i < denominatorDigits; ++i) {
            const FormatToken::Kind kind = m_tokens[slashAt + 1 + size_t(i)].kind;
            if (kind == FormatToken::Question)
                out += u' ';
        }
    }
    for (size_t i = denominatorEnd; i < m_tokens.size(); ++i)
        if (m_tokens[i].kind == FormatToken::Literal || m_tokens[i].kind == FormatToken::Percent)
            out += m_tokens[i].text;
    return out;
}

QString SectionRenderer::dateTime(double v) const
{
    // The finest sub-second field sets the unit for the whole section, so every field is cut from
    // the same rounded value.
    int subDigits = 0;
    for (const FormatToken &token : m_tokens)
        if (token.kind == FormatToken::SubSecond)
            subDigits = std::max(subDigits, token.count);
    qint64 unitsPerSecond = 1;
    for (int i = 0; i < subDigits; ++i)
        unitsPerSecond *= 10;
    // Round once to the finest unit shown, so 23:59:59.6 shown without fractions
    // becomes the next day's 00:00:00, as a spreadsheet shows it.
    if (v > double(SerialDate::lastSerial + 1))
        return NumberFormatter::general(v);
    const qint64 units = std::llround(v * 86400.0 * double(unitsPerSecond));
    const qint64 unitsPerDay = 86400 * unitsPerSecond;
    // Taken from the rounded units and not from v, so the date moves on together with a clock that
    // rounds up to midnight.
    const qint64 days = units / unitsPerDay;
    const std::optional<SerialDate> date = SerialDate::fromSerial(days);
    if (!date)
        return NumberFormatter::general(v);
    const qint64 totalSeconds = units / unitsPerSecond;
    const qint64 sub = units % unitsPerSecond;
    const qint64 secondOfDay = totalSeconds % 86400;
    const int hour = int(secondOfDay / 3600);
    const int minute = int(secondOfDay / 60 % 60);
    const int second = int(secondOfDay % 60);
    const JapaneseEra *era = JapaneseEra::of(date->year, date->month, date->day);
    QString out;
    out.reserve(32);
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        const FormatToken &token = m_tokens[i];
        switch (token.kind) {
        case FormatToken::EraName:
            // Before the first era there is no era to name; the year is Gregorian.
            if (era)
                out += token.count == 1 ? QStringView(&era->letter, 1)
                     : token.count == 2 ? QStringView(era->name, 1) : QStringView(era->name);
            break;
        case FormatToken::EraYear: {
            const int year = era ? era->yearOf(date->year) : date->year;
            // The first year of an era is written 元年, not 1年.
            const bool gannen = era && year == 1 && i + 1 < m_tokens.size()
                             && m_tokens[i + 1].kind == FormatToken::Literal && m_tokens[i + 1].text.startsWith(u'\u5E74');
            if (gannen)
                out += u'\u5143';
            else
                appendPadded(out, year, token.count);
            break;
        }
        case FormatToken::Year:
            // One or two letters give two digits, 2005 as "05"; three or more give four.
            if (token.count <= 2)
                appendPadded(out, date->year % 100, 2);
            else
                appendPadded(out, date->year, 4);
            break;
        case FormatToken::Month:
            if (token.count <= 2)
                appendPadded(out, date->month, token.count);
            else if (token.count == 3)
                out += QString::fromLatin1(monthNames[date->month - 1], 3);
            else if (token.count == 5)
                out += QString::fromLatin1(monthNames[date->month - 1], 1);
            else
                out += QString::fromLatin1(monthNames[date->month - 1]);
            break;
        case FormatToken::Day:
            if (token.count <= 2)
                appendPadded(out, date->day, token.count);
            else if (token.count == 3)
                out += QString::fromLatin1(dayNames[date->weekday], 3);
            else
                out += QString::fromLatin1(dayNames[date->weekday]);
            break;
        case FormatToken::Hour: {
            int shown = hour;
            // On a 12-hour clock both 0 and 12 are shown as 12, and 13 as 1.
            if (m_section.hasAmPm)
                shown = hour % 12 == 0 ? 12 : hour % 12;
            appendPadded(out, shown, std::min(token.count, 2));
            break;
        }
        case FormatToken::Minute:
            appendPadded(out, minute, std::min(token.count, 2));
            break;
        case FormatToken::Second:
            appendPadded(out, second, std::min(token.count, 2));
            break;
        case FormatToken::SubSecond:
            // sub holds subDigits digits, so a shorter field cuts it without rounding: 456
            // thousandths under .0 shows ".4".
            out += u'.' + zeroPadded(sub, subDigits).left(token.count);
            break;
        case FormatToken::AmPm:
            if (token.count == 2)
                out += dayHalf(m_section.language, hour < 12);
            else
                out += hour < 12 ? token.text.at(0) : token.text.at(2);
            break;
        case FormatToken::ElapsedHours:
            // Counted from serial 0 and not from midnight: 1.5 days under [h] is 36.
            appendPadded(out, totalSeconds / 3600, token.count);
            break;
        case FormatToken::ElapsedMinutes:
            appendPadded(out, totalSeconds / 60, token.count);
            break;
        case FormatToken::ElapsedSeconds:
            appendPadded(out, totalSeconds, token.count);
            break;
        case FormatToken::Literal:
        case FormatToken::Percent:
            out += token.text;
            break;
        case FormatToken::General:
            out += NumberFormatter::general(v);
            break;
        // Number tokens such as placeholders, commas and points write nothing in a date section.
        default:
            break;
        }
    }
    // After an elapsed unit the smaller units are the remainders, as set above; an
    // elapsed-minutes field leaves seconds as the remainder of the minute as well.
    return out;
}

} // namespace

NumberFormatter::NumberFormatter(QStringView code)
    : m_code(code.trimmed().isEmpty() ? QStringView(u"General") : code)
{
}

// Returns the shared formatter for a code, parsing it on first use in the calling thread.
std::shared_ptr<const NumberFormatter> NumberFormatter::compiled(const QString &code)
{
    // A workbook uses a handful of codes; a cache grown past them starts over.
    constexpr qsizetype capacity = 256;
    // One cache per thread needs no lock. Clearing it is harmless to callers still holding a
    // formatter, as their shared pointer keeps it alive.
    thread_local QHash<QString, std::shared_ptr<const NumberFormatter>> cache;
    const auto found = cache.constFind(code);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= capacity)
        cache.clear();
    auto formatter = std::make_shared<const NumberFormatter>(code);
    cache.insert(code, formatter);
    return formatter;
}

QString NumberFormatter::general(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // Negative zero compares equal as well, so it never shows a minus.
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    // Whole numbers of up to eleven digits, the most common, show all their digits.
    if (magnitude < 1e11 && magnitude == std::floor(magnitude))
        return QString::number(qint64(value));
    // From 1 up to ten digits before the point the plain form always shows, with ten
    // significant digits. They are rounded in whole numbers unless the value lies within
    // a ten-thousandth of a half at the last place, where the cut to 15 digits decides.
    if (magnitude >= 1 && magnitude < 1e10) {
        constexpr double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
        // Digits before the point plus decimals make ten. 123.456 has three, so seven decimals:
        // 1234560000 units, from which four trailing zeros are stripped together with the divisor,
        // leaving 123456 over 1000.
        int integerDigits = 1;
        while (integerDigits < 10 && magnitude >= powers[integerDigits])
            ++integerDigits;
        const int decimals = 10 - integerDigits;
        const double scaled = magnitude * powers[decimals];
        const double whole = std::floor(scaled);
        if (std::fabs(scaled - whole - 0.5) > 1e-4) {
            // Rounding up may add a digit without special care: 9.9999999999 becomes 10000000000
            // units of a billionth, and stripping the zeros leaves 10.
            qint64 units = qint64(whole) + (scaled - whole > 0.5 ? 1 : 0);
            qint64 unitsPerOne = qint64(powers[decimals]);
            int shown = decimals;
            while (shown > 0 && units % 10 == 0) {
                units /= 10;
                unitsPerOne /= 10;
                --shown;
            }
            QString out;
            out.reserve(12);
            if (value < 0)
                out += u'-';
            appendPadded(out, units / unitsPerOne, 1);
            if (shown > 0) {
                out += u'.';
                appendPadded(out, units % unitsPerOne, shown);
            }
            return out;
        }
    }
    const Significand all = Significand::of(magnitude);
    // The plain form fills eleven characters at most (the sign not counted): ten
    // significant digits and the point, or eleven digits of a whole number.
    const int exponent = all.exponent;
    Significand plain;
    // Below 1, the leading "0." and zeros use up characters, so fewer digits fit: exponent -5
    // leaves five, ending at the ninth decimal. Outside this range plain stays empty, which forces
    // the scientific form.
    if (exponent >= -9 && exponent <= 10)
        plain = all.rounded(exponent == 10 ? 11 : exponent >= 0 ? 10 : 10 + exponent);
    const Significand scientific = all.rounded(6);
    // Scientific only when the plain form cannot hold the number or shows fewer of
    // its digits: 1E+11, 1E-10 and 1.23457E-05, but 0.00001 and 12345678901.
    const bool usePlain = !plain.digits.empty() && plain.exponent <= 10 && plain.digits.size() >= scientific.digits.size();
    QString out;
    out.reserve(12);
    if (value < 0)
        out += u'-';
    if (usePlain) {
        plain.appendDecimal(out);
    } else {
        scientific.appendMantissa(out);
        out += scientific.exponent < 0 ? u"E-" : u"E+";
        appendPadded(out, std::abs(scientific.exponent), 2);
    }
    return out;
}

// Needs at least one section. Up to three serve numbers, chosen by their conditions if any of them
// has one, otherwise by sign; a fourth is used by formatText alone.
QString NumberFormatter::format(double value) const
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    const auto &sections = m_code.sections();
    const size_t numeric = std::min<size_t>(sections.size(), 3);
    bool conditional = false;
    for (size_t i = 0; i < numeric; ++i)
        conditional = conditional || sections[i].hasCondition;
    const FormatSection *chosen = nullptr;
    bool showSign = true;
    if (conditional) {
        // As without conditions, the second section shows the value without its sign.
        if (sections[0].conditionHolds(value)) {
            chosen = &sections[0];
        } else if (numeric >= 2 && sections[1].conditionHolds(value)) {
            chosen = &sections[1];
            showSign = false;
        } else if (numeric >= 3) {
            chosen = &sections[2];
        } else {
            // Conditions were given, none holds, and there is no third section to take the rest.
            return general(value);
        }
    } else if (numeric == 1 || value > 0 || (value == 0 && numeric < 3)) {
        chosen = &sections[0];
    } else if (value < 0) {
        chosen = &sections[1];
        // The negative section brings its own marking, so -5 under 0;(0) is "(5)" and not "-(5)".
        showSign = false;
    } else {
        chosen = &sections[2];
    }
    const SectionRenderer renderer(*chosen);
    const double magnitude = std::fabs(value);
    if (chosen->isDateTime) {
        // A negative date or time has no calendar form; show the plain number.
        if (value < 0)
            return general(value);
        return renderer.dateTime(value);
    }
    bool placeholders = false;
    for (const FormatToken &token : chosen->tokens)
        placeholders = placeholders || isPlaceholder(token.kind);
    // General and @ need the value with its decimals. The number path would round 2.5 to whole
    // digits and show 3.
    if (!placeholders && (chosen->isGeneral || chosen->hasText)) {
        QString out;
        for (const FormatToken &token : chosen->tokens) {
            if (token.kind == FormatToken::General || token.kind == FormatToken::TextValue)
                out += general(showSign ? value : magnitude);
            else if (token.kind == FormatToken::Literal || token.kind == FormatToken::Percent)
                out += token.text;
        }
        return out;
    }
    const QString text = renderer.number(magnitude);
    // The sign goes before the whole section, literals included: -5 under $0 is "-$5".
    return showSign && value < 0 ? u'-' + text : text;
}

// Uses the fourth section if there is one, otherwise the first containing @; with neither, the
// text passes through unchanged.
QString NumberFormatter::formatText(const QString &text) const
{
    const auto &sections = m_code.sections();
    const FormatSection *chosen = nullptr;
    if (sections.size() >= 4)
        chosen = &sections[3];
    else
        for (const FormatSection &section : sections)
            if (section.hasText && !chosen)
                chosen = &section;
    if (!chosen)
        return text;
    // The text appears only where an @ stands, so an empty fourth section, as in ;;;, hides it.
    QString out;
    for (const FormatToken &token : chosen->tokens) {
        if (token.kind == FormatToken::TextValue)
            out += text;
        else if (token.kind == FormatToken::Literal)
            out += token.text;
    }
    return out;
}
