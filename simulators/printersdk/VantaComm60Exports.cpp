// The exports of the simulated VantaComm60 library (the modular VANTA-60 family, with
// its laser module and card hopper devices). Exports without a handler here answer
// "not supported yet".

#include "SdkExportSupport.h"

// The engine for the functions below, asked for under the Comm60 value. They fetch it through this
// call each time and hold no reference of their own.
SimEngine &simEngine()
{
    return engineWithDesigns(SdkLibrary::Comm60);
}

// Starts the handler of one export as a specialization of handle for its tag. The parameters must
// agree with the primary template, so a changed signature in the export list has to be changed
// here as well.
#define SDK_HANDLER(exportName) template<> SdkResult handle<SdkTag::exportName>
// Gives the engine the name stored in the export's tag. A handler copied from another one needs
// this argument changed too, as a wrong but existing name still compiles.
#define NAME(exportName) SdkTag::exportName::name

namespace {

// Module numbers are shown in hex with at least two digits: 5 becomes 0x05 and 16 becomes 0x10. A
// larger number is not cut, so 256 becomes 0x100.
QString moduleText(int32_t module)
{
    return QStringLiteral("0x%1").arg(module, 2, 16, QChar(u'0'));
}

// Moving from module 1 to module 16 in mode 0 reads "from=0x01, to=0x10, mode=0": modules in hex,
// the mode in decimal.
QString moveDetails(int32_t from, int32_t to, int32_t mode)
{
    return QStringLiteral("from=%1, to=%2, mode=%3").arg(moduleText(from), moduleText(to)).arg(mode);
}

} // namespace

// Lists and information.
SDK_HANDLER(Vanta60_GetDeviceList)(SdkDeviceList *list)
{
    // The false marks the plain form of the list; Vanta60_ExGetDeviceList passes true to the same
    // engine call.
    return simEngine().listDevices(NAME(Vanta60_GetDeviceList), list, false);
}
SDK_HANDLER(Vanta60_ExGetDeviceList)(SdkDeviceList *list, int32_t mode)
{
    return simEngine().listDevices(NAME(Vanta60_ExGetDeviceList), list, true);
}
SDK_HANDLER(Vanta60_GetDeviceInfo)(SdkDeviceInfo *info, const char16_t *deviceName, int32_t mode)
{
    // The device is looked up by its name alone; the mode is not handed over.
    return simEngine().deviceInfo(NAME(Vanta60_GetDeviceInfo), info, deviceName);
}

// Devices. Index 0 opens the device without a printer, for document work.
SDK_HANDLER(Vanta60_OpenDevice)(SdkHandle *device, int32_t index, int32_t mode)
{
    // An index other than 0 ends here with InvalidParam, without a call to the engine and without
    // a handle being written. Real printers are opened by name through Vanta60DCL_OpenDevice.
    return index == 0 ? simEngine().openEmpty(NAME(Vanta60_OpenDevice), device) : SdkCode::InvalidParam;
}
SDK_HANDLER(Vanta60_CloseDevice)(SdkHandle device)
{
    // Both close exports end in the same engine call, whichever way the handle was opened.
    return simEngine().close(NAME(Vanta60_CloseDevice), device);
}
SDK_HANDLER(Vanta60DCL_OpenDevice)(SdkHandle *device, const char16_t *printerName, int32_t mode, int32_t orientation)
{
    // The name and the orientation decide what is opened; the mode is not passed on.
    return simEngine().openPrinter(NAME(Vanta60DCL_OpenDevice), device, printerName, orientation);
}
SDK_HANDLER(Vanta60DCL_CloseDevice)(SdkHandle device)
{
    return simEngine().close(NAME(Vanta60DCL_CloseDevice), device);
}
SDK_HANDLER(Vanta60_ExSelectDevice)(SdkHandle device, int32_t module)
{
    // The module number goes through unchecked, so refusing an unknown one is left to the engine.
    return simEngine().selectModule(NAME(Vanta60_ExSelectDevice), device, module);
}
SDK_HANDLER(Vanta60_GetConnectedDevices)(SdkHandle device, SdkModuleList *modules)
{
    // The list is filled by the engine in the caller's own structure; nothing is allocated here
    // for the caller to free.
    return simEngine().connectedModules(NAME(Vanta60_GetConnectedDevices), device, modules);
}
SDK_HANDLER(Vanta60_RequestPreemption)(SdkHandle device, int32_t *id)
{
    // The id comes back through the pointer, and Vanta60_ReleasePreemption takes an id by value,
    // so the caller has to keep it between the two calls.
    return simEngine().requestPreemption(NAME(Vanta60_RequestPreemption), device, id);
}
SDK_HANDLER(Vanta60_ReleasePreemption)(SdkHandle device, int32_t id)
{
    return simEngine().releasePreemption(NAME(Vanta60_ReleasePreemption), device, id);
}

