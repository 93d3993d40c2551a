/*
 * Turns a printf format and a list of typed arguments into a QString. winFormatList walks the
 * format once: it copies plain text, parses each % specification into a Spec, then passes the next
 * argument to formatInteger, formatReal or the text cases, and pad applies the width last.
 * Arguments are taken strictly from left to right, a * width or precision taking its own before
 * the value. When a conversion finds no argument left, the text built so far is returned.
 */
#include "WinPrintf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::int64_t PrintfArg::integer() const
{
    switch (m_kind) {
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Pointer:
        return m_int;
    case Kind::Real:
        // The cast drops the fraction, so 3.9 given for %d prints 3.
        return static_cast<std::int64_t>(m_real);
    case Kind::Text:
        return 0;
    }
    return 0;
}

double PrintfArg::real() const
{
    switch (m_kind) {
    case Kind::Real:
        return m_real;
    case Kind::Signed:
    case Kind::Pointer:
        return static_cast<double>(m_int);
    case Kind::Unsigned:
        // Unsigned values are stored in the signed m_int, so those from 2^63 up are negative
        // there. The cast back restores them: 2^64 - 1 is stored as -1 but gives about 1.8e19
        // here.
        return static_cast<double>(static_cast<std::uint64_t>(m_int));
    case Kind::Text:
        return 0.0;
    }
    return 0.0;
}

namespace {

// Widths and precisions are clamped here: a width near 2^31 would overflow or ask for
// gigabytes, and formats also come from plug-ins.
constexpr int kMaxFieldWidth = 65535;

// Only the upper end is clamped; callers turn negative values into a flag or -1 before they get
// here.
int clampField(std::int64_t value)
{
    return int(std::min<std::int64_t>(value, kMaxFieldWidth));
}

// Reads decimal digits at j, saturating at the clamp.
int readField(QStringView format, qsizetype &j)
{
    std::int64_t value = 0;
    while (j < format.size() && format[j].isDigit()) {
        // Clamping at each digit keeps value * 10 from overflowing however long the number is. The
        // remaining digits are still consumed, so parsing goes on after them.
        value = std::min<std::int64_t>(value * 10 + format[j].digitValue(), kMaxFieldWidth);
        ++j;
    }
    return int(value);
}

// A width or precision of -1 means not given. This matters for precision, where 0 is a real
// request with its own effect.
struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1;
    int precision = -1;
    int bits = 32; // integer size: 16, 32 or 64
    bool narrowText = false;
};

// Widens the body to spec.width and never shortens it. The - flag is tested before 0, so it wins
// when both are set, and zeros are used only for numeric bodies.
QString pad(QString body, const Spec &spec, bool numeric)
{
    const int width = spec.width;
    if (width <= body.size())
        return body;
    const int fill = width - int(body.size());
    if (spec.left)
        return body + QString(fill, u' ');
    if (spec.zero && numeric) {
        // Zeros go after the sign or the 0x prefix.
        int at = 0;
        if (!body.isEmpty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' '))
            at = 1;
        if (body.mid(at, 2).compare(u"0x", Qt::CaseInsensitive) == 0 && spec.alt)
            at += 2;
        // %06d of -42 has fill 3 and at 1, giving -00042. %#08x of 31 has the body 0x1f, fill 4
        // and at 2, giving 0x00001f.
        return body.left(at) + QString(fill, u'0') + body.mid(at);
    }
    return QString(fill, u' ') + body;
}

