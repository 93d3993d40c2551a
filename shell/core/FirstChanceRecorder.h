#pragma once

// Records where each thread last threw a C++ exception, so that an exception caught
// far from its throw can still be reported with the program function that threw it.
// Every throw of the process passes through the recorder (it stands in front of the
// run time's throw); while it is installed it keeps, per thread, the thread id, the
// time and up to 64 return addresses of the throwing stack. Function names come from
// the program's exported symbols.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

struct FirstChanceRecord
{
    static constexpr int MaxFrames = 64;
    std::uint32_t threadId = 0;
    std::uint32_t code = 0;
    std::uint64_t tick = 0; // milliseconds of the monotonic clock
    std::uint16_t frameCount = 0;
    std::array<void *, MaxFrames> frames{};
};

struct FrameDescription
{
    QString function;
    QString location;
};

class FirstChanceRecorder
{
public:
    // The code a program throw is recorded with.
    static constexpr std::uint32_t CppExceptionCode = 0xE06D7363;
    // A record older than this is not reported.
    static constexpr std::uint64_t MaxAgeMs = 5000;

    static void install();
    static void uninstall();
    static bool isInstalled();

    // The calling thread's record.
    static FirstChanceRecord &threadRecord();
    static std::uint32_t currentThreadId();
    static std::uint64_t tickCount();

    // Takes the calling thread's record: a copy when it is usable (frames, this
    // thread, a program throw) and not older than MaxAgeMs at `now`; the record is
    // cleared either way.
    static std::optional<FirstChanceRecord> takeSnapshot(std::uint64_t now = tickCount());

    // Names the first frame that lies in the program's own module (the executable):
    // Function is its symbol, Location "(source line unavailable)". Without frames,
    // or when no frame is the program's own: "(unavailable)" and
    // "(first-chance stack unavailable)".
    static FrameDescription describeFirstOwnFrame(const FirstChanceRecord &record);
    // An address without a symbol: module file name and offset, or the bare address.
    static FrameDescription describeAddress(const void *address);
};
