/*
 * Builds default DEVMODE images for three printer models and resets a record to a model's
 * defaults. An image holds the 220-byte public part, 564 bytes left zero for the driver's own
 * data, and the family's block from byte 784. A reset makes such an image, runs its block through
 * the matching driver-to-record conversion, lets resetCommon clear and set the shared fields, and
 * then applies the model's differences. Those differences must come last, since resetCommon writes
 * some of the same fields.
 */
#include "PrinterSettingsDefaults.h"

#include "DocDevModePrivate.h"
#include "PrinterSettingsConvert.h"
#include "SettingsBytes.h"

#include "platform/win/DevModeW.h"

using namespace DocDevModePrivate;

namespace {

std::span<std::uint8_t> spanOf(QByteArray &bytes)
{
    // The span points into the array's own buffer, so it holds only until the array is resized or
    // destroyed.
    return {reinterpret_cast<std::uint8_t *>(bytes.data()), size_t(bytes.size())};
}

std::span<std::uint8_t> privateOf(DocDevMode &record)
{
    return {record.data() + kRecordOffset, size_t(kSize)};
}

// A zeroed image of the given size whose public part names the printer and carries the
// DEVMODE sizes, so that the image is a DEVMODE the driver checks accept.
QByteArray image(int size, const QString &deviceName)
{
    QByteArray bytes(size, '\0');
    SettingsBytes out(spanOf(bytes));
    out.setText(offsetof(DEVMODEW, dmDeviceName), 32, deviceName);
    out.setU16(offsetof(DEVMODEW, dmSpecVersion), 0x0401);
    out.setU16(offsetof(DEVMODEW, dmSize), DocDevMode::PublicSize);
    // The field has 16 bits; the largest image built here, 25720 bytes, gives 25500 and fits.
    out.setU16(offsetof(DEVMODEW, dmDriverExtra), uint16_t(size - DocDevMode::PublicSize));
    out.setU16(offsetof(DEVMODEW, dmOrientation), uint16_t(DevModeOrientation::Landscape));
    return bytes;
}

void setWords(SettingsBytes out, int offset, std::initializer_list<uint32_t> words)
{
    for (uint32_t word : words) {
        out.setU32(offset, word);
        offset += 4;
    }
}

void setPrefixes(SettingsBytes out, int offset)
{
    // Eight slots of 10 units lie 20 bytes apart: starting from 12676, the last one begins at
    // 12816.
    const char16_t *prefixes[] = {u"|1", u"|2", u"|3", u"|J", u"|", u"|", u"|", u"|"};
    for (const char16_t *prefix : prefixes) {
        out.setText(offset, Offset::PrefixUnits, QString::fromUtf16(prefix));
        offset += 2 * Offset::PrefixUnits;
    }
}

// Byte ranges [first, end) the resets clear.
struct Range
{
    int first;
    int end;
};

// What both resets write after converting the model's image.
void resetCommon(SettingsBytes doc, std::span<const Range> zeroed)
{
    // The ranges exclude their end: {8440, 8520} stops just before word 8520, which is set to 1
    // below.
    for (const Range &range : zeroed)
        doc.zero(range.first, range.end - range.first);
    setWords(doc, 48, {100, 100, 50, 100, 0, 50});
    setWords(doc, Offset::PC1Use, {1, 2, 0, 1, 1});
    doc.setU32(4272, 1);
    doc.setU32(4284, 2);
    setWords(doc, Offset::PC2Use, {1, 2, 0, 1, 1});
    doc.setU32(8424, 1);
    doc.setU32(8436, 2);
    doc.setU32(8520, 1);
    doc.setU32(16732, 1);
    doc.setU32(24940, 2);
    doc.setU32(25036, 1);
    // Card and track texts empty.
    for (int text : {Offset::PC1Text1, Offset::PC1Text2, Offset::PC2Text1, Offset::PC2Text2})
        doc.zero(text, 1024);
    for (int track : {Offset::Track1, Offset::Track2, Offset::Track3, Offset::Card2Track1, Offset::Card2Track1 + 2048,
                      Offset::Card2Track1 + 4096})
        doc.zero(track, 2 * Offset::TextUnits);
    doc.zero(Offset::Track4, 2 * Offset::FourthTrackUnits);
    doc.zero(Offset::Card2Track4, 2 * Offset::FourthTrackUnits);
}

// Word 24972 falls between two ranges and keeps what it had after the conversion.
constexpr Range kResetZeroRanges[] = {
    {12, 48},     {64, 68},     {72, 140},    {160, 176},   {4276, 4284}, {4288, 4292},
    {4312, 4328}, {8428, 8436}, {8440, 8520}, {16712, 16732}, {24944, 24972}, {24976, 25036},
};

} // namespace

