// The exports of the simulated VantaComm2 library (the VANTA, VANTA31, VANTA32 and
// VANTA71 families). Exports without a handler here answer "not supported yet".

#include "SdkExportSupport.h"

// The handlers and helpers below reach the engine through this function. The library value passed
// here is what sets this library apart from VantaComm60, whose file defines the same function with
// its own value.
SimEngine &simEngine()
{
    return engineWithDesigns(SdkLibrary::Comm2);
}

// Opens an explicit specialization of handle for one export's tag. The parameter list that follows
// must match the one the primary template has for that tag, or the specialization does not
// compile. An export without such a specialization falls back to the primary template.
#define SDK_HANDLER(exportName) template<> SdkResult handle<SdkTag::exportName>
// The export's name as its tag holds it, handed to the engine with each call. It must name the
// same export as the SDK_HANDLER line above it, since the compiler does not compare the two.
#define NAME(exportName) SdkTag::exportName::name

namespace {

// Status words one plain status read fills: two for the VANTA-71, else one.
SdkResult readPlainStatus(const char *name, SdkHandle device, uint64_t *status)
{
    // The engine fills a local pair, because the caller's buffer may have room for one word only.
    // The -1 stands where the VantaComm60 status call passes a module number.
    uint64_t words[2] = {};
    const SdkResult result = simEngine().readStatus(name, device, -1, words, 2);
    // A null status pointer is accepted: the read still takes place and its result is returned,
    // but nothing is written. On a failed read the caller's words stay as they were.
    if (result == SdkCode::Success && status) {
        status[0] = words[0];
        // Only the two-word family may be handed a second word.
        if (simEngine().statusWordCount(device) == 2)
            status[1] = words[1];
    }
    return result;
}

// Both numbers are written in hex without padding: tracks 7 with flags 0 gives "tracks=0x7,
// flags=0x0".
QString trackDetails(int32_t tracks, int32_t flags)
{
    return QStringLiteral("tracks=0x%1, flags=0x%2").arg(tracks, 0, 16).arg(flags, 0, 16);
}

// Wide text of at most length bytes, ending at a 0 unit.
QString wideText(const char *buffer, int32_t length)
{
    // The length counts bytes, so anything below 2 cannot hold one whole character.
    if (!buffer || length < 2)
        return QString();
    // An odd last byte is dropped: 7 bytes give 3 characters. Copying with memcpy avoids reading
    // char16_t values through a char pointer that may not be aligned for them.
    QString text(length / 2, Qt::Uninitialized);
    std::memcpy(text.data(), buffer, size_t(length / 2) * 2);
    // Without a 0 unit the full length is the text, so a completely filled buffer needs no
    // terminator.
    if (const qsizetype end = text.indexOf(QChar(u'\0')); end >= 0)
        text.truncate(end);
    return text;
}

// Hands each track marked in use to the engine in a call of its own. The three arrays run in
// parallel: indexes 0 to 2 are the ISO tracks and index 3 is the JIS track. The first failure ends
// the loop and is returned, and tracks passed on before it are not taken back.
SdkResult setAllTracks(const char *name, SdkHandle device, const int32_t (&use)[4], char *const (&buffers)[4],
                       const int32_t (&lengths)[4])
{
    for (int track = 0; track < 4; ++track) {
        // An unused track's buffer and length are not looked at, so they may hold anything.
        if (!use[track])
            continue;
        // The JIS buffer holds wide characters; the ISO buffers ANSI bytes.
        const QString text = track == 3 ? wideText(buffers[track], lengths[track])
                                        : SdkText::fromAnsi(buffers[track], lengths[track]);
        // The engine counts tracks from 1, so index 0 is track 1 and the JIS track at index 3 is
        // track 4.
        const SdkResult result = simEngine().setTrack(name, device, track + 1, text);
        if (result != SdkCode::Success)
            return result;
    }
    return SdkCode::Success;
}

// The counterpart of setAllTracks, with the same array order and the same stop at the first
// failure. Buffers of tracks handled before the failure keep what was written to them.
SdkResult getAllTracks(const char *name, SdkHandle device, const int32_t (&use)[4], char *const (&buffers)[4],
                       const int32_t (&lengths)[4])
{
    for (int track = 0; track < 4; ++track) {
        if (!use[track])
            continue;
        QString text;
        // Asked before the buffer is looked at, so an engine error on a track is returned even
        // when the caller gave no room for its text.
        const SdkResult result = simEngine().trackText(name, device, track + 1, &text);
        if (result != SdkCode::Success)
            return result;
        // A track without a usable buffer is passed over and does not make the call fail.
        if (!buffers[track] || lengths[track] <= 0)
            continue;
        // The whole buffer: a full track has no room for a terminator.
        std::memset(buffers[track], 0, size_t(lengths[track]));
        if (track == 3) {
            // Half the byte length is the room in characters: a 7-byte buffer takes 3 and its last
            // byte stays 0. Longer text is cut without an error.
            const qsizetype units = std::min<qsizetype>(text.size(), lengths[track] / 2);
            std::memcpy(buffers[track], text.utf16(), size_t(units) * 2);
        } else {
            // One byte per character here, so the byte length is also the room in characters. Text
            // that fills the buffer exactly ends without a 0 byte.
            const QByteArray bytes = text.toLatin1();
            std::memcpy(buffers[track], bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), lengths[track])));
        }
    }
    return SdkCode::Success;
}

} // namespace