// Status, version, configuration, settings.
SDK_HANDLER(Vanta60_GetStatus)(SdkHandle device, int32_t module, uint64_t *status)
{
    // The status belongs to one module, given by the caller. One word is announced as the room, so
    // the caller's pointer can be used directly, without the local pair that the VantaComm2
    // library needs.
    return simEngine().readStatus(NAME(Vanta60_GetStatus), device, module, status, 1);
}
SDK_HANDLER(Vanta60_GetVersion)(SdkHandle device, char16_t *text, int32_t *size)
{
    // The size is passed as a pointer, so the engine can read the room in the text buffer and
    // change the number.
    return simEngine().version(NAME(Vanta60_GetVersion), device, text, size);
}
SDK_HANDLER(Vanta60_IsBackEnable)(SdkHandle device, int32_t *backEnabled)
{
    return simEngine().backEnabled(NAME(Vanta60_IsBackEnable), device, backEnabled);
}
SDK_HANDLER(Vanta60_ExSetConfig)(SdkHandle device, int32_t item, int32_t value)
{
    // Item and value are passed on as they are; no range is checked at this level.
    return simEngine().setConfig(NAME(Vanta60_ExSetConfig), device, item, value);
}
SDK_HANDLER(Vanta60_ExGetConfig)(SdkHandle device, int32_t item, int32_t *value)
{
    return simEngine().getConfig(NAME(Vanta60_ExGetConfig), device, item, value);
}
SDK_HANDLER(Vanta60_GetPrinterSettings)(SdkHandle device, int32_t module, void *record)
{
    // The record's size is looked up from the device handle, since the call brings none. The
    // module number plays no part in that choice, and the null pointer means that no size is
    // reported back.
    return simEngine().getSettings(NAME(Vanta60_GetPrinterSettings), device, record,
                                   simEngine().settingsSize(device), nullptr);
}
SDK_HANDLER(Vanta60_SetPrinterSettings)(SdkHandle device, int32_t module, void *record)
{
    // As many bytes are taken from the record as the device's family defines, so a shorter record
    // would be read past its end.
    return simEngine().setSettings(NAME(Vanta60_SetPrinterSettings), device, record, simEngine().settingsSize(device));
}

