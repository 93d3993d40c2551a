#pragma once

// The UHF reader's serial frame: preamble 0xBB, message type, message code, payload
// length (big-endian), payload, end mark 0x7E and a CRC-16/CCITT-FALSE (big-endian)
// over type .. end mark. A frame is payload + 8 bytes. FrameScanner finds frames in
// the byte stream of a serial port through a 5000-byte ring, as the reader thread
// receives it in pieces. Plain C++, no Qt: the fuzz build links it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace RcpFrame {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t Preamble = 0xBB;
constexpr uint8_t EndMark = 0x7E;
constexpr size_t Overhead = 8;
constexpr size_t MaxPayload = 0xFFFF;

// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF) from the 256-entry table.
uint16_t crc16(const uint8_t *bytes, size_t length, uint16_t crc = 0xFFFF);

// The packet from preamble to end mark, without its CRC (what a command builder makes).
Bytes packet(uint8_t type, uint8_t code, const Bytes &payload);
// A packet with its CRC appended.
Bytes withCrc(Bytes packet);
// Whether a whole frame's CRC checks: the CRC over type .. CRC bytes is 0.
bool crcValid(const uint8_t *frame, size_t length);

} // namespace RcpFrame

class FrameScanner
{
public:
    static constexpr size_t RingSize = 5000;
    using FrameHandler = std::function<void(const RcpFrame::Bytes &frame)>;

    // Copies received bytes into the ring; a byte that would fill the ring up is dropped.
    void push(const uint8_t *bytes, size_t length);
    // Hands every whole frame with a good CRC to the handler. A preamble starts a frame
    // only when its end mark and CRC check; otherwise the scan goes on from the next
    // byte, so a cut frame, noise with a preamble or a false length never swallows the
    // good frames after it, and a frame still coming in is waited for only while no
    // good frame follows it.
    void scan(const FrameHandler &handler);
    size_t waiting() const;

private:
    uint8_t at(size_t offset) const { return m_ring[(m_read + offset) % RingSize]; }

    uint8_t m_ring[RingSize] = {};
    size_t m_write = 0;
    size_t m_read = 0;
};
