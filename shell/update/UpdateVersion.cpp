/*
 * Turns version texts into four integers and back, so that versions are compared by number and not
 * by spelling.
 */
#include "UpdateVersion.h"

#include <QRegularExpression>

std::optional<UpdateVersionNumbers> ParseUpdateVersion(const QString &text)
{
    // Nine digits at most keep each number, up to 999999999, within int.
    static const QRegularExpression pattern(QStringLiteral("^v(\\d{1,9})\\.(\\d{1,9})\\.(\\d{1,9})\\.(\\d{1,9})$"));
    QString line = text;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    UpdateVersionNumbers numbers{};
    for (int i = 0; i < 4; ++i)
        numbers[size_t(i)] = match.captured(i + 1).toInt();
    return numbers;
}

QString UpdateVersionText(const std::uint16_t numbers[4])
{
    return QStringLiteral("v%1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
}

bool IsNewerVersion(const QString &latest, const QString &current)
{
    const std::optional<UpdateVersionNumbers> l = ParseUpdateVersion(latest);
    const std::optional<UpdateVersionNumbers> c = ParseUpdateVersion(current);
    if (!l || !c)
        return false;
    return *l > *c;
}
