#pragma once

// Formats a number by a spreadsheet number-format code, in the 1900 date system:
// sections chosen by sign or condition, literals and escapes, digit placeholders,
// thousands and scaling commas, percent, exponent, fractions, every date and time
// token with AM/PM and elapsed time. Colour and locale prefixes change no text.

#include "platform/workbook/NumberFormatCode.h"

#include <QString>
#include <QStringView>

class NumberFormatter
{
public:
    explicit NumberFormatter(QStringView code);

    // The number as the code shows it.
    QString format(double value) const;
    // A text value through the code's text section (@); unchanged when it has none.
    QString formatText(const QString &text) const;

    static QString format(QStringView code, double value) { return NumberFormatter(code).format(value); }
    // The "General" rendering: at most 11 characters, scientific for very large or
    // very small magnitudes.
    static QString general(double value);

private:
    NumberFormatCode m_code;
};
