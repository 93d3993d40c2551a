// Code 128 in a fixed code set, and EAN-128 with its application identifiers.

#include "document/barcode/LinearEncoder.h"
#include "document/barcode/LinearTables.h"

#include <algorithm>

namespace {

namespace Value {
constexpr int Shift = 98;
constexpr int ShiftToC = 99;
constexpr int ShiftToB = 100;
constexpr int ShiftToA = 101;
constexpr int Fnc1 = 102;
constexpr int StartA = 103;
constexpr int StartB = 104;
constexpr int StartC = 105;
constexpr int Stop = 106;
} // namespace Value

LinearChar charOf(int value)
{
    LinearChar c{QByteArray(LinearTables::Code128[value])};
    c.value = value;
    return c;
}

// Start, values, check and stop. The check is the weighted sum mod 103.
LinearCode assemble(int start, const QVector<int> &values)
{
    LinearCode code;
    code.family = LinearFamily::Code128;
    code.chars.append(charOf(start));
    int sum = start;
    for (int i = 0; i < values.size(); ++i) {
        sum += (i + 1) * values[i];
        code.chars.append(charOf(values[i]));
    }
    code.chars.append(charOf(sum % 103));
    code.chars.append(charOf(Value::Stop));
    return code;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

enum class CodeSet { A, B, C };

// The set a run of characters asks for: B with a lower-case letter, C for digits only,
// A otherwise.
CodeSet classOf(QStringView run)
{
    if (std::any_of(run.begin(), run.end(), [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }))
        return CodeSet::B;
    if (!run.isEmpty() && std::all_of(run.begin(), run.end(), isDigit))
        return CodeSet::C;
    return CodeSet::A;
}

// The value of one character in set A or B; -1 when the set has no such character.
int valueIn(CodeSet set, QChar c)
{
    const int code = c.unicode();
    if (set == CodeSet::A) {
        if (code >= 32 && code < 96)
            return code - 32;
        if (code < 32)
            return code + 64;
        return -1;
    }
    return code >= 32 && code < 128 ? code - 32 : -1;
}

int switchValue(CodeSet to)
{
    return to == CodeSet::A ? Value::ShiftToA : to == CodeSet::B ? Value::ShiftToB : Value::ShiftToC;
}

struct Ean128Group
{
    QString ai;
    QString value;
};

// "(" AI ")" value, repeated; each value runs to the next "(" or the end.
std::optional<QVector<Ean128Group>> parseGroups(const QString &data)
{
    if (!data.contains(QLatin1Char('(')) || !data.contains(QLatin1Char(')')))
        return std::nullopt;
    // Text before the first identifier has no group to belong to.
    if (!data.startsWith(QLatin1Char('(')))
        return std::nullopt;
    QVector<Ean128Group> groups;
    int i = 0;
    while (i < data.size()) {
        const int close = data.indexOf(QLatin1Char(')'), i + 1);
        const int nextOpen = data.indexOf(QLatin1Char('('), i + 1);
        if (close < 0 || (nextOpen >= 0 && nextOpen < close) || close - i - 1 < 1)
            return std::nullopt;
        Ean128Group group;
        group.ai = data.mid(i + 1, close - i - 1);
        const int end = nextOpen < 0 ? int(data.size()) : nextOpen;
        group.value = data.mid(close + 1, end - close - 1);
        groups.append(group);
        i = end;
    }
    return groups;
}

} // namespace

namespace LinearEncoder {

Result<LinearCode> code128(const QString &data, char set)
{
    QVector<int> values;
    QVector<TextCell> cells;
    LinearCode code;
    int start = Value::StartB;
    if (set == 'C') {
        start = Value::StartC;
        if (data.isEmpty() || !std::all_of(data.begin(), data.end(), isDigit))
            return Result<LinearCode>::failure(QStringLiteral("Code 128 set C takes digits only"));
        if (data.size() > MaxTextLength)
            return Result<LinearCode>::failure(QStringLiteral("Code 128 data too long"));
        for (int i = 0; i + 1 < data.size(); i += 2) {
            values.append((data[i].unicode() - '0') * 10 + data[i + 1].unicode() - '0');
            cells.append(TextCell{int(values.size()), 0, 0.5});
            cells.append(TextCell{int(values.size()), 0.5, 0.5});
        }
        // An odd last digit goes out after a switch to set B, so the bars say what the
        // text under them says.
        if (data.size() % 2) {
            values.append(Value::ShiftToB);
            values.append(valueIn(CodeSet::B, data.back()));
            cells.append(TextCell{int(values.size()), 0, 1});
        }
        code = assemble(start, values);
        code.text = data;
    } else {
        const CodeSet codeSet = set == 'A' ? CodeSet::A : CodeSet::B;
        start = codeSet == CodeSet::A ? Value::StartA : Value::StartB;
        const QString text = codeSet == CodeSet::A ? data.toUpper() : data;
        if (text.isEmpty() || text.size() + 1 > MaxTextLength)
            return Result<LinearCode>::failure(QStringLiteral("Code 128 data empty or too long"));
        for (QChar c : text) {
            // Codes from 128 up would stand for function, start or stop characters.
            if (c.unicode() < 32 || c.unicode() >= 128)
                return Result<LinearCode>::failure(QStringLiteral("Code 128 has no symbol for U+%1")
                                                       .arg(c.unicode(), 4, 16, QLatin1Char('0')));
            // Set A's values from 64 up are control characters: "`", "{" to "~" and DEL
            // go out as their set B value behind a Shift, so the bars carry what was typed.
            if (codeSet == CodeSet::A && valueIn(CodeSet::A, c) < 0)
                values.append(Value::Shift);
            values.append(c.unicode() - 32);
            cells.append(TextCell{int(values.size()), 0, 1});
        }
        if (values.size() + 1 > MaxTextLength)
            return Result<LinearCode>::failure(QStringLiteral("Code 128 data empty or too long"));
        code = assemble(start, values);
        // The text ends with the check character.
        code.text = text + QChar(code.chars[code.chars.size() - 2].value + 32);
        cells.append(TextCell{int(values.size()) + 1, 0, 1});
    }
    code.cells = cells;
    return code;
}

Result<LinearCode> ean128(const QString &data)
{
    const auto groups = parseGroups(data);
    if (!groups)
        return Result<LinearCode>::failure(QStringLiteral("EAN-128 data needs (AI) groups"));

    const Ean128Group &first = groups->front();
    const QString firstRun = first.ai.size() % 2 ? first.ai.left(3) + first.value.left(1) : first.ai;
    CodeSet current = classOf(firstRun);
    const int start = current == CodeSet::A ? Value::StartA : current == CodeSet::B ? Value::StartB : Value::StartC;

    QVector<int> values;
    const auto append = [&](CodeSet set, QChar c) {
        const int value = valueIn(set, c);
        values.append(value);
        return value >= 0;
    };
    const auto switchTo = [&](CodeSet to) {
        values.append(switchValue(to));
        current = to;
    };
    const Result<LinearCode> refused = Result<LinearCode>::failure(QStringLiteral("EAN-128 data has characters Code 128 cannot carry"));

    for (const Ean128Group &group : *groups) {
        values.append(Value::Fnc1);
        const QString run = group.ai + group.value;
        int i = 0;
        for (; i + 1 < run.size(); i += 2) {
            const QStringView pair = QStringView(run).mid(i, 2);
            const CodeSet pairClass = classOf(pair);
            if (current == CodeSet::C) {
                if (pairClass == CodeSet::C) {
                    values.append((pair[0].unicode() - '0') * 10 + pair[1].unicode() - '0');
                    continue;
                }
                switchTo(pairClass);
            } else if (pairClass == CodeSet::C) {
                switchTo(CodeSet::C);
                values.append((pair[0].unicode() - '0') * 10 + pair[1].unicode() - '0');
                continue;
            } else if (pairClass != current) {
                switchTo(pairClass);
            }
            if (!append(current, pair[0]) || !append(current, pair[1]))
                return refused;
        }
        if (i < run.size()) {
            // A lone last character goes out in set A or B.
            const QChar c = run[i];
            const CodeSet charClass = classOf(QStringView(&c, 1));
            if (current == CodeSet::C)
                switchTo(charClass == CodeSet::B ? CodeSet::B : CodeSet::A);
            else if (charClass != CodeSet::C && charClass != current)
                switchTo(charClass);
            if (!append(current, c))
                return refused;
        }
        if (values.size() + 3 > MaxEan128Length)
            return Result<LinearCode>::failure(QStringLiteral("EAN-128 data too long"));
    }

    LinearCode code = assemble(start, values);
    code.text = data;
    code.spreadText = true;
    return code;
}

} // namespace LinearEncoder
