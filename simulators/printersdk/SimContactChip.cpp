/*
 * Answers one APDU at a time from a 256-byte buffer, a PIN, a verified flag and a challenge
 * counter. The instruction byte alone picks the command; the class byte is not looked at. An
 * update succeeds only after a matching VERIFY, while reads need none.
 */
#include "SimContactChip.h"

namespace {

constexpr int kFileSize = 256;

uint8_t byteAt(const QByteArray &bytes, int index)
{
    return index < bytes.size() ? uint8_t(bytes[index]) : 0;
}

const QByteArray kOk = QByteArray::fromHex("9000");

} // namespace

SimContactChip::SimContactChip(QByteArray answerToReset, QByteArray pin)
    : m_atr(std::move(answerToReset))
    , m_pin(std::move(pin))
    , m_file(kFileSize, '\0')
{
}

QByteArray SimContactChip::transmit(const QByteArray &apdu)
{
    if (apdu.size() < 4)
        return QByteArray::fromHex("6700");
    const uint8_t ins = byteAt(apdu, 1);
    const int offset = (byteAt(apdu, 2) << 8) | byteAt(apdu, 3);
    // A five-byte APDU ends in an expected length, not a data length, so lc stays 0 for it.
    const int lc = apdu.size() > 5 ? byteAt(apdu, 4) : 0;
    const QByteArray data = apdu.mid(5, lc);
    if (apdu.size() > 5 && data.size() != lc)
        return QByteArray::fromHex("6700");
    switch (ins) {
    case 0xA4: // SELECT
        return kOk;
    case 0x84: { // GET CHALLENGE
        QByteArray challenge;
        // The counter runs on across calls: a new chip's first two bytes are 37 and 2 * 37 + 11 =
        // 85.
        for (int i = 0; i < qMax<int>(byteAt(apdu, 4), 1); ++i)
            challenge.append(char((++m_challenges * 37 + i * 11) & 0xFF));
        return challenge + kOk;
    }
    case 0xB0: { // READ BINARY
        // A length byte of 0 asks for 256 bytes, which fits only at offset 0.
        const int length = apdu.size() == 5 ? (byteAt(apdu, 4) ? byteAt(apdu, 4) : 256) : 0;
        if (offset + length > kFileSize)
            return QByteArray::fromHex("6B00");
        return m_file.mid(offset, length) + kOk;
    }
    case 0xD6: // UPDATE BINARY, after VERIFY
        if (!m_verified)
            return QByteArray::fromHex("6982");
        if (offset + data.size() > kFileSize)
            return QByteArray::fromHex("6B00");
        m_file.replace(offset, data.size(), data);
        return kOk;
    case 0x20: // VERIFY
        // A wrong PIN also withdraws an earlier verification.
        m_verified = data == m_pin;
        return m_verified ? kOk : QByteArray::fromHex("63C2");
    case 0x24: // CHANGE REFERENCE DATA: old PIN followed by the new one
        if (!data.startsWith(m_pin))
            return QByteArray::fromHex("63C2");
        m_pin = data.mid(m_pin.size());
        return kOk;
    }
    return QByteArray::fromHex("6D00");
}