// Card moves.
SDK_HANDLER(Vanta60_CardOut)(SdkHandle device, int32_t slot, int32_t count, int32_t mode)
{
    // The card hopper device hands a card on to the printer.
    return simEngine().cardOut(NAME(Vanta60_CardOut), device,
                               QStringLiteral("slot=%1, count=%2, mode=%3").arg(moduleText(slot)).arg(count).arg(mode));
}
SDK_HANDLER(Vanta60_CardMove)(SdkHandle device, int32_t fromModule, int32_t toModule, int32_t mode)
{
    // The modules are passed twice, as text for the details and as numbers. This is the one card
    // move in this library that gives the engine both ends; the others pass theirs as text only.
    return simEngine().cardMove(NAME(Vanta60_CardMove), device, moveDetails(fromModule, toModule, mode), fromModule,
                                toModule);
}
SDK_HANDLER(Vanta60_CardMoveQuick)(SdkHandle device, int32_t position, int32_t direction, int32_t mode, int32_t *out)
{
    // Position, direction and mode are words in the details; the engine gets no module numbers for
    // this move.
    const SdkResult result = simEngine().cardMove(
        NAME(Vanta60_CardMoveQuick), device,
        QStringLiteral("position=%1, direction=%2, mode=%3").arg(position).arg(direction).arg(mode));
    // The position asked for is reported as the one reached, but only after a successful move. A
    // caller that does not want it may pass null.
    if (result == SdkCode::Success && out)
        *out = position;
    return result;
}
SDK_HANDLER(Vanta60_CardPass)(SdkHandle device, int32_t module, int32_t passMode, int32_t direction, int32_t *out)
{
    // A pass through a module is carried out as a flip: the engine gets the module as a number,
    // and the pass mode and direction as text.
    const SdkResult result = simEngine().flip(
        NAME(Vanta60_CardPass), device, module,
        QStringLiteral("module=%1, pass=%2, direction=%3").arg(moduleText(module)).arg(passMode).arg(direction));
    // On success the module that was passed in is handed back; on failure the caller's variable
    // keeps its value.
    if (result == SdkCode::Success && out)
        *out = module;
    return result;
}
SDK_HANDLER(Vanta60_Flip)(SdkHandle device, int32_t module, int32_t side, int32_t mode)
{
    // Only the module is given as a number. The side and the mode are written into the details and
    // do not steer the engine's flip.
    return simEngine().flip(NAME(Vanta60_Flip), device, module,
                            QStringLiteral("module=%1, side=%2, mode=%3").arg(moduleText(module)).arg(side).arg(mode));
}
SDK_HANDLER(Vanta60_CardEject)(SdkHandle device, int32_t module)
{
    // Ejecting uses the same engine call as Vanta60_CardOut, so what changes the engine's card-out
    // changes both.
    return simEngine().cardOut(NAME(Vanta60_CardEject), device, QStringLiteral("module=%1").arg(moduleText(module)));
}
SDK_HANDLER(Vanta60_CardMovePosition)(SdkHandle device, int32_t module, int32_t position)
{
    // The module is part of the text here and is not passed as a number, unlike in
    // Vanta60_CardMove.
    return simEngine().cardMove(NAME(Vanta60_CardMovePosition), device,
                                QStringLiteral("module=%1, position=%2").arg(moduleText(module)).arg(position));
}
SDK_HANDLER(Vanta60_CardMoveSensor)(SdkHandle device, int32_t module, int32_t sensor, int32_t direction, int32_t mode)
{
    // The sensor is named in the details and the call is otherwise an ordinary card move, without
    // module numbers.
    return simEngine().cardMove(NAME(Vanta60_CardMoveSensor), device,
                                QStringLiteral("module=%1, sensor=%2, direction=%3, mode=%4")
                                    .arg(moduleText(module))
                                    .arg(sensor)
                                    .arg(direction)
                                    .arg(mode));
}

// Printing.
SDK_HANDLER(Vanta60DCL_Print2)(SdkHandle device, int32_t copies, int32_t *jobNumber)
{
    // The number of copies goes into the details only. The job number comes back through the
    // caller's pointer, and the number of sides is left at the engine's default.
    return simEngine().print(NAME(Vanta60DCL_Print2), device, QStringLiteral("copies=%1").arg(copies), jobNumber);
}
SDK_HANDLER(Vanta60_PrintDocument)(SdkHandle device, int32_t copies, int32_t *jobNumber)
{
    // The same request as Vanta60DCL_Print2 under another name.
    return simEngine().print(NAME(Vanta60_PrintDocument), device, QStringLiteral("copies=%1").arg(copies), jobNumber);
}
SDK_HANDLER(Vanta60_SetJobCallback)(SdkHandle device, SdkJobCallback callback)
{
    // The callback is stored or refused by the engine for this handle; it is not called from here.
    return simEngine().setJobCallback(NAME(Vanta60_SetJobCallback), device, callback);
}
SDK_HANDLER(Vanta60_GetJobInfo)(SdkHandle device, SdkJobInfo *info)
{
    return simEngine().jobInfo(NAME(Vanta60_GetJobInfo), device, info);
}
SDK_HANDLER(Vanta60_GetRecentlyFinished)(SdkHandle device, int32_t *jobNumber)
{
    // Gives back a job number, which links this call to the numbers handed out by the two print
    // calls.
    return simEngine().recentlyFinished(NAME(Vanta60_GetRecentlyFinished), device, jobNumber);
}

