/*
 * Plays card printers behind the calls of a printer SDK: calls arrive with their export name, are
 * answered from the state of simulated devices, and may be journalled. They go through run(),
 * which takes the lock, loads the device file on first use, finds the session of the handle,
 * applies scripted faults and then does the call's own work. Sessions hold what belongs to a
 * handle (config, track buffers, last job); devices hold what belongs to the printer (card,
 * hopper, queues, active faults); a session points to its device by index. Printing moves on when
 * the status is read: readStatus() starts due prints, builds the words and then counts the read.
 */
#include "SimEngine.h"

#include "ApduText.h"

#include "SdkResultCodes.h"
#include "SimDeviceFile.h"
#include "foundation/Places.h"

#include <QFile>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringView>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// The driver's own private data between the public part and the settings block.
constexpr qsizetype kDriverHeaderSize = 564;

// What the simulated printers show in their first status word.
struct SimFamilyBits
{
    SdkFamily family;
    int cardDetectBit;  // set while a card is inside; -1 none
    int printingBit;    // shown for one status read after a print starts
    int printEndedBit;  // set once a print has ended; -1 none
    int dataWaitingBit; // set while a spooled card waits for its turn
};

// The numbers are bit positions, not masks: a printing VANTA ors in 1 << 12. -1 marks a sign the
// family does not show. The first row is also the fallback of bitsOf().
constexpr SimFamilyBits kFamilyBits[] = {
    {SdkFamily::Vanta, 20, 12, 1, 25},
    {SdkFamily::Vanta31, 18, 9, -1, 22},
    {SdkFamily::Vanta32, -1, 50, -1, 51},
    {SdkFamily::Vanta71, -1, 8, -1, 57},
    {SdkFamily::Vanta60, -1, 7, -1, 29},
};

const SimFamilyBits &bitsOf(SdkFamily family)
{
    for (const SimFamilyBits &bits : kFamilyBits) {
        if (bits.family == family)
            return bits;
    }
    return kFamilyBits[0];
}

constexpr int kLaserModule = 0x62;
// Only the VANTA-60 branch of the status word uses it: set after a flip in the laser module, gone
// once the card is moved out.
constexpr int kLaserTopBit = 21;

// A negative number gives 0, so or-ing in a sign that a family lacks changes nothing. The shift is
// done in 64 bits because the table goes up to bit 57.
uint64_t bit(int number)
{
    return number < 0 ? 0 : uint64_t(1) << number;
}

// Copies text into a fixed UTF-16 field, cut at its size and zero-filled.
template<size_t N>
void putText(char16_t (&field)[N], const QString &text)
{
    std::fill(std::begin(field), std::end(field), u'\0');
    // One unit stays free for the closing zero: a field of 32 takes at most 31 units of text.
    const qsizetype length = std::min<qsizetype>(text.size(), N - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), length, field);
}