// Lists and information.
SDK_HANDLER(VantaComm_GetDeviceList)(SdkDeviceList *list)
{
    // The plain list call passes false as its last argument, while both "2" forms below pass true.
    // Apart from the name, that is the whole difference in what the engine is asked.
    return simEngine().listDevices(NAME(VantaComm_GetDeviceList), list, false);
}
SDK_HANDLER(VantaComm_GetDeviceList2)(SdkDeviceList *list, int32_t mode)
{
    // The mode is not passed on, so its value makes no difference to the list.
    return simEngine().listDevices(NAME(VantaComm_GetDeviceList2), list, true);
}
SDK_HANDLER(VantaCommEx_GetDeviceList2)(SdkDeviceList *list, int32_t mode)
{
    return simEngine().listDevices(NAME(VantaCommEx_GetDeviceList2), list, true);
}
SDK_HANDLER(VantaComm_GetDeviceInfo)(SdkDeviceInfo *info, const char16_t *deviceName, int32_t mode)
{
    // The three information calls ask the engine the same question under different names; the mode
    // stays behind here too.
    return simEngine().deviceInfo(NAME(VantaComm_GetDeviceInfo), info, deviceName);
}
SDK_HANDLER(VantaComm_GetDeviceInfo2)(SdkDeviceInfo *info, const char16_t *deviceName, int32_t mode)
{
    return simEngine().deviceInfo(NAME(VantaComm_GetDeviceInfo2), info, deviceName);
}
SDK_HANDLER(VantaCommEx_GetDeviceInfo2)(SdkDeviceInfo *info, const char16_t *deviceName, int32_t mode)
{
    return simEngine().deviceInfo(NAME(VantaCommEx_GetDeviceInfo2), info, deviceName);
}