// The laser module's port.
SDK_HANDLER(Vanta60_LaserConnect)()
{
    // The export has no device handle, so the engine is told just true to connect and, in the
    // export below, false to disconnect.
    return simEngine().laserConnection(NAME(Vanta60_LaserConnect), true);
}
SDK_HANDLER(Vanta60_LaserDisconnect)()
{
    return simEngine().laserConnection(NAME(Vanta60_LaserDisconnect), false);
}
SDK_HANDLER(Vanta60_ExGetDevParam2)(SdkHandle device, int32_t module, const char16_t *, int32_t item, int32_t *values,
                                    int32_t count)
{
    // Reading and writing share one engine call, and the last argument decides: false reads into
    // values, true writes from them. The unnamed text parameter is ignored. With item 110, a count
    // of 17 means the whole power table and a count of 1 its DPI alone.
    return simEngine().laserParam(NAME(Vanta60_ExGetDevParam2), device, module, item, values, count, false);
}
SDK_HANDLER(Vanta60_ExSetDevParam2)(SdkHandle device, int32_t module, const char16_t *, int32_t item, int32_t *values,
                                    int32_t count)
{
    // The values are not const in this signature although they are the input here, because the
    // read and write exports share the same parameter types.
    return simEngine().laserParam(NAME(Vanta60_ExSetDevParam2), device, module, item, values, count, true);
}
SDK_HANDLER(Vanta60_LaserCheckPort)()
{
    // There is no handle to pass on, so 0 takes its place.
    return simEngine().action(NAME(Vanta60_LaserCheckPort), 0, QString());
}

