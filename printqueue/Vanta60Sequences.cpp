/*
 * Drives the printer through the function table of the main device and, when there is one, a
 * second table for the card hopper. resetProcess sets up what the rest relies on, in order:
 * release, open with settings and document, preemption, module map. cardIn then moves the card by
 * that map and keeps its position there. The waits poll the status word in m_device.status, judge
 * it by the family's rule and may also compare the finished job with sdkJobNumber. This state
 * lives in m_device, so a step that fails midway leaves the earlier steps' results in place.
 */
#include "Vanta60Sequences.h"

#include "foundation/ProgramLog.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "printer/VantaComm60Table.h"

#include <QByteArray>

#include <cstring>

using namespace PrinterStatusRules;

namespace {

constexpr uint8_t kLaser = 0x62;

// Keeps the high four bits as the module's kind. The laser's 0x62 gives 0x60, the same as a
// flipper, so a caller has to test for kLaser before it tests for kind 0x60.
int kindOf(int module)
{
    return module & 0xF0;
}

// Copies the bytes out instead of casting the pointer, so the offset need not be aligned for T.
// The caller must keep offset plus sizeof(T) within the record.
template<typename T>
T fieldAt(const QByteArray &record, size_t offset)
{
    T value{};
    std::memcpy(&value, record.constData() + offset, sizeof value);
    return value;
}

const QString kReadyTag = QStringLiteral("PrintProcess::VANTA60_ReadyPrinter");

} // namespace

// The stored status changes only when the read succeeds, and then its other three words are
// zeroed. After a failure the old word stays, and it is the old word that the log line shows.
SdkResult Vanta60Sequences::loadStatus(int module)
{
    VantaComm60Table &table = *m_device.comm60;
    uint64_t word = 0;
    const SdkResult result = locked([&] { return table.callDevice(table.m_pfnGetStatus, module, &word); });
    if (result == 0)
        m_device.status = {word, 0, 0, 0};
    Utils::WriteLog(u"PrintProcess::VANTA60_LoadStatus", u"STATE => %016I64X", m_device.status[0]);
    return result;
}

SdkResult Vanta60Sequences::loadStatus()
{
    return loadStatus(statusModule());
}

// Gives -1 when no device is open and the library's own error when the read fails, so the state is
// judged only on a status read just now.
SdkResult Vanta60Sequences::stateOK(bool isPrinting)
{
    if (!m_device.comm60->m_hDevice)
        return -1;
    const SdkResult read = loadStatus();
    if (read != 0)
        return read;
    return judgeState(m_device.family(), m_device.status, isPrinting);
}

// Rebuilds the module map from nothing, so a failed list leaves it empty. For codes 0x10, 0x40 and
// 0x62 the input is 0x10, the first non-input and the printer are both 0x40, and the laser is
// 0x62. A module whose status or device info cannot be read only goes without its encoder; the
// call still returns 0.
SdkResult Vanta60Sequences::loadModules()
{
    VantaComm60Table &table = *m_device.comm60;
    Vanta60Modules &map = m_device.modules;
    map = Vanta60Modules();
    SdkModuleList list{};
    const SdkResult result = locked([&] { return table.callDevice(table.m_pfnGetConnectedDevices, &list); });
    if (result != 0)
        return result;
    auto moduleStatus = [&](int code, uint64_t &word) {
        return locked([&] { return table.callDevice(table.m_pfnGetStatus, code, &word); }) == 0;
    };
    // A negative count reads as 0 and one above 32 as 32, which bounds the walk through the codes.
    const int count = std::clamp<int>(list.count, 0, 32);
    for (int i = 0; i < count; ++i) {
        const uint8_t code = uint8_t(list.codes[i] & 0xFF);
        const int kind = kindOf(code);
        if (kind != 0x10 && map.firstNonInput == Vanta60Modules::kNone)
            map.firstNonInput = code;
        uint64_t word = 0;
        if (kind == 0x10) {
            map.input = code;
        } else if (kind == 0x40) {
            // The first module of this kind stays the printer; for the input, the laser and the
            // flipper the last one listed wins.
            if (map.printer == Vanta60Modules::kNone)
                map.printer = code;
            // The order of the tests matters: the device is asked for its status only while no
            // magnetic encoder has been found.
            if (map.magnetic == Vanta60Modules::kNone && moduleStatus(code, word) && (word & bit(15)))
                map.magnetic = code;
            // The contactless reader is looked up by the printer's name and not by module code; an
            // empty reader name means there is none.
            if (map.contactless == Vanta60Modules::kNone) {
                SdkDeviceInfo info{};
                const std::u16string name = m_device.printerName.toStdU16String();
                const bool read = locked([&] { return table.call(table.m_pfnGetDeviceInfo, &info, name.c_str(), 1); }) == 0;
                if (read && info.contactlessReaderName[0] != 0)
                    map.contactless = code;
            }
        } else if (code == kLaser) {
            // Taken before the test for kind 0x60, which would otherwise record the laser as a
            // flipper.
            map.laser = code;
        } else if (kind == 0x60) {
            map.flipper = code;
            if (map.contact == Vanta60Modules::kNone && moduleStatus(code, word) && (word & bit(11)))
                map.contact = code;
            // Whichever module claims the contactless reader first keeps it, so the order of the
            // device list decides between a printer module and a flipper.
            if (map.contactless == Vanta60Modules::kNone && (m_device.rfEncoderKind == 2 || m_device.rfEncoderKind == 3))
                map.contactless = code;
        }
    }
    return 0;
}

