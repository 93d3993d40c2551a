/*
 * Expands a symbol's element widths into a string of bar and space modules and collects the values
 * its characters carry.
 */
#include "document/barcode/LinearCode.h"

QByteArray LinearCode::modules() const
{
    const bool gaps = family == LinearFamily::Code39 || family == LinearFamily::Codabar;
    QByteArray out;
    for (int i = 0; i < chars.size(); ++i) {
        bool bar = chars[i].firstIsBar;
        for (char w : chars[i].widths) {
            out.append(QByteArray(w - '0', bar ? '1' : '0'));
            bar = !bar;
        }
        // No gap follows the last character, so the string ends with that character's own element.
        if (gaps && i + 1 < chars.size())
            out.append('0');
    }
    return out;
}

QVector<int> LinearCode::values() const
{
    QVector<int> out;
    for (const LinearChar &c : chars)
        out.append(c.value);
    return out;
}
