/*
 * Builds the reader's command packets and takes frames apart again. The builders join their fields
 * big-endian and pass them to RcpFrame::packet(); the checksum is added when the packet is sent.
 * In the other direction RCPdecoder() splits a whole frame into types and payload, and
 * decodeMemoryCommand() reads the payload in the field order of the two memory builders, so a
 * change on one side needs the same change on the other.
 */
#include "RcpCommands.h"

namespace {

// Only the low 16 bits are kept, high byte first: 254 becomes 00 FE. A length must therefore stay
// below 65536.
void put16(RcpCommands::Bytes &bytes, size_t value)
{
    bytes.push_back(uint8_t((value >> 8) & 0xFF));
    bytes.push_back(uint8_t(value & 0xFF));
}

void put32(RcpCommands::Bytes &bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t((value >> shift) & 0xFF));
}

// The start that write and read share: with a 12-byte EPC it takes 4 + 2 + 12 + 1 + 2 = 21 bytes.
RcpCommands::Bytes memoryHead(uint32_t password, const uint8_t *epc, size_t epcLength, uint8_t bank,
                              uint16_t wordOffset)
{
    RcpCommands::Bytes payload;
    put32(payload, password);
    put16(payload, epcLength);
    if (epc)
        payload.insert(payload.end(), epc, epc + epcLength);
    payload.push_back(bank);
    put16(payload, wordOffset);
    return payload;
}

// Reads big-endian numbers and byte runs, refusing to run past the end.
class Reader
{
public:
    explicit Reader(const RcpCommands::Bytes &bytes) : m_bytes(bytes) {}
    bool take(size_t count, const uint8_t **out)
    {
        // Compares with what is left instead of adding to m_at: m_at never passes the size, so the
        // subtraction cannot wrap, while a sum with a huge count could.
        if (m_bytes.size() - m_at < count)
            return false;
        *out = m_bytes.data() + m_at;
        m_at += count;
        return true;
    }
    // For widths up to 4 bytes: 01 2C with width 2 gives 300. When too few bytes are left, the
    // value stays untouched.
    bool number(size_t width, uint32_t *value)
    {
        const uint8_t *bytes = nullptr;
        if (!take(width, &bytes))
            return false;
        *value = 0;
        for (size_t i = 0; i < width; ++i)
            *value = (*value << 8) | bytes[i];
        return true;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    // Only a reference: the bytes must outlive the reader and the pointers that take() hands out.
    const RcpCommands::Bytes &m_bytes;
    size_t m_at = 0;
};

} // namespace

namespace RcpCommands {

Bytes startReadTags(uint8_t maxTags, uint8_t maxTime, uint16_t repeatCycle)
{
    Bytes payload = {maxTags, maxTime};
    put16(payload, repeatCycle);
    return RcpFrame::packet(Command, ReadTags, payload);
}

Bytes RCPstopReadTags()
{
    return RcpFrame::packet(Command, StopReadTags, {});
}

Bytes writeToTagMemory(uint32_t password, const uint8_t *epc, size_t epcLength, uint8_t bank, uint16_t wordOffset,
                       const uint8_t *data, size_t dataLength)
{
    Bytes payload = memoryHead(password, epc, epcLength, bank, wordOffset);
    put16(payload, dataLength);
    if (data)
        payload.insert(payload.end(), data, data + dataLength);
    return RcpFrame::packet(Command, WriteMemory, payload);
}

Bytes readFromTagMemory(uint32_t password, const uint8_t *epc, size_t epcLength, uint8_t bank, uint16_t wordOffset,
                        uint16_t wordCount)
{
    Bytes payload = memoryHead(password, epc, epcLength, bank, wordOffset);
    put16(payload, wordCount);
    return RcpFrame::packet(Command, ReadMemory, payload);
}

std::optional<RCPrsp> RCPdecoder(const uint8_t *frame, size_t length)
{
    if (!frame || length < RcpFrame::Overhead || frame[0] != RcpFrame::Preamble)
        return std::nullopt;
    const size_t payload = (size_t(frame[3]) << 8) | frame[4];
    // The declared length must fit the frame exactly, so a cut frame or one with extra bytes is
    // refused before the payload is copied.
    if (payload + RcpFrame::Overhead != length || frame[5 + payload] != RcpFrame::EndMark)
        return std::nullopt;
    RCPrsp answer;
    answer.messageType = frame[1];
    answer.type = frame[2];
    answer.data.assign(frame + 5, frame + 5 + payload);
    return answer;
}

std::optional<MemoryCommand> decodeMemoryCommand(const RCPrsp &command)
{
    if (command.type != WriteMemory && command.type != ReadMemory)
        return std::nullopt;
    Reader reader(command.data);
    MemoryCommand out;
    uint32_t value = 0;
    const uint8_t *bytes = nullptr;
    // The conditions run from left to right, so value already holds the EPC length when take()
    // uses it.
    if (!reader.number(4, &out.password) || !reader.number(2, &value) || !reader.take(value, &bytes))
        return std::nullopt;
    out.epc.assign(bytes, bytes + value);
    if (!reader.number(1, &value))
        return std::nullopt;
    out.bank = uint8_t(value);
    if (!reader.number(2, &value))
        return std::nullopt;
    out.wordOffset = uint16_t(value);
    if (!reader.number(2, &value))
        return std::nullopt;
    // The last number counts 16-bit words in a read but bytes in a write, where that many data
    // bytes must follow.
    if (command.type == ReadMemory) {
        out.wordCount = uint16_t(value);
    } else {
        if (!reader.take(value, &bytes))
            return std::nullopt;
        out.data.assign(bytes, bytes + value);
    }
    // Bytes left over mean the lengths do not add up, so the whole command is refused.
    if (!reader.atEnd())
        return std::nullopt;
    return out;
}

} // namespace RcpCommands
