#include "RcpFrame.h"

#include <array>

namespace {

std::array<uint16_t, 256> buildCrc16Table()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        table[i] = crc;
    }
    return table;
}

const std::array<uint16_t, 256> crcTable = buildCrc16Table();

} // namespace

uint16_t RcpFrame::crc16(const uint8_t *bytes, size_t length, uint16_t crc)
{
    for (size_t i = 0; i < length; ++i)
        crc = uint16_t((crc << 8) ^ crcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

RcpFrame::Bytes RcpFrame::packet(uint8_t type, uint8_t code, const Bytes &payload)
{
    const size_t length = payload.size() > MaxPayload ? MaxPayload : payload.size();
    Bytes bytes = {Preamble, type, code, uint8_t(length >> 8), uint8_t(length & 0xFF)};
    bytes.insert(bytes.end(), payload.begin(), payload.begin() + long(length));
    bytes.push_back(EndMark);
    return bytes;
}

RcpFrame::Bytes RcpFrame::withCrc(Bytes packet)
{
    if (packet.size() < 2)
        return packet;
    const uint16_t crc = crc16(packet.data() + 1, packet.size() - 1);
    packet.push_back(uint8_t(crc >> 8));
    packet.push_back(uint8_t(crc & 0xFF));
    return packet;
}

bool RcpFrame::crcValid(const uint8_t *frame, size_t length)
{
    return length >= Overhead && crc16(frame + 1, length - 1) == 0;
}

void FrameScanner::push(const uint8_t *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const size_t next = (m_write + 1) % RingSize;
        if (next == m_read)
            continue; // full: the byte is dropped
        m_ring[m_write] = bytes[i];
        m_write = next;
    }
}

size_t FrameScanner::waiting() const
{
    return (m_write + RingSize - m_read) % RingSize;
}

void FrameScanner::scan(const FrameHandler &handler)
{
    // A frame of exactly 8 bytes (no payload) is whole: it is taken, not waited on.
    while (waiting() >= RcpFrame::Overhead) {
        if (at(0) != RcpFrame::Preamble) {
            m_read = (m_read + 1) % RingSize;
            continue;
        }
        const size_t payload = (size_t(at(3)) << 8) | at(4);
        const size_t length = payload + RcpFrame::Overhead;
        if (length > RingSize - 1) {
            // The ring can never hold it: this preamble starts no frame.
            m_read = (m_read + 1) % RingSize;
            continue;
        }
        if (waiting() < length)
            return;
        if (at(payload + 5) == RcpFrame::EndMark) {
            RcpFrame::Bytes frame(length);
            for (size_t i = 0; i < length; ++i)
                frame[i] = at(i);
            if (RcpFrame::crcValid(frame.data(), frame.size()))
                handler(frame);
        }
        m_read = (m_read + length) % RingSize;
    }
}