QByteArray InitDefaultDevModeVanta30()
{
    QByteArray bytes = image(kImageBlockOffset + kVantaBlockSize, QStringLiteral("Corvel VANTA-30 Card Printer"));
    SettingsBytes block(spanOf(bytes).subspan(kImageBlockOffset));
    // Offsets count from the start of the block: these five words fill 44 to 63, and the table
    // takes them to record offsets 48 to 63 and 72.
    setWords(block, 44, {100, 100, 50, 100, 20});
    block.setU32(68, 40);
    block.setU32(72, 1);
    block.setU32(8312, 2);
    return bytes;
}

QByteArray InitDefaultDevModeVanta31()
{
    QByteArray bytes = image(kImageBlockOffset + kVanta31BlockSize, QStringLiteral("Corvel VANTA-31 Card Printer"));
    SettingsBytes block(spanOf(bytes).subspan(kImageBlockOffset));
    setWords(block, 48, {100, 100, 50, 100});
    block.setU32(72, 50);
    block.setU32(160, 1);
    setWords(block, 4296, {1, 2, 1});
    block.setU32(4312, 2);
    block.setU32(4416, 1);
    block.setU32(4432, 300);
    setWords(block, 4440, {1, 2, 3, 210, 75, 210, 210});
    setPrefixes(block, 12676);
    return bytes;
}

QByteArray InitDefaultDevModeVanta60()
{
    QByteArray bytes = image(kImageBlockOffset + kVanta60BlockSize, QStringLiteral("Corvel VANTA-60 Card Printer"));
    SettingsBytes block(spanOf(bytes).subspan(kImageBlockOffset));
    setWords(block, 36, {100, 100, 50, 100, 0, 50});
    block.setU32(120, 1);
    setWords(block, 4244, {1, 1, 1});
    block.setU32(4264, 2);
    setWords(block, 8396, {1, 1, 1});
    block.setU32(8416, 2);
    block.setU32(24884, 1);
    block.setU32(24888, 1);
    block.setU32(24900, 2);
    // The conversion table gives neither prefix area a record field, so these texts stay in the
    // image; ResetDocDevModeVanta60 clears the record's prefixes.
    setPrefixes(block, 16500);
    setPrefixes(block, 24696);
    return bytes;
}

QByteArray InitDefaultDevModeFor(int deviceType)
{
    switch (deviceType) {
    case 2:
    case 4:
        return InitDefaultDevModeVanta30();
    case 6:
    case 7:
        return InitDefaultDevModeVanta60();
    default:
        // Types 1, 3, 5 and 8 to 11 get the VANTA-31 image; a number outside 1 to 11, such as 0,
        // gets the VANTA-30 one.
        return deviceType >= 1 && deviceType <= 11 ? InitDefaultDevModeVanta31() : InitDefaultDevModeVanta30();
    }
}

void ResetDocDevModeVanta60(DocDevMode &record)
{
    const QByteArray defaults = InitDefaultDevModeVanta60();
    const auto block = std::span(reinterpret_cast<const std::uint8_t *>(defaults.constData()), size_t(defaults.size()))
                           .subspan(kImageBlockOffset);
    CopyDriverToDoc_VANTA60(privateOf(record), block);
    SettingsBytes doc(privateOf(record));
    resetCommon(doc, kResetZeroRanges);
    // Clears 188 bytes and ends right before 24940, where resetCommon put 2.
    doc.zero(Offset::Card2Prefixes, 24940 - Offset::Card2Prefixes);
    // The VANTA60 conversion does not write this area, so without the clearing, prefixes from an
    // earlier printer would remain.
    doc.zero(Offset::Prefixes, 2 * Offset::PrefixUnits * Offset::PrefixCount);
}

void ResetDocDevModeVanta31(DocDevMode &record)
{
    const QByteArray defaults = InitDefaultDevModeVanta31();
    // Saved before the public part is replaced, since the image is set to landscape and would
    // overwrite the record's own orientation.
    const int16_t orientation = int16_t(record.u16(DocDevMode::Orientation));
    record.assignPrefix(defaults.left(DocDevMode::PublicSize));
    record.setU16(DocDevMode::Orientation, uint16_t(orientation));
    const auto block = std::span(reinterpret_cast<const std::uint8_t *>(defaults.constData()), size_t(defaults.size()))
                           .subspan(kImageBlockOffset);
    CopyDriverToDoc_VANTA31(privateOf(record), block);
    SettingsBytes doc(privateOf(record));
    resetCommon(doc, kResetZeroRanges);
    // Card 2 is not printed; the prefix texts stay as the image set them.
    setWords(doc, Offset::PC2Use, {0, 0, 4});
    // The ranges in resetCommon cleared this word and 16720, so both are set after it.
    doc.setU32(Offset::MagWord8508, 1);
    doc.setU32(16720, 1);
    setWords(doc, Offset::Vanta71Words, {1, 0, 0});
    doc.zero(24912, 24940 - 24912);
}