// Splits the argument into a sign and an unsigned magnitude, so the digits are made the same way
// for each size. Precision zeros, prefix and width are then added in that order.
QString formatInteger(const PrintfArg &arg, QChar conv, const Spec &spec)
{
    std::int64_t raw = arg.integer();
    const bool isSigned = conv == u'd' || conv == u'i';
    std::uint64_t magnitude = 0;
    bool negative = false;
    // A narrower size reads only the low bits of the argument, as the C runtime does.
    if (spec.bits == 16) {
        if (isSigned) {
            const auto v = static_cast<std::int16_t>(raw);
            negative = v < 0;
            // Widened before it is negated, because 32768 does not fit in 16 bits. With %hd, 65535
            // is read as -1, and 70000 keeps only its low bits and prints 4464.
            magnitude = negative ? std::uint64_t(-std::int64_t(v)) : std::uint64_t(v);
        } else {
            magnitude = static_cast<std::uint16_t>(raw);
        }
    } else if (spec.bits == 32) {
        if (isSigned) {
            const auto v = static_cast<std::int32_t>(raw);
            negative = v < 0;
            magnitude = negative ? std::uint64_t(-std::int64_t(v)) : std::uint64_t(v);
        } else {
            // An argument of -1 prints 4294967295 with %u.
            magnitude = static_cast<std::uint32_t>(raw);
        }
    } else {
        if (isSigned) {
            negative = raw < 0;
            // Subtracting in unsigned arithmetic also works for -2^63, whose negation would
            // overflow a signed 64-bit integer.
            magnitude = negative ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
        } else {
            magnitude = static_cast<std::uint64_t>(raw);
        }
    }

    int base = 10;
    if (conv == u'x' || conv == u'X')
        base = 16;
    else if (conv == u'o')
        base = 8;
    QString digits = QString::number(magnitude, base);
    if (conv == u'X')
        digits = digits.toUpper();
    // Precision is the least number of digits: %.5d of 42 gives 00042. A precision of 0 prints no
    // digits at all for the value 0.
    if (spec.precision >= 0) {
        if (spec.precision == 0 && magnitude == 0)
            digits.clear();
        else if (digits.size() < spec.precision)
            digits = QString(spec.precision - digits.size(), u'0') + digits;
    }
    QString prefix;
    if (isSigned) {
        if (negative)
            prefix = QStringLiteral("-");
        else if (spec.plus)
            prefix = QStringLiteral("+");
        else if (spec.space)
            prefix = QStringLiteral(" ");
    }
    // A zero value gets no 0x prefix, as in C. For octal, a leading 0 already supplied by the
    // precision is not doubled.
    if (spec.alt && magnitude != 0) {
        if (conv == u'x')
            prefix += QStringLiteral("0x");
        else if (conv == u'X')
            prefix += QStringLiteral("0X");
        else if (conv == u'o' && !digits.startsWith(u'0'))
            digits.prepend(u'0');
    }
    Spec padSpec = spec;
    if (spec.precision >= 0)
        padSpec.zero = false; // a precision turns the 0 flag off for integers
    // %+08.3d of 5 makes the digits 005 and the prefix +, then pads with four spaces, not zeros.
    return pad(prefix + digits, padSpec, true);
}

// snprintf makes the sign, digits and exponent. The width is left out of its format because the
// exponent may still grow below, and padding must count the final length.
QString formatReal(double value, QChar conv, const Spec &spec)
{
    if (std::isnan(value) || std::isinf(value)) {
        QString s = std::isnan(value) ? QStringLiteral("nan") : QStringLiteral("inf");
        if (std::isinf(value) && value < 0)
            s.prepend(u'-');
        Spec padSpec = spec;
        // Zero fill is turned off so that these words are padded with spaces.
        padSpec.zero = false;
        return pad(s, padSpec, false);
    }
    // Build a narrow C format for the number itself; width is applied here.
    std::string f = "%";
    if (spec.plus) f += '+';
    if (spec.space) f += ' ';
    if (spec.alt) f += '#';
    if (spec.precision >= 0) f += '.' + std::to_string(spec.precision);
    f += static_cast<char>(conv.unicode());
    // Up to 309 integer digits and the clamped precision: sized by a first pass.
    const int length = std::snprintf(nullptr, 0, f.c_str(), value);
    // The first pass returns the length without the terminator, hence the + 1. A negative return,
    // which means an error, leaves an empty string.
    std::string buffer(size_t(std::max(length, 0)) + 1, '\0');
    std::snprintf(buffer.data(), buffer.size(), f.c_str(), value);
    QString s = QString::fromLatin1(buffer.c_str());
    if (conv == u'e' || conv == u'E' || conv == u'g' || conv == u'G') {
        // The Windows runtime writes at least three exponent digits.
        const int e = int(s.indexOf(conv == u'e' || conv == u'g' ? u'e' : u'E'));
        if (e >= 0 && e + 2 < s.size()) {
            const QString expDigits = s.mid(e + 2);
            if (expDigits.size() < 3)
                s = s.left(e + 2) + QString(3 - expDigits.size(), u'0') + expDigits;
        }
    }
    return pad(s, spec, true);
}

} // namespace

