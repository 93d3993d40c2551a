/*
 * Writes a command as two characters per byte, keeping the first five bytes readable when the
 * leading two mark it as secret; bytes missing from a short command read as zero in that test.
 */
#include "SimApduText.h"

namespace SimApduText {

QString masked(const QByteArray &command)
{
    int secretFrom = int(command.size());
    const auto byteAt = [&](int i) { return i < command.size() ? uint8_t(command[i]) : uint8_t(0); };
    const bool loadKey = byteAt(0) == 0xFF && byteAt(1) == 0x82;
    const bool pinCommand = byteAt(0) != 0xFF && (byteAt(1) == 0x20 || byteAt(1) == 0x24);
    if (loadKey || pinCommand)
        secretFrom = 5;
    QString text;
    for (int i = 0; i < command.size(); ++i)
        text += i >= secretFrom ? QStringLiteral("**") : QStringLiteral("%1").arg(byteAt(i), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

} // namespace SimApduText
