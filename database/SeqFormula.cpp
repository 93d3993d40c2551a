/*
 * Reads sequence formula text into a format and three numbers, writes numbers through such a
 * format, and builds formula text from its parts. parse and format both rely on splitFormat, so a
 * format that parse accepts is one that format can fill. previewValue chains the two:
 * =SEQ("A%03d", 1, 5, 1) shows as A001. Nothing is kept between calls.
 */
#include "SeqFormula.h"

#include <QStringList>

#include <limits>

namespace SeqFormulas {

namespace {

// One integer conversion of a format and the text around it.
struct Conversion
{
    QString prefix;
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool blankSign = false;
    int width = 0;
    QString suffix;
};

// prefix % [0 - + blank]* digits* d suffix, with no other '%' in the text.
std::optional<Conversion> splitFormat(const QString &text)
{
    const qsizetype percent = text.indexOf(u'%');
    if (percent < 0 || text.indexOf(u'%', percent + 1) >= 0)
        return std::nullopt;
    Conversion c;
    c.prefix = text.left(percent);
    qsizetype i = percent + 1;
    for (; i < text.size(); ++i) {
        const QChar flag = text[i];
        if (flag == u'-')
            c.leftAlign = true;
        else if (flag == u'0')
            c.zeroPad = true;
        else if (flag == u'+')
            c.plusSign = true;
        else if (flag == u' ')
            c.blankSign = true;
        else
            break;
    }
    qint64 width = 0;
    // Held at kMaxWidth + 1, so a long run of digits cannot overflow and still reads as too wide:
    // 64 passes, while 65 and 999 both end as 65 and are refused below.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80; ++i)
        width = std::min<qint64>(width * 10 + (text[i].unicode() - u'0'), kMaxWidth + 1);
    if (i >= text.size() || text[i] != u'd' || width > kMaxWidth)
        return std::nullopt;
    c.width = int(width);
    c.suffix = text.mid(i + 1);
    return c;
}

// A decimal integer at the start of the text as the C library reads one (sign, digits,
// stops at the first other character; no digits gives 0), held to the int range.
int leadingInteger(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    // The cap is one above the largest int, so that -2147483648 can still be reached; without the
    // minus the clamp brings it down to 2147483647.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), qint64(std::numeric_limits<int>::max()) + 1);
    value = negative ? -value : value;
    value = std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return int(value);
}

} // namespace

std::optional<SeqFormula> parse(const QString &input)
{
    const QString text = input.trimmed();
    // The length is tested first, because text[4] must exist.
    if (text.size() <= 6 || text[4] != u'(' || !text.endsWith(u')') || !text.contains(QLatin1String("=SEQ(")))
        return std::nullopt;
    const QString arguments = text.mid(5, text.size() - 6);
    if (arguments.count(u'"') < 2)
        return std::nullopt;
    // The last quote ends the format, so a prefix or suffix may itself hold quotes and commas.
    const qsizetype lastQuote = arguments.lastIndexOf(u'"');
    QString format = arguments.left(lastQuote + 1);
    if (!format.startsWith(u'"') || format.size() < 2)
        return std::nullopt;
    format = format.mid(1, format.size() - 2);
    // The format must be one conversion we can format: "%s", "%n", "%.2d", a lone "%"
    // or a second '%' make the text a plain value.
    if (format.isEmpty() || !splitFormat(format))
        return std::nullopt;

    const QString numbers = arguments.mid(lastQuote + 1);
    const qsizetype comma = numbers.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringList pieces = numbers.mid(comma + 1).split(u',');
    if (pieces.size() < 3)
        return std::nullopt;
    int values[3];
    for (int p = 0; p < 3; ++p) {
        const QString piece = pieces[p].trimmed();
        values[p] = leadingInteger(piece);
        // A -1 counts only when written exactly so: "-1x" is refused, while "5x" reads as 5 and
        // "abc" as 0.
        if (values[p] == -1 && piece != QLatin1String("-1"))
            return std::nullopt;
    }
    const SeqFormula formula{format, values[0], values[1], values[2]};
    // A step of 0, equal ends or a step leading away from the end is refused: 5, 1, -1 stays, 1,
    // 5, -1 does not.
    if (formula.step == 0 || formula.start == formula.end || (formula.start > formula.end && formula.step > 0)
        || (formula.start < formula.end && formula.step < 0))
        return std::nullopt;
    return formula;
}

QString format(const QString &formatText, int value, int capacity)
{
    if (capacity < 1)
        return QString();
    QString out;
    if (const auto c = splitFormat(formatText)) {
        // Widened before qAbs, since the smallest int has no positive counterpart.
        QString digits = QString::number(qAbs(qint64(value)));
        QString sign = value < 0 ? QStringLiteral("-") : c->plusSign ? QStringLiteral("+")
                                                     : c->blankSign ? QStringLiteral(" ")
                                                                    : QString();
        // The sign takes part of the width: -42 through %05d gets two zeros and becomes -0042.
        const qsizetype pad = std::max<qsizetype>(0, c->width - digits.size() - sign.size());
        QString number;
        // Left alignment wins over zero padding, because zeros behind the digits would change the
        // number.
        if (c->leftAlign)
            number = sign + digits + QString(pad, u' ');
        else if (c->zeroPad)
            number = sign + QString(pad, u'0') + digits;
        else
            number = QString(pad, u' ') + sign + digits;
        out = c->prefix + number + c->suffix;
    } else {
        out = formatText;
    }
    out.truncate(capacity - 1);
    return out;
}

QString previewValue(const QString &text)
{
    if (const auto formula = parse(text))
        return format(formula->format, formula->start, 4096);
    return text;
}

QString build(const QString &prefix, int width, bool zeroPadded, const QString &suffix, int start, int end,
              int step)
{
    QString conversion;
    // A width of 1 or less pads nothing, so zeroPadded has no effect then. A width above
    // kMaxWidth, or a '%' in prefix or suffix, gives text that parse refuses.
    if (width <= 1)
        conversion = QStringLiteral("%d");
    else
        conversion = (zeroPadded ? QStringLiteral("%0") : QStringLiteral("%")) + QString::number(width) + u'd';
    const QString separator = QStringLiteral(", ");
    return QStringLiteral("=SEQ(\"") + prefix + conversion + suffix + u'"' + separator + QString::number(start)
           + separator + QString::number(end) + separator + QString::number(step) + u')';
}

} // namespace SeqFormulas
