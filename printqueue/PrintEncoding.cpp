// The print engine's encoding steps: magnetic stripe, contact chip and contactless chip
// of the card in work, on the worker thread.

#include "PrintProcess.h"

#include "encoding/CPluginManager.h"
#include "printer/SdkDeviceText.h"
#include "encoding/ICEncoder.h"
#include "encoding/MagStripeEncoder.h"
#include "encoding/RFEncoder.h"
#include "encoding/TransceiveBridge.h"
#include "document/designfile/MagTrackRecord.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "printer/PrtUtils.h"

namespace {

QString encodingTag(const char16_t *operation)
{
    return QStringLiteral("PrintProcess::") + QString::fromUtf16(operation);
}

bool isPluginSuccess(PluginResultCode code)
{
    return code == 0;
}

// Keeps the job's field order, and a name that occurs twice stays in twice.
MagStripe::JobValues jobValues(VantaPrintJob *job)
{
    MagStripe::JobValues values;
    for (const JobFieldItem *item : job->GetFieldItems())
        values.emplace_back(item->name(), item->value());
    return values;
}

} // namespace

// The Vanta60 family ejects from the module the card is in, so the map's card entry must be
// current when this runs. It takes the SDK lock itself.
SdkResult PrintProcess::pushCardOut()
{
    std::lock_guard lock(m_device.sdkMutex);
    if (IsVanta60Family())
        return m_comm60.callDevice(m_comm60.m_pfnCardEject, int32_t(m_device.modules.card));
    return m_comm2.callDevice(m_comm2.m_pfnCardOut);
}

// The gate of each encoding step. A station whose code is kNone is not on this printer: the card
// is pushed out and false makes the caller return -1 before it moves or encodes anything.
// Otherwise the job's row becomes the current row.
bool PrintProcess::enterStation(const char16_t *operation, const char16_t *stationName, uint8_t station,
                                VantaPrintJob *job)
{
    const QString name = QString::fromUtf16(operation);
    Utils::EncoderLog(encodingTag(operation), u"#### %s ####", name);
    if (stationCode(station) == Vanta60Modules::kNone) {
        // The operator's box names likely causes; the log names the one it was.
        Utils::EncoderLog(encodingTag(operation), u"NO %s ON THIS PRINTER (%s): card of row %d pushed out",
                          QString::fromUtf16(stationName), m_device.printerName, job ? job->row() : -1);
        pushCardOut();
        return false;
    }
    m_currentRow = job->row();
    return true;
}

// Takes the card to an encoder. The two SDKs number their positions differently, so the caller
// gives both: modulePosition is used for the Vanta60 family only, position for the other families
// only.
void PrintProcess::moveCardTo(uint8_t station, int modulePosition, int position)
{
    std::lock_guard lock(m_device.sdkMutex);
    if (!IsVanta60Family()) {
        m_comm2.callDevice(m_comm2.m_pfnMove, position);
        return;
    }
    // The card changes module only when the move succeeds; a failed one leaves it
    // where it was and the encoding runs there.
    Vanta60Modules &map = m_device.modules;
    if (map.card != station) {
        if (m_comm60.callDevice(m_comm60.m_pfnCardMove, int32_t(map.card), int32_t(station), 0) != 0)
            return;
        // Later calls address the card by this entry: the eject, the move back and the contactless
        // power-on.
        map.card = station;
    }
    m_comm60.callDevice(m_comm60.m_pfnCardMovePosition, int32_t(station), modulePosition);
}

// The encoding steps call this only after a success; after a failed encoding they return first,
// and the card is not moved back. The result of the move is not looked at.
void PrintProcess::moveCardBack()
{
    std::lock_guard lock(m_device.sdkMutex);
    if (IsVanta60Family())
        m_comm60.callDevice(m_comm60.m_pfnCardMovePosition, int32_t(m_device.modules.card), 1);
    else
        m_comm2.callDevice(m_comm2.m_pfnMove, 0);
}

