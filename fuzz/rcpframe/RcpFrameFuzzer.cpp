// Any bytes as the UHF reader's serial stream, received in pieces: the scanner never
// reads outside its ring, every frame it hands on has its preamble, end mark, length
// and CRC right and decodes, and the memory-command decoder and the hex parser take
// whatever the frame carries.

#include "plugins/fartag/HexBytes.h"
#include "plugins/fartag/RcpCommands.h"
#include "plugins/fartag/RcpFrame.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FrameScanner scanner;
    const size_t piece = size > 0 ? 1 + data[0] % 97 : 1;
    for (size_t at = 0; at < size; at += piece) {
        const size_t length = std::min(piece, size - at);
        scanner.push(data + at, length);
        scanner.scan([](const RcpFrame::Bytes &frame) {
            if (frame.size() < RcpFrame::Overhead || frame.front() != RcpFrame::Preamble
                || !RcpFrame::crcValid(frame.data(), frame.size()))
                std::abort();
            const std::optional<RcpCommands::RCPrsp> answer = RcpCommands::RCPdecoder(frame.data(), frame.size());
            if (!answer || answer->data.size() + RcpFrame::Overhead != frame.size())
                std::abort();
            RcpCommands::decodeMemoryCommand(*answer);
        });
        if (scanner.waiting() >= FrameScanner::RingSize)
            std::abort();
    }
    const std::vector<uint8_t> bytes =
        ParseHexBytes(std::string_view(reinterpret_cast<const char *>(data), size));
    if (bytes.size() > 254)
        std::abort();
    return 0;
}
