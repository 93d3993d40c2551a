/*
 * Drives a printer through the VantaComm2 library: opening and closing the device, feeding a card
 * and waiting for its print to start and end. One row of kProfiles, picked at construction,
 * carries most of what differs between families. loadStatus refreshes m_device.status, and the
 * state check, the waits and the flip unit test judge those shared words, so a read has to come
 * before a verdict. readyPrinter opens the device and then the document, recording the ribbon
 * before and after, and releasePrinter undoes this so that resetProcess can chain the two. A
 * result of 0 means success throughout, while inside a wait 1 means keep polling.
 */
#include "Comm2Sequences.h"

#include "foundation/ProgramLog.h"
#include "printer/VantaComm2Table.h"

#include <QByteArray>

#include <cstring>

using namespace PrinterStatusRules;

// Stands outside the unnamed namespace because the header declares the same type for its m_profile
// reference.
struct Comm2Profile
{
    PrinterFamily family;
    const char16_t *name;          // the family word of the log tags
    bool settings2;                // read by GetPrinterSettings2 (size preset)
    // Bytes in the settings record. It sizes the buffer and is also handed to GetPrinterSettings2,
    // so it has to match the layout the library fills in for that family.
    int32_t settingsSize;
    // Byte position of the 32-bit ribbon type in that record; the four bytes from here must lie
    // within settingsSize.
    size_t ribbonOffset;
    // Also decides how loadStatus logs the words, as two message and two error words or as one of
    // each.
    bool readsFourWords;           // GetX2Status instead of GetStatus
    bool logsCloseResult;
    const char16_t *readyFailure;  // logged when a reset cannot make the printer ready
};