// Marks the job as failed, asks the printer for its state and then tells the operator. The state
// call comes before the status words are fetched, and both come before the box. A given reason is
// shown in place of the general box made from the SDK result.
void PrintProcess::encodingFailed(VantaPrintJob *job, SdkResult result, const std::optional<PromptRequest> &reason)
{
    job->SetStatus(int32_t(PrintJobStatus::ERROR));
    if (m_device.family() == PrinterFamily::Vanta32) {
        const QString tag = QStringLiteral("PrintProcess::VANTA32_StateOK");
        Utils::WriteLog(tag, u"isPrinting = %s", QStringLiteral("FALSE"));
        const SdkResult read = m_sequences ? m_sequences->loadStatus() : -1;
        // Going through uint32_t stops a negative result from being sign-extended: -1 is logged as
        // 00000000FFFFFFFF.
        Utils::WriteLog(tag, u"nres = %016I64X", uint64_t(uint32_t(read)));
    } else if (m_sequences) {
        m_sequences->stateOK(false);
    }
    const PrinterStatusWords words = m_sequences ? m_sequences->statusWords() : PrinterStatusWords();
    if (reason)
        Prompts::show(*reason);
    else
        PrtUtils::ShowErrorBox(m_device.deviceType, result, &words, false, m_device.printerName);
}

// The first field with exactly this name wins. On false, value is left as it was, so a caller can
// tell a missing field from one whose value is empty.
bool PrintProcess::FindJobFieldValue(const QString &name, VantaPrintJob *job, QString &value)
{
    for (const JobFieldItem *item : job->GetFieldItems()) {
        if (item->name() == name) {
            value = item->value();
            return true;
        }
    }
    return false;
}

// Builds the lists an encoder works from, taking only the items marked as used. Returns 1 when
// there is something to encode, and 0 when a used item has no field in the job or no item is used
// at all. The callers start from a result of -1, so 0 here fails the encoding. A missing field
// stops the work at once and can leave the lists partly filled.
int PrintProcess::SetPluginFields(EncodingData &data, const EncInfo &settings, VantaPrintJob *job)
{
    data.inputs.clear();
    data.outputs.clear();
    auto take = [&](const EncField &item, std::vector<EncField> &into, bool withValue) {
        QString value;
        if (!FindJobFieldValue(item.name, job, value)) {
            Utils::EncoderLog(QStringLiteral("`anonymous-namespace'::SetPluginFields"), u"FIELD NOT FOUND: NAME=%s TYPE=%d",
                              item.name, item.type);
            return false;
        }
        // An output must name a field of the job as well, but it goes in with an empty value; only
        // inputs carry the job's value.
        EncField copy = item;
        copy.value = withValue ? value : QString();
        into.push_back(copy);
        return true;
    };
    // The count is held to 0 to MaxItems before it is used as an index: a negative count reads no
    // item, and one above MaxItems reads MaxItems.
    for (int i = 0; i < std::clamp(settings.inputCount, 0, EncInfo::MaxItems); ++i) {
        if (settings.inputUse[size_t(i)] && !take(settings.inputs[size_t(i)], data.inputs, true))
            return 0;
    }
    for (int i = 0; i < std::clamp(settings.outputCount, 0, EncInfo::MaxItems); ++i) {
        if (settings.outputUse[size_t(i)] && !take(settings.outputs[size_t(i)], data.outputs, false))
            return 0;
    }
    return data.inputs.empty() && data.outputs.empty() ? 0 : 1;
}

bool PrintProcess::readDeviceInfo(SdkDeviceInfo &info)
{
    info = SdkDeviceInfo{};
    // Kept in a local so that the pointer from c_str stays valid until the SDK call returns.
    const std::u16string name = m_device.printerName.toStdU16String();
    std::lock_guard lock(m_device.sdkMutex);
    const SdkResult result = IsVanta60Family() ? m_comm60.call(m_comm60.m_pfnGetDeviceInfo, &info, name.c_str(), 1)
                                               : m_comm2.call(m_comm2.m_pfnGetDeviceInfo2, &info, name.c_str(), 1);
    return result == 0;
}

// Sends what the encoder read or produced for the current row. The names go in the order
// SetPluginFields listed the outputs, next to data.results. Without a row above 0 nothing is sent.
void PrintProcess::sendOutputs(VantaPrintJob *job, const EncodingData &data)
{
    if (currentRow() <= 0)
        return;
    QStringList names;
    for (const EncField &output : data.outputs)
        names.append(output.name);
    Send_UpdateItem(job, names, data.results);
}

