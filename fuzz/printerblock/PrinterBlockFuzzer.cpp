// Any bytes as the printer block of a design file from an older build and as a
// driver's settings block of each family, converted into the design's record and back:
// no conversion reads or writes outside its block or record, and none touches the
// record's public part. (The design file target reads whole files through the same
// conversions.)

#include "document/DocDevMode.h"
#include "printer/settings/DocDevModePrivate.h"
#include "printer/settings/PrinterSettingsConvert.h"
#include "printer/settings/PrinterSetupBuilds.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

std::span<std::uint8_t> privateOf(DocDevMode &record)
{
    return {record.data() + DocDevMode::PublicSize, size_t(DocDevMode::PrivateSize)};
}

// The driver block of a family at its own size, filled from the input (0 beyond it).
std::vector<std::uint8_t> blockOf(const uint8_t *data, size_t size, int blockSize)
{
    std::vector<std::uint8_t> block(size_t(blockSize), 0);
    std::copy_n(data, std::min(size, block.size()), block.begin());
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // The old files' conversions, over a record that already holds values.
    const auto which = PrinterSetupConverter(data[0] % (int(PrinterSetupConverter::DriverVanta) + 1));
    DocDevMode record;
    record.setDeviceName(QStringLiteral("Corvel VANTA-31 Card Printer"));
    const QString name = record.deviceName();
    ConvertPrinterSetup(which, bytes, record);
    if (record.deviceName() != name)
        std::abort(); // the conversions fill the private part only

    // Each family's driver block into the record and back.
    struct Family {
        int blockSize;
        void (*toDoc)(DocDevModePrivateBytes, ConstDriverBlockBytes);
        void (*toDriver)(DriverBlockBytes, ConstDocDevModePrivateBytes);
    };
    const Family families[] = {
        {DocDevModePrivate::kVantaBlockSize, CopyDriverToDoc_VANTA, CopyDocToDriver_VANTA},
        {DocDevModePrivate::kVanta60BlockSize, CopyDriverToDoc_VANTA60, CopyDocToDriver_VANTA60},
        {DocDevModePrivate::kVanta31BlockSize, CopyDriverToDoc_VANTA31, CopyDocToDriver_VANTA31},
        {DocDevModePrivate::kVanta31BlockSize, CopyDriverToDoc_VANTA32, CopyDocToDriver_VANTA31},
        {DocDevModePrivate::kVanta31BlockSize, CopyDriverToDoc_VANTA71, CopyDocToDriver_VANTA71},
    };
    const Family &family = families[data[0] / 16 % std::size(families)];
    const std::vector<std::uint8_t> block = blockOf(data + 1, size - 1, family.blockSize);
    family.toDoc(privateOf(record), block);
    std::vector<std::uint8_t> again(block.size(), 0);
    family.toDriver(again, std::span<const std::uint8_t>(privateOf(record)));
    if (record.deviceName() != name)
        std::abort();
    return 0;
}