QString winFormatList(QStringView format, std::initializer_list<PrintfArg> args)
{
    QString out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    // Gives the next argument, or nullptr once the list is used up. A missing * argument counts as
    // 0, while a missing value ends the formatting.
    const auto takeArg = [&]() -> const PrintfArg * {
        if (next == args.end())
            return nullptr;
        return &*next++;
    };

    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 >= n)
            break; // a lone % at the end prints nothing
        qsizetype j = i + 1;
        if (format[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        Spec spec;
        // Flags may come in any order and repeat. A 0 here is always a flag, so %05d sets zero and
        // leaves 5 as the width.
        for (; j < n; ++j) {
            const QChar f = format[j];
            if (f == u'-') spec.left = true;
            else if (f == u'+') spec.plus = true;
            else if (f == u' ') spec.space = true;
            else if (f == u'#') spec.alt = true;
            else if (f == u'0') spec.zero = true;
            else break;
        }
        if (j < n && format[j] == u'*') {
            const PrintfArg *a = takeArg();
            // The argument is read as a 32-bit int, as the runtime does.
            std::int64_t w = a ? std::int32_t(a->integer()) : 0;
            // A negative * width means left alignment with its absolute value. w has 64 bits, so
            // negating -2^31 does not overflow.
            if (w < 0) {
                spec.left = true;
                w = -w;
            }
            spec.width = clampField(w);
            ++j;
        } else {
            spec.width = j < n && format[j].isDigit() ? readField(format, j) : -1;
        }
        if (j < n && format[j] == u'.') {
            ++j;
            if (j < n && format[j] == u'*') {
                const PrintfArg *a = takeArg();
                const std::int32_t p = a ? std::int32_t(a->integer()) : 0;
                // A negative * precision counts as not given.
                spec.precision = p < 0 ? -1 : clampField(p);
                ++j;
            } else {
                // A dot with no digits after it reads as 0, so %.f prints no decimals.
                spec.precision = readField(format, j);
            }
        }
        // Size prefixes: h, l, ll, I64, I32, I, w, L, z, j, t.
        bool hPrefix = false;
        bool wPrefix = false;
        // Prefixes may follow one another, and the last one that sets a size decides it. A single
        // l keeps 32 bits because long has 32 bits on Windows. I64 and I32 must be tested before
        // the bare I, or the 6 or 3 would be taken for the conversion.
        while (j < n) {
            const QChar s = format[j];
            if (s == u'h') { spec.bits = 16; hPrefix = true; ++j; }
            else if (s == u'l') {
                if (j + 1 < n && format[j + 1] == u'l') { spec.bits = 64; j += 2; }
                else { spec.bits = 32; wPrefix = true; ++j; }
            }
            else if (s == u'w') { wPrefix = true; ++j; }
            else if (s == u'I' && format.mid(j, 3) == u"I64") { spec.bits = 64; j += 3; }
            else if (s == u'I' && format.mid(j, 3) == u"I32") { spec.bits = 32; j += 3; }
            else if (s == u'I' || s == u'z' || s == u'j' || s == u't') { spec.bits = 64; ++j; }
            else if (s == u'L') { ++j; }
            else break;
        }
        // The format ended inside a specification, which then prints nothing.
        if (j >= n)
            break;
        const QChar conv = format[j];
        // The loop's ++i then goes on just after the conversion character.
        i = j;
        const PrintfArg *arg = nullptr;
        switch (conv.unicode()) {
        case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
            if (!(arg = takeArg())) return out;
            out += formatInteger(*arg, conv, spec);
            break;
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
            if (!(arg = takeArg())) return out;
            // F can share f because the two differ in C only in the case of inf and nan, which
            // formatReal writes itself.
            out += formatReal(arg->real(), conv == u'F' ? QChar(u'f') : conv, spec);
            break;
        case u'c': case u'C': {
            if (!(arg = takeArg())) return out;
            QString ch;
            // A text gives its first character, or nothing when empty. A number is masked to one
            // byte for %hc and a plain %C, otherwise to 16 bits: 0x0141 prints A with %hc and the
            // character U+0141 with %c.
            if (arg->kind() == PrintfArg::Kind::Text)
                ch = arg->text().left(1);
            else
                ch = QChar(char16_t(arg->integer() & ((conv == u'C' && !wPrefix) || hPrefix ? 0xFF : 0xFFFF)));
            out += pad(ch, spec, false);
            break;
        }
        case u's': case u'S': case u'Z': {
            if (!(arg = takeArg())) return out;
            QString text;
            if (arg->kind() == PrintfArg::Kind::Text)
                text = arg->isNullText() ? QStringLiteral("(null)") : arg->text();
            else if (arg->kind() == PrintfArg::Kind::Pointer && arg->integer() == 0)
                text = QStringLiteral("(null)");
            else
                text = QString::number(arg->integer());
            // The cut comes after the replacement text is chosen, so %.3s of a null text prints
            // (nu.
            if (spec.precision >= 0)
                text.truncate(spec.precision);
            out += pad(text, spec, false);
            break;
        }
        case u'p': {
            if (!(arg = takeArg())) return out;
            // The number itself is zero-filled to 16 digits, so 0x1234 gives 0000000000001234; a
            // larger width adds spaces.
            out += pad(QStringLiteral("%1").arg(static_cast<std::uint64_t>(arg->integer()), 16, 16, QChar(u'0')).toUpper(),
                       spec, false);
            break;
        }
        case u'n':
            break; // never writes through a pointer
        default:
            // An unknown conversion prints itself, as the runtime's legacy mode did.
            out += conv;
            break;
        }
    }
    return out;
}
