#pragma once

// The program's device types: the number 1 to 11 that names a card printer model
// (0: a printer of another maker), with its log name, the SDK library that drives it,
// the family whose status texts it shows and the size of its driver settings block.
// The SDK's model ids map to device types through the SDK's model table
// (simulators/printersdk/SdkModels.h).

#include "simulators/printersdk/SdkExportFlags.h"

#include <QStringView>

#include <cstdint>
#include <span>

enum class StatusTextFamily { Vanta, Vanta31, Vanta32, Vanta71, Vanta60, Vanta60X };

struct DeviceTypeInfo
{
    int deviceType;
    const char16_t *logName;        // "DEVICE_VANTA31"; empty for the laser model
    const char16_t *model;          // "VANTA-31"
    SdkLibrary library;
    StatusTextFamily statusTexts;
    int32_t driverSettingsSize;     // the driver's private settings block, bytes
    bool answeredByDriverEscape;    // the driver's identification escape names it
};

namespace DeviceTypes {

constexpr int kLaserVanta60 = 7;

std::span<const DeviceTypeInfo> all();
// nullptr outside 1 to 11.
const DeviceTypeInfo *find(int deviceType);
// The device type of an SDK model id; the VANTA-60 id block gives 7 when the SDK device
// name holds "Laser" (case counts), else 6. 0 for an id outside every block.
int fromModelId(int32_t modelId, QStringView sdkDeviceName);

} // namespace DeviceTypes