namespace {

// VANTA32 reuses the record size and ribbon offset of VANTA31 and differs from it in the status
// call. The first row doubles as the fallback of profileOf, so moving it changes what an unlisted
// family gets.
constexpr Comm2Profile kProfiles[] = {
    {PrinterFamily::Vanta, u"VANTA", false, SdkSettings::kVantaSize, SdkSettings::kVantaRibbonOffset, false, false,
     u"Failed to be ready VANTA-20 or 30"},
    {PrinterFamily::Vanta31, u"VANTA31", true, SdkSettings::kVanta31Size, SdkSettings::kVanta31RibbonOffset, false,
     true, u"Failed to be ready VANTA-31"},
    {PrinterFamily::Vanta71, u"VANTA71", true, SdkSettings::kVanta71Size, SdkSettings::kVanta71RibbonOffset, false,
     false, u"Failed to be ready VANTA-71"},
    {PrinterFamily::Vanta32, u"VANTA32", true, SdkSettings::kVanta31Size, SdkSettings::kVanta31RibbonOffset, true,
     true, u"Failed to be ready VANTA-32"},
};

// A family without a row gets the first one, VANTA, instead of an error. The returned reference
// points into a static table, so it may be kept for as long as the program runs.
const Comm2Profile &profileOf(PrinterFamily family)
{
    for (const Comm2Profile &profile : kProfiles) {
        if (profile.family == family)
            return profile;
    }
    return kProfiles[0];
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

// The profile is looked up once here; a device whose family changes later needs a new
// Comm2Sequences.
Comm2Sequences::Comm2Sequences(PrintEngineDevice &device)
    : PrinterSequences(device), m_profile(profileOf(device.family()))
{
}

// For VANTA31 and LoadStatus this gives PrintProcess::VANTA31_LoadStatus.
QString Comm2Sequences::tag(QStringView operation) const
{
    return QStringLiteral("PrintProcess::%1_%2").arg(QString::fromUtf16(m_profile.name), operation);
}

// Reads into a local array first and copies it to m_device.status only on success, so a failed
// read leaves the words of the last good one. The log lines are written either way and after a
// failure show those older words.
SdkResult Comm2Sequences::loadStatus()
{
    VantaComm2Table &table = *m_device.comm2;
    // Four words are provided for both calls; a family that fills fewer leaves the rest at zero,
    // and these zeros are copied too.
    uint64_t words[4] = {};
    const SdkResult result = locked([&] {
        return m_profile.readsFourWords ? table.callDevice(table.m_pfnGetX2Status, words)
                                        : table.callDevice(table.m_pfnGetStatus, words);
    });
    if (result == 0)
        std::copy(std::begin(words), std::end(words), m_device.status.begin());
    const QString logTag = tag(u"LoadStatus");
    if (m_profile.readsFourWords) {
        Utils::WriteLog(logTag, u"msg1 STATE => %016I64X", m_device.status[0]);
        Utils::WriteLog(logTag, u"msg2 STATE => %016I64X", m_device.status[1]);
        Utils::WriteLog(logTag, u"err1 STATE => %016I64X", m_device.status[2]);
        Utils::WriteLog(logTag, u"err2 STATE => %016I64X", m_device.status[3]);
    } else {
        // The single-word families log their one word twice.
        const int errorWord = m_profile.family == PrinterFamily::Vanta71 ? 1 : 0;
        Utils::WriteLog(logTag, u"msg STATE => %016I64X", m_device.status[0]);
        Utils::WriteLog(logTag, u"err STATE => %016I64X", m_device.status[errorWord]);
    }
    return result;
}

// A failed read is returned as it is, without judging, since m_device.status would then still hold
// an earlier state.
SdkResult Comm2Sequences::stateOK(bool isPrinting)
{
    const QString logTag = tag(u"StateOK");
    const bool logsVerdict = m_profile.family == PrinterFamily::Vanta31 || m_profile.family == PrinterFamily::Vanta32;
    if (logsVerdict)
        Utils::WriteLog(logTag, u"isPrinting = %s", yesNo(isPrinting));
    const SdkResult read = loadStatus();
    if (read != 0)
        return read;
    const SdkResult result = judgeState(m_profile.family, m_device.status, isPrinting);
    // The step through uint32_t keeps a negative code from being sign-extended: -1 is logged as
    // 00000000FFFFFFFF, not as sixteen F digits.
    if (logsVerdict)
        Utils::WriteLog(logTag, u"nres = %016I64X", uint64_t(uint32_t(result)));
    return result;
}

// Both outputs are written only when the call succeeds, so on failure the caller keeps the values
// it passed in.
SdkResult Comm2Sequences::readSettings(int32_t &ribbon, int16_t &orientation)
{
    VantaComm2Table &table = *m_device.comm2;
    QByteArray record(m_profile.settingsSize, '\0');
    const SdkResult result = locked([&] {
        if (!m_profile.settings2)
            return table.callDevice(table.m_pfnGetPrinterSettings, static_cast<void *>(record.data()));
        // A local copy, because the library takes the size by pointer and the profile is constant.
        int32_t size = m_profile.settingsSize;
        return table.callDevice(table.m_pfnGetPrinterSettings2, static_cast<void *>(record.data()), &size);
    });
    if (result == 0) {
        // Copied bytewise, since a field inside a raw byte buffer need not be aligned for its
        // type.
        std::memcpy(&ribbon, record.constData() + m_profile.ribbonOffset, sizeof ribbon);
        std::memcpy(&orientation, record.constData() + SdkSettings::kOrientationOffset, sizeof orientation);
    }
    return result;
}

// Opens the device, reads its settings, then opens the document and reads them again. The first
// ribbon goes to orgRibbon and the second, as it stands with the document open, to ribbonType.
// With no document path, or with a document already open, it stops after the first read and leaves
// ribbonType alone.
SdkResult Comm2Sequences::readyPrinter()
{
    VantaComm2Table &table = *m_device.comm2;
    const QString logTag = tag(u"ReadyPrinter");
    Utils::WriteLog(logTag, u"desc = %s, orientation = %d", m_device.printerName, m_device.orientation);
    // Kept in a variable so that the pointer from c_str() stays valid during the open call.
    const std::u16string name = m_device.printerName.toStdU16String();
    SdkResult result = locked([&] {
        return table.call(table.m_pfnDCLOpenDevice4, &table.m_hDevice, name.c_str(), 1, m_device.orientation,
                          m_device.workBuffer1, PrintEngineDevice::kWorkBufferSize, m_device.workBuffer2,
                          PrintEngineDevice::kWorkBufferSize);
    });
    const QString settingsFailure =
        m_profile.settings2 ? QStringLiteral("FAIL GetPrinterSettings2") : QStringLiteral("FAIL GetPrinterSettings");
    // Captures result by reference, so it shows and returns the code of whichever step was
    // assigned last. That is why the steps below store into result before calling it.
    auto fail = [&](const QString &text) {
        Utils::WriteLog(logTag, u"%s", text);
        showPrinterError(result, false);
        return result;
    };
    if (result != 0)
        return fail(QStringLiteral("FAIL DCLOpenDevice2"));
    int32_t ribbon = -1;
    int16_t orientation = 0;
    if ((result = readSettings(ribbon, orientation)) != 0)
        return fail(settingsFailure);
    m_device.orgRibbon[0] = ribbon;
    Utils::WriteLog(logTag, u"m_nOrgRibbon[0] = %d", ribbon);
    if (m_device.documentOpen || m_device.documentPath.isEmpty())
        return 0;
    const std::u16string path = m_device.documentPath.toStdU16String();
    result = locked([&] { return table.callDevice(table.m_pfnOpenDocument, path.c_str()); });
    if (result != 0)
        return fail(QStringLiteral("FAIL OpenDocument"));
    // Set as soon as the document is open, before the second settings read, so the flag is right
    // even if that read fails.
    m_device.documentOpen = true;
    if ((result = readSettings(ribbon, orientation)) != 0)
        return fail(QStringLiteral("FAIL GetPrinterSettings2"));
    m_device.ribbonType[0] = ribbon;
    Utils::WriteLog(logTag, u"m_nRibbonType[0] = %d", ribbon);
    // An orientation of 0 asks for no change. With the device at 1 and the document at 2, the 2 is
    // stored, the device closed and this method run again; the second pass opens with 2, reads 2
    // and ends here. Storing the value before the call is what stops the recursion.
    if (orientation != 0 && orientation != m_device.orientation) {
        // The device is opened again in the document's orientation.
        m_device.orientation = orientation;
        releasePrinter();
        return readyPrinter();
    }
    return 0;
}

// Can be called when nothing is open. The close result is at most logged and never returned, so a
// failed close does not keep resetProcess from opening again.
void Comm2Sequences::releasePrinter()
{
    VantaComm2Table &table = *m_device.comm2;
    const QString logTag = tag(u"ReleasePrinter");
    Utils::WriteLog(logTag, u"START");
    if (!table.isLoaded()) {
        Utils::WriteLog(u"PrintProcess::IsDllLoaded", u"IsLoaded = FALSE");
    } else {
        const SdkResult result = locked([&] {
            // The handle is cleared after the close call and within the same locked step, whatever
            // the result, so no later call works with the old handle.
            const SdkResult closed = table.callDevice(table.m_pfnDCLCloseDevice);
            table.m_hDevice = 0;
            return closed;
        });
        if (m_profile.logsCloseResult)
            Utils::WriteLog(logTag, u"DCLCloseDevice = %08X", uint32_t(result));
    }
    // Cleared even when the library is not loaded; otherwise the next readyPrinter would take the
    // document for open and skip it.
    m_device.documentOpen = false;
}

// The error code returned is the one from readyPrinter; the extra status read afterwards does not
// replace it.
SdkResult Comm2Sequences::resetProcess()
{
    Utils::WriteLog(tag(u"ResetProcess"), u"START");
    releasePrinter();
    const SdkResult result = readyPrinter();
    if (result != 0) {
        Utils::WriteLog(tag(u"ResetProcess"), u"%s", QString::fromUtf16(m_profile.readyFailure));
        // Brings the status words up to date and into the log before the error is shown.
        loadStatus();
        showPrinterError(result, true);
    }
    return result;
}

SdkResult Comm2Sequences::cardIn()
{
    VantaComm2Table &table = *m_device.comm2;
    const SdkResult fed = locked([&] { return table.callDevice(table.m_pfnCardIn); });
    const WaitRule *rule = waitRule(m_profile.family, WaitKind::CardIn);
    // Device type 5 and the multi-word families do not wait for the card; a card-in the
    // printer refused (an empty hopper) brings no card to wait for.
    if (fed != 0 || !rule || m_device.deviceType == 5)
        return fed;
    const QString logTag = m_profile.family == PrinterFamily::Vanta31 ? QStringLiteral("PrintProcess::Vanta31_WaitCardInserting")
                                                                      : tag(u"WaitCardInserting");
    return waitByRule(*rule, PrintEngineDevice::kCardInLimitMs, logTag, u"Card Detect", u"Inserting");
}

// Each round reads the status and judges it by the rule: 0 logs doneText and ends, 1 goes on, and
// another value is logged as an error and returned. Bit 0 of the first word is looked at only when
// an inserting text is given, which cardIn alone does.
SdkResult Comm2Sequences::waitByRule(const WaitRule &rule, int64_t limitMs, const QString &logTag,
                                     const char16_t *doneText, const char16_t *insertingText)
{
    return pollStatus(rule.intervalMs, limitMs, [&] { return loadStatus(); }, [&] {
        const SdkResult verdict = judgeWait(rule, m_device.status);
        if (verdict == 0)
            Utils::WriteLog(logTag, u"%s", QString::fromUtf16(doneText));
        else if (verdict != 1)
            Utils::WriteLog(logTag, u"Error");
        else if (insertingText && (m_device.status[0] & bit(0)))
            Utils::WriteLog(logTag, u"%s", QString::fromUtf16(insertingText));
        return verdict;
    });
}

SdkResult Comm2Sequences::waitStartPrinting()
{
    if (m_profile.family == PrinterFamily::Vanta71)
        return waitVanta71Start();
    const WaitRule *rule = waitRule(m_profile.family, WaitKind::StartPrinting);
    return waitByRule(*rule, PrintEngineDevice::kStartWaitLimitMs, tag(u"WaitStartPrinting"), u"Print Start");
}

// Works in two polls, one for the card being taken in and one for printing to begin, each with its
// own kStartWaitLimitMs. With orDone, either poll may also end because the card is already
// finished, so a short print missed between reads does not run into the time limit.
SdkResult Comm2Sequences::waitVanta71Start(bool orDone)
{
    // Indexes into m_device.status: bits 1, 8 and 51 are tested in word 0, the error mask in word
    // 1.
    constexpr int M = 0, E = 1;
    const QString logTag = tag(u"WaitStartPrinting");
    // Nothing taken in, printing or waiting: the card was printed between two reads.
    auto done = [&] {
        if (!orDone || (m_device.status[M] & (bit(1) | bit(8))) != 0 ||
            spoolFlags(m_profile.family, m_device.status, false).dataWaiting)
            return false;
        Utils::WriteLog(logTag, u"Print End");
        return true;
    };
    auto error = [&] {
        // Tested first in every round of both polls, so a fault wins over a finished or started
        // card in the same read.
        if ((m_device.status[E] & 0x003B003F5F5D6D7F) == 0 && (m_device.status[M] & bit(51)) == 0)
            return false;
        Utils::WriteLog(logTag, u"Error");
        return true;
    };
    // The card is taken in (message bit 1 comes and goes), then printing starts.
    bool seen = false;
    // Looks for bit 1 to rise and then fall. Reads of 0, 1, 1, 0 give: wait, Card In, wait,
    // Success Card In. Without seen, the first 0 would pass for a card already taken in.
    SdkResult result = pollStatus(50, PrintEngineDevice::kStartWaitLimitMs, [&] { return loadStatus(); }, [&] {
        if (error())
            return SdkCode::Print;
        const bool taking = (m_device.status[M] & bit(1)) != 0;
        if (done())
            return SdkResult(0);
        if (!seen) {
            if (taking) {
                seen = true;
                Utils::WriteLog(logTag, u"Card In...");
            }
            return SdkResult(1);
        }
        if (taking)
            return SdkResult(1);
        Utils::WriteLog(logTag, u"Success Card In");
        return SdkResult(0);
    });
    if (result != 0)
        return result;
    // An interval of 0 keeps the gap between reads small, as bit 8 has to be caught while it is
    // set. When the first poll ended through done, the status is read afresh here and done decides
    // again.
    return pollStatus(0, PrintEngineDevice::kStartWaitLimitMs, [&] { return loadStatus(); }, [&] {
        if (error())
            return SdkCode::Print;
        if ((m_device.status[M] & bit(8)) == 0)
            return done() ? SdkResult(0) : SdkResult(1);
        Utils::WriteLog(logTag, u"Print Start");
        return SdkResult(0);
    });
}

SdkResult Comm2Sequences::waitPrinting()
{
    const WaitRule *rule = waitRule(m_profile.family, WaitKind::EndPrinting);
    const QString logTag = tag(u"WaitPrinting");
    if (m_profile.family == PrinterFamily::Vanta31 || m_profile.family == PrinterFamily::Vanta32)
        Utils::WriteLog(logTag, u"");
    return waitByRule(*rule, PrintEngineDevice::kEndWaitLimitMs, logTag, u"Print End");
}

// For the last card of a run: the wait ends when printing is seen to start or when the end rule
// already holds, as a quick card may start and finish between two reads.
SdkResult Comm2Sequences::waitStartedOrDone()
{
    if (m_profile.family == PrinterFamily::Vanta71)
        return waitVanta71Start(true);
    const WaitRule *start = waitRule(m_profile.family, WaitKind::StartPrinting);
    const WaitRule *end = waitRule(m_profile.family, WaitKind::EndPrinting);
    if (!start || !end)
        return waitStartPrinting();
    const QString logTag = tag(u"WaitStartPrinting");
    return pollStatus(start->intervalMs, PrintEngineDevice::kStartWaitLimitMs, [&] { return loadStatus(); }, [&] {
        const SdkResult started = judgeWait(*start, m_device.status);
        if (started != 0 && started != 1) {
            Utils::WriteLog(logTag, u"Error");
            return started;
        }
        // A card still spooled behind the one printing is not the last card's turn yet.
        if (spoolFlags(m_profile.family, m_device.status, false).dataWaiting)
            return SdkResult(1);
        if (started == 0) {
            Utils::WriteLog(logTag, u"Print Start");
            return SdkResult(0);
        }
        // Only the end rule's 0 counts here; its other values mean go on, since errors were
        // already judged by the start rule above.
        if (judgeWait(*end, m_device.status) == 0) {
            Utils::WriteLog(logTag, u"Print End");
            return SdkResult(0);
        }
        return SdkResult(1);
    });
}

// Returns 0 when the call fails or the text is not made of exactly three parts separated by dots.
int Comm2Sequences::firmwareVersion()
{
    VantaComm2Table &table = *m_device.comm2;
    char16_t text[64] = {};
    int32_t size = 32;
    if (locked([&] { return table.callDevice(table.m_pfnExGetVersion, text, &size); }) != 0)
        return 0;
    const QStringList parts = QString::fromUtf16(text).split(u'.');
    if (parts.size() != 3)
        return 0;
    // Two decimal digits each for the second and third part, so versions compare as plain numbers:
    // 1.2.3 becomes 10203 and 1.10.0 becomes 11000. A part that is not a number counts as 0.
    return parts[0].toInt() * 10000 + parts[1].toInt() * 100 + parts[2].toInt();
}

// Only VANTA is asked for its firmware; the others pass 0. A failed status read answers false, so
// false can also mean that the printer could not be asked.
bool Comm2Sequences::hasFlipUnit()
{
    const int firmware = m_profile.family == PrinterFamily::Vanta ? firmwareVersion() : 0;
    if (loadStatus() != 0)
        return false;
    return flipUnitShown(m_profile.family, m_device.status, firmware);
}