// Devices. Index 0 opens the device without a printer, for document work.
SDK_HANDLER(VantaComm_OpenDevice)(SdkHandle *device, int32_t index, int32_t mode)
{
    // Any other index is refused here with InvalidParam. The engine is not called in that case,
    // and the caller's handle is left unwritten.
    return index == 0 ? simEngine().openEmpty(NAME(VantaComm_OpenDevice), device) : SdkCode::InvalidParam;
}
SDK_HANDLER(VantaComm_OpenDevice2)(SdkHandle *device, int32_t index, int32_t mode)
{
    return index == 0 ? simEngine().openEmpty(NAME(VantaComm_OpenDevice2), device) : SdkCode::InvalidParam;
}
SDK_HANDLER(VantaCommEx_OpenDevice2)(SdkHandle *device, int32_t index, int32_t mode)
{
    return index == 0 ? simEngine().openEmpty(NAME(VantaCommEx_OpenDevice2), device) : SdkCode::InvalidParam;
}
SDK_HANDLER(VantaComm_CloseDevice)(SdkHandle device)
{
    // Shares the engine's close with VantaDCL_CloseDevice; the two differ in the name they pass.
    return simEngine().close(NAME(VantaComm_CloseDevice), device);
}
SDK_HANDLER(VantaDCL_OpenDevice4)(SdkHandle *device, const char16_t *printerName, int32_t mode, int32_t orientation,
                                  void *workBuffer1, int32_t workSize1, void *workBuffer2, int32_t workSize2)
{
    // Only the printer's name and the orientation reach the engine. The work buffers and their
    // sizes are neither read nor written here.
    return simEngine().openPrinter(NAME(VantaDCL_OpenDevice4), device, printerName, orientation);
}
SDK_HANDLER(VantaDCL_CloseDevice)(SdkHandle device)
{
    return simEngine().close(NAME(VantaDCL_CloseDevice), device);
}
// The flags choose the last argument, the number of sides: 2 and 3 contain the bit and give 2,
// while 1 and 5 do not and give 1. The null pointer takes the place where the VantaComm60 print
// calls pass the caller's job number.
SDK_HANDLER(VantaDCL_Print)(SdkHandle device, int32_t flags)
{
    // Flag 2 prints the back as well.
    return simEngine().print(NAME(VantaDCL_Print), device, QStringLiteral("flags=%1").arg(flags), nullptr,
                             (flags & 2) ? 2 : 1);
}

// Status, version, configuration.
SDK_HANDLER(VantaComm_GetStatus)(SdkHandle device, uint64_t *status)
{
    // Goes through the helper rather than straight to the engine, because the number of words the
    // caller has room for depends on the device's family.
    return readPlainStatus(NAME(VantaComm_GetStatus), device, status);
}
SDK_HANDLER(VantaComm_GetX2Status)(SdkHandle device, uint64_t *words)
{
    // Unlike the plain status, this writes straight into the caller's array and announces room for
    // four words, so the caller must provide that many.
    return simEngine().readStatus(NAME(VantaComm_GetX2Status), device, -1, words, 4);
}
SDK_HANDLER(VantaCommEx_GetVersion)(SdkHandle device, char16_t *text, int32_t *size)
{
    return simEngine().version(NAME(VantaCommEx_GetVersion), device, text, size);
}
SDK_HANDLER(VantaComm_IsBackEnable)(SdkHandle device, int32_t *backEnabled)
{
    // The answer comes back through the pointer; the return value tells only whether the question
    // could be answered.
    return simEngine().backEnabled(NAME(VantaComm_IsBackEnable), device, backEnabled);
}
SDK_HANDLER(VantaCommEx_SetConfig)(SdkHandle device, int32_t item, int32_t value)
{
    return simEngine().setConfig(NAME(VantaCommEx_SetConfig), device, item, value);
}
SDK_HANDLER(VantaCommEx_GetConfig)(SdkHandle device, int32_t item, int32_t *value)
{
    return simEngine().getConfig(NAME(VantaCommEx_GetConfig), device, item, value);
}