// Encoding.
SDK_HANDLER(Vanta60_SetEncConfig)(SdkHandle device, int32_t module, int32_t item, int32_t value)
{
    // Passed as a plain action: item and value are found in the details text and nowhere else in
    // the call.
    return simEngine().action(NAME(Vanta60_SetEncConfig), device,
                              QStringLiteral("module=%1, item=%2, value=%3").arg(moduleText(module)).arg(item).arg(value));
}
SDK_HANDLER(Vanta60_SetEncBuffer)(SdkHandle device, int32_t module, int32_t track, int32_t length, const char *text)
{
    // The track number is used as given, with no shift, so the caller counts the way the engine
    // does. The text is read as ANSI bytes for any track; this library has no wide form as
    // VantaComm2 has for JIS.
    return simEngine().setTrack(NAME(Vanta60_SetEncBuffer), device, track, SdkText::fromAnsi(text, length));
}
SDK_HANDLER(Vanta60_WriteEncoder)(SdkHandle device, int32_t module, int32_t tracks, int32_t flags)
{
    // The engine acts on the tracks number; the module and the flags reach it as text. Buffers are
    // filled beforehand through Vanta60_SetEncBuffer.
    return simEngine().writeTracks(NAME(Vanta60_WriteEncoder), device, tracks,
                                   QStringLiteral("module=%1, tracks=0x%2, flags=0x%3")
                                       .arg(moduleText(module))
                                       .arg(tracks, 0, 16)
                                       .arg(flags, 0, 16));
}
SDK_HANDLER(Vanta60_ReadEncoder)(SdkHandle device, int32_t module, int32_t tracks, int32_t flags)
{
    // The reading order is the reverse of writing: this call first, then Vanta60_GetEncBuffer for
    // each track's text.
    return simEngine().readTracks(NAME(Vanta60_ReadEncoder), device, tracks,
                                  QStringLiteral("module=%1, tracks=0x%2, flags=0x%3")
                                      .arg(moduleText(module))
                                      .arg(tracks, 0, 16)
                                      .arg(flags, 0, 16));
}
SDK_HANDLER(Vanta60_FetchEncoder)(SdkHandle device, int32_t module, int32_t tracks)
{
    // An action without data: the tracks are named in the details, and the text itself is handed
    // out by Vanta60_GetEncBuffer.
    return simEngine().action(NAME(Vanta60_FetchEncoder), device,
                              QStringLiteral("module=%1, tracks=0x%2").arg(moduleText(module)).arg(tracks, 0, 16));
}
SDK_HANDLER(Vanta60_GetEncBuffer)(SdkHandle device, int32_t module, int32_t track, int32_t *length, char *buffer)
{
    // Both pointers are used below without another test, so a missing one ends the call before the
    // engine is asked.
    if (!length || !buffer)
        return SdkCode::InvalidBufPointer;
    QString text;
    const SdkResult result = simEngine().trackText(NAME(Vanta60_GetEncBuffer), device, track, &text);
    if (result == SdkCode::Success) {
        // The length is the buffer's size on the way in and the text's byte count on the way out:
        // a size of 10 with "ABC" and a 0 byte in the buffer becomes 3. strnlen stops at the
        // buffer's end if there is no 0 byte, and the lower bound of 0 keeps a negative size from
        // turning into a huge one.
        SdkText::toAnsi(text, buffer, *length);
        *length = static_cast<int32_t>(strnlen(buffer, static_cast<size_t>(std::max(*length, 0))));
    }
    return result;
}
SDK_HANDLER(Vanta60_RFPowerOn2)(SdkHandle device, int32_t module, int32_t length, uint8_t *buffer)
{
    // The true selects the RF chip. The length is a copy, so the caller does not learn a changed
    // one, and the null pointer means the kind of card is not asked for.
    return simEngine().chipPowerOn(NAME(Vanta60_RFPowerOn2), device, true, buffer, &length, nullptr);
}
SDK_HANDLER(Vanta60_RFPowerOff2)(SdkHandle device, int32_t module)
{
    // Uses the same true as the power-on above, so both address the RF chip.
    return simEngine().chipPowerOff(NAME(Vanta60_RFPowerOff2), device, true);
}
SDK_HANDLER(Vanta60_RFTransmit)(SdkHandle device, int32_t slot, int32_t commandLength, const uint8_t *command,
                                int32_t *responseLength, uint8_t *response)
{
    // The slot is not passed on; the chip is chosen by the handle and the RF flag.
    return simEngine().transmit(NAME(Vanta60_RFTransmit), device, true, commandLength, command, responseLength,
                                response);
}
SDK_HANDLER(Vanta60_ICPowerOn2)(SdkHandle device, int32_t module, int32_t length, uint8_t *buffer)
{
    // The contact chip's version of Vanta60_RFPowerOn2, with false as the single difference in the
    // engine call besides the name.
    return simEngine().chipPowerOn(NAME(Vanta60_ICPowerOn2), device, false, buffer, &length, nullptr);
}
SDK_HANDLER(Vanta60_ICPowerOff)(SdkHandle device, int32_t slot)
{
    return simEngine().chipPowerOff(NAME(Vanta60_ICPowerOff), device, false);
}
SDK_HANDLER(Vanta60_ICHDiscontact)(SdkHandle device, int32_t module)
{
    // The module is mentioned in the details; the engine receives no number for it.
    return simEngine().action(NAME(Vanta60_ICHDiscontact), device, QStringLiteral("module=%1").arg(moduleText(module)));
}
SDK_HANDLER(Vanta60_ICTransmit)(SdkHandle device, int32_t slot, int32_t commandLength, const uint8_t *command,
                                int32_t *responseLength, uint8_t *response)
{
    // The command's length is passed by value and the response's by pointer, since the latter can
    // change during the call.
    return simEngine().transmit(NAME(Vanta60_ICTransmit), device, false, commandLength, command, responseLength,
                                response);
}
SDK_HANDLER(Vanta60_ExIC_GetATR)(SdkHandle device, int32_t slot, uint8_t *buffer, int32_t *length)
{
    // Powers the contact chip on as Vanta60_ICPowerOn2 does, but takes a length pointer, so the
    // caller can see the number of bytes.
    return simEngine().chipPowerOn(NAME(Vanta60_ExIC_GetATR), device, false, buffer, length, nullptr);
}

