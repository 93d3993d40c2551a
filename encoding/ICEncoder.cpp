/*
 * Runs the chip part of a job: the input commands go out in list order through the transceive
 * callback, then the answer-to-reset is read once and appended to the job's results for the
 * outputs. A failing input ends the run, so later commands are not sent and no output is read. The
 * SDK tables serve only the answer-to-reset. The encoder keeps plain pointers to the job and
 * tables and frees none of them, so they must outlive it.
 */
#include "ICEncoder.h"

#include "HexText.h"

#include "foundation/ProgramLog.h"
#include "simulators/printersdk/ApduText.h"
#include "printer/VantaComm2Table.h"
#include "printer/VantaComm60Table.h"

#include <array>

namespace {

constexpr int kBufferSize = 300;
constexpr int kTransmitType = 2;

// The command as the log shows it: as typed, or masked when it carries a PIN.
QString loggedCommand(const QString &command)
{
    QByteArray bytes;
    // Only text that parses as bytes can be searched for a secret; a secret start below the size
    // means there is something to mask.
    if (HexTextToBytes(command, bytes) && ApduText::secretStart(bytes) < bytes.size())
        return ApduText::masked(bytes, QStringLiteral(" "));
    return command;
}

} // namespace

ICEncoder::ICEncoder(EncodingData *data, VantaComm2Table *comm2, VantaComm60Table *comm60, int deviceType, int slot)
    : m_data(data)
    , m_comm2(comm2)
    , m_comm60(comm60)
    , m_deviceType(deviceType)
    , m_slot(slot)
{
}

ICEncoder::~ICEncoder() = default;

int32_t ICEncoder::TransmitApdu(const QString &command, QString &response)
{
    response.clear();
    QByteArray bytes;
    if (!HexTextToBytes(command, bytes))
        return PLULGIN_F_ENCODING_FAIL;
    if (!m_data->transceive)
        return -1;
    std::array<uint8_t, kBufferSize> buffer{};
    // Goes in as the buffer's capacity and is read afterwards as the answer's size, hence the
    // range check before the bytes are copied.
    int32_t length = kBufferSize;
    const int32_t result = m_data->transceive(m_data->engineHandle, m_slot, int32_t(bytes.size()),
                                              reinterpret_cast<const uint8_t *>(bytes.constData()), &length,
                                              buffer.data());
    if (result != 0)
        return result;
    if (length > kBufferSize || length < 0)
        return PLULGIN_F_ENCODING_FAIL;
    response = ApduText::hex(QByteArray(reinterpret_cast<const char *>(buffer.data()), length), QStringLiteral(" "));
    return 0;
}

int32_t ICEncoder::ReadAtr(QString &text)
{
    text.clear();
    std::array<uint8_t, kBufferSize> buffer{};
    int32_t length = kBufferSize;
    int32_t result = -1;
    // Types 6 and 7 need comm60, the others from 1 to 11 need comm2; another type or a null table
    // leaves the result at -1.
    if ((m_deviceType == 6 || m_deviceType == 7) && m_comm60)
        result = m_comm60->callDevice(m_comm60->m_pfnExIC_GetATR, m_slot, buffer.data(), &length);
    else if (m_deviceType >= 1 && m_deviceType <= 11 && m_deviceType != 6 && m_deviceType != 7 && m_comm2)
        result = m_comm2->callDevice(m_comm2->m_pfnExIC_GetATR, m_slot, buffer.data(), &length);
    if (result != 0 || length <= 0 || length > kBufferSize)
        return -1;
    text = ApduText::hex(QByteArray(reinterpret_cast<const char *>(buffer.data()), length));
    // With two digits a byte these are the last two bytes: 3B009000 becomes 3B00, while 9000 alone
    // becomes empty and counts as a read failure.
    if (text.endsWith(QLatin1String("9000")))
        text.chop(4);
    return text.isEmpty() ? PLULGIN_F_READ_FAIL : 0;
}

int32_t ICEncoder::StartEncoding()
{
    if (!m_data)
        return -1;
    for (const EncField &item : m_data->inputs) {
        QString response;
        const int32_t code = item.type == kTransmitType ? TransmitApdu(item.value, response) : PLULGIN_F_ENCODING_FAIL;
        Utils::EncoderLog(u"ICEncoder::StartEncoding",
                          u"FIELD %s: NAME=%s ENCODING=TRANSMIT VALUE=%s RESPONSE=%s TYPE=%d START=%d END=%d "
                          u"BLOCK_APPLIED=FALSE CODE=%d",
                          code == 0 ? QStringLiteral("SUCCESS") : QStringLiteral("FAIL"), item.name,
                          loggedCommand(item.value), response, item.type, item.startBlock, item.endBlock, code);
        if (code != 0)
            return code;
    }
    if (m_data->outputs.empty())
        return 0;
    const int32_t atrResult = ReadAtr(m_atr);
    int32_t firstFailure = 0;
    for (const EncField &item : m_data->outputs) {
        // One read serves all outputs; an item of another type or with a size below 1 fails alone
        // and the loop goes on.
        const int32_t code = item.type == kTransmitType && item.size >= 1 ? atrResult : PLULGIN_F_ENCODING_FAIL;
        Utils::EncoderLog(u"ICEncoder::StartEncoding",
                          u"FIELD %s: NAME=%s ENCODING=READ UID=TRUE VALUE=%s TYPE=%d START=%d END=%d "
                          u"BLOCK_APPLIED=FALSE CODE=%d",
                          code == 0 ? QStringLiteral("SUCCESS") : QStringLiteral("FAIL"), item.name, m_atr, item.type,
                          item.startBlock, item.endBlock, code);
        if (code == 0)
            m_data->results.append(m_atr);
        else if (firstFailure == 0)
            firstFailure = code;
    }
    // A failed read outranks the failure of a single item.
    return atrResult != 0 ? atrResult : firstFailure;
}