// Settings records. The first form takes a record of the family's size.
SDK_HANDLER(VantaComm_GetPrinterSettings)(SdkHandle device, void *record)
{
    // The call carries no size, so the record's length is looked up from the device. The caller's
    // record must be as large as that family's. The null pointer means no size is reported back.
    return simEngine().getSettings(NAME(VantaComm_GetPrinterSettings), device, record,
                                   simEngine().settingsSize(device), nullptr);
}
SDK_HANDLER(VantaComm_SetPrinterSettings)(SdkHandle device, void *record)
{
    // The size again comes from the device, here as the number of bytes to take from the caller's
    // record.
    return simEngine().setSettings(NAME(VantaComm_SetPrinterSettings), device, record, simEngine().settingsSize(device));
}
SDK_HANDLER(VantaComm_GetPrinterSettings2)(SdkHandle device, void *record, int32_t *size)
{
    // Checked here because the pointer is dereferenced in the call below.
    if (!size)
        return SdkCode::InvalidBufPointer;
    // The size goes in twice: its value as the room in the record, and its address so that the
    // engine can report a size back.
    return simEngine().getSettings(NAME(VantaComm_GetPrinterSettings2), device, record, *size, size);
}
SDK_HANDLER(VantaComm_SetPrinterSettings2)(SdkHandle device, void *record, int32_t *size)
{
    if (!size)
        return SdkCode::InvalidBufPointer;
    // Only the value is passed this time, so the caller's size is not changed by a write.
    return simEngine().setSettings(NAME(VantaComm_SetPrinterSettings2), device, record, *size);
}

// Card moves and printing.
SDK_HANDLER(VantaComm_CardIn)(SdkHandle device)
{
    // This family's card calls name no module or tray, so the details are empty.
    return simEngine().cardIn(NAME(VantaComm_CardIn), device, QString());
}
SDK_HANDLER(VantaComm_CardOut)(SdkHandle device)
{
    return simEngine().cardOut(NAME(VantaComm_CardOut), device, QString());
}
SDK_HANDLER(VantaComm_CardOutBack)(SdkHandle device)
{
    // The same engine call as VantaComm_CardOut. The word "back" in the details is what tells the
    // two apart, besides the name.
    return simEngine().cardOut(NAME(VantaComm_CardOutBack), device, QStringLiteral("back"));
}
SDK_HANDLER(VantaComm_Rotate)(SdkHandle device)
{
    // The 0 fills the module argument, for which this export has no parameter.
    return simEngine().flip(NAME(VantaComm_Rotate), device, 0, QString());
}
SDK_HANDLER(VantaComm_Move)(SdkHandle device, int32_t position)
{
    // The position travels only inside the details text; the two module arguments that
    // Vanta60_CardMove adds are left at their defaults.
    return simEngine().cardMove(NAME(VantaComm_Move), device, QStringLiteral("position=%1").arg(position));
}

