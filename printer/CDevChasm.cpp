/*
 * Identifies card printers by a challenge sent through the driver's escape, and moves settings
 * between the design's DocDevMode record and a DEVMODE held as bytes. VerifyDriver yields the
 * device type, and that number then picks the block size and the converter. Create and
 * CreateFromGlobal test the DEVMODE's size fields against the buffer and the block size before
 * they build an object, and the later steps rely on those tests. SetDocDevMode and GetDocDevMode
 * convert in the two directions, and CopyToGlobal puts the result into a caller's buffer.
 */
#include "CDevChasm.h"

#include "DevChasmLog.h"
#include "PrtUtils.h"

#include "document/DocDevMode.h"
#include "printer/settings/DocDevModePrivate.h"
#include "printer/settings/PrinterSettingsConvert.h"
#include "simulators/spooler/DriverEscape.h"
#include "simulators/spooler/Spooler.h"

#include <QtEndian>

#include <cstring>
#include <ctime>
#include <string>
#include <random>

int CDevChasm::VerifyDriver(const QString &printerName)
{
    Spooler &spooler = Spooler::instance();
    const int context = spooler.createInformationContext(printerName);
    if (!context)
        return 0;
    const int kind = spooler.contextKind(context);
    if (kind != DeviceContextKind::Dc && kind != DeviceContextKind::MemDc) {
        spooler.deleteContext(context);
        return 0;
    }

    // A fresh challenge each time, seeded from the clock; the first draw is discarded.
    std::minstd_rand random(static_cast<unsigned>(std::time(nullptr)));
    random();
    const uint32_t challenge = static_cast<uint32_t>(random());

    // The request carries the marker in byte 0 and the challenge in bytes 1 to 4, lowest byte
    // first, and the reply is read by the same layout. A challenge of 0x01020304 follows the
    // marker as 04 03 02 01.
    QByteArray record(DriverEscape::kRecordSize, '\0');
    record[0] = char(DriverEscape::kMarker);
    qToLittleEndian<uint32_t>(challenge, record.data() + 1);
    QByteArray reply;
    const int answered = spooler.extEscape(context, DriverEscape::kEscapeCode, record, reply);

    int deviceType = 0;
    // The reply's length is tested before its bytes are read. A refused escape, a short reply, a
    // wrong marker or an answer that fits no model leaves deviceType at 0.
    if (answered > 0 && reply.size() >= DriverEscape::kRecordSize && uint8_t(reply[0]) == DriverEscape::kMarker) {
        const uint32_t answer = qFromLittleEndian<uint32_t>(reply.constData() + 1);
        for (const DriverEscape::ModelConstant &model : DriverEscape::kModelConstants) {
            if (answer == DriverEscape::answerFor(model.factor, challenge)) {
                deviceType = model.deviceType;
                break;
            }
        }
    }
    if (deviceType == 0)
        DevChasmLog(u"CDevChasm::VerifyDriver", u"ExtEscape ERROR! = %d", Spooler::lastError());
    spooler.deleteContext(context);
    return deviceType;
}

int CDevChasm::VerifyDriverByName(const QString &printerName)
{
    QString name = printerName;
    if (name.size() >= 32) {
        PrtUtils utils;
        utils.FindPrinterSimiliarLonger(name);
    }
    return VerifyDriver(name);
}

// ---- the DEVMODE exchange ----

