/*
 * Rebuilds the record's private part from the private data of older design files by running tables
 * of byte moves. Each build has a list of steps that name target ranges in the current layout and,
 * for copied bytes, their place in the old one. ConvertPrinterSetup finds the list in kConversions
 * and hands it to run, while the driver block goes through CopyDriverToDoc_VANTA instead. stepsFit
 * checks the lists at compile time, so a target offset outside the private part stops the build.
 * No list writes target bytes 0 to 11.
 */
#include "PrinterSetupBuilds.h"

#include "DocDevModePrivate.h"
#include "PrinterSettingsConvert.h"
#include "SettingsBytes.h"

#include <span>

using namespace DocDevModePrivate;

namespace {

// One step of a build conversion; byte ranges name their first and last byte.
struct Step
{
    enum Kind { Copy, Word, Zero, Flags } kind;
    int first;
    int last;   // Copy, Zero: the range's last byte
    int source; // Copy: the old range's first byte; Word: the value
    int flagA = 0;  // Flags: 2 × (old flagA ≠ 0) + (old flagB ≠ 0)
    int flagB = 0;
};

// The last byte is included: copy(48, 67, 36) moves 20 bytes, old 36 to 55.
constexpr Step copy(int first, int last, int source) { return {Step::Copy, first, last, source}; }
constexpr Step same(int first, int last) { return {Step::Copy, first, last, first}; }
constexpr Step word(int offset, int value) { return {Step::Word, offset, offset + 3, value}; }
constexpr Step zero(int first, int last) { return {Step::Zero, first, last, 0}; }
constexpr Step flags(int offset, int a, int b) { return {Step::Flags, offset, offset + 3, 0, a, b}; }

// clang-format off
constexpr Step kBuild15[] = {
    same(12, 35), copy(48, 67, 36), copy(68, 4271, 76), copy(4272, 4291, 56), copy(8444, 8455, 4280),
    copy(8496, 8519, 4292), copy(8524, 14867, 4316), copy(16716, 16731, 12508), copy(16736, 23079, 12524),
};
// Twice, four old words fold into two. The word at 4276 takes bit 1 from old 4272 and bit 0 from
// old 4264, so old values 5 and 0 give 2. Each fold shortens the layout by 8 bytes, which is why
// the shift of the copies goes from +12 to +4 and then to -4.
constexpr Step kBuild16[] = {
    same(12, 35), copy(48, 4275, 36), flags(4276, 4272, 4264), flags(4280, 4276, 4268), copy(4284, 8427, 4280),
    flags(8428, 8432, 8424), flags(8432, 8436, 8428), copy(8436, 8467, 8440), copy(8496, 8519, 8472),
    copy(8524, 14867, 8496), copy(16716, 16731, 16688), copy(16736, 23079, 16704),
};
// Old 36 to 8479 is one unbroken run, split here because the current layout has extra bytes at
// 8468 to 8495 and 8520 to 8523, which keep the record's values.
constexpr Step kBuild17[] = {
    same(12, 35), copy(48, 8467, 36), copy(8496, 8519, 8456), copy(8524, 14867, 8480), copy(16716, 16731, 16672),
    copy(16736, 23079, 16688),
};
constexpr Step kBuild18[] = {
    same(12, 8467), copy(8496, 8519, 8468), copy(8524, 14867, 8492), copy(16716, 16731, 16684),
    copy(16736, 23079, 16700),
};
constexpr Step kBuild19[] = {
    same(12, 8467), copy(8496, 8519, 8468), copy(8524, 14867, 8496), copy(16716, 16731, 16688),
    copy(16736, 23079, 16708), zero(24928, 24939),
};
constexpr Step kBuild20[] = {same(12, 8467), copy(8496, 24935, 8468), word(24936, 0)};
constexpr Step kBuild20Ext[] = {same(12, 8467), copy(8496, 24935, 8468)};
// Old 24908 to 24919 is not carried over: the fixed words 0, 2 and 0 take its place, and copying
// resumes at old 24920 with the same shift of 28.
constexpr Step kBuild24[] = {
    same(12, 8467), copy(8496, 24935, 8468), word(24936, 0), word(24940, 2), word(24944, 0),
    copy(24948, 25027, 24920), word(25028, 0),
};
constexpr Step kBuild26[] = {
    same(12, 8467), copy(8496, 14867, 8468), zero(14868, 16551), copy(16552, 24935, 16524), word(24936, 0),
    word(24940, 2), word(24944, 0), copy(24948, 25031, 24920), word(25032, 0), word(25040, 1),
};
constexpr Step kBuild27[] = {
    same(12, 8467), copy(8496, 14867, 8468), zero(14868, 16551), copy(16552, 24935, 16524), word(24936, 0),
    word(24940, 2), word(24944, 0), copy(24948, 25031, 24920),
};
constexpr Step kBuild28[] = {
    same(12, 8467), copy(8496, 14867, 8468), zero(14868, 16551), copy(16552, 24935, 16524), word(24936, 0),
    word(24940, 2), word(24944, 0), copy(24948, 25035, 24920), copy(25040, 25043, 25008),
};
// The gap at 8468 to 8495 is filled with fixed values here instead of keeping the record's. The
// last copy shifts by 36, so 25052 to 25059 stay as they were.
constexpr Step kBuild29[] = {
    same(12, 8467), word(8468, 0), word(8472, 0), word(8476, 7), zero(8480, 8495), copy(8496, 14867, 8468),
    zero(14868, 16551), copy(16552, 24935, 16524), word(24936, 0), word(24940, 2), word(24944, 0),
    copy(24948, 25051, 24920), copy(25060, 25451, 25024),
};
// Offsets agree up to 25051; only the tail from old 25052 on moves, up by 8 bytes.
constexpr Step kBuild30[] = {
    same(12, 14867), zero(14868, 16551), same(16552, 24935), word(24936, 0), word(24940, 2), word(24944, 0),
    same(24948, 25051), word(25052, 0), copy(25060, 25451, 25052),
};
// clang-format on

struct Conversion
{
    PrinterSetupConverter which;
    std::span<const Step> steps;
};

constexpr Conversion kConversions[] = {
    {PrinterSetupConverter::Build15, kBuild15},       {PrinterSetupConverter::Build16, kBuild16},
    {PrinterSetupConverter::Build17, kBuild17},       {PrinterSetupConverter::Build18, kBuild18},
    {PrinterSetupConverter::Build19, kBuild19},       {PrinterSetupConverter::Build20, kBuild20},
    {PrinterSetupConverter::Build20Ext, kBuild20Ext}, {PrinterSetupConverter::Build24, kBuild24},
    {PrinterSetupConverter::Build26, kBuild26},       {PrinterSetupConverter::Build27, kBuild27},
    {PrinterSetupConverter::Build28, kBuild28},       {PrinterSetupConverter::Build29, kBuild29},
    {PrinterSetupConverter::Build30, kBuild30},
};

// Checks target ranges and negative copy sources only. A source past the end of the old data is
// allowed, because such reads give 0.
constexpr bool stepsFit()
{
    for (const Conversion &conversion : kConversions) {
        for (const Step &step : conversion.steps) {
            if (step.first < 0 || step.last < step.first || step.last >= kSize)
                return false;
            if (step.kind == Step::Copy && step.source < 0)
                return false;
        }
    }
    return true;
}
static_assert(stepsFit(), "every conversion writes inside the private part");

// The two blocks must not share memory: later steps read old offsets that earlier steps have
// already written in doc.
void run(std::span<const Step> steps, ConstSettingsBytes old, SettingsBytes doc)
{
    for (const Step &step : steps) {
        const int length = step.last - step.first + 1;
        switch (step.kind) {
        case Step::Copy:
            doc.copy(step.first, old, step.source, length);
            break;
        case Step::Word:
            doc.setU32(step.first, uint32_t(step.source));
            break;
        case Step::Zero:
            doc.zero(step.first, length);
            break;
        case Step::Flags:
            doc.setU32(step.first, 2 * (old.u32(step.flagA) != 0) + (old.u32(step.flagB) != 0));
            break;
        }
    }
}

} // namespace

// A converter that is neither DriverVanta nor in kConversions leaves the record unchanged. The
// record must hold kSize bytes from kRecordOffset on, since the span is made without a check.
void ConvertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record)
{
    const std::span<std::uint8_t> doc(record.data() + kRecordOffset, size_t(kSize));
    const std::span<const std::uint8_t> old(reinterpret_cast<const std::uint8_t *>(oldData.constData()),
                                            size_t(oldData.size()));
    if (which == PrinterSetupConverter::DriverVanta) {
        // The block is whole or padded with zeros: short data reads 0.
        QByteArray block = oldData.left(kVantaBlockSize);
        // left() has already cut longer data, so the block now has exactly kVantaBlockSize bytes.
        block.resize(kVantaBlockSize, '\0');
        CopyDriverToDoc_VANTA(doc, std::span(reinterpret_cast<const std::uint8_t *>(block.constData()),
                                             size_t(block.size())));
        return;
    }
    for (const Conversion &conversion : kConversions) {
        if (conversion.which == which) {
            run(conversion.steps, ConstSettingsBytes(old), SettingsBytes(doc));
            return;
        }
    }
}