// A null pointer becomes an empty string, so callers can log or compare a name without checking it
// first.
QString textOf(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

QString ownFolder()
{
    Dl_info info{};
    // The dynamic loader is asked which loaded object holds this very function. That gives the
    // folder of the library with this code in it, which may differ from the folder of the program
    // that loaded it.
    if (dladdr(reinterpret_cast<const void *>(&ownFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return Places::programFolder();
}

} // namespace

// Only remembers where to look. The device file is read by ensureLoaded() on the first call that
// needs it, so creating the engine touches no file.
SimEngine::SimEngine(SdkLibrary library, const QString &deviceFilePath)
    : m_library(library), m_deviceFilePath(deviceFilePath)
{
}

QString SimEngine::libraryFolder()
{
    return ownFolder();
}

SimEngine &SimEngine::instance(SdkLibrary library)
{
    // A function-local static is built once, on the first call and safely across threads. The
    // library passed then is the one that counts; the argument of later calls is not looked at.
    static SimEngine engine(library, QDir(ownFolder()).filePath(SimDeviceFile::fileName()));
    return engine;
}

QStringList SimEngine::warnings() const
{
    std::lock_guard lock(m_mutex);
    // Asking for warnings may be the first call of all, and the warnings come out of loading.
    // Loading changes members, hence the cast in a const method; the lock above must already be
    // held.
    const_cast<SimEngine *>(this)->ensureLoaded();
    return m_warnings;
}

// Expects the caller to hold m_mutex. Sessions and device pointers rely on m_devices being filled
// here once and not growing afterwards.
void SimEngine::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before the file is read, so loading is tried once, whatever the read yields.
    m_loaded = true;
    SimSetup setup = SimDeviceFile::read(m_deviceFilePath);
    m_warnings = setup.warnings;
    m_faults = setup.faults;
    m_devModeStore = setup.devModeStore.isEmpty() ? SimDeviceFile::defaultDevModeStore() : setup.devModeStore;
    for (SimDevice &device : setup.devices) {
        // Devices of the other libraries in the same file are dropped here, so a session's device
        // index counts within the filtered list, not within the file.
        if (device.model->library != m_library)
            continue;
        // Start faults are matched with card number 0, before any card is fed. It must happen
        // before the move below, as the active faults travel inside the device.
        strike(device, SimFaultStage::Start, 0);
        m_devices.append(std::move(device));
    }
    // Print starts and queue times are milliseconds on this clock, so they only have meaning
    // relative to this moment.
    m_clock.start();
    m_journal.setPath(setup.journalPath);
    m_printOutput = SimDeviceFile::printOutputOf(setup);
}

// Looks up a lasting fault code by export name. An entry of the device beats the general one, even
// when it is 0, which means no fault: a device can so be exempted from a general fault.
int32_t SimEngine::faultFor(const char *exportName, const SimDevice *device) const
{
    const QString name = QString::fromLatin1(exportName);
    if (device) {
        if (auto it = device->faults.constFind(name); it != device->faults.constEnd())
            return *it;
    }
    return m_faults.value(name, 0);
}

// Plays the faults that a card or the start has made active and that name this export. A code is
// used up by the call that meets it, so a second call of the same export gets through unless
// another such fault is waiting.
SdkResult SimEngine::takeExportFault(const char *exportName, SimDevice &device)
{
    for (qsizetype i = 0; i < device.activeFaults.size(); ++i) {
        const SimCardFault &fault = device.activeFaults[i].fault;
        if (fault.kind == SimFaultKind::KillProcess && fault.exportName == QLatin1String(exportName)) {
            // Recorded before the signal: SIGKILL cannot be caught, so nothing after it could
            // write the entry.
            m_journal.record(QString::fromLatin1(exportName), QString(), QStringLiteral("process killed"), 0);
            ::kill(::getpid(), SIGKILL);
        }
        if (fault.kind == SimFaultKind::ExportCode && fault.exportName == QLatin1String(exportName)) {
            const int32_t code = fault.code;
            // The code was copied first because removing the entry ends the life of the fault it
            // was read from.
            device.activeFaults.removeAt(i);
            return code;
        }
    }
    return SdkCode::Success;
}

// The name for the journal: empty without a session, as after an unknown handle, and a fixed text
// for a session opened without a printer.
QString SimEngine::deviceLabel(const Session *session) const
{
    if (!session)
        return QString();
    if (session->device < 0)
        return QStringLiteral("(no printer)");
    return m_devices[session->device].deviceName;
}

// Accepts the device name or the printer name; the first device that matches wins. The pointer
// leads into m_devices, so it is for use under the lock and not for keeping: sessions store an
// index instead.
SimDevice *SimEngine::findDevice(const char16_t *name)
{
    const QString wanted = textOf(name);
    for (SimDevice &device : m_devices) {
        if (device.deviceName == wanted || device.printerName == wanted)
            return &device;
    }
    return nullptr;
}

// The common frame of the SDK calls. The checks run in a fixed order and the first one that fails
// decides the result: handle, printer, lasting fault, offline, one-time fault, and last the work
// itself. The work runs under the lock, so it must not call run() or another method that locks.
SdkResult SimEngine::run(const char *exportName, SdkHandle handle, Needs needs, bool journal,
                         const QString &details, const std::function<SdkResult(Session &, SimDevice *)> &work)
{
    std::lock_guard lock(m_mutex);
    ensureLoaded();
    // Stands in for a session in calls that have no handle, so the work can always be given a
    // reference. What is written to it is lost when the call ends.
    Session none;
    Session *session = nullptr;
    SimDevice *device = nullptr;
    SdkResult result = SdkCode::Success;
    // Without a handle no device is known yet, so just the general fault of the export applies
    // below. Work that finds its device by name, as in openPrinter(), asks faultFor() again with
    // that device.
    if (needs == Needs::Nothing) {
        session = &none;
    } else if (auto it = m_sessions.find(handle); it == m_sessions.end()) {
        result = SdkCode::InvalidHandle;
    } else {
        session = &*it;
        device = session->device >= 0 ? &m_devices[session->device] : nullptr;
        if (needs == Needs::Printer && !device)
            result = SdkCode::DevNotOpened;
    }
    if (result == SdkCode::Success)
        result = faultFor(exportName, device);
    // An offline printer answers nothing, but closing must still get through: close() is what
    // removes such a fault unless it struck at the start. The exemption goes by the export name
    // containing CloseDevice.
    if (result == SdkCode::Success && device && offline(*device) && !std::strstr(exportName, "CloseDevice"))
        result = SdkCode::DevIo;
    // Asked after the offline check, so a one-time code is not used up by a call that the offline
    // printer swallows.
    if (result == SdkCode::Success && device)
        result = takeExportFault(exportName, *device);
    if (result == SdkCode::Success)
        result = work(*session, device);
    // Written after the work. As details is a reference, text that the work adds to the caller's
    // string still gets into the entry, as writeTracks() does with the card number.
    if (journal)
        m_journal.record(QString::fromLatin1(exportName), needs == Needs::Nothing ? QString() : deviceLabel(session),
                         details, result);
    // close() only marks the session. It is removed here, after the journal has read its device
    // label and the work has let go of its reference.
    if (session && session->closed)
        m_sessions.remove(handle);
    return result;
}

SdkResult SimEngine::listDevices(const char *exportName, SdkDeviceList *list, bool extended)
{
    return run(exportName, 0, Needs::Nothing, false, QString(), [&](Session &, SimDevice *) {
        if (!list)
            return SdkCode::InvalidBufPointer;
        // Zeroing sets the count to 0 and leaves unused entries and unset texts empty.
        std::memset(list, 0, sizeof(SdkDeviceList));
        for (const SimDevice &device : m_devices) {
            // The list has a fixed number of entries; devices beyond it are left out and the call
            // still succeeds.
            if (list->count == kSdkDeviceListEntries)
                break;
            SdkDeviceEntry &entry = list->entries[list->count++];
            putText(entry.printerName, device.printerName);
            // The plain list leaves the connection text empty rather than giving the struct
            // another shape.
            if (extended)
                putText(entry.connection, device.connection);
            putText(entry.deviceName, device.deviceName);
        }
        return SdkCode::Success;
    });
}

SdkResult SimEngine::deviceInfo(const char *exportName, SdkDeviceInfo *info, const char16_t *deviceName)
{
    return run(exportName, 0, Needs::Nothing, false, QString(), [&](Session &, SimDevice *) {
        if (!info)
            return SdkCode::InvalidBufPointer;
        SimDevice *device = findDevice(deviceName);
        if (!device)
            return SdkCode::NotExistDev;
        // run() had no device to ask about, so a fault set for this one device is looked up here,
        // once the name has been resolved.
        if (const int32_t fault = faultFor(exportName, device))
            return fault;
        std::memset(info, 0, sizeof(SdkDeviceInfo));
        putText(info->deviceName, device->deviceName);
        putText(info->statusText, device->statusText);
        info->deviceValue = device->deviceValue;
        info->modelId = device->modelId;
        putText(info->firmwareVersion, device->firmware);
        putText(info->serialNumber, device->serial);
        putText(info->contactReaderName, device->contactReader);
        putText(info->samReaderName, device->samReader);
        putText(info->contactlessReaderName, device->contactlessReader);
        return SdkCode::Success;
    });
}

// Opens a session that is tied to no printer. Config calls accept such a handle because they ask
// for Needs::AnyDevice.
SdkResult SimEngine::openEmpty(const char *exportName, SdkHandle *handle)
{
    return run(exportName, 0, Needs::Nothing, true, QStringLiteral("no printer"), [&](Session &, SimDevice *) {
        if (!handle)
            return SdkCode::InvalidBufPointer;
        Session session;
        // Handles count upwards and are not handed out again after a close, so an old handle is
        // refused with InvalidHandle instead of reaching someone else's session.
        session.handle = m_nextHandle++;
        m_sessions.insert(session.handle, session);
        *handle = session.handle;
        return SdkCode::Success;
    });
}

// Several sessions may be open on one device. They then share its card, hopper, queues and faults,
// while config, track buffers and chip power stay with each handle.
SdkResult SimEngine::openPrinter(const char *exportName, SdkHandle *handle, const char16_t *name, int orientation)
{
    const QString details = QStringLiteral("name=%1, orientation=%2").arg(textOf(name)).arg(orientation);
    return run(exportName, 0, Needs::Nothing, true, details, [&](Session &, SimDevice *) {
        if (!handle)
            return SdkCode::InvalidBufPointer;
        SimDevice *device = findDevice(name);
        if (!device)
            return SdkCode::NotExistDev;
        if (const int32_t fault = faultFor(exportName, device))
            return fault;
        Session session;
        session.handle = m_nextHandle++;
        // Turns the pointer into an index by its distance from the start of the list: the third
        // device gives 2.
        session.device = static_cast<int>(device - m_devices.data());
        session.orientation = orientation;
        m_sessions.insert(session.handle, session);
        *handle = session.handle;
        return SdkCode::Success;
    });
}

SdkResult SimEngine::close(const char *exportName, SdkHandle handle)
{
    return run(exportName, handle, Needs::AnyDevice, true, QString(), [&](Session &session, SimDevice *device) {
        // Another session's claim must survive, so it is given up only if this handle holds it.
        if (device && device->preemptionHolder == session.handle)
            device->preemptionHolder = 0;
        if (device) {
            // Closing the device is the reset that clears the card's trouble.
            device->activeFaults.removeIf(
                [](const SimActiveFault &active) { return active.fault.stage != SimFaultStage::Start; });
            // From here on everything that could make the printer look busy is wiped, for waiting
            // and held cards too. Card number, hopper count, tracks and job numbers stay. With the
            // print state gone, finishedJob() reports the interrupted job as the last one done.
            device->neverFinishes = false;
            device->printReadsLeft = 0;
            device->takeInReadsLeft = 0;
            device->takesIn = false;
            device->takeInEndedMs = -1;
            device->printStartedMs = -1;
            device->queuedPrints = 0;
            device->heldJob = -1;
            device->gapReadsLeft = 0;
            device->queuedStartsMs.clear();
            device->queuedJobs.clear();
            device->queuedCards.clear();
        }
        // run() removes the session when it sees this flag; removing it here would pull it away
        // from under the running call.
        session.closed = true;
        return SdkCode::Success;
    });
}

// Printing is measured in one of two ways. With a print time (printMs above 0) the clock decides;
// without one, a number of status reads does. While the card is still being taken in, the answer
// is no. With 5000 ms, a card whose take-in ended at 2600 prints for the other 2500 ms, until
// 5100.
bool SimEngine::printInProgress(const SimDevice &device) const
{
    // Comes first, so neither the clock nor the reads can end such a print. Only closing the
    // device resets the flag.
    if (device.neverFinishes)
        return true;
    if (takingIn(device))
        return false;
    // A card taken in prints for the rest of the print time once it is in.
    if (device.printMs > 0 && device.takesIn && device.takeInEndedMs >= 0)
        return m_clock.elapsed() - device.takeInEndedMs < device.printMs - device.printMs / 2;
    if (device.printMs > 0 && device.printStartedMs >= 0)
        return m_clock.elapsed() - device.printStartedMs < device.printMs;
    return device.printReadsLeft > 0;
}

// True between the start of a print and the end of its take-in, for a family that shows one. With
// a print time the end is marked by readStatus(); without one, the reads left are counted down.
bool SimEngine::takingIn(const SimDevice &device) const
{
    if (!device.takesIn)
        return false;
    // With a print time the take-in is its first half, and lasts until two status reads
    // have shown it: however late a busy program looks, it sees the card going in.
    if (device.printMs > 0)
        return device.printStartedMs >= 0 && device.takeInEndedMs < 0;
    return device.takeInReadsLeft > 0;
}

// The two modes queue differently: queuedPrints counts cards when reads drive the print,
// queuedStartsMs holds due times when the clock does. A first card that is still being fed in
// clock mode also waits there, so it counts as well.
bool SimEngine::spooledCardWaiting(const SimDevice &device)
{
    return device.queuedPrints > 0 || !device.queuedStartsMs.isEmpty();
}

// The number of the last job done, or 0 before any job has started. Numbers are 16 bits wide:
// while job 8 prints the answer is 7, and while job 0 prints after a wrap it is 65535.
int32_t SimEngine::finishedJob(const SimDevice &device) const
{
    if (device.printingJob < 0)
        return 0;
    // While a card is taken in or prints, the one before it is the last one done.
    if (printInProgress(device) || takingIn(device))
        return (device.printingJob - 1) & 0xFFFF;
    return device.printingJob;
}

// Builds one word in layers: the fixed status from the device file, then live signs such as
// printing or a waiting card, then faults. Faults go last because they may also clear bits that
// the live state has just set.
uint64_t SimEngine::nextStatusWord(SimDevice &device, int module, int index)
{
    const SdkFamily family = device.model->family;
    const SimFamilyBits &bits = bitsOf(family);
    uint64_t word = 0;
    if (family == SdkFamily::Vanta60) {
        // This family is asked by module, so the word is looked up by module number. Module 0x40
        // falls back to the device's first status word, any other unlisted module to 0.
        word = device.moduleStatus.value(module, module == 0x40 ? device.status[0] : 0);
        if (module == kLaserModule && device.laserAtTop)
            word |= bit(kLaserTopBit);
        if (printInProgress(device) && (module == 0x40 || module == kLaserModule))
            word |= bit(bits.printingBit);
        if (spooledCardWaiting(device) && module == 0x40)
            word |= bit(bits.dataWaitingBit);
    } else {
        word = device.status[index];
        // The live signs belong to the first word; the words after it show the fixed status and
        // fault bits only.
        if (index == 0) {
            if (device.cardInside)
                word |= bit(bits.cardDetectBit);
            // The flag is set as soon as a print is handed over, hence the second condition, which
            // hides the sign while that card prints. cardIn() takes the flag back.
            if (device.printedOnce && !printInProgress(device))
                word |= bit(bits.printEndedBit);
            if (printInProgress(device))
                word |= bit(bits.printingBit);
            if (spooledCardWaiting(device))
                word |= bit(bits.dataWaitingBit);
            // The VANTA-71 shows the card being taken in before it prints.
            if (takingIn(device))
                word |= bit(1);
        }
    }
    auto show = [&](SimFaultKind kind) {
        word |= SimCardScript::setBits(family, kind, index, module);
        word &= ~SimCardScript::clearedBits(family, kind, index, module);
    };
    // Done before the check, so that a refill file put down since the last read takes the empty
    // sign away in this very read.
    refillHopper(device);
    // Exactly 0 means empty. A negative count stands for a hopper that is not counted and never
    // shows as empty.
    if (device.hopperCards == 0)
        show(SimFaultKind::HopperEmpty);
    for (const SimActiveFault &active : device.activeFaults)
        show(active.fault.kind);
    return word;
}

// Makes the job the printing one and sets up both ways of measuring it. nowMs may lie in the past:
// startDuePrint() passes the time the card was due, not the time it was noticed.
void SimEngine::startPrint(SimDevice &device, int64_t nowMs, int32_t job)
{
    // A card handed over while another printed meets its print faults now.
    if (const auto card = device.queuedCards.constFind(job); card != device.queuedCards.constEnd()) {
        // Copied before the erase, which makes the iterator unusable.
        const int number = *card;
        device.queuedCards.erase(card);
        strike(device, SimFaultStage::Print, number);
    }
    device.printingJob = job;
    device.printReadsLeft = device.printReads;
    device.printStartedMs = nowMs;
    device.takesIn = device.model->family == SdkFamily::Vanta71;
    // One read shows the take-in when reads drive the print, two when the clock does. With 0 the
    // print phase begins at once.
    device.takeInReadsLeft = device.takesIn ? (device.printMs == 0 ? 1 : 2) : 0;
    device.takeInEndedMs = -1;
}

// A job is held for as long as its hold file exists. The file is looked for anew each time, so
// deleting it releases the card at the next status read.
bool SimEngine::held(const SimDevice &device, int32_t job)
{
    return device.heldJob >= 0 && job == device.heldJob && QFileInfo::exists(device.holdFile);
}

// Clock mode: starts the first waiting card once it is due and the printer is free. Nothing runs
// in the background, so a due card begins when a status read comes by, and one read starts at most
// one card.
void SimEngine::startDuePrint(SimDevice &device)
{
    // A take-in held up by a slow reader holds the next card back as well.
    if (printInProgress(device) || takingIn(device))
        return;
    if (device.queuedStartsMs.isEmpty() || m_clock.elapsed() < device.queuedStartsMs.constFirst())
        return;
    // Only looked at, not taken: if the job is held, both queues must stay as they are and in step
    // with each other.
    const int32_t job = device.queuedJobs.isEmpty() ? device.lastJobNumber : device.queuedJobs.constFirst();
    if (held(device, job))
        return;
    int64_t start = device.queuedStartsMs.takeFirst();
    if (job == device.heldJob) {
        // Released: it begins now, and the cards behind it as much later.
        const int64_t late = std::max<int64_t>(0, m_clock.elapsed() - start);
        // For example, a card due at 1000 is released at 4000, so late is 3000. A card behind it
        // due at 6000 moves to 9000, and the gap of 5000 between the two is kept.
        for (int64_t &later : device.queuedStartsMs)
            later += late;
        start += late;
        device.heldJob = -1;
    }
    // The due time is passed, so a late reader does not stretch the print. With 5000 ms, a card
    // due at 5500 and first looked for at 20000 counts as finished at once, except on a family
    // with a take-in, which waits for its reads.
    startPrint(device, start, nextQueuedJob(device));
}

// The counterpart of startDuePrint() for prints driven by reads: there is no due time, so the card
// begins as soon as it is called for, unless it is held. Then the count stays and a later read
// tries again.
void SimEngine::startQueuedPrint(SimDevice &device)
{
    if (device.queuedPrints <= 0)
        return;
    const int32_t job = device.queuedJobs.isEmpty() ? device.lastJobNumber : device.queuedJobs.constFirst();
    if (held(device, job))
        return;
    if (job == device.heldJob)
        device.heldJob = -1;
    --device.queuedPrints;
    startPrint(device, m_clock.elapsed(), nextQueuedJob(device));
}

// Moves the printer on by one step after a read has been answered. With printReads at 2, no
// take-in and one card queued, reads 1 and 2 show printing, read 3 shows the gap between the cards
// and starts the next one afterwards, and read 4 shows printing again.
void SimEngine::afterStatusRead(SimDevice &device)
{
    if (device.takeInReadsLeft > 0) {
        --device.takeInReadsLeft;
    } else if (device.printReadsLeft > 0) {
        if (--device.printReadsLeft == 0 && device.queuedPrints > 0)
            device.gapReadsLeft = 1;
    } else if (device.gapReadsLeft > 0) {
        if (--device.gapReadsLeft == 0)
            startQueuedPrint(device);
    } else if (device.printMs == 0) {
        // A held card that was released since.
        startQueuedPrint(device);
    }
    // Runs backwards so that removing an entry does not shift the ones still to be visited. A
    // count of -1 is not touched, so such a fault stays until it is used up or the device is
    // closed.
    for (qsizetype i = device.activeFaults.size() - 1; i >= 0; --i) {
        SimActiveFault &active = device.activeFaults[i];
        if (active.readsLeft > 0 && --active.readsLeft == 0)
            device.activeFaults.removeAt(i);
    }
}

// Makes active the scripted faults for this stage and card number. The script itself stays
// unchanged; the active copy carries its own countdown of reads.
void SimEngine::strike(SimDevice &device, SimFaultStage stage, int card)
{
    for (const SimCardFault &fault : device.cardFaults) {
        if (fault.stage != stage || fault.card != card)
            continue;
        // Kept as a flag rather than as an active fault, since it changes how long the print lasts
        // and printInProgress() asks for it directly.
        if (fault.kind == SimFaultKind::NeverFinish && stage == SimFaultStage::Print) {
            device.neverFinishes = true;
            continue;
        }
        // A read count of 0 or less in the script turns into -1, a fault without an end by reads.
        device.activeFaults.append(SimActiveFault{fault, fault.reads > 0 ? fault.reads : -1});
    }
}

// Lets someone outside refill an empty hopper by putting down a file with a number in it. It does
// nothing while cards are left, so a file that comes early waits until the hopper runs empty.
void SimEngine::refillHopper(SimDevice &device)
{
    if (device.hopperCards != 0 || device.refillFile.isEmpty())
        return;
    QFile file(device.refillFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.read(32).trimmed();
    file.close();
    bool ok = false;
    const int cards = text.toInt(&ok);
    // "40" with a line break gives 40 cards. Text that is no number, or a negative one, gives -1:
    // a hopper that feeds without counting.
    device.hopperCards = ok && cards >= 0 ? cards : -1;
    // Removed so that one file fills the hopper once; left in place it would fill it again each
    // time it ran empty.
    QFile::remove(device.refillFile);
}

bool SimEngine::offline(const SimDevice &device)
{
    return std::any_of(device.activeFaults.cbegin(), device.activeFaults.cend(),
                       [](const SimActiveFault &active) { return active.fault.kind == SimFaultKind::Offline; });
}

// Brings a new card into the printer for cardIn(), cardMove() and print(). An empty hopper fails
// before anything is changed, so the card number counts only cards really fed.
SdkResult SimEngine::feedCard(SimDevice &device)
{
    refillHopper(device);
    if (device.hopperCards == 0)
        return SdkCode::HopperEmpty;
    // A negative count is left alone, so an uncounted hopper never runs out.
    if (device.hopperCards > 0)
        --device.hopperCards;
    device.cardInside = true;
    device.cardPlace = QStringLiteral("printer");
    ++device.cardNumber;
    // A fresh card: a blank stripe and chips as the device file made them.
    for (QString &track : device.magneticTracks)
        track.clear();
    // The first feed keeps a copy of the chip card as it then is, and each feed copies it back.
    // The content is replaced, not the object, so what one card had written to it is gone on the
    // next.
    if (device.contactlessCard) {
        if (!device.blankContactless)
            device.blankContactless = std::make_shared<const SimContactlessCard>(*device.contactlessCard);
        *device.contactlessCard = *device.blankContactless;
    }
    if (device.contactChip) {
        if (!device.blankContactChip)
            device.blankContactChip = std::make_shared<const SimContactChip>(*device.contactChip);
        *device.contactChip = *device.blankContactChip;
    }
    // Needs the number just counted up: a fault for card 3 strikes at the third feed if counting
    // began at 0. The feed itself still succeeds; the fault shows in later calls.
    strike(device, SimFaultStage::CardIn, device.cardNumber);
    return SdkCode::Success;
}

SdkResult SimEngine::readStatus(const char *exportName, SdkHandle handle, int module, uint64_t *words, int count)
{
    const SdkResult result = run(exportName, handle, Needs::Printer, false, QString(), [&](Session &, SimDevice *device) {
        if (!words)
            return SdkCode::InvalidBufPointer;
        // Before the words are built, so that a print due by now already shows in this answer.
        startDuePrint(*device);
        // Ends the take-in once two reads have shown it and half the print time is over. With 5000
        // ms, a start at 0 and reads at 100, 200 and 2600, it ends at 2600. If the first read
        // comes at 9000 and others at 9010 and 9020, it ends at 9020 and the card then prints for
        // another 2500 ms.
        if (takingIn(*device) && device->printMs > 0 && device->takeInReadsLeft == 0 &&
            m_clock.elapsed() - device->printStartedMs >= device->printMs / 2)
            device->takeInEndedMs = m_clock.elapsed();
        for (int i = 0; i < count; ++i)
            words[i] = nextStatusWord(*device, module, i);
        // A scripted word stands in for the first word of this read.
        if (device->scriptPosition < device->statusScript.size())
            words[0] = device->statusScript[device->scriptPosition++];
        // After the words, so that a fault meant for one read is shown once before it is removed.
        afterStatusRead(*device);
        return SdkCode::Success;
    });
    // run() gave up before the work, so afterStatusRead() never ran and the fault would not age.
    // With 3 reads left, three reads fail and the fourth is answered, if no other fault stands in
    // the way.
    if (result == SdkCode::DevIo) {
        // A read the offline printer did not answer counts towards the fault's reads.
        std::lock_guard lock(m_mutex);
        // run() has released the lock in between, so the session is looked up afresh instead of
        // being relied on.
        if (const auto it = m_sessions.constFind(handle); it != m_sessions.constEnd() && it->device >= 0) {
            QList<SimActiveFault> &faults = m_devices[it->device].activeFaults;
            for (qsizetype i = faults.size() - 1; i >= 0; --i) {
                if (faults[i].fault.kind == SimFaultKind::Offline && faults[i].readsLeft > 0 && --faults[i].readsLeft == 0)
                    faults.removeAt(i);
            }
        }
    }
    return result;
}

// Does not load the device file: a handle can only be known after an open call, and that has gone
// through run(). An unknown handle or one without a printer gives null.
const SdkFamilyLayout *SimEngine::layoutOf(SdkHandle handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.constFind(handle);
    if (it == m_sessions.constEnd() || it->device < 0)
        return nullptr;
    return &SdkModels::layout(m_devices[it->device].model->family);
}

// 0 tells the caller that there is no printer behind the handle; settingsSize() answers the same
// way.
int SimEngine::statusWordCount(SdkHandle handle) const
{
    const SdkFamilyLayout *layout = layoutOf(handle);
    return layout ? layout->statusWords : 0;
}

int32_t SimEngine::settingsSize(SdkHandle handle) const
{
    const SdkFamilyLayout *layout = layoutOf(handle);
    return layout ? layout->settingsSize : 0;
}

SdkResult SimEngine::version(const char *exportName, SdkHandle handle, char16_t *text, int32_t *size)
{
    return run(exportName, handle, Needs::Printer, false, QString(), [&](Session &, SimDevice *device) {
        if (!text || !size)
            return SdkCode::InvalidBufPointer;
        const QString &firmware = device->firmware;
        // Sizes count UTF-16 units. For a text of 5, a buffer of 5 is refused and the size set to
        // 6, as the closing zero needs room; a buffer of 6 succeeds and the size becomes 5,
        // without the zero.
        if (*size <= firmware.size()) {
            *size = static_cast<int32_t>(firmware.size() + 1);
            return SdkCode::InsufficientBuf;
        }
        std::copy_n(reinterpret_cast<const char16_t *>(firmware.utf16()), firmware.size(), text);
        text[firmware.size()] = u'\0';
        *size = static_cast<int32_t>(firmware.size());
        return SdkCode::Success;
    });
}

SdkResult SimEngine::backEnabled(const char *exportName, SdkHandle handle, int32_t *enabled)
{
    return run(exportName, handle, Needs::Printer, false, QString(), [&](Session &, SimDevice *device) {
        if (!enabled)
            return SdkCode::InvalidBufPointer;
        *enabled = device->backEnabled ? 1 : 0;
        return SdkCode::Success;
    });
}

SdkResult SimEngine::connectedModules(const char *exportName, SdkHandle handle, SdkModuleList *modules)
{
    return run(exportName, handle, Needs::Printer, false, QString(), [&](Session &, SimDevice *device) {
        if (!modules)
            return SdkCode::InvalidBufPointer;
        std::memset(modules, 0, sizeof(SdkModuleList));
        for (int code : device->modules) {
            // The list takes 32 codes; further modules are left out without an error.
            if (modules->count == 32)
                break;
            modules->codes[modules->count++] = static_cast<uint16_t>(code);
        }
        return SdkCode::Success;
    });
}

SdkResult SimEngine::selectModule(const char *exportName, SdkHandle handle, int module)
{
    return run(exportName, handle, Needs::Printer, true, QStringLiteral("module=0x%1").arg(module, 2, 16, QChar(u'0')),
               [&](Session &session, SimDevice *device) {
                   // Stricter than cardMove() and flip(): there a device with an empty module list
                   // accepts any module, here it accepts none.
                   if (!device->modules.contains(module))
                       return SdkCode::NotExistModule;
                   session.selectedModule = module;
                   return SdkCode::Success;
               });
}

// Reads the DEVMODE that the driver set-up stored for this device and returns it in the SDK's
// record layout. A missing file or one of unexpected size gives an empty array, which settingsOf()
// takes as nothing stored.
QByteArray SimEngine::storedSettings(const SimDevice &device) const
{
    QFile file(QDir(m_devModeStore).filePath(SimDeviceFile::devModeFileName(device.section)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray devMode = file.readAll();
    const SdkFamilyLayout &layout = SdkModels::layout(device.model->family);
    const qsizetype blockSize = layout.settingsSize - SdkSettings::kDevModeSize;
    if (device.model->family == SdkFamily::Vanta71) {
        // The VANTA-71's record leaves out the driver's own 564 bytes.
        if (devMode.size() != SdkSettings::kDevModeSize + kDriverHeaderSize + blockSize)
            return {};
        // The file must be exactly 564 bytes longer than the record. The public part is taken from
        // its front and the settings block from its end, which drops the driver's own part between
        // them.
        return devMode.left(SdkSettings::kDevModeSize) + devMode.right(blockSize);
    }
    return devMode.size() == layout.settingsSize ? devMode : QByteArray();
}

// Returns the device's own record, not a copy: what a caller writes through the reference is kept.
// The stored file is read again on each call until setSettings() has been used, so a change in the
// driver set-up shows at once.
QByteArray &SimEngine::settingsOf(SimDevice &device)
{
    // Until the SDK itself is given settings, the driver's stored DEVMODE is the record:
    // what the driver set-up wrote is what a print reads.
    if (!device.settingsSetThroughSdk) {
        const QByteArray stored = storedSettings(device);
        if (!stored.isEmpty())
            device.settings = stored;
    }
    // Nothing stored and nothing set yet: a minimal record is made, zero apart from the name, the
    // two sizes, the orientation and the ribbon type.
    if (device.settings.isEmpty()) {
        const SdkFamilyLayout &layout = SdkModels::layout(device.model->family);
        QByteArray record(layout.settingsSize, '\0');
        char16_t name[32];
        putText(name, device.printerName);
        std::memcpy(record.data() + SdkSettings::kDeviceNameOffset, name, sizeof(name));
        const uint16_t devModeSize = SdkSettings::kDevModeSize;
        const uint16_t driverExtra = static_cast<uint16_t>(layout.settingsSize - SdkSettings::kDevModeSize);
        const int16_t orientation = static_cast<int16_t>(device.orientation);
        // Copied byte by byte because the offsets lie in a plain byte array, where the values need
        // not be aligned for their type.
        std::memcpy(record.data() + SdkSettings::kDevModeSizeOffset, &devModeSize, 2);
        std::memcpy(record.data() + SdkSettings::kDriverExtraOffset, &driverExtra, 2);
        std::memcpy(record.data() + SdkSettings::kOrientationOffset, &orientation, 2);
        std::memcpy(record.data() + layout.ribbonTypeOffset, &device.ribbonType, 4);
        device.settings = record;
    }
    return device.settings;
}

SdkResult SimEngine::getSettings(const char *exportName, SdkHandle handle, void *record, int32_t capacity,
                                 int32_t *size)
{
    return run(exportName, handle, Needs::Printer, false, QString(), [&](Session &session, SimDevice *device) {
        if (!record)
            return SdkCode::InvalidBufPointer;
        // A copy on purpose: the ribbon of an open design is patched in below for this answer and
        // must not get into the device's record.
        QByteArray settings = settingsOf(*device);
        // Set before the capacity check, so a caller whose buffer is too small learns how much is
        // needed.
        if (size)
            *size = static_cast<int32_t>(settings.size());
        if (capacity < settings.size())
            return SdkCode::InsufficientBuf;
        // With a design open the record shows the ribbon the design asks for.
        const size_t ribbonAt = SdkModels::layout(device->model->family).ribbonTypeOffset;
        if (session.document && device->documentRibbon >= 0 && ribbonAt + 4 <= size_t(settings.size()))
            std::memcpy(settings.data() + ribbonAt, &device->documentRibbon, 4);
        std::memcpy(record, settings.constData(), settings.size());
        return SdkCode::Success;
    });
}

SdkResult SimEngine::setSettings(const char *exportName, SdkHandle handle, const void *record, int32_t size)
{
    return run(exportName, handle, Needs::Printer, true, QStringLiteral("size=%1").arg(size),
               [&](Session &, SimDevice *device) {
                   if (!record)
                       return SdkCode::InvalidBufPointer;
                   QByteArray &settings = settingsOf(*device);
                   // The current record gives the expected size. Exactly that is demanded, because
                   // later reads find their fields by fixed offsets.
                   if (size != settings.size())
                       return SdkCode::InvalidParam;
                   settings = QByteArray(static_cast<const char *>(record), size);
                   // From now on settingsOf() no longer reads the driver's stored DEVMODE, which
                   // would overwrite what was just set.
                   device->settingsSetThroughSdk = true;
                   return SdkCode::Success;
               });
}

SdkResult SimEngine::setConfig(const char *exportName, SdkHandle handle, int32_t item, int32_t value)
{
    return run(exportName, handle, Needs::AnyDevice, true, QStringLiteral("item=%1, value=%2").arg(item).arg(value),
               [&](Session &session, SimDevice *) {
                   // Kept with the session, so the value is gone when the handle is closed and
                   // other handles do not see it.
                   session.config.insert(item, value);
                   return SdkCode::Success;
               });
}

SdkResult SimEngine::getConfig(const char *exportName, SdkHandle handle, int32_t item, int32_t *value)
{
    return run(exportName, handle, Needs::AnyDevice, false, QString(), [&](Session &session, SimDevice *) {
        if (!value)
            return SdkCode::InvalidBufPointer;
        *value = session.config.value(item, 0);
        return SdkCode::Success;
    });
}

// Gives one session the sole claim to a printer. The id is the low 16 bits of the handle: handle
// 0x10001 gets id 1.
SdkResult SimEngine::requestPreemption(const char *exportName, SdkHandle handle, int32_t *id)
{
    return run(exportName, handle, Needs::Printer, true, QString(), [&](Session &session, SimDevice *device) {
        if (!id)
            return SdkCode::InvalidBufPointer;
        // The holder itself may ask again and gets the same id; only another handle is turned
        // away.
        if (device->preemptionHolder != 0 && device->preemptionHolder != session.handle)
            return SdkCode::Preemption;
        // Success with 0xFFFF does not make the session the holder, so a later release with that
        // id is refused unless it had the claim already.
        if (device->preemptionWithheld) {
            *id = 0xFFFF; // asked, not granted yet
            return SdkCode::Success;
        }
        device->preemptionHolder = session.handle;
        *id = session.handle & 0xFFFF;
        return SdkCode::Success;
    });
}

SdkResult SimEngine::releasePreemption(const char *exportName, SdkHandle handle, int32_t id)
{
    return run(exportName, handle, Needs::Printer, true, QStringLiteral("id=0x%1").arg(id, 4, 16, QChar(u'0')),
               [&](Session &session, SimDevice *device) {
                   // Both must fit: the session has to be the holder and the id has to be its own.
                   // Neither a foreign handle nor a wrong id can end the claim.
                   if (device->preemptionHolder != session.handle || id != (session.handle & 0xFFFF))
                       return SdkCode::InvalidParam;
                   device->preemptionHolder = 0;
                   return SdkCode::Success;
               });
}

SdkResult SimEngine::cardIn(const char *exportName, SdkHandle handle, const QString &details)
{
    return run(exportName, handle, Needs::Printer, true, details, [&](Session &, SimDevice *device) {
        if (const SdkResult fed = feedCard(*device); fed != SdkCode::Success)
            return fed;
        // A new card has not been printed yet, so the sign for an ended print goes out of the
        // status word.
        device->printedOnce = false;
        for (QString &track : device->magneticTracks)
            track.clear();
        return SdkCode::Success;
    });
}

SdkResult SimEngine::cardMove(const char *exportName, SdkHandle handle, const QString &details, int from, int to)
{
    return run(exportName, handle, Needs::Printer, true, details, [&](Session &, SimDevice *device) {
        // A negative number means that the move names no module on that side, so there is nothing
        // to check. A device with an empty module list skips the whole check.
        const auto attached = [&](int module) { return module < 0 || device->modules.contains(module); };
        if (!device->modules.isEmpty() && (!attached(from) || !attached(to)))
            return SdkCode::NotExistModule;
        // A move inside the printer feeds a card first when none is there yet.
        if (!device->cardInside) {
            if (const SdkResult fed = feedCard(*device); fed != SdkCode::Success)
                return fed;
        }
        // The text of the move itself serves as the place.
        device->cardPlace = details;
        return SdkCode::Success;
    });
}

SdkResult SimEngine::cardOut(const char *exportName, SdkHandle handle, const QString &details)
{
    return run(exportName, handle, Needs::Printer, true, details, [&](Session &, SimDevice *device) {
        // The card hopper device hands a card on: it comes from its hopper.
        if (device->deviceName.contains(u"InHopper") && device->hopperCards >= 0) {
            // Fails before anything changes, so the card inside and its place stay as they were.
            if (device->hopperCards == 0)
                return SdkCode::HopperEmpty;
            --device->hopperCards;
        }
        // Not checked first: moving out succeeds without a card as well and leaves the same state.
        device->cardInside = false;
        device->laserAtTop = false;
        device->cardPlace = QStringLiteral("out");
        return SdkCode::Success;
    });
}

SdkResult SimEngine::flip(const char *exportName, SdkHandle handle, int module, const QString &details)
{
    return run(exportName, handle, Needs::Printer, true, details, [&](Session &, SimDevice *device) {
        if (!device->modules.isEmpty() && !device->modules.contains(module))
            return SdkCode::NotExistModule;
        // Unlike cardMove(), a flip takes the card as present: it feeds none, so hopper and card
        // number do not change.
        device->cardInside = true;
        device->cardPlace = QStringLiteral("module 0x%1").arg(module, 2, 16, QChar(u'0'));
        if (module == kLaserModule)
            device->laserAtTop = true;
        return SdkCode::Success;
    });
}

namespace {

// The number selects the panel in SimDocument::renderPanel(), the word goes into the file name.
// nextPanelNumber() and writePrintedPanels() walk the same table and so agree on the names.
const std::pair<int, const char *> kPanels[] = {{1, "colour"}, {2, "black"}, {4, "overlay"}, {8, "fluorescent"}};

// Card 7, side 0, panel "black" gives card0007_side0_black.png; numbers above 9999 simply get
// longer.
QString panelFileName(int card, int side, const char *panel)
{
    return QStringLiteral("card%1_side%2_%3.png").arg(card, 4, 10, QChar(u'0')).arg(side).arg(QLatin1String(panel));
}

} // namespace

int SimEngine::nextPanelNumber()
{
    const QDir folder(m_printOutput);
    // A negative number means that the folder has not been looked at yet. The first print scans it
    // for the highest number, so files of an earlier run are kept: after card0012 comes 13.
    if (m_lastPanelNumber < 0) {
        m_lastPanelNumber = 0;
        static const QRegularExpression numbered(QStringLiteral("^card(\\d+)_side\\d+_[a-z]+\\.png$"));
        for (const QString &name : folder.entryList({QStringLiteral("card*.png")}, QDir::Files)) {
            if (const QRegularExpressionMatch match = numbered.match(name); match.hasMatch())
                m_lastPanelNumber = std::max(m_lastPanelNumber, match.captured(1).toInt());
        }
    }
    // Another printer library may share the folder: a number it took is passed over.
    const auto taken = [&](int card) {
        // One file of any side or panel is enough to make a number taken, as the other library may
        // have written just some of them.
        for (int side = 0; side < 2; ++side) {
            for (const auto &[panel, name] : kPanels) {
                if (QFileInfo::exists(folder.filePath(panelFileName(card, side, name))))
                    return true;
            }
        }
        return false;
    };
    // Counts up at least once, so two calls never return the same number, even if the first one
    // wrote no file.
    do
        ++m_lastPanelNumber;
    while (taken(m_lastPanelNumber));
    return m_lastPanelNumber;
}

void SimEngine::writePrintedPanels(const SimDocument &document, int card, int sides) const
{
    QDir().mkpath(m_printOutput);
    const QDir folder(m_printOutput);
    for (int side = 0; side < sides; ++side) {
        for (const auto &[panel, name] : kPanels) {
            const QImage image = document.renderPanel(side, panel);
            // No image for this panel: no file is written, and the other panels still are.
            if (image.isNull())
                continue;
            const QString file = folder.filePath(panelFileName(card, side, name));
            // Written under a temporary name, then renamed: a reader never sees half a file.
            const QString part = file + QStringLiteral(".part");
            // The format is named because the ".part" ending does not tell it. A panel that cannot
            // be saved is skipped, without failing the print.
            if (!image.save(part, "PNG"))
                continue;
            // QFile::rename() does not replace an existing file, so an old one has to go first.
            QFile::remove(file);
            QFile::rename(part, file);
        }
    }
}

// Hands one card to the printer. It either starts at once or joins a queue that later status reads
// work off; the call returns without waiting. Success means the job was accepted; how it went is
// told by jobInfo().
SdkResult SimEngine::print(const char *exportName, SdkHandle handle, const QString &details, int32_t *jobNumber,
                           int sides)
{
    return run(exportName, handle, Needs::Printer, true, details, [&](Session &session, SimDevice *device) {
        // Spool mode hands the card to the print itself.
        const bool feeds = !device->cardInside;
        // A printer that goes offline at this card takes nothing.
        const int card = feeds ? device->cardNumber + 1 : device->cardNumber;
        // Looked for before the feed, so hopper, card number and job number stay as they are. The
        // card number is worked out in advance: with card 4 last fed and none inside, faults for
        // card 5 are meant.
        for (const SimCardFault &fault : device->cardFaults) {
            if (fault.kind == SimFaultKind::Offline && fault.stage == SimFaultStage::Print && fault.card == card) {
                device->activeFaults.append(SimActiveFault{fault, fault.reads > 0 ? fault.reads : -1});
                return SdkCode::DevIo;
            }
        }
        if (feeds) {
            if (const SdkResult fed = feedCard(*device); fed != SdkCode::Success)
                return fed;
        }
        // The printer has the card's panels before it begins to print them.
        if (session.document)
            writePrintedPanels(*session.document, nextPanelNumber(), sides);
        // Job numbers have 16 bits, so 65535 is followed by 0.
        const int32_t job = (device->lastJobNumber + 1) & 0xFFFF;
        // Counts the prints handed over, not the cards fed: holdCard 2 holds the second print.
        // Without a hold file nothing is held.
        if (++device->printsHandedOver == device->holdCard && !device->holdFile.isEmpty())
            device->heldJob = job;
        // Asked before this job enters any queue, so it describes the cards ahead of it. A held
        // job counts as busy too, which sends it to the queue instead of starting it.
        const bool busy = printInProgress(*device) || takingIn(*device) || device->queuedPrints > 0 ||
                          device->gapReadsLeft > 0 || !device->queuedStartsMs.isEmpty() || held(*device, job);
        // The card number is stored under the job, and startPrint() strikes its print faults when
        // its turn comes. Striking them now would show them while the card before is still
        // printing.
        if (busy)
            device->queuedCards.insert(job, device->cardNumber);
        else
            strike(*device, SimFaultStage::Print, device->cardNumber);
        if (device->printMs > 0 && (busy || feeds)) {
            // A card not taken in yet is fed first, from the hopper or after the card before.
            const int64_t lastStart =
                device->queuedStartsMs.isEmpty() ? device->printStartedMs : device->queuedStartsMs.constLast();
            const int64_t now = m_clock.elapsed();
            // With 5000 ms and a feed time F: a card fed into an idle printer at 1000 is due at
            // 1000 + F. A second one handed over at 2000 is due one print and one feed after that,
            // at 6000 + 2F.
            device->queuedStartsMs.append((busy ? std::max(now, lastStart + device->printMs) : now) + kFeedMs);
            device->queuedJobs.append(job);
        } else if (busy) {
            ++device->queuedPrints;
            device->queuedJobs.append(job);
        } else {
            // Reached when the printer is idle and either the card was already inside or there is
            // no print time, so there is no feeding to wait for.
            startPrint(*device, m_clock.elapsed(), job);
        }
        device->printedOnce = true;
        // Cleared at the handover already, so the next print() feeds a card of its own even while
        // this one is in the queue.
        device->cardInside = false; // printed cards leave at the end
        device->lastJobNumber = job;
        // A print failure struck by this card is the job's result.
        const bool failed = std::any_of(device->activeFaults.cbegin(), device->activeFaults.cend(), [](const SimActiveFault &a) {
            return a.fault.kind == SimFaultKind::PrintFailure;
        });
        session.lastJob = SdkJobInfo{device->lastJobNumber, failed ? SdkCode::Print : SdkCode::Success, 0, 0};
        // Armed only if a callback is set at this moment; jobInfo() delivers it and takes the mark
        // away.
        session.callbackPending = session.callback != nullptr;
        if (jobNumber)
            *jobNumber = device->lastJobNumber;
        return SdkCode::Success;
    });
}

SdkResult SimEngine::jobInfo(const char *exportName, SdkHandle handle, SdkJobInfo *info)
{
    SdkJobCallback callback = nullptr;
    SdkJobInfo finished{};
    const SdkResult result = run(exportName, handle, Needs::Printer, false, QString(), [&](Session &session, SimDevice *) {
        if (!info)
            return SdkCode::InvalidBufPointer;
        *info = session.lastJob;
        // Callback and job data are copied under the lock and the mark is cleared there, so each
        // job's end is reported at most once, even if several threads ask.
        if (session.callbackPending) {
            callback = session.callback;
            finished = session.lastJob;
            session.callbackPending = false;
        }
        return SdkCode::Success;
    });
    // A job's end reaches the callback on the thread that asks for the job's progress,
    // outside the lock: the callback may call the library again.
    if (callback)
        callback(&finished);
    return result;
}

SdkResult SimEngine::recentlyFinished(const char *exportName, SdkHandle handle, int32_t *jobNumber)
{
    return run(exportName, handle, Needs::Printer, false, QString(), [&](Session &, SimDevice *device) {
        if (!jobNumber)
            return SdkCode::InvalidBufPointer;
        *jobNumber = finishedJob(*device);
        return SdkCode::Success;
    });
}

SdkResult SimEngine::setJobCallback(const char *exportName, SdkHandle handle, SdkJobCallback callback)
{
    return run(exportName, handle, Needs::Printer, true, QString(), [&](Session &session, SimDevice *) {
        session.callback = callback;
        // A job end not yet delivered is dropped, so a new callback does not hear of a job from
        // before it was set. A null callback switches the reports off.
        session.callbackPending = false;
        return SdkCode::Success;
    });
}

SdkResult SimEngine::setTrack(const char *exportName, SdkHandle handle, int track, const QString &text)
{
    return run(exportName, handle, Needs::Printer, true, QStringLiteral("track=%1, text=%2").arg(track).arg(text),
               [&](Session &session, SimDevice *) {
                   if (track < 1 || track > 4)
                       return SdkCode::InvalidParam;
                   // Tracks count from 1, buffers from 0. The text waits in the session and
                   // reaches the card when writeTracks() is called.
                   session.trackBuffers[track - 1] = text;
                   return SdkCode::Success;
               });
}

SdkResult SimEngine::writeTracks(const char *exportName, SdkHandle handle, int mask, const QString &details)
{
    // A local copy that the work can add to. run() holds a reference to it and writes the journal
    // after the work, so the card number added below appears in the entry.
    QString journalled = details;
    return run(exportName, handle, Needs::Printer, true, journalled, [&](Session &session, SimDevice *device) {
        for (int track = 0; track < 4; ++track) {
            // Bit 0 stands for track 1: mask 5 writes tracks 1 and 3 and leaves 2 and 4 as they
            // are.
            if (mask & (1 << track))
                device->magneticTracks[track] = session.trackBuffers[track];
        }
        // A scripted read-back fault spoils the first track written: one character
        // differs, nothing reads back, or it reads back without its last character.
        for (qsizetype i = 0; i < device->activeFaults.size(); ++i) {
            const SimFaultKind kind = device->activeFaults[i].fault.kind;
            if (kind != SimFaultKind::MagneticDifference && kind != SimFaultKind::MagneticBlank &&
                kind != SimFaultKind::MagneticShort)
                continue;
            // Used up by this write. The kind was copied before, since the entry is gone after
            // this line.
            device->activeFaults.removeAt(i);
            for (QString &track : device->magneticTracks) {
                if (track.isEmpty())
                    continue;
                if (kind == SimFaultKind::MagneticDifference) {
                    // Always makes a difference: "ABC" becomes "XBC", and "XBC" becomes "YBC".
                    track[0] = track[0] == u'X' ? u'Y' : u'X';
                } else if (kind == SimFaultKind::MagneticBlank) {
                    track.clear();
                } else {
                    // Padding goes first, or the loss might go unnoticed: "123  " would merely
                    // lose a space, while this way it reads back as "12".
                    while (!track.isEmpty() && (track.back() == u' ' || track.back() == u'\0'))
                        track.chop(1);
                    track.chop(1);
                }
                break;
            }
            // One fault is played per write; a second one waits for the next write.
            break;
        }
        device->cardInside = true;
        journalled += QStringLiteral(", card=%1").arg(device->cardNumber);
        return SdkCode::Success;
    });
}

// Copies the selected tracks from the card into the session's buffers, where trackText() picks
// them up. Buffers outside the mask keep their earlier text, which may come from setTrack().
SdkResult SimEngine::readTracks(const char *exportName, SdkHandle handle, int mask, const QString &details)
{
    return run(exportName, handle, Needs::Printer, true, details, [&](Session &session, SimDevice *device) {
        if (!device->cardInside)
            return SdkCode::NoCardIsInside;
        for (int track = 0; track < 4; ++track) {
            if (mask & (1 << track))
                session.trackBuffers[track] = device->magneticTracks[track];
        }
        return SdkCode::Success;
    });
}

SdkResult SimEngine::trackText(const char *exportName, SdkHandle handle, int track, QString *text)
{
    return run(exportName, handle, Needs::Printer, false, QString(), [&](Session &session, SimDevice *) {
        // Reads the session's buffer, not the card: without a readTracks() before it, the answer
        // is what setTrack() put there.
        if (track < 1 || track > 4 || !text)
            return SdkCode::InvalidParam;
        *text = session.trackBuffers[track - 1];
        return SdkCode::Success;
    });
}

SdkResult SimEngine::chipPowerOn(const char *exportName, SdkHandle handle, bool contactless, uint8_t *buffer,
                                 int32_t *length, int32_t *cardKind)
{
    return run(exportName, handle, Needs::Printer, true, QString(), [&](Session &session, SimDevice *device) {
        if (!buffer || !length)
            return SdkCode::InvalidBufPointer;
        QByteArray answer = contactless ? device->contactlessUid : device->contactAtr;
        // A modelled card gives the answer itself, suited to the named reader; the fixed bytes
        // from the device serve when there is none.
        if (contactless && device->contactlessCard)
            answer = device->contactlessCard->answerToReset(SimContactlessCard::readerNamed(device->contactlessReader));
        // On entry the length is the room in the buffer, on success it is the number of bytes
        // written.
        if (*length < answer.size())
            return SdkCode::InsufficientBuf;
        std::memcpy(buffer, answer.constData(), answer.size());
        *length = static_cast<int32_t>(answer.size());
        if (cardKind)
            *cardKind = device->contactlessKind;
        // Slot 0 is the contact chip, slot 1 the contactless one. transmit() refuses commands on
        // this handle until the flag is set, and each handle has flags of its own.
        session.chipPowered[contactless ? 1 : 0] = true;
        device->cardInside = true;
        return SdkCode::Success;
    });
}

SdkResult SimEngine::chipPowerOff(const char *exportName, SdkHandle handle, bool contactless)
{
    return run(exportName, handle, Needs::Printer, true, QString(), [&](Session &session, SimDevice *) {
        session.chipPowered[contactless ? 1 : 0] = false;
        return SdkCode::Success;
    });
}

SdkResult SimEngine::transmit(const char *exportName, SdkHandle handle, bool contactless, int32_t commandLength,
                              const uint8_t *command, int32_t *responseLength, uint8_t *response)
{
    // The journal text is made before the work checks the pointers, so a null command must already
    // be harmless here: it becomes an empty array.
    const QByteArray commandBytes = command && commandLength > 0
                                        ? QByteArray(reinterpret_cast<const char *>(command), commandLength)
                                        : QByteArray();
    return run(exportName, handle, Needs::Printer, true,
               QStringLiteral("command=%1").arg(ApduText::masked(commandBytes)),
               [&](Session &session, SimDevice *device) {
                   if (!responseLength || !response || (commandLength > 0 && !command))
                       return SdkCode::InvalidBufPointer;
                   // Power counts per session and per kind of chip: switching on the contact chip
                   // does not open the contactless one.
                   if (!session.chipPowered[contactless ? 1 : 0])
                       return SdkCode::ErrorStatus;
                   QByteArray answer;
                   if (contactless && device->contactlessCard)
                       answer = device->contactlessCard->transmit(
                           commandBytes, SimContactlessCard::readerNamed(device->contactlessReader));
                   else if (!contactless && device->contactChip)
                       answer = device->contactChip->transmit(commandBytes);
                   // An empty answer means that no chip is modelled, or that it gave nothing. The
                   // call then falls through to the plain reply below.
                   if (!answer.isEmpty()) {
                       if (*responseLength < answer.size())
                           return SdkCode::InsufficientBuf;
                       std::memcpy(response, answer.constData(), size_t(answer.size()));
                       *responseLength = int32_t(answer.size());
                       return SdkCode::Success;
                   }
                   if (*responseLength < 2)
                       return SdkCode::InsufficientBuf;
                   // 90 00 is the status word for success in ISO 7816, so a program gets on
                   // without a modelled chip.
                   response[0] = 0x90;
                   response[1] = 0x00;
                   *responseLength = 2;
                   return SdkCode::Success;
               });
}

SdkResult SimEngine::laserParam(const char *exportName, SdkHandle handle, int32_t module, int32_t item,
                                int32_t *values, int32_t count, bool write)
{
    QString details = QStringLiteral("item=%1, count=%2").arg(item).arg(count);
    // Reads are not journalled: the set-up dialog reads often. Writes are.
    return run(exportName, handle, Needs::Printer, write, details, [&](Session &, SimDevice *device) {
        // Both must hold: the module asked for is the laser and the device has one.
        if (module != kLaserModule || !device->laser)
            return SdkCode::NotExistModule;
        return write ? device->laser->set(item, values, count, details) : device->laser->get(item, values, count);
    });
}

SdkResult SimEngine::laserConnection(const char *exportName, bool connect)
{
    return run(exportName, 0, Needs::Nothing, true, connect ? QStringLiteral("connected") : QStringLiteral("disconnected"),
               [](Session &, SimDevice *) { return SdkCode::Success; });
}

SdkResult SimEngine::action(const char *exportName, SdkHandle handle, const QString &details)
{
    // Journals the call and changes no state. Handle 0 is let through without a printer, so just a
    // general fault can make it fail; any other handle must belong to a session with a printer.
    return run(exportName, handle, handle == 0 ? Needs::Nothing : Needs::Printer, true, details,
               [](Session &, SimDevice *) { return SdkCode::Success; });
}

SdkResult SimEngine::notSupported(const char *exportName)
{
    return run(exportName, 0, Needs::Nothing, true, QStringLiteral("not supported by the simulation"),
               [](Session &, SimDevice *) { return SdkCode::NotSupportYet; });
}
