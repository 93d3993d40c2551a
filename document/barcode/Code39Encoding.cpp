// Code 39 and Code 39 full ASCII.

#include "document/barcode/LinearEncoder.h"
#include "document/barcode/LinearTables.h"

namespace {

// A null result is read in two ways: code39() drops the character, code39Char() draws a space for
// it.
const char *code39Widths(QChar c)
{
    for (const auto &entry : LinearTables::Code39) {
        if (QChar::fromLatin1(entry.character) == c)
            return entry.widths;
    }
    return nullptr;
}

LinearChar code39Char(QChar c)
{
    const char *widths = code39Widths(c);
    // A character outside the table is drawn as a space.
    return LinearChar{QByteArray(widths ? widths : code39Widths(QLatin1Char(' ')))};
}

constexpr int MaxCode39Characters = 127;

} // namespace

namespace LinearEncoder {

// Letters are raised to upper case and characters outside the table dropped, so "ab#*cd" is first
// "AB*CD" and ends up as "*AB*".
Result<LinearCode> code39(const QString &data)
{
    QString kept;
    for (QChar c : data.toUpper()) {
        if (code39Widths(c))
            kept.append(c);
    }
    // The cut comes before the asterisks are added, so the finished text can reach 129 characters.
    kept.truncate(MaxCode39Characters);
    if (kept.isEmpty())
        return Result<LinearCode>::failure(QStringLiteral("No Code 39 characters in the data"));
    // The data ends at its first asterisk; text that starts with one is taken as the
    // operator wrote it, start and stop included.
    if (kept.front() != QLatin1Char('*'))
        kept = QLatin1Char('*') + kept.section(QLatin1Char('*'), 0, 0) + QLatin1Char('*');

    LinearCode code;
    code.family = LinearFamily::Code39;
    code.text = kept;
    for (int i = 0; i < kept.size(); ++i) {
        code.chars.append(code39Char(kept[i]));
        code.cells.append(TextCell{i, 0, 1});
    }
    return code;
}

// Case is kept, since full ASCII writes a lower-case letter as two Code 39 characters. Text and
// symbol characters then no longer match one to one, so no cells are filled and centreText leaves
// the placing to LinearLayout::layout().
Result<LinearCode> code39Extended(const QString &data)
{
    QString wrapped = data;
    if (!(data.size() >= 2 && data.front() == QLatin1Char('*') && data.back() == QLatin1Char('*')))
        wrapped = QLatin1Char('*') + data + QLatin1Char('*');
    QString text;
    for (QChar c : wrapped) {
        // Codes from 128 up are dropped because the code is the index into Code39FullAscii below.
        if (c.unicode() < 128)
            text.append(c);
    }
    if (text.size() > MaxTextLength)
        return Result<LinearCode>::failure(QStringLiteral("Code 39 data too long"));

    LinearCode code;
    code.family = LinearFamily::Code39;
    code.text = text;
    code.centreText = true;
    for (int i = 0; i < text.size(); ++i) {
        // The outer two are asterisks after the wrapping above and go out as plain start and stop;
        // an asterisk between them is data and goes through the table.
        const bool startOrStop = i == 0 || i == text.size() - 1;
        if (startOrStop) {
            code.chars.append(code39Char(QLatin1Char('*')));
            continue;
        }
        for (const char *p = LinearTables::Code39FullAscii[text[i].unicode()]; *p; ++p)
            code.chars.append(code39Char(QChar::fromLatin1(*p)));
    }
    return code;
}

} // namespace LinearEncoder