namespace {

// This is 16 below the largest 32-bit int, so totalSize() can add its 16 bytes without overflow:
// 2147483631 + 16 = 2147483647.
constexpr int kMaxDevModeSize = 2147483631;

struct DevModeSizes
{
    int dmSize;
    int dmDriverExtra;
};

// The caller must first make sure that the buffer holds both fields. Each is 16 bits wide, so
// their sum is at most 131070 and fits an int.
DevModeSizes sizesOf(const QByteArray &devMode)
{
    return {qFromLittleEndian<uint16_t>(devMode.constData() + DevModeLayout::kSizeOffset),
            qFromLittleEndian<uint16_t>(devMode.constData() + DevModeLayout::kDriverExtraOffset)};
}

// The size checks every exchange makes on a DEVMODE of a device type.
bool devModeAccepted(const QByteArray &devMode, int deviceType)
{
    if (devMode.size() < DevModeLayout::kPublicSize)
        return false;
    const DevModeSizes sizes = sizesOf(devMode);
    return sizes.dmSize >= DevModeLayout::kPublicSize && sizes.dmSize + sizes.dmDriverExtra <= devMode.size() &&
           sizes.dmDriverExtra >= CDevChasm::blockSize(deviceType);
}

std::span<std::uint8_t> privateOf(DocDevMode &record)
{
    return {record.data() + DocDevMode::PublicSize, size_t(DocDevMode::PrivateSize)};
}

std::span<const std::uint8_t> privateOf(const DocDevMode &record)
{
    return {record.data() + DocDevMode::PublicSize, size_t(DocDevMode::PrivateSize)};
}

} // namespace

int CDevChasm::blockSize(int deviceType)
{
    switch (deviceType) {
    case 2:
    case 4:
        return DocDevModePrivate::kVantaBlockSize;
    case 6:
    case 7:
        return DocDevModePrivate::kVanta60BlockSize;
    default:
        // Types 1, 3, 5 and 8 to 11 get the VANTA31 size here; type 8 shares it although it has
        // converters of its own.
        return deviceType >= 1 && deviceType <= 11 ? DocDevModePrivate::kVanta31BlockSize
                                                   : DocDevModePrivate::kVantaBlockSize;
    }
}

// The block is found from the end of the buffer, so driver bytes in front of it are skipped. With
// a dmSize of 220, a dmDriverExtra of 12,440 and a block of 12,432 bytes, the buffer has 12,660
// bytes and the block starts at 228. The span points into m_devMode and must not outlive it.
std::span<const std::uint8_t> CDevChasm::driverBlock() const
{
    const int size = blockSize(m_deviceType);
    return {reinterpret_cast<const std::uint8_t *>(m_devMode.constData()) + m_devMode.size() - size, size_t(size)};
}

// The non-const data() detaches m_devMode first, so writing through this span leaves other
// QByteArrays that shared the bytes unchanged.
std::span<std::uint8_t> CDevChasm::writableDriverBlock()
{
    const int size = blockSize(m_deviceType);
    return {reinterpret_cast<std::uint8_t *>(m_devMode.data()) + m_devMode.size() - size, size_t(size)};
}

bool CDevChasm::Create(std::unique_ptr<CDevChasm> &out, const DocDevMode &record)
{
    QString name = record.deviceName();
    if (out || name.isEmpty())
        return false;
    Spooler &spooler = Spooler::instance();
    int size = spooler.devModeSize(name);
    // A negative size means the spooler did not accept the name, so it is searched for once among
    // longer names and asked again; a second failure ends the call.
    if (size < 0) {
        PrtUtils utils;
        if (!utils.FindPrinterSimiliarLonger(name))
            return false;
        size = spooler.devModeSize(name);
        if (size < 0)
            return false;
    }
    if (size > kMaxDevModeSize)
        return false;
    const int deviceType = VerifyDriverByName(name);
    if (deviceType == 0)
        return false;
    const std::optional<QByteArray> devMode = spooler.currentDevMode(name);
    // The DEVMODE comes from a second spooler call, so its length must still equal the size
    // reported by the first.
    if (!devMode || devMode->size() != size || !devModeAccepted(*devMode, deviceType))
        return false;
    out.reset(new CDevChasm(deviceType, *devMode));
    return true;
}

