#pragma once

// The printer SDK's calling vocabulary: handles, results and the byte-exact records
// the two SDK libraries exchange with the program. Texts in the records are UTF-16
// (char16_t), cut at their field's size and zero-filled.

#include "platform/win/DevModeW.h"

#include <cstddef>
#include <cstdint>

// Opaque device handle; 0 means none.
using SdkHandle = int32_t;
// Every export returns one: 0 on success, else a failure or warning code.
using SdkResult = int32_t;

constexpr int kSdkDeviceListEntries = 32;

// One device of a device list (1,028 bytes). The plain list fills the printer name and
// the SDK device name; the extended list also the connection text.
struct SdkDeviceEntry
{
    char16_t printerName[192];
    char16_t connection[64];
    char16_t deviceName[256];
    uint8_t reserved[4];
};

struct SdkDeviceList
{
    int32_t count;
    SdkDeviceEntry entries[kSdkDeviceListEntries];
};

// Device information (1,944 bytes).
struct SdkDeviceInfo
{
    char16_t deviceName[128];
    char16_t statusText[128];
    int32_t deviceValue;
    int32_t modelId;
    char16_t firmwareVersion[32];
    char16_t serialNumber[32];
    uint8_t reserved1[784];
    char16_t contactReaderName[64];
    char16_t samReaderName[64];
    char16_t contactlessReaderName[64];
    uint8_t reserved2[128];
};

// The modules attached to a modular printer (68 bytes); the low byte of a code is the
// module code.
struct SdkModuleList
{
    int32_t count;
    uint16_t codes[32];
};

#pragma pack(push, 1)
// Progress of a queued job (13 bytes, byte-packed); also what the job callback gets.
struct SdkJobInfo
{
    int32_t jobNumber;
    int32_t result;
    uint8_t state;
    int32_t pendingCount;
};
#pragma pack(pop)

// The header in front of a preview bitmap's pixels (40 bytes, the device-independent
// bitmap header layout).
struct SdkBitmapHeader
{
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};

// The SDK's description of one element of an open design (324 bytes), exchanged by
// GetFieldLinkedUnitInfo2, SetUnitInfo2 and GetUnitInfo2Direct. Word 0 is the record
// version the caller sets (2) and is never changed by the SDK; bytes not named here
// are carried through as the caller gave them.
struct SdkImageUnit
{
    int32_t version;
    int32_t unitNumber;
    int32_t kind;        // SdkUnitKind
    uint8_t side;        // 0 card 1 front, 1 card 1 back, 2 card 2 front, 3 card 2 back
    uint8_t reserved1[3];
    int32_t x;           // card pixels
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t rotation;    // degrees
    uint8_t reserved2[20];
    // From here on the image settings: the unit block that the image settings of
    // every unit linked to one field share.
    int32_t flags;
    int32_t scaleX;      // hundredths of a percent
    int32_t scaleY;
    int16_t contrast;
    int16_t brightness;
    uint8_t reserved3[4];
    uint16_t alignment;
    uint8_t reserved4[2];
    int32_t offsetX;
    int32_t offsetY;
    uint8_t zoomMethod;
    uint8_t reserved5[7];
    int32_t autoPortrait;
    int32_t autoEffect;
    uint8_t reserved6[220];
};

namespace SdkUnitKind {
constexpr int32_t Image = 16;
constexpr int32_t Text = 32;
constexpr int32_t Barcode = 64;
// What callers put in word 0 before any call.
constexpr int32_t RecordVersion = 2;
} // namespace SdkUnitKind

// The unit block: the bytes from the flags that every unit of one field shares.
constexpr size_t kSdkUnitBlockOffset = 56;
constexpr size_t kSdkUnitBlockSize = 148;

// Called by the modular printer's library when a job ends; the argument is an SdkJobInfo.
using SdkJobCallback = void (*)(void *jobInfo);