// Designs. No design loader is installed yet, so these answer "not supported yet".
SDK_HANDLER(Vanta60_OpenDocument)(SdkHandle device, const char16_t *path)
{
    // The path goes on as the caller's pointer, without a check or a copy here.
    return simEngine().openDocument(NAME(Vanta60_OpenDocument), device, path);
}
SDK_HANDLER(Vanta60_CloseDocument)(SdkHandle device)
{
    return simEngine().closeDocument(NAME(Vanta60_CloseDocument), device);
}
SDK_HANDLER(Vanta60_GetFieldCount)(SdkHandle device, int32_t *count)
{
    // The count gives the range for the index of Vanta60_GetFieldName; the names found there are
    // the keys for the value calls.
    return simEngine().fieldCount(NAME(Vanta60_GetFieldCount), device, count);
}
SDK_HANDLER(Vanta60_GetFieldName)(SdkHandle device, int32_t index, char16_t *name, int32_t size)
{
    return simEngine().fieldName(NAME(Vanta60_GetFieldName), device, index, name, size);
}
SDK_HANDLER(Vanta60_GetFieldValue)(SdkHandle device, const char16_t *name, char16_t *value, int32_t size)
{
    // The size travels with the value buffer so that the engine knows its room; the set call below
    // needs none, as its text is input.
    return simEngine().fieldValue(NAME(Vanta60_GetFieldValue), device, name, value, size);
}
SDK_HANDLER(Vanta60_SetFieldValue)(SdkHandle device, const char16_t *name, const char16_t *value)
{
    return simEngine().setFieldValue(NAME(Vanta60_SetFieldValue), device, name, value);
}
SDK_HANDLER(Vanta60_GetFieldLinkedUnitInfo2)(SdkHandle device, const char16_t *name, void *unit, int32_t index)
{
    return simEngine().linkedUnit(NAME(Vanta60_GetFieldLinkedUnitInfo2), device, name, unit, index);
}
SDK_HANDLER(Vanta60_SetUnitInfo2)(SdkHandle device, void *unit)
{
    // The unit arrives without a size, so the engine has to know the record's layout by itself.
    return simEngine().setUnit(NAME(Vanta60_SetUnitInfo2), device, unit);
}
SDK_HANDLER(Vanta60_GetUnitInfo2Direct)(SdkHandle device, void *unit)
{
    return simEngine().unitDirect(NAME(Vanta60_GetUnitInfo2Direct), device, unit);
}
SDK_HANDLER(Vanta60_GetPreviewBitmap)(SdkHandle device, int32_t page, const SdkBitmapHeader **bitmap)
{
    // Passes 3 where the VantaComm2 library passes 1; keep the two apart when copying a handler
    // between the files.
    return simEngine().previewBitmap(NAME(Vanta60_GetPreviewBitmap), device, page, 3, bitmap);
}

// The reverse of the VantaComm2 file: entries of the other library vanish and those marked Comm60
// are defined.
#define SDK_DEFINE_Comm2(exportName, params, args)
#define SDK_DEFINE_Comm60(exportName, params, args) SDK_DEFINE_EXPORT(exportName, params, args)
// The member and flags columns of the list are not used for the definitions. The list is included
// last, after the specializations it relies on.
#define SDK_EXPORT(library, exportName, member, flags, params, args) SDK_DEFINE_##library(exportName, params, args)
#include "SdkExports.def"
