// Any bytes as what the UHF reader sends while a tag is written: every frame found goes
// to the plug-in's answer handler, which takes whatever it carries. Then a good tag
// answer follows the junk, and it must be found: either the handler reports its EPC, or
// a frame begun in the junk has taken its bytes.

#include "plugins/fartag/RcpCommands.h"
#include "plugins/fartag/RcpFrame.h"
#include "plugins/fartag/RcpResponseHandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

const RcpFrame::Bytes &goodAnswer()
{
    // A tag notification: protocol control word, then a 12-byte EPC.
    static const RcpFrame::Bytes frame = RcpFrame::withCrc(RcpFrame::packet(
        RcpCommands::Notification, RcpCommands::ReadTags,
        {0x30, 0x00, 0xE2, 0x80, 0x11, 0x60, 0x60, 0x00, 0x02, 0x05, 0x4A, 0x1B, 0x2C, 0x3D}));
    return frame;
}

constexpr char GoodEpc[] = "E2 80 11 60 60 00 02 05 4A 1B 2C 3D";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TagContext tag;
    tag.setWrittenLength(16);
    RcpResponseHandler handler(tag, [](const RcpCommands::Bytes &packet) {
        if (!RcpCommands::RCPdecoder(RcpFrame::withCrc(packet).data(), packet.size() + 2))
            std::abort(); // what the handler sends is a whole command
    });
    const RcpFrame::Bytes junk(data, data + size);
    std::vector<RcpFrame::Bytes> found;
    FrameScanner scanner;
    const auto feed = [&](const uint8_t *bytes, size_t length) {
        // In pieces of up to 64 bytes, as a serial port hands them on.
        for (size_t at = 0; at < length; at += 64) {
            scanner.push(bytes + at, std::min<size_t>(64, length - at));
            scanner.scan([&](const RcpFrame::Bytes &frame) {
                found.push_back(frame);
                handler.onPacket(frame);
            });
        }
    };
    feed(junk.data(), junk.size());
    const size_t beforeGood = found.size();
    handler.clearResult();
    feed(goodAnswer().data(), goodAnswer().size());
    // Quiet bytes enough to end the longest frame a junk header can announce.
    const std::vector<uint8_t> quiet(FrameScanner::RingSize, 0);
    feed(quiet.data(), quiet.size());

    const bool goodFound = std::find(found.begin() + long(beforeGood), found.end(), goodAnswer()) != found.end();
    const bool overlapped = std::any_of(found.begin() + long(beforeGood), found.end(), [&](const RcpFrame::Bytes &frame) {
        return frame != goodAnswer() && std::search(junk.begin(), junk.end(), frame.begin(), frame.end()) == junk.end();
    });
    if (!goodFound && !overlapped)
        std::abort(); // the answer after the junk was lost
    if (goodFound && !overlapped && handler.result() != GoodEpc)
        std::abort();
    return 0;
}