// Printer settings records: DEVMODEW followed by the model's private part.
namespace SdkSettings {
constexpr int32_t kVantaSize = 13216;
constexpr int32_t kVanta31Size = 13760; // also VANTA32
constexpr int32_t kVanta71Size = 13196;
constexpr int32_t kVanta60Size = 25720;
constexpr int32_t kDevModeSize = sizeof(DEVMODEW);
constexpr size_t kDeviceNameOffset = offsetof(DEVMODEW, dmDeviceName);
constexpr size_t kDevModeSizeOffset = offsetof(DEVMODEW, dmSize);
constexpr size_t kDriverExtraOffset = offsetof(DEVMODEW, dmDriverExtra);
constexpr size_t kOrientationOffset = offsetof(DEVMODEW, dmOrientation);
constexpr size_t kVantaRibbonOffset = 9080;
constexpr size_t kVanta31RibbonOffset = 5072; // also VANTA32
constexpr size_t kVanta71RibbonOffset = 4508;
constexpr size_t kVanta60IoSupplyOffset = 892;
constexpr size_t kVanta60RibbonOffset = 5024;
constexpr size_t kVanta60SecondRibbonFlagOffset = 5056;
constexpr size_t kVanta60SecondRibbonOffset = 9176;
} // namespace SdkSettings

// Signature of the exports the program does not call yet.
#define SDK_ANY_PARAMS (SdkHandle device, void *data, int32_t size)
#define SDK_ANY_ARGS (device, data, size)

static_assert(sizeof(char16_t) == 2);
static_assert(sizeof(SdkDeviceEntry) == 1028);
static_assert(offsetof(SdkDeviceEntry, connection) == 384);
static_assert(offsetof(SdkDeviceEntry, deviceName) == 512);
static_assert(sizeof(SdkDeviceList) == 32900);
static_assert(offsetof(SdkDeviceList, entries) == 4);
static_assert(sizeof(SdkDeviceInfo) == 1944);
static_assert(offsetof(SdkDeviceInfo, statusText) == 256);
static_assert(offsetof(SdkDeviceInfo, deviceValue) == 512);
static_assert(offsetof(SdkDeviceInfo, modelId) == 516);
static_assert(offsetof(SdkDeviceInfo, contactReaderName) == 1432);
static_assert(offsetof(SdkDeviceInfo, samReaderName) == 1560);
static_assert(offsetof(SdkDeviceInfo, contactlessReaderName) == 1688);
static_assert(sizeof(SdkModuleList) == 68);
static_assert(sizeof(SdkJobInfo) == 13);
static_assert(offsetof(SdkJobInfo, result) == 4);
static_assert(offsetof(SdkJobInfo, pendingCount) == 9);
static_assert(sizeof(SdkBitmapHeader) == 40);
static_assert(sizeof(SdkImageUnit) == 324);
static_assert(offsetof(SdkImageUnit, unitNumber) == 4);
static_assert(offsetof(SdkImageUnit, kind) == 8);
static_assert(offsetof(SdkImageUnit, side) == 12);
static_assert(offsetof(SdkImageUnit, x) == 16);
static_assert(offsetof(SdkImageUnit, y) == 20);
static_assert(offsetof(SdkImageUnit, width) == 24);
static_assert(offsetof(SdkImageUnit, height) == 28);
static_assert(offsetof(SdkImageUnit, rotation) == 32);
static_assert(offsetof(SdkImageUnit, flags) == kSdkUnitBlockOffset);
static_assert(offsetof(SdkImageUnit, scaleX) == 60);
static_assert(offsetof(SdkImageUnit, scaleY) == 64);
static_assert(offsetof(SdkImageUnit, contrast) == 68);
static_assert(offsetof(SdkImageUnit, brightness) == 70);
static_assert(offsetof(SdkImageUnit, alignment) == 76);
static_assert(offsetof(SdkImageUnit, offsetX) == 80);
static_assert(offsetof(SdkImageUnit, offsetY) == 84);
static_assert(offsetof(SdkImageUnit, zoomMethod) == 88);
static_assert(offsetof(SdkImageUnit, autoPortrait) == 96);
static_assert(offsetof(SdkImageUnit, autoEffect) == 100);
static_assert(kSdkUnitBlockOffset + kSdkUnitBlockSize <= sizeof(SdkImageUnit));
