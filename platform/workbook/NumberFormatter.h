#pragma once

// Formats a number by a spreadsheet number-format code, in the 1900 date system:
// sections chosen by sign or condition, literals and escapes, digit placeholders,
// thousands and scaling commas, percent, exponent, fractions, every date and time
// token with AM/PM and elapsed time, Japanese era dates. Colours change no text; a
// locale prefix names the language of era codes and of the AM/PM words.

#include "platform/workbook/NumberFormatCode.h"

#include <QString>
#include <QStringView>

#include <memory>

class NumberFormatter
{
public:
    explicit NumberFormatter(QStringView code);

    // The number as the code shows it.
    QString format(double value) const;
    // A text value through the code's text section (@); unchanged when it has none.
    QString formatText(const QString &text) const;

    // The compiled form of a code. Each distinct code text is parsed once and kept in a
    // small cache of the calling thread, so cells sharing a code share its parse and
    // threads never wait on each other.
    static std::shared_ptr<const NumberFormatter> compiled(const QString &code);
    static QString format(const QString &code, double value) { return compiled(code)->format(value); }
    static QString format(QStringView code, double value) { return format(code.toString(), value); }
    // The "General" form, shown for the General code and for numbers without a format:
    // at most eleven characters besides the sign, no trailing zeros, scientific with an
    // upper-case E only when the plain form cannot show the number or shows fewer of
    // its digits (1000000, 0.00001, 1.23457E+19, 1E-10).
    static QString general(double value);

private:
    NumberFormatCode m_code;
};
