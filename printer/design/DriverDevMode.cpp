/*
 * Merges a design's settings into a printer's DEVMODE and forces the values a print job needs.
 * WriteDocToDevMode does the basic merge through a CDevChasm, and ApplyDocToDevMode builds on it,
 * then sets form, orientation and resolution in the public part. ForcePrintJobValues touches only
 * the driver's private block. All three work on a copy and assign it to the caller's array as the
 * last step, so a failure leaves that array as it was.
 */
#include "DriverDevMode.h"

#include "document/DocDevMode.h"
#include "platform/win/DevModeW.h"
#include "printer/CDevChasm.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>

namespace DriverDevMode {

namespace {

constexpr std::uint32_t kFormFields = 0x1 | 0x2 | 0x4 | 0x8 | 0x10000; // orientation, paper size, length, width, form
constexpr std::uint32_t kIcmByDevice = 4;

struct CardForm
{
    const char16_t *name;
    std::int16_t paperSize;
    std::int16_t length; // tenths of a millimetre
    std::int16_t width;
};
// Sizes are tenths of a millimetre, so 856 by 538 is 85.6 by 53.8 mm, although the form name
// rounds to 86.0 by 54.0.
constexpr CardForm kCr80{u"CR80 54.0 x 86.0 mm", 145, 856, 538};
constexpr CardForm kCr80Wide{u"CR80 VANTA-RT", 144, 880, 562}; // the larger card's printer

// 32-bit values a print job forces at byte offsets of the family's settings block.
struct ForcedValues
{
    std::initializer_list<int> deviceTypes;
    std::initializer_list<std::pair<int, std::int32_t>> values;
};
// Each device type stands in one row at most. Type 6, for example, gets 3 at offset 52 and 8 at
// 136, 140, 4288 and 4292; a type in no row gets nothing forced.
const ForcedValues kForced[] = {
    {{1, 3, 5, 8, 9, 10, 11}, {{64, 3}, {184, 8}, {188, 8}}},
    {{2, 4}, {{8300, 3}, {8320, 8}, {8324, 8}}},
    {{6, 7}, {{52, 3}, {136, 8}, {140, 8}, {4288, 8}, {4292, 8}}},
};

// Copies the leading bytes out, so that no DEVMODEW is read through a byte pointer; the array must
// hold at least a whole DEVMODEW.
DEVMODEW publicPart(const QByteArray &devMode)
{
    DEVMODEW part;
    std::memcpy(&part, devMode.constData(), sizeof part);
    return part;
}

} // namespace

bool WriteDocToDevMode(QByteArray &devMode, const DocDevMode &record, const QString &printerName,
                       const BlockEdit &edit)
{
    std::unique_ptr<CDevChasm> chasm;
    if (!CDevChasm::CreateFromGlobal(printerName, chasm, devMode))
        return false;
    // Must be taken before the record goes in, since these are the name and sizes put back further
    // down.
    const DEVMODEW own = publicPart(devMode);
    CDevChasm::SetDocDevMode(*chasm, record);
    if (edit)
        edit(chasm->deviceType(), chasm->writableDriverBlock());
    QByteArray written = devMode;
    if (!CDevChasm::CopyToGlobal(*chasm, written))
        return false;
    DEVMODEW part = publicPart(written);
    // A record made on another printer must not rename the DEVMODE or change its sizes.
    std::copy(std::begin(own.dmDeviceName), std::end(own.dmDeviceName), std::begin(part.dmDeviceName));
    part.dmSpecVersion = own.dmSpecVersion;
    part.dmDriverVersion = own.dmDriverVersion;
    // The two sizes say where the private block begins and how long it is, so they have to match
    // the bytes that follow.
    part.dmSize = own.dmSize;
    part.dmDriverExtra = own.dmDriverExtra;
    std::memcpy(written.data(), &part, sizeof part);
    devMode = written;
    return true;
}

bool ApplyDocToDevMode(QByteArray &devMode, const DocDevMode &record, const QString &printerName)
{
    // The write opens the driver's settings once and tells the family it found.
    int deviceType = 0;
    QByteArray written = devMode;
    if (!WriteDocToDevMode(written, record, printerName, [&deviceType](int type, std::span<std::uint8_t>) {
            deviceType = type;
        }))
        return false;
    DEVMODEW part = publicPart(written);
    DEVMODEW designPart;
    // A record begins with a DEVMODEW, which is where the design's resolution is read from.
    std::memcpy(&designPart, record.data(), sizeof designPart);
    const CardForm &form = deviceType == 8 ? kCr80Wide : kCr80;
    part.dmFields |= kFormFields;
    part.dmICMMethod = kIcmByDevice;
    part.dmPrintQuality = designPart.dmPrintQuality;
    part.dmYResolution = designPart.dmYResolution;
    // Anything but portrait becomes landscape, so no third value from the record gets into the
    // DEVMODE.
    part.dmOrientation = record.orientation() == DevModeOrientation::Portrait ? DevModeOrientation::Portrait
                                                                             : DevModeOrientation::Landscape;
    part.dmPaperSize = form.paperSize;
    part.dmPaperLength = form.length;
    part.dmPaperWidth = form.width;
    // Zeroing the whole field supplies the terminator, which copy_n does not copy, and clears the
    // rest of a longer earlier name.
    std::fill(std::begin(part.dmFormName), std::end(part.dmFormName), char16_t(0));
    std::copy_n(form.name, std::char_traits<char16_t>::length(form.name), part.dmFormName);
    std::memcpy(written.data(), &part, sizeof part);
    devMode = written;
    return true;
}

bool ForcePrintJobValues(QByteArray &devMode, const QString &printerName)
{
    std::unique_ptr<CDevChasm> chasm;
    if (!CDevChasm::CreateFromGlobal(printerName, chasm, devMode))
        return false;
    const std::span<std::uint8_t> block = chasm->writableDriverBlock();
    for (const ForcedValues &row : kForced) {
        if (std::find(row.deviceTypes.begin(), row.deviceTypes.end(), chasm->deviceType()) == row.deviceTypes.end())
            continue;
        for (const auto &[offset, value] : row.values) {
            const auto bits = std::uint32_t(value);
            // Lowest byte first: 8 at offset 184 becomes 8, 0, 0, 0 in bytes 184 to 187. The block
            // must reach past the row's last value, which takes 4296 bytes for types 6 and 7.
            for (int i = 0; i < 4; ++i)
                block[size_t(offset + i)] = std::uint8_t(bits >> (8 * i));
        }
    }
    QByteArray written = devMode;
    if (!CDevChasm::CopyToGlobal(*chasm, written))
        return false;
    devMode = written;
    return true;
}

} // namespace DriverDevMode
