/*
 * Turns the serial number words into text, highest byte first: a first word of 0x41420000 gives
 * "AB".
 */
#include "LaserRecords.h"

#include "platform/win/AnsiCodePage.h"

#include <QByteArray>

QString laserSerialText(const std::array<int32_t, LaserItems::SerialInts> &words)
{
    QByteArray bytes;
    for (int32_t word : words) {
        const auto value = static_cast<uint32_t>(word);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(static_cast<char>((value >> shift) & 0xFF));
    }
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    // Bytes the code page cannot convert are still shown, one character each.
    return AnsiCodePage::toUnicode(bytes).value_or(QString::fromLatin1(bytes));
}