// Encoding.
SDK_HANDLER(VantaComm_ICHContact)(SdkHandle device)
{
    // Contacting and releasing the chip are passed as plain actions: the engine gets the name and
    // the handle and no further data.
    return simEngine().action(NAME(VantaComm_ICHContact), device, QString());
}
SDK_HANDLER(VantaComm_ICHDiscontact)(SdkHandle device)
{
    return simEngine().action(NAME(VantaComm_ICHDiscontact), device, QString());
}
SDK_HANDLER(VantaComm_ICPowerOn)(SdkHandle device, int32_t slot, int32_t length, uint8_t *buffer)
{
    // The false selects the contact chip; the RF calls pass true. The length arrived by value, so
    // whatever the engine writes through this pointer ends with the call and does not reach the
    // caller.
    return simEngine().chipPowerOn(NAME(VantaComm_ICPowerOn), device, false, buffer, &length, nullptr);
}
SDK_HANDLER(VantaComm_ICPowerOff)(SdkHandle device, int32_t slot)
{
    return simEngine().chipPowerOff(NAME(VantaComm_ICPowerOff), device, false);
}
SDK_HANDLER(VantaComm_ICTransmit)(SdkHandle device, int32_t slot, int32_t commandLength, const uint8_t *command,
                                  int32_t *responseLength, uint8_t *response)
{
    // The response length is passed as the caller's own pointer, so the engine can both read it
    // and change it.
    return simEngine().transmit(NAME(VantaComm_ICTransmit), device, false, commandLength, command, responseLength,
                                response);
}
SDK_HANDLER(VantaCommEx_IC_GetATR)(SdkHandle device, int32_t slot, uint8_t *buffer, int32_t *length)
{
    // Reads the answer by the same engine call as VantaComm_ICPowerOn, but with the caller's own
    // length pointer, so a length written there does reach the caller.
    return simEngine().chipPowerOn(NAME(VantaCommEx_IC_GetATR), device, false, buffer, length, nullptr);
}
SDK_HANDLER(VantaComm_RFPowerOn)(SdkHandle device, int32_t slot, int32_t *cardKind, int32_t length, uint8_t *buffer)
{
    // The one power-on here that also passes a place for the kind of card; the contact calls give
    // null there.
    return simEngine().chipPowerOn(NAME(VantaComm_RFPowerOn), device, true, buffer, &length, cardKind);
}
SDK_HANDLER(VantaComm_RFPowerOff)(SdkHandle device, int32_t slot)
{
    // The flag must match the one used at power-on: true for the RF chip, false for the contact
    // chip.
    return simEngine().chipPowerOff(NAME(VantaComm_RFPowerOff), device, true);
}
SDK_HANDLER(VantaComm_RFTransmit)(SdkHandle device, int32_t slot, int32_t commandLength, const uint8_t *command,
                                  int32_t *responseLength, uint8_t *response)
{
    return simEngine().transmit(NAME(VantaComm_RFTransmit), device, true, commandLength, command, responseLength,
                                response);
}
SDK_HANDLER(VantaComm_MagBitModeGetMaxSize2)(SdkHandle device, int32_t density, int32_t *maximum)
{
    // Tested before the action, so a call without a place for the answer does not reach the
    // engine.
    if (!maximum)
        return SdkCode::InvalidBufPointer;
    // Bits a track of the card holds at the density (bits per inch over a 3.3-inch track).
    const SdkResult result = simEngine().action(NAME(VantaComm_MagBitModeGetMaxSize2), device,
                                                QStringLiteral("density=%1").arg(density));
    // Multiplying before dividing keeps the fraction in whole numbers: 75 * 33 / 10 is 247, while
    // 75 * (33 / 10) would be 225. A density of 210 gives 693, and zero or less gives 0 with
    // success.
    if (result == SdkCode::Success)
        *maximum = density > 0 ? density * 33 / 10 : 0;
    return result;
}
SDK_HANDLER(VantaComm_MagSetAllBufferEx)(SdkHandle device, int32_t track1, char *buffer1, int32_t length1,
                                         int32_t track2, char *buffer2, int32_t length2, int32_t track3,
                                         char *buffer3, int32_t length3, int32_t jis, char *jisBuffer,
                                         int32_t jisLength)
{
    // The flat parameters are regrouped by kind. The JIS entry must stay last in all three lists,
    // because the helper treats index 3 as wide text.
    return setAllTracks(NAME(VantaComm_MagSetAllBufferEx), device, {track1, track2, track3, jis},
                        {buffer1, buffer2, buffer3, jisBuffer}, {length1, length2, length3, jisLength});
}
SDK_HANDLER(VantaComm_MagGetAllBufferEx)(SdkHandle device, int32_t track1, char *buffer1, int32_t length1,
                                         int32_t track2, char *buffer2, int32_t length2, int32_t track3,
                                         char *buffer3, int32_t length3, int32_t jis, char *jisBuffer,
                                         int32_t jisLength)
{
    // The same grouping as for setting, so a track keeps its index in both directions.
    return getAllTracks(NAME(VantaComm_MagGetAllBufferEx), device, {track1, track2, track3, jis},
                        {buffer1, buffer2, buffer3, jisBuffer}, {length1, length2, length3, jisLength});
}
SDK_HANDLER(VantaComm_MagWriteAction2)(SdkHandle device, int32_t tracks, int32_t flags, int32_t density1,
                                       int32_t density2, int32_t density3)
{
    // The tracks go in twice, as a number for the engine to act on and as text in the details. The
    // flags appear in the details only, and the densities are not passed on.
    return simEngine().writeTracks(NAME(VantaComm_MagWriteAction2), device, tracks, trackDetails(tracks, flags));
}
SDK_HANDLER(VantaComm_MagReadAction2)(SdkHandle device, int32_t tracks, int32_t flags)
{
    // Brings the tracks into the engine; their text is fetched afterwards with
    // VantaComm_MagGetAllBufferEx.
    return simEngine().readTracks(NAME(VantaComm_MagReadAction2), device, tracks, trackDetails(tracks, flags));
}

