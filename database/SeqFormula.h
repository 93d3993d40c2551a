#pragma once

// Sequence formulas: =SEQ("<prefix>%05d<suffix>", start, end, step) numbers the cards
// of a print run. The format is never handed to a printf-style function: it is parsed
// into a prefix, one integer conversion and a suffix, and formatted by our own code.

#include <QString>

#include <optional>

struct SeqFormula
{
    QString format;
    int start = 0;
    int end = 0;
    int step = 0;

    bool operator==(const SeqFormula &other) const = default;
};

namespace SeqFormulas {

// The widest conversion we format; wider ones are cut to it.
constexpr int kMaxWidth = 64;

// The formula in the text, or nothing when it is not a valid sequence formula (the
// caller then treats the text as a plain value).
std::optional<SeqFormula> parse(const QString &text);

// The value through the format, cut to capacity - 1 characters. A format that is not
// a prefix, one %[0 -+][width]d conversion and a suffix is copied as it stands.
QString format(const QString &format, int value, int capacity = 1024);

// The formula's first value as the record preview shows it; the text itself when it
// is not a valid formula.
QString previewValue(const QString &text);

// The formula text the sequence dialog builds.
QString build(const QString &prefix, int width, bool zeroPadded, const QString &suffix, int start, int end,
              int step);

} // namespace SeqFormulas