// The handle is written into the table passed in, which lets the same code open both the printer
// and the hopper. The orientation is handed over at opening, so a change of orientation needs a
// new open.
SdkResult Vanta60Sequences::openDevice(VantaComm60Table &table, const QString &name)
{
    const std::u16string text = name.toStdU16String();
    return locked([&] {
        return table.call(table.m_pfnDCLOpenDevice, &table.m_hDevice, text.c_str(), 1, m_device.orientation);
    });
}

SdkResult Vanta60Sequences::readSettings(QByteArray &record)
{
    VantaComm60Table &table = *m_device.comm60;
    // The library writes into this buffer, so it must have its full size before the call. Each
    // read starts from zeros.
    record = QByteArray(SdkSettings::kVanta60Size, '\0');
    return locked([&] {
        return table.callDevice(table.m_pfnGetPrinterSettings, statusModule(), static_cast<void *>(record.data()));
    });
}

// Opens the printer and the hopper, notes the ribbon settings, then opens the document and reads
// the settings again, since the document can change them. It calls itself again when the document
// asks for another orientation.
SdkResult Vanta60Sequences::readyPrinter()
{
    m_device.hopperOpen = false;
    Utils::WriteLog(kReadyTag, u"desc = %s, orientation = %d", m_device.printerName, m_device.orientation);
    SdkResult result = openDevice(*m_device.comm60, m_device.printerName);
    auto fail = [&](const QString &text) {
        Utils::WriteLog(kReadyTag, u"%s", text);
        showPrinterError(result, false);
        return result;
    };
    if (result == SdkCode::InvalidParam && m_device.deviceType == 7) {
        // The laser model opened without its laser module: one message of five lines.
        QStringList lines;
        for (const char16_t *key : {u"M0110", u"M0111", u"M0112", u"M0113", u"M0114"})
            lines.append(Utils::GetMsgString(QStringView(key)));
        Utils::ErrorBox(lines.join(QStringLiteral("\r\n")));
        return result;
    }
    if (result != 0)
        return fail(QStringLiteral("FAIL DCLOpenDevice"));
    if (!m_device.hopperName.isEmpty() && m_device.hopper) {
        Utils::WriteLog(kReadyTag, u"Hopper || desc = %s, orientation = %d", m_device.hopperName, m_device.orientation);
        // releasePrinter closes only the main device, so on a later pass the hopper still has its
        // handle and is not opened twice.
        if (!m_device.hopper->m_hDevice && (result = openDevice(*m_device.hopper, m_device.hopperName)) != 0)
            return fail(QStringLiteral("Hopper || FAIL DCLOpenDevice"));
        m_device.hopperOpen = true;
    }
    QByteArray record;
    // A failure of this first settings read does not fail the call, but the ribbon and document
    // steps are skipped.
    if (readSettings(record) != 0)
        return 0;
    // Read before the document is opened, so these are the ribbon settings without the document's
    // influence. The second one is stored only when its flag is 1; otherwise orgRibbon[1] keeps
    // its value.
    if (m_device.deviceType == 6) {
        m_device.orgRibbon[0] = fieldAt<int32_t>(record, SdkSettings::kVanta60RibbonOffset);
        Utils::WriteLog(kReadyTag, u"m_nOrgRibbon[0] = %d", m_device.orgRibbon[0]);
        if (fieldAt<int32_t>(record, SdkSettings::kVanta60SecondRibbonFlagOffset) == 1)
            m_device.orgRibbon[1] = fieldAt<int32_t>(record, SdkSettings::kVanta60SecondRibbonOffset);
    }
    if (m_device.documentOpen || m_device.documentPath.isEmpty())
        return 0;
    Utils::WriteLog(kReadyTag, u"Open Document & Ready Printer");
    VantaComm60Table &table = *m_device.comm60;
    const std::u16string path = m_device.documentPath.toStdU16String();
    result = locked([&] { return table.callDevice(table.m_pfnOpenDocument, path.c_str()); });
    if (result != 0)
        return fail(QStringLiteral("FAIL OpenDocument"));
    result = readSettings(record);
    Utils::WriteLog(kReadyTag, u"dwIOSupply = %#x", fieldAt<int32_t>(record, SdkSettings::kVanta60IoSupplyOffset));
    // Set before the result is checked, because the document is open even when its settings cannot
    // be read.
    m_device.documentOpen = true;
    if (result != 0)
        return fail(QStringLiteral("FAIL GetPrinterSettings"));
    m_device.ribbonType[0] = fieldAt<int32_t>(record, SdkSettings::kVanta60RibbonOffset);
    m_device.ribbonType[1] = fieldAt<int32_t>(record, SdkSettings::kVanta60SecondRibbonOffset);
    Utils::WriteLog(kReadyTag, u"m_nRibbonType[0] = %d", m_device.ribbonType[0]);
    Utils::WriteLog(kReadyTag, u"m_nRibbonType[1] = %d", m_device.ribbonType[1]);
    const int16_t orientation = fieldAt<int16_t>(record, SdkSettings::kOrientationOffset);
    // Opened with 1 while the document says 2, the device is closed and opened again with 2; the
    // next pass compares 2 with 2 and ends. releasePrinter must clear documentOpen in between, or
    // that pass would stop before it reaches the document. An orientation of 0 changes nothing.
    if (orientation != 0 && orientation != m_device.orientation) {
        m_device.orientation = orientation;
        releasePrinter();
        return readyPrinter();
    }
    return 0;
}

