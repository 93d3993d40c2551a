/*
 * Brings the printer frame of a design file into the current printer settings record. Frames from
 * 1.0.31 on are copied as they are. Older ones give their public part directly, while the host
 * converts the private part with a converter chosen by build and, for some builds, by frame
 * length. The device checks come last because they read the name from the record just filled. An
 * empty string means success; otherwise the text says why the frame was refused.
 */
#include "PrinterSetupUpgrade.h"

#include "DesignFileHost.h"

#include "document/DocDevMode.h"

#include <optional>

namespace {

constexpr int OldPrivateOffset = DocDevMode::PublicSize;
// Used for builds up to 14, whose private block is taken from this offset instead of from the end
// of the public part.
constexpr int DriverBlockOffset = 784;
constexpr int Build15FrameLength = 20948;
constexpr int Build20ExtFrameLength = 25220;
constexpr int DeviceVanta60 = 6;

enum class Check { None, Vanta60, DeviceTypeOnly };

// One row per build of version 1.0: the conversion, whether the DEVMODE size field is
// set to the public size first, and the printer check that follows.
struct BuildRow {
    int firstBuild;
    int lastBuild;
    PrinterSetupConverter converter;
    bool setDmSize;
    Check check;
};
// The ranges must not overlap and must cover builds 15 to 30 without a gap, since a build without
// a row is refused.
constexpr BuildRow BuildRows[] = {
    {30, 30, PrinterSetupConverter::Build30, false, Check::None},
    {29, 29, PrinterSetupConverter::Build29, false, Check::Vanta60},
    {28, 28, PrinterSetupConverter::Build28, false, Check::Vanta60},
    {27, 27, PrinterSetupConverter::Build27, false, Check::Vanta60},
    {26, 26, PrinterSetupConverter::Build26, false, Check::Vanta60},
    {24, 25, PrinterSetupConverter::Build24, false, Check::Vanta60},
    {20, 23, PrinterSetupConverter::Build20, false, Check::DeviceTypeOnly},
    {19, 19, PrinterSetupConverter::Build19, false, Check::DeviceTypeOnly},
    {18, 18, PrinterSetupConverter::Build18, false, Check::None},
    {17, 17, PrinterSetupConverter::Build17, false, Check::None},
    {16, 16, PrinterSetupConverter::Build16, true, Check::None},
    {15, 15, PrinterSetupConverter::Build15, true, Check::None},
};

void normaliseVanta60(DocDevMode &record)
{
    for (int offset : {int(DocDevMode::PC1Value376), int(DocDevMode::PC2Value4528)}) {
        // The value 2 stays; anything else, 0 included, becomes 1.
        if (record.u32(offset) != 2)
            record.setU32(offset, 1);
    }
}

} // namespace

namespace PrinterSetupUpgrade {

QString upgrade(ArchiveVersion &version, qint64 frameLength, const QByteArray &payload, DocDevMode &record,
                DesignFileHost &host)
{
    if (frameLength < 12 || payload.size() > MaxPayload)
        return QStringLiteral("The printer frame has the length %1.").arg(frameLength);

    if (version >= makeVersion(1, 0, 31)) {
        if (payload.size() < DocDevMode::Size)
            return QStringLiteral("The printer frame holds %1 bytes, fewer than a printer settings record.")
                .arg(payload.size());
        // Bytes beyond the record's size are ignored.
        record.assignPrefix(payload.left(DocDevMode::Size));
        return {};
    }
    if (payload.size() < DocDevMode::PublicSize)
        return QStringLiteral("The printer frame holds %1 bytes, fewer than its public part.").arg(payload.size());

    // A copy, because the size field may be patched while the caller's payload stays unchanged.
    QByteArray data = payload;
    auto setDmSize = [&data] {
        // The size is stored low byte first.
        data[DocDevMode::DmSize] = char(DocDevMode::PublicSize & 0xFF);
        data[DocDevMode::DmSize + 1] = char(DocDevMode::PublicSize >> 8);
    };

    const bool release10 = version.major == 1 && version.minor == 0;
    if (!release10 || version.build <= 14) {
        setDmSize();
        record.assignPrefix(data.left(DocDevMode::PublicSize));
        host.convertPrinterSetup(PrinterSetupConverter::DriverVanta, data.mid(DriverBlockOffset), record);
        return {};
    }

    // The version is the caller's own variable, so this change reaches whatever it reads next.
    if (version.build == 15 && frameLength != Build15FrameLength)
        version.build = 16; // the rest of the file is read as 1.0.16

    const BuildRow *row = nullptr;
    for (const BuildRow &r : BuildRows) {
        if (version.build >= r.firstBuild && version.build <= r.lastBuild) {
            row = &r;
            break;
        }
    }
    if (!row)
        return QStringLiteral("Version 1.0.%1 has no printer frame layout.").arg(version.build);

    PrinterSetupConverter converter = row->converter;
    // The table cannot tell these two layouts apart by build. A build 22 frame of 25219 bytes
    // keeps Build20, and one of 25220 bytes takes Build20Ext.
    if (converter == PrinterSetupConverter::Build20 && frameLength >= Build20ExtFrameLength)
        converter = PrinterSetupConverter::Build20Ext;
    if (row->setDmSize)
        setDmSize();
    // The public part goes in before the host is called, which receives the same record to
    // complete.
    record.assignPrefix(data.left(DocDevMode::PublicSize));
    host.convertPrinterSetup(converter, data.mid(OldPrivateOffset), record);
    // After this conversion only 0 and 1 are kept; larger values fall back to 0.
    if (converter == PrinterSetupConverter::Build29 && record.u32(DocDevMode::Vanta31Words) > 1)
        record.setU32(DocDevMode::Vanta31Words, 0);

    if (row->check == Check::Vanta60) {
        const QString name = record.deviceName();
        // A match in the name settles it, and the driver is then not asked.
        if (name.contains(QStringLiteral("VANTA-60")) || host.verifyDriver(name) == DeviceVanta60)
            normaliseVanta60(record);
    } else if (row->check == Check::DeviceTypeOnly) {
        // For these builds the name alone does not count; the driver's device type decides.
        if (host.verifyDriver(record.deviceName()) == DeviceVanta60)
            normaliseVanta60(record);
    }
    return {};
}

} // namespace PrinterSetupUpgrade