// Runs one encoding through a plug-in: check that it is listed, ready it, start it, release it,
// then send its outputs. Whatever code the plug-in gives for a failure, the caller sees -1.
SdkResult PrintProcess::runPlugin(const QString &name, EncodingData &data, VantaPrintJob *job)
{
    // The plug-in must still be in the user folder.
    auto list = std::make_unique<PluginList>();
    if (thePluginManager.PluginGetList(list.get(), 1) != 0)
        return -1;
    bool listed = false;
    for (int i = 0; i < list->count && !listed; ++i)
        listed = list->entries[size_t(i)].name == name;
    list.reset();
    if (!listed) {
        Utils::EncoderLog(encodingTag(u"RunPlugin"), u"PLUGIN NOT FOUND: NAME=%s", name);
        return -1;
    }
    // Ready takes the plug-in's job lock and release gives it back: two printers never
    // unload a library under each other.
    PluginResultCode code = thePluginManager.PluginReady(name, QString());
    // When Ready fails, Start is skipped and code keeps the failure. The release below runs in
    // both cases, and its own result does not change the outcome.
    if (isPluginSuccess(code))
        code = thePluginManager.PluginStart(name, &data);
    thePluginManager.PluginRelease(name);
    // The window writes the values to the record while this worker waits, and the window
    // may itself be waiting for the plug-in (the encoding dialog reading its card types):
    // they go once the plug-in is let go.
    if (isPluginSuccess(code))
        sendOutputs(job, data);
    return isPluginSuccess(code) ? 0 : -1;
}

// The contactless step: check the station, move the card to it, encode, move the card back.
// RunRFEncoding's result is passed on unchanged.
SdkResult PrintProcess::DoRFEncoding(VantaPrintJob *job)
{
    Vanta60Modules &map = m_device.modules;
    if (!enterStation(u"DoRFEncoding", u"CONTACTLESS ENCODER", map.contactless, job))
        return -1;
    // When the card is not yet in the contactless module, the module's code is chosen from the
    // selected printer's text: 0x62 if it holds "Laser 95", otherwise 0x40, also when there is no
    // selection. It is stored in the map because RunRFEncoding's power-off reads it there after
    // the move.
    if (IsVanta60Family() && map.card != map.contactless) {
        const bool laser95 = m_ports.selection && m_ports.selection->selectedPrinterText().contains(u"Laser 95");
        map.contactless = laser95 ? 0x62 : 0x40;
    }
    moveCardTo(map.contactless, 3, 6);
    const SdkResult result = RunRFEncoding(job);
    if (result != 0)
        return result;
    moveCardBack();
    return 0;
}