// On failure the id and the held flag both stay as they are, so a later call can release the same
// preemption.
bool Vanta60Sequences::releasePreemption()
{
    VantaComm60Table &table = *m_device.comm60;
    const QString logTag = QStringLiteral("PrintProcess::VANTA60_ReleasePreemption");
    Utils::WriteLog(logTag, u"START");
    const SdkResult result =
        locked([&] { return table.callDevice(table.m_pfnReleasePreemption, m_device.preemptionId); });
    if (result != 0) {
        Utils::WriteLog(logTag, u"ReleasePreemption ERROR = %08x", uint32_t(result));
        return false;
    }
    Utils::WriteLog(logTag, u"RELEASE PREEMPTION = %08x", uint32_t(m_device.preemptionId));
    m_device.preemptionHeld = false;
    m_device.preemptionId = 0x00FF;
    return true;
}

// Gives the preemption back first, while the device handle that the release call needs is still
// open. Closing then clears the handle whatever the close call returns, and stateOK gives -1 until
// the next open.
void Vanta60Sequences::releasePrinter()
{
    VantaComm60Table &table = *m_device.comm60;
    Utils::WriteLog(u"PrintProcess::VANTA60_ReleasePrinter", u"START");
    // A release that failed leaves the device open; the next reset tries again.
    if (m_device.preemptionHeld && !releasePreemption())
        return;
    if (!table.isLoaded()) {
        Utils::WriteLog(u"PrintProcess::Is60DllLoaded", u"IsLoaded = FALSE");
    } else {
        locked([&] {
            table.callDevice(table.m_pfnDCLCloseDevice);
            table.m_hDevice = 0;
        });
    }
    // Cleared even when the library is not loaded, so the next readyPrinter opens the document
    // again.
    m_device.documentOpen = false;
}

