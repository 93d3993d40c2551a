/*
 * Keeps one record per thread of its latest throw and turns it into a readable function name.
 * While the installed flag is set, the throw hook calls kalvioRecordThrow, which overwrites the
 * thread's record with raw return addresses and does no naming. Code on the same thread later
 * calls takeSnapshot, which empties the record, and passes the copy to describeFirstOwnFrame,
 * where the symbol look-ups happen.
 */
#include "FirstChanceRecorder.h"

#include "platform/win/WinPrintf.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <mutex>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_installed{false};
thread_local FirstChanceRecord t_record;
// Guards the symbol look-ups; the naming is not re-entrant everywhere.
std::mutex g_symbolMutex;

// Frames of the recorder itself in front of the throwing function: the recorder and
// the throw hook.
constexpr int RecorderFrames = 2;

} // namespace

// Called by the throw hook (ThrowHook.cpp) for every throw while installed.
[[gnu::noinline]] void kalvioRecordThrow()
{
    // The count is zeroed first and set last, so a record left half filled counts as empty.
    FirstChanceRecord &record = t_record;
    record.frameCount = 0;
    record.threadId = FirstChanceRecorder::currentThreadId();
    record.code = FirstChanceRecorder::CppExceptionCode;
    record.tick = FirstChanceRecorder::tickCount();
    // There is room for the two recorder frames on top of the 64 kept, and the loop skips them: 10
    // captured addresses give 8 stored. The skip fits only while this function has a frame of its
    // own, which is why it must not be inlined.
    void *frames[FirstChanceRecord::MaxFrames + RecorderFrames];
    const int captured = backtrace(frames, int(std::size(frames)));
    int count = 0;
    for (int i = RecorderFrames; i < captured; ++i)
        record.frames[count++] = frames[i];
    record.frameCount = std::uint16_t(count);
}

namespace {

// The running executable's load address: its frames are the program's own.
const void *ownModuleBase()
{
    // Found once, by asking which module holds this very function. If that fails, base is null and
    // no frame matches.
    static const void *base = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<const void *>(&ownModuleBase), &info) ? info.dli_fbase : nullptr;
    }();
    return base;
}

QString demangled(const char *symbol)
{
    int status = 0;
    // The demangler allocates with malloc, so the name is released with free. A plain C name such
    // as main is not a mangled one and is returned as it is.
    char *name = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    QString result = QString::fromUtf8(status == 0 && name ? name : symbol);
    std::free(name);
    return result;
}

} // namespace

// Defined with the hook; referring to it keeps the hook in every program that
// installs the recorder.
extern const bool kalvioThrowHookPresent;

bool kalvioRecorderInstalled() { return g_installed.load(std::memory_order_relaxed); }

void FirstChanceRecorder::install() { g_installed.store(kalvioThrowHookPresent); }
void FirstChanceRecorder::uninstall() { g_installed.store(false); }
bool FirstChanceRecorder::isInstalled() { return g_installed.load(); }

FirstChanceRecord &FirstChanceRecorder::threadRecord() { return t_record; }

std::uint32_t FirstChanceRecorder::currentThreadId() { return std::uint32_t(gettid()); }

std::uint64_t FirstChanceRecorder::tickCount()
{
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<FirstChanceRecord> FirstChanceRecorder::takeSnapshot(std::uint64_t now)
{
    FirstChanceRecord &record = t_record;
    std::optional<FirstChanceRecord> snapshot;
    const bool usable = record.frameCount != 0 && record.threadId == currentThreadId()
                        && record.code == CppExceptionCode;
    // Exactly 5000 ms still counts: a throw at tick 1000 is usable at 6000 but not at 6001. The
    // tick is compared with now first, because the unsigned difference would wrap for a later
    // tick.
    if (usable && record.tick <= now && now - record.tick <= MaxAgeMs)
        snapshot = record;
    record.frameCount = 0;
    return snapshot;
}

FrameDescription FirstChanceRecorder::describeFirstOwnFrame(const FirstChanceRecord &record)
{
    FrameDescription description{QStringLiteral("(unavailable)"), QStringLiteral("(first-chance stack unavailable)")};
    const void *own = ownModuleBase();
    for (int i = 0; i < record.frameCount && i < FirstChanceRecord::MaxFrames; ++i) {
        const void *address = record.frames[i];
        if (!address)
            return description;
        // A return address points behind the call; the byte before it is the call.
        const void *call = static_cast<const char *>(address) - 1;
        // describeAddress runs with this lock held and takes none itself; the mutex is not
        // recursive, so locking there as well would deadlock.
        std::lock_guard lock(g_symbolMutex);
        Dl_info info{};
        if (!dladdr(call, &info) || info.dli_fbase != own)
            continue;
        // The first own frame decides even without a symbol; going on to a caller that has one
        // would name a function that did not throw.
        if (!info.dli_sname)
            return describeAddress(call);
        description.function = demangled(info.dli_sname);
        description.location = QStringLiteral("(source line unavailable)");
        return description;
    }
    return description;
}

FrameDescription FirstChanceRecorder::describeAddress(const void *address)
{
    FrameDescription description;
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname && info.dli_fbase) {
        // Counted from the load address, the offset stays the same when the module is loaded
        // elsewhere in the next run: 0x1A2B bytes into a module named app gives app+0x1A2B.
        const auto offset = quint64(static_cast<const char *>(address) - static_cast<const char *>(info.dli_fbase));
        description.function = winFormat(u"%s+0x%I64X", QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName(),
                                         offset);
    } else {
        description.function = winFormat(u"0x%I64X", quint64(reinterpret_cast<quintptr>(address)));
    }
    description.location = QStringLiteral("(matching PDB not found)");
    return description;
}