// Powers the chip, encodes through the plug-in or the built-in encoder, and powers the chip off
// again. The result is 0 only when the encoding succeeded and, where power was used, the power-off
// did too.
SdkResult PrintProcess::RunRFEncoding(VantaPrintJob *job)
{
    const QString name = m_rfInfo.encoderName;
    // The name match is case-sensitive. Without the power step the device information is not read
    // either, so the reader name stays empty and the answer bytes stay zero.
    const bool skipPower = name.contains(u"UHF") || name.contains(u"TRV") || m_rfInfo.rfPowerSkip != 0;
    Vanta60Modules &map = m_device.modules;
    uint8_t answer[32] = {};
    int32_t answerLength = 32;
    QString reader;
    auto powerOn = [&] {
        answerLength = 32;
        std::lock_guard lock(m_device.sdkMutex);
        if (IsVanta60Family())
            return m_comm60.callDevice(m_comm60.m_pfnRFPowerOn2, int32_t(map.card), 32, answer);
        int32_t kind = -1;
        return m_comm2.callDevice(m_comm2.m_pfnRFPowerOn, 1, &kind, 32, answer);
    };
    auto powerOff = [&] {
        std::lock_guard lock(m_device.sdkMutex);
        return IsVanta60Family() ? m_comm60.callDevice(m_comm60.m_pfnRFPowerOff2, int32_t(map.contactless))
                                 : m_comm2.callDevice(m_comm2.m_pfnRFPowerOff, 1);
    };
    if (!skipPower) {
        // At most four attempts: again after a power-off, and (the VantaComm2 families)
        // again after the card was moved to the reader once more.
        SdkResult powered = powerOn();
        // A new attempt follows only a power-off that worked; if the power-off fails too, the
        // first error stands.
        if (powered != 0 && powerOff() == 0)
            powered = powerOn();
        if (powered != 0 && !IsVanta60Family()) {
            const QString tag = QStringLiteral("PrtUtils::LogErrorMsg");
            Utils::WriteLog(tag, u"ERROR = 0x%08X", uint32_t(powered));
            const uint32_t code = uint32_t(powered);
            if (code == 0x80000005 || code == 0x80000006 || code == 0x80000035 || (code >= 0x80000043 && code <= 0x80000048))
                Utils::WriteLog(tag, u"GetLastError = %d", errno);
            SdkResult moved = 0;
            {
                // The lock covers the move alone, so the one-second pause after it does not keep
                // other threads from the SDK.
                std::lock_guard lock(m_device.sdkMutex);
                moved = m_comm2.callDevice(m_comm2.m_pfnMove, 7);
            }
            m_device.clock->sleepMs(1000);
            if (moved == 0)
                powered = powerOn();
            if (powered != 0 && powerOff() == 0)
                powered = powerOn();
        }
        SdkDeviceInfo info{};
        if (powered != 0 || !readDeviceInfo(info))
            return -1;
        reader = SdkDeviceText::fieldText(info.contactlessReaderName);
    }
    // Lower-cased first, so the reader is recognised however its name is written.
    const QString lowerReader = reader.toLower();
    const bool vendorReader = lowerReader.contains(u"duali") || lowerReader.contains(u"de-abcm");

    EncodingData data;
    data.engineHandle = m_pid;
    data.cardTypeIndex = m_rfInfo.cardType;
    data.readerName = reader;
    data.transceive = &TransceiveBridge::RFTransmitCallback;
    // Stays -1 until an encoder reports success, so missing fields also end as a failure, and the
    // power-off below still runs.
    SdkResult result = -1;
    if (SetPluginFields(data, m_rfInfo, job) != 0) {
        if (m_encoding.rfPlugin) {
            result = runPlugin(name, data, job);
        } else {
            RFEncoder encoder(m_ports.formatProgress);
            const int detail = std::clamp(answerLength - 2, 0, 31);
            const uint8_t typeByte = vendorReader ? answer[4] : answer[12];
            const uint8_t detailByte = vendorReader ? answer[detail] : answer[14];
            // The two calls report success in opposite ways: SetData with a value other than 0,
            // StartEncoding with 0.
            if (encoder.SetData(&data, m_rfInfo, typeByte, detailByte) != 0 && encoder.StartEncoding() == 0) {
                result = 0;
                sendOutputs(job, data);
            }
        }
    }
    // Unlike in the contact step, a failed power-off makes the whole encoding fail.
    if (!skipPower && powerOff() != 0)
        result = -1;
    return result;
}

// The contact chip step, in the same order as the contactless one. A failed encoding is reported
// to the operator here, before the result goes back; a missing station returns earlier, with the
// card already pushed out by enterStation.
SdkResult PrintProcess::DoICEncoding(VantaPrintJob *job)
{
    Vanta60Modules &map = m_device.modules;
    if (!enterStation(u"DoICEncoding", u"CONTACT IC ENCODER", map.contact, job))
        return -1;
    moveCardTo(map.contact, 2, 2);
    const SdkResult result = RunICEncoding(job);
    if (result != 0) {
        encodingFailed(job, result);
        return result;
    }
    moveCardBack();
    return 0;
}