// Asks until the printer hands out an id. A request that succeeds but leaves the id at 0xFFFF
// means the printer is not free yet, and the loop asks again; an error from the library ends it at
// once.
SdkResult Vanta60Sequences::acquirePreemption()
{
    VantaComm60Table &table = *m_device.comm60;
    const QString logTag = QStringLiteral("PrintProcess::VANTA60_AcquirePreemption");
    Utils::WriteLog(logTag, u"START");
    int32_t id = 0xFFFF;
    const int64_t start = m_device.clock->nowMs();
    SdkResult result = 0;
    while (id == 0xFFFF) {
        // Sleeps before the first request too, so even an immediate grant takes at least 50 ms.
        // Running past the limit is handled below like a failed request.
        m_device.clock->sleepMs(50);
        if (m_device.clock->nowMs() - start > PrintEngineDevice::kPreemptionLimitMs)
            result = SdkCode::Preemption;
        else
            result = locked([&] { return table.callDevice(table.m_pfnRequestPreemption, &id); });
        if (result != 0) {
            Utils::WriteLog(logTag, u"RequestPreemption ERROR = %08x", uint32_t(result));
            m_device.preemptionHeld = false;
            return result;
        }
    }
    Utils::WriteLog(logTag, u"GET PREEMPTION = %08x", uint32_t(id));
    m_device.preemptionId = id;
    m_device.preemptionHeld = true;
    return 0;
}

// The order is fixed: the preemption and the module list need the open device. Where an error is
// shown, loadStatus runs first so that m_device.status is as recent as possible. A failed
// preemption returns without a message from here.
SdkResult Vanta60Sequences::resetProcess()
{
    const QString logTag = QStringLiteral("PrintProcess::VANTA60_ResetProcess");
    Utils::WriteLog(logTag, u"START");
    releasePrinter();
    SdkResult result = readyPrinter();
    if (result != 0) {
        Utils::WriteLog(logTag, u"Failed to be ready VANTA-60");
        loadStatus();
        showPrinterError(result, true);
        return result;
    }
    if ((result = acquirePreemption()) != 0)
        return result;
    if ((result = loadModules()) != 0) {
        Utils::WriteLog(logTag, u"Failed to get combined module list");
        loadStatus();
        showPrinterError(result, true);
    }
    return result;
}

SdkResult Vanta60Sequences::cardIn()
{
    VantaComm60Table &table = *m_device.comm60;
    Vanta60Modules &map = m_device.modules;
    SdkResult result = 0;
    // The hopper pushes its card out first. If that fails, the move below is skipped and the
    // result goes straight to the check of the input module.
    if (m_device.hopperOpen && m_device.hopper) {
        VantaComm60Table &hopper = *m_device.hopper;
        result = locked([&] { return hopper.callDevice(hopper.m_pfnCardOut, int32_t(m_device.hopperSlot), 1, 1); });
    }
    auto move = [&](int from, int to, int mode) {
        return locked([&] { return table.callDevice(table.m_pfnCardMove, from, to, mode); });
    };
    if (result == 0) {
        if (m_device.laserMode) {
            map.card = map.input;
            result = move(map.input, map.firstNonInput, 0);
        } else {
            // Without an input module the card starts from the first module that is not one.
            result = move(map.input != Vanta60Modules::kNone ? map.input : map.firstNonInput, map.printer, 1);
        }
        if (result == 0)
            map.card = map.printer;
    }
    if (result != 0) {
        // With no input module there is no status to ask, so the feed's own error is returned. If
        // the status read fails, its error replaces that of the feed.
        if (map.input == Vanta60Modules::kNone)
            return result;
        uint64_t word = 0;
        const SdkResult read = locked([&] { return table.callDevice(table.m_pfnGetStatus, int(map.input), &word); });
        if (read != 0)
            return read;
        // The card left the input module although the feed failed: it sits at the
        // first module after it. Without that sign the feed failed and says so.
        if (!(word & bit(26)))
            return result;
        map.card = map.firstNonInput;
        result = 0;
    }
    // True for a card stopped at a module of kind 0x60: 0x60 & 0x60 is 0x60, while 0x40 & 0x60 is
    // 0x40. Such a card is moved on to the laser if there is one, otherwise to the printer. The
    // position is stored before the move and changed only after it succeeds.
    if ((map.card & 0x60) == 0x60) {
        map.card = map.firstNonInput;
        const int target = map.laser == kLaser ? kLaser : map.printer;
        result = move(map.firstNonInput, target, 0);
        if (result != 0)
            return result;
        map.card = uint8_t(target);
    }
    return result;
}

