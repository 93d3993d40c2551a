/*
 * Turns chip command bytes into hex text and hides the secret part by splitting each command at
 * one index: bytes before it are printed, bytes from it on become asterisks.
 */
#include "ApduText.h"

#include <QStringList>

namespace ApduText {

int secretStart(const QByteArray &command)
{
    // Reading past the end gives 0, so a command shorter than two bytes is still classified within
    // bounds.
    const auto byteAt = [&](int i) { return i < command.size() ? uint8_t(command[i]) : uint8_t(0); };
    const bool loadKey = byteAt(0) == 0xFF && byteAt(1) == 0x82;
    const bool pinCommand = byteAt(0) != 0xFF && (byteAt(1) == 0x20 || byteAt(1) == 0x24);
    // The minimum keeps the index inside the command: a four-byte FF 82 command gives 4, leaving
    // nothing to mask.
    return loadKey || pinCommand ? qMin<int>(5, int(command.size())) : int(command.size());
}

QString hex(const QByteArray &bytes, const QString &separator)
{
    QStringList parts;
    for (char byte : bytes)
        parts.append(QStringLiteral("%1").arg(uint8_t(byte), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(separator);
}

QString masked(const QByteArray &command, const QString &separator)
{
    const int secret = secretStart(command);
    QString text = hex(command.left(secret), separator);
    for (int i = secret; i < command.size(); ++i) {
        if (!text.isEmpty())
            text += separator;
        text += QStringLiteral("**");
    }
    return text;
}

} // namespace ApduText