bool CDevChasm::CreateFromGlobal(const QString &printerName, std::unique_ptr<CDevChasm> &out,
                                 const QByteArray &devMode)
{
    if (out || devMode.size() <= 219)
        return false;
    const DevModeSizes sizes = sizesOf(devMode);
    if (sizes.dmSize <= 219 || sizes.dmSize + sizes.dmDriverExtra > devMode.size())
        return false;
    const QString name = printerName.size() >= 32
                             ? printerName
                             : QString::fromUtf16(reinterpret_cast<const char16_t *>(devMode.constData()),
                                                  qsizetype(std::min<size_t>(
                                                      std::char_traits<char16_t>::length(
                                                          reinterpret_cast<const char16_t *>(devMode.constData())),
                                                      DevModeLayout::kDeviceNameUnits)));
    const int deviceType = VerifyDriverByName(name);
    if (deviceType == 0 || sizes.dmDriverExtra < blockSize(deviceType))
        return false;
    // Bytes after the driver's part are cut off, because driverBlock() counts from the end. A
    // 12,700-byte buffer with sizes 220 and 12,432 is kept as 12,652 bytes.
    out.reset(new CDevChasm(deviceType, devMode.left(sizes.dmSize + sizes.dmDriverExtra)));
    return true;
}

bool CDevChasm::CopyToGlobal(const CDevChasm &chasm, QByteArray &devMode)
{
    if (chasm.m_devMode.isEmpty() || devMode.size() < DevModeLayout::kPublicSize)
        return false;
    const DevModeSizes sizes = sizesOf(devMode);
    const int block = blockSize(chasm.m_deviceType);
    // Both sides of the last test include the same 16 bytes, so it asks that the chasm's DEVMODE
    // be at least as long as the used part of the target.
    if (sizes.dmSize < DevModeLayout::kPublicSize || sizes.dmSize + sizes.dmDriverExtra > devMode.size() ||
        sizes.dmDriverExtra < block || chasm.totalSize() < sizes.dmSize + sizes.dmDriverExtra + 16)
        return false;
    std::memcpy(devMode.data(), chasm.m_devMode.constData(), DevModeLayout::kPublicSize);
    const std::span<const std::uint8_t> source = chasm.driverBlock();
    // The offset comes from the target's sizes as read before the first memcpy. Bytes between the
    // public part and the block stay as the caller had them.
    std::memcpy(devMode.data() + sizes.dmSize + sizes.dmDriverExtra - block, source.data(), source.size());
    return true;
}

void CDevChasm::SetDocDevMode(CDevChasm &chasm, const DocDevMode &record)
{
    std::memcpy(chasm.m_devMode.data(), record.data(), DocDevMode::PublicSize);
    const std::span<std::uint8_t> block = chasm.writableDriverBlock();
    switch (chasm.m_deviceType) {
    case 1:
    case 3:
    case 5:
    case 9:
    case 10:
    case 11:
        CopyDocToDriver_VANTA31(block, privateOf(record));
        break;
    case 6:
    case 7:
        CopyDocToDriver_VANTA60(block, privateOf(record));
        break;
    case 8:
        CopyDocToDriver_VANTA71(block, privateOf(record));
        break;
    default:
        CopyDocToDriver_VANTA(block, privateOf(record));
        break;
    }
}

// The grouping differs from SetDocDevMode: types 9 to 11 are read by the VANTA32 converter but
// written by the VANTA31 one, so a change to one switch does not carry over to the other.
void CDevChasm::GetDocDevMode(const CDevChasm &chasm, DocDevMode &record)
{
    record.assignPrefix(chasm.m_devMode.left(DocDevMode::PublicSize));
    const std::span<const std::uint8_t> block = chasm.driverBlock();
    switch (chasm.m_deviceType) {
    case 1:
    case 3:
    case 5:
        CopyDriverToDoc_VANTA31(privateOf(record), block);
        break;
    case 6:
    case 7:
        CopyDriverToDoc_VANTA60(privateOf(record), block);
        break;
    case 8:
        CopyDriverToDoc_VANTA71(privateOf(record), block);
        break;
    case 9:
    case 10:
    case 11:
        CopyDriverToDoc_VANTA32(privateOf(record), block);
        break;
    default:
        CopyDriverToDoc_VANTA(privateOf(record), block);
        break;
    }
}
