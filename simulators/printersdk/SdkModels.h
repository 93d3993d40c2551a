#pragma once

// The card printer models the SDK knows: which library drives each, the status-word
// layout of its family, and the block of model ids the SDK reports for it (the model id
// of the device information record). The program maps model ids to its device types
// with this table; the simulated libraries report ids from it.

#include "SdkExportFlags.h"
#include "SdkTypes.h"

#include <QStringView>

#include <span>

// Families share the layout of the status words and of the printer settings record.
enum class SdkFamily { Vanta, Vanta31, Vanta32, Vanta71, Vanta60 };

struct SdkModel
{
    int deviceType;          // the program's device type, 1 to 11
    const char16_t *name;    // "VANTA-31"; appears in device names
    SdkLibrary library;
    SdkFamily family;
    int32_t firstModelId;    // the SDK's id block for this model
    int32_t modelIdCount;
};

struct SdkFamilyLayout
{
    SdkFamily family;
    int statusWords;          // 64-bit status values one status read fills
    int32_t settingsSize;     // printer settings record, bytes
    size_t ribbonTypeOffset;  // int32 ribbon type in the settings record
};

namespace SdkModels {

// Device types 1 to 11 in order. Types 6 and 7 (the VANTA-60 with and without the laser
// module) share one id block; the word "Laser" in the device name tells them apart.
std::span<const SdkModel> all();
const SdkModel *byDeviceType(int deviceType);
// The model whose id block holds the id (the VANTA-60 row for either VANTA-60 id).
const SdkModel *byModelId(int32_t modelId);
// The model whose name ("VANTA-31") is given, without regard to case.
const SdkModel *byName(QStringView name);

const SdkFamilyLayout &layout(SdkFamily family);

} // namespace SdkModels
