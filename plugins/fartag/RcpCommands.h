#pragma once

// Our command builder and decoder for the UHF reader's frames: the packets the plug-in
// sends (from preamble to end mark; the sender appends the CRC) and the decoding of the
// reader's answers. The layout of each payload is ours:
//
//   code 0x22 start reading tags   [max tags][max time][repeat cycle, 2]
//        answer: notification 0x22 [protocol control, 2][EPC]
//   code 0x28 stop reading tags    []
//   code 0x46 write tag memory     [password, 4][EPC length, 2][EPC][bank][word offset, 2]
//                                  [data length, 2][data]; answer [status] (0: written)
//   code 0x29 read tag memory      [password, 4][EPC length, 2][EPC][bank][word offset, 2]
//                                  [word count, 2]; answer: the words read
//   code 0xFF                      the reader's failure answer to any command
//
// All numbers are big-endian. Plain C++, no Qt: the fuzz build links it.

#include "RcpFrame.h"

#include <optional>

namespace RcpCommands {

using Bytes = RcpFrame::Bytes;

enum MessageType : uint8_t { Command = 0x00, Response = 0x01, Notification = 0x02 };
enum Code : uint8_t { ReadTags = 0x22, StopReadTags = 0x28, ReadMemory = 0x29, WriteMemory = 0x46, Failure = 0xFF };

Bytes startReadTags(uint8_t maxTags, uint8_t maxTime, uint16_t repeatCycle);
Bytes RCPstopReadTags();
Bytes writeToTagMemory(uint32_t password, const uint8_t *epc, size_t epcLength, uint8_t bank, uint16_t wordOffset,
                       const uint8_t *data, size_t dataLength);
Bytes readFromTagMemory(uint32_t password, const uint8_t *epc, size_t epcLength, uint8_t bank, uint16_t wordOffset,
                        uint16_t wordCount);

// A received frame as the plug-in acts on it: the answer's type is its message code.
struct RCPrsp
{
    uint8_t messageType = 0;
    uint8_t type = 0;
    Bytes data;
};
// Nothing for bytes that are not one whole frame (length, marks; the CRC is the
// scanner's to check).
std::optional<RCPrsp> RCPdecoder(const uint8_t *frame, size_t length);

// A tag memory command taken apart (the reader's side of the layout above).
struct MemoryCommand
{
    uint32_t password = 0;
    Bytes epc;
    uint8_t bank = 0;
    uint16_t wordOffset = 0;
    Bytes data;             // write: the bytes to write
    uint16_t wordCount = 0; // read: the words asked for
};
std::optional<MemoryCommand> decodeMemoryCommand(const RCPrsp &command);

} // namespace RcpCommands
