#include "RcpFrame.h"

#include <algorithm>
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
    using namespace RcpFrame;
    for (;;) {
        const size_t available = waiting();
        // The first preamble whose frame is not all here yet: it may still come whole.
        size_t pending = available;
        bool found = false;
        // A frame of exactly 8 bytes (no payload) is whole: it is taken, not waited on.
        for (size_t p = 0; p + Overhead <= available && !found; ++p) {
            if (at(p) != Preamble)
                continue;
            const size_t length = ((size_t(at(p + 3)) << 8) | at(p + 4)) + Overhead;
            // The ring can never hold it: this preamble starts no frame.
            if (length > RingSize - 1)
                continue;
            if (p + length > available) {
                pending = std::min(pending, p);
                continue;
            }
            if (at(p + length - 3) != EndMark)
                continue;
            Bytes frame(length);
            for (size_t i = 0; i < length; ++i)
                frame[i] = at(p + i);
            if (!crcValid(frame.data(), frame.size()))
                continue;
            // A good frame: what lay before it (junk, a cut frame, a false length) goes.
            found = true;
            handler(frame);
            m_read = (m_read + p + length) % RingSize;
        }
        if (found)
            continue;
        // Nothing whole: keep from the first preamble that may still start a frame (one
        // waiting for its bytes, or one too near the end to be read), drop what is before.
        size_t keep = pending;
        for (size_t p = available >= Overhead ? available - Overhead + 1 : 0; p < keep; ++p) {
            if (at(p) == Preamble) {
                keep = p;
                break;
            }
        }
        m_read = (m_read + keep) % RingSize;
        return;
    }
}