// Makes a single power-on attempt, with no retry. The device information is read even when the
// power step is skipped, because the reader's name comes from it.
SdkResult PrintProcess::RunICEncoding(VantaPrintJob *job)
{
    const bool skipPower = m_icInfo.icPowerSkip != 0;
    Vanta60Modules &map = m_device.modules;
    SdkResult powered = 0;
    if (!skipPower) {
        uint8_t answer[64] = {};
        // One lock spans the whole power-on, so no other holder of the SDK lock gets in between
        // closing the contacts and powering the chip, which are two calls on the VantaComm2
        // families.
        std::lock_guard lock(m_device.sdkMutex);
        if (IsVanta60Family()) {
            powered = m_comm60.callDevice(m_comm60.m_pfnICPowerOn2, int32_t(map.contact), 64, answer);
        } else {
            powered = m_comm2.callDevice(m_comm2.m_pfnICHContact);
            if (powered == 0)
                powered = m_comm2.callDevice(m_comm2.m_pfnICPowerOn, 1, 64, answer);
        }
    }
    SdkDeviceInfo info{};
    // The VantaComm2 families wait here even when the power step was skipped, since powered is
    // then still 0. The SDK lock is already released.
    if (powered == 0 && !IsVanta60Family())
        m_device.clock->sleepMs(1000);
    if (powered != 0 || !readDeviceInfo(info))
        return -1;

    EncodingData data;
    data.engineHandle = m_pid;
    data.cardTypeIndex = m_icInfo.cardType;
    data.readerName = SdkDeviceText::fieldText(info.contactReaderName);
    data.transceive = &TransceiveBridge::ICTransmitCallback;
    SdkResult result = -1;
    if (SetPluginFields(data, m_icInfo, job) != 0) {
        if (m_encoding.icPlugin) {
            result = runPlugin(m_icInfo.encoderName, data, job);
        } else {
            ICEncoder encoder(&data, &m_comm2, &m_comm60, m_device.deviceType, 1);
            data.results.clear();
            if (encoder.StartEncoding() == 0) {
                result = 0;
                sendOutputs(job, data);
            }
        }
    }
    if (!skipPower) {
        // The release's results do not change the outcome.
        std::lock_guard lock(m_device.sdkMutex);
        if (IsVanta60Family()) {
            m_comm60.callDevice(m_comm60.m_pfnICPowerOff, 1);
            m_comm60.callDevice(m_comm60.m_pfnICHDiscontact, m_device.deviceType == 6 ? 0x40 : 0x62);
        } else {
            m_comm2.callDevice(m_comm2.m_pfnICPowerOff, 1);
            m_comm2.callDevice(m_comm2.m_pfnICHDiscontact);
        }
    }
    return result;
}

// The magnetic step. The job's values are checked against the tracks before the family's routine
// writes them, and a failure of either is reported through encodingFailed. The card is moved back
// only after a successful write.
SdkResult PrintProcess::DoMSEncoding(VantaPrintJob *job)
{
    Vanta60Modules &map = m_device.modules;
    if (!enterStation(u"DoMSEncoding", u"MAGNETIC ENCODER", map.magnetic, job))
        return -1;
    const int type = m_device.deviceType;
    // Device types outside 1 to 11 end the step here with 0, before a value is checked or written.
    if (type < 1 || type > 11)
        return 0;
    uint8_t otherFamilyCard = 0;
    MagStripeStation station;
    station.comm2 = &m_comm2;
    station.comm60 = &m_comm60;
    station.deviceType = type;
    // In laser mode the design type is given as 7, while deviceType keeps the printer's own type.
    station.designDeviceType = m_device.laserMode ? 7 : type;
    station.magneticModule = stationCode(map.magnetic);
    // Points at the live map entry for the Vanta60 family, so a change made through it is seen by
    // moveCardBack. The other families get a local that lasts only as long as this call, so the
    // station must not be kept beyond it.
    station.cardModule = IsVanta60Family() ? &map.card : &otherFamilyCard;
    station.sdkMutex = &m_device.sdkMutex;
    station.sleepMs = [this](int ms) { m_device.clock->sleepMs(ms); };
    station.busyOff = [this] {
        if (m_ports.manager)
            m_ports.manager->endWait();
    };
    const MagStripe::JobValues values = jobValues(job);
    // A value the track cannot hold is refused before anything is written, with the
    // field and the character named.
    if (const auto refused = MagStripe::FindUnwritableValue(m_msInfo, values)) {
        Utils::EncoderLog(u"PrintProcess::DoMSEncoding", u"UNWRITABLE VALUE: FIELD=%s TRACK=%d CHAR=%s", refused->field,
                          refused->trackNumber, QString(refused->character));
        encodingFailed(job, MagStripe::EncodingFailed,
                       PromptRequest{PromptKind::Error, QStringLiteral("MAG_VALUE_NOT_ON_TRACK"),
                                     {refused->field, refused->value, MagTrackName(refused->trackNumber),
                                      QString(refused->character)}});
        return MagStripe::EncodingFailed;
    }
    // The SDK lock is not held here; the routine is given its address in the station.
    const SdkResult result = IsVanta60Family() ? MagStripe::Vanta60_MS_Encoding_QueueType(station, m_msInfo, values)
                                               : MagStripe::Vanta_MS_Encoding_QueueType(station, m_msInfo, values);
    if (result != 0) {
        encodingFailed(job, result);
        return result;
    }
    moveCardBack();
    return 0;
}
