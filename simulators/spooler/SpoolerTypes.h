#pragma once

// What the print spooler tells about an installed printer: the fields of its level-2
// information record the program reads, and the DEVMODE layout constants.

#include "platform/win/DevModeW.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>

// A level-2 printer information record: the four fields the program reads and a copy
// of the printer's current DEVMODE.
struct PrinterInfo2
{
    QString printerName;
    QString portName;
    QString driverName;
    uint32_t attributes = 0;
    QByteArray devMode;
};

// Which printers an enumeration asks for.
enum class PrinterEnum {
    Local,       // PRINTER_ENUM_LOCAL
    Connections, // PRINTER_ENUM_CONNECTIONS
};

namespace PrinterAttribute {
constexpr uint32_t Default = 0x4;
constexpr uint32_t Network = 0x10;
constexpr uint32_t Local = 0x40;
constexpr uint32_t EnableDevq = 0x80;
} // namespace PrinterAttribute

// The public DEVMODEW part and the driver's private data behind it: the maker's drivers
// keep a 564-byte header of their own, then the model family's settings block.
namespace DevModeLayout {
constexpr int kPublicSize = sizeof(DEVMODEW);
constexpr int kDriverHeaderSize = 564;
constexpr int kDeviceNameOffset = offsetof(DEVMODEW, dmDeviceName);
constexpr int kDeviceNameUnits = std::size(DEVMODEW{}.dmDeviceName);
constexpr int kSpecVersionOffset = offsetof(DEVMODEW, dmSpecVersion);
constexpr int kSizeOffset = offsetof(DEVMODEW, dmSize);
constexpr int kDriverExtraOffset = offsetof(DEVMODEW, dmDriverExtra);
constexpr int kOrientationOffset = offsetof(DEVMODEW, dmOrientation);
constexpr uint16_t kSpecVersion = 0x0401;
} // namespace DevModeLayout

// Object kinds of a device context (GetObjectType).
namespace DeviceContextKind {
constexpr int Dc = 3;
constexpr int MemDc = 10;
} // namespace DeviceContextKind

// System error codes the spooler leaves as the thread's last error.
namespace SpoolerError {
constexpr int InvalidPrinterName = 1801;
constexpr int NotSupported = 50;
constexpr int InvalidHandle = 6;
constexpr int InvalidParameter = 87;
constexpr int WriteFault = 29;
} // namespace SpoolerError