// A flip that returns 0 is not taken as proof: the laser's status is read again and bit 21
// decides. Afterwards m_device.status holds the laser module's word.
SdkResult Vanta60Sequences::flipLaserToTop()
{
    VantaComm60Table &table = *m_device.comm60;
    SdkResult result = loadStatus(kLaser);
    if (result != 0)
        return result;
    if ((result = locked([&] { return table.callDevice(table.m_pfnFlip, int(kLaser), 1, 0); })) != 0)
        return result;
    if ((result = loadStatus(kLaser)) != 0)
        return result;
    return (m_device.status[0] & bit(21)) ? 0 : SdkCode::RotateTop;
}

// A verdict of 0 ends the wait, 1 keeps it going and anything else ends it as an error. The family
// must have a StartPrinting rule, since the pointer is used unchecked; the two waits below need it
// too.
SdkResult Vanta60Sequences::waitStartPrinting()
{
    const WaitRule *rule = waitRule(m_device.family(), WaitKind::StartPrinting);
    const QString logTag = QStringLiteral("PrintProcess::VANTA60_WaitStartPrinting");
    return pollStatus(rule->intervalMs, PrintEngineDevice::kStartWaitLimitMs, [&] { return loadStatus(); }, [&] {
        const SdkResult verdict = judgeWait(*rule, m_device.status);
        if (verdict == 0)
            Utils::WriteLog(logTag, u"Print Start");
        else if (verdict != 1)
            Utils::WriteLog(logTag, u"Error STATE => %016I64X", m_device.status[0]);
        return verdict;
    });
}

SdkResult Vanta60Sequences::waitPrinting()
{
    VantaComm60Table &table = *m_device.comm60;
    const WaitRule *rule = waitRule(m_device.family(), WaitKind::StartPrinting);
    const QString logTag = QStringLiteral("PrintProcess::VANTA60_WaitPrinting");
    // Done when the printer names our job as finished. Without the optional export every
    // ask gives -1 and the wait ends at its limit.
    return pollStatus(0, PrintEngineDevice::kEndWaitLimitMs, [&] { return loadStatus(); }, [&] {
        // The start rule serves here only to recognise an error; its other verdicts do not end
        // this wait.
        if (judgeWait(*rule, m_device.status) == rule->errorResult) {
            Utils::WriteLog(logTag, u"Error STATE => %016I64X", m_device.status[0]);
            return rule->errorResult;
        }
        int32_t finished = 0;
        const SdkResult asked = locked([&] { return table.callDevice(table.m_pfnGetRecentlyFinished, &finished); });
        // Only the low 16 bits are compared, so a finished number of 0x10005 matches job 5.
        return (asked == 0 && uint16_t(finished) == uint16_t(m_device.sdkJobNumber)) ? SdkResult(0) : SdkResult(1);
    });
}

SdkResult Vanta60Sequences::waitStartedOrDone()
{
    VantaComm60Table &table = *m_device.comm60;
    const WaitRule *rule = waitRule(m_device.family(), WaitKind::StartPrinting);
    const QString logTag = QStringLiteral("PrintProcess::VANTA60_WaitStartPrinting");
    return pollStatus(rule->intervalMs, PrintEngineDevice::kStartWaitLimitMs, [&] { return loadStatus(); }, [&] {
        const SdkResult started = judgeWait(*rule, m_device.status);
        if (started != 0 && started != 1) {
            Utils::WriteLog(logTag, u"Error STATE => %016I64X", m_device.status[0]);
            return started;
        }
        // A started printer with data still waiting is not enough. The check goes on to the
        // finished job, which also catches a card that was done between two polls.
        if (started == 0 && !spoolFlags(m_device.family(), m_device.status, false).dataWaiting) {
            Utils::WriteLog(logTag, u"Print Start");
            return SdkResult(0);
        }
        // Done when the printer names the last card's job as finished.
        int32_t finished = 0;
        const SdkResult asked = locked([&] { return table.callDevice(table.m_pfnGetRecentlyFinished, &finished); });
        if (asked == 0 && uint16_t(finished) == uint16_t(m_device.sdkJobNumber)) {
            Utils::WriteLog(logTag, u"Print End");
            return SdkResult(0);
        }
        return SdkResult(1);
    });
}

// Needs loadModules to have run. A laser alone does not count, as it is kept apart from the
// flipper.
bool Vanta60Sequences::hasFlipUnit()
{
    const uint8_t flipper = m_device.modules.flipper;
    return flipper != 0 && flipper != Vanta60Modules::kNone;
}