// Designs. No design loader is installed yet, so these answer "not supported yet".
SDK_HANDLER(VantaComm_OpenDocument)(SdkHandle device, const char16_t *path)
{
    return simEngine().openDocument(NAME(VantaComm_OpenDocument), device, path);
}
SDK_HANDLER(VantaComm_CloseDocument)(SdkHandle device)
{
    return simEngine().closeDocument(NAME(VantaComm_CloseDocument), device);
}
SDK_HANDLER(VantaComm_GetFieldCount)(SdkHandle device, int32_t *count)
{
    // Fields are counted and named by index, but read and set by name, so a caller walks the
    // indexes first to learn the names.
    return simEngine().fieldCount(NAME(VantaComm_GetFieldCount), device, count);
}
SDK_HANDLER(VantaComm_GetFieldName)(SdkHandle device, int32_t index, char16_t *name, int32_t size)
{
    return simEngine().fieldName(NAME(VantaComm_GetFieldName), device, index, name, size);
}
SDK_HANDLER(VantaComm_GetFieldValue)(SdkHandle device, const char16_t *name, char16_t *value, int32_t size)
{
    return simEngine().fieldValue(NAME(VantaComm_GetFieldValue), device, name, value, size);
}
SDK_HANDLER(VantaComm_SetFieldValue)(SdkHandle device, const char16_t *name, const char16_t *value)
{
    return simEngine().setFieldValue(NAME(VantaComm_SetFieldValue), device, name, value);
}
SDK_HANDLER(VantaComm_GetFieldLinkedUnitInfo2)(SdkHandle device, const char16_t *name, void *unit, int32_t index)
{
    // The index is passed on beside the field's name, and the unit record is untyped here, so its
    // layout is a matter between the caller and the engine.
    return simEngine().linkedUnit(NAME(VantaComm_GetFieldLinkedUnitInfo2), device, name, unit, index);
}
SDK_HANDLER(VantaComm_SetUnitInfo2)(SdkHandle device, void *unit)
{
    return simEngine().setUnit(NAME(VantaComm_SetUnitInfo2), device, unit);
}
SDK_HANDLER(VantaComm_GetUnitInfo2Direct)(SdkHandle device, void *unit)
{
    return simEngine().unitDirect(NAME(VantaComm_GetUnitInfo2Direct), device, unit);
}
SDK_HANDLER(VantaComm_GetPreviewBitmap)(SdkHandle device, int32_t page, const SdkBitmapHeader **bitmap)
{
    // Through the double pointer the caller receives the address of a header, not a copy of the
    // bitmap. The 1 is this library's own value; VantaComm60 passes 3 in the same place.
    return simEngine().previewBitmap(NAME(VantaComm_GetPreviewBitmap), device, page, 1, bitmap);
}

// The list of exports covers both libraries. An entry marked Comm2 becomes a definition here, and
// one marked Comm60 expands to nothing.
#define SDK_DEFINE_Comm2(exportName, params, args) SDK_DEFINE_EXPORT(exportName, params, args)
#define SDK_DEFINE_Comm60(exportName, params, args)
// Pastes the entry's library word onto SDK_DEFINE_ to pick one of the two macros above, so a
// further library would need a macro of its own. The include has to stay below the handlers, since
// a specialization must be declared before anything uses it.
#define SDK_EXPORT(library, exportName, member, flags, params, args) SDK_DEFINE_##library(exportName, params, args)
#include "SdkExports.def"
