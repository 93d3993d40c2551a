// Codabar.

#include "document/barcode/LinearEncoder.h"
#include "document/barcode/LinearTables.h"

namespace {

// Used for an end whose option adds no letter, so a typed A to D can stay as start or stop.
const QString &withLetters()
{
    static const QString set = QStringLiteral("0123456789ABCD-$:/.+");
    return set;
}

const QString &withoutLetters()
{
    static const QString set = QStringLiteral("0123456789-$:/.+");
    return set;
}

QString filtered(QChar c, const QString &allowed)
{
    return allowed.contains(c) ? QString(c) : QString();
}

// Options 1 to 4 give A to D, so 3 gives C; codabar() checks that range before it calls.
QString letterOf(int option)
{
    return QString(QChar(u'A' + option - 1));
}

const char *codabarWidths(QChar c)
{
    for (const auto &entry : LinearTables::Codabar) {
        if (QChar::fromLatin1(entry.character) == c)
            return entry.widths;
    }
    return nullptr;
}

} // namespace

namespace LinearEncoder {

// The two ends go through end(), and the characters between them are cut down to data characters,
// so a letter A to D can stand only at the ends. Data "A123B" with options 3 and 4 becomes
// "C123D"; "12345" with options 1 and 2 becomes "A12345B".
Result<LinearCode> codabar(const QString &data, int startOption, int stopOption)
{
    const QString upper = data.toUpper();
    // Two places are held back for the letters end() may add. The size is taken after toUpper(),
    // which can lengthen a text.
    if (upper.isEmpty() || upper.size() > MaxTextLength - 2)
        return Result<LinearCode>::failure(QStringLiteral("Codabar data empty or too long"));
    // The list options replace the start or stop by a letter; the character given there
    // is then kept as data. Other option values keep the character as typed.
    const auto end = [](QChar c, int option, bool isStart) {
        if (option < 1 || option > 4)
            return filtered(c, withLetters());
        return isStart ? letterOf(option) + filtered(c, withoutLetters())
                       : filtered(c, withoutLetters()) + letterOf(option);
    };
    QString symbol = end(upper.front(), startOption, true);
    QString middle;
    for (int i = 1; i + 1 < upper.size(); ++i)
        middle += filtered(upper[i], withoutLetters());
    symbol += middle;
    if (upper.size() > 1)
        symbol += end(upper.back(), stopOption, false);
    // Options outside 1 to 4 add no letter, so data such as "XYZ" leaves nothing to draw.
    if (symbol.isEmpty())
        return Result<LinearCode>::failure(QStringLiteral("No Codabar characters in the data"));

    LinearCode code;
    code.family = LinearFamily::Codabar;
    code.text = symbol;
    for (int i = 0; i < symbol.size(); ++i) {
        code.chars.append(LinearChar{QByteArray(codabarWidths(symbol[i]))});
        code.cells.append(TextCell{i, 0, 1});
    }
    return code;
}

} // namespace LinearEncoder
