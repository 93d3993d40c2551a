/*
 * Carries barcode properties between the selected objects, the property state and the page's
 * control values. CompareSelection narrows the "same" mask and fills the read block with the
 * values the barcodes share; GetChanges later turns the control values into the edited block and
 * the change mask. In both directions a mask bit tells whether the matching value counts. The
 * Rules table supplies help texts and accepted option ranges for the 2D types, used by helpTextsOf
 * and checkOption. The functions work only on what they are passed and keep no state between
 * calls.
 */
#include "BarcodePage.h"

#include "ObjPropBits.h"

#include "document/CGBar.h"
#include "document/CWObj.h"
#include "document/barcode/BarcodeListing.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

using namespace ObjPropBits;

namespace BarcodePage {

namespace {

// One compared property: the mask word and bit it owns, and how to read it as an int. A null
// reader stands for the type tag, which CompareSelection compares whole.
struct BarRow {
    int word;
    std::uint32_t bit;
    int (*value)(const CGBar &);
};

// Module width and bar colour are compared only: other pages edit them.
const BarRow Rows[] = {
    {W2, BarcodeGroupEqual, [](const CGBar &b) { return BarcodeListing::groupOfTag(b.typeTag); }},
    {W2, PropW2::BarcodeType, nullptr},
    {W2, PropW2::BarcodeSize, [](const CGBar &b) { return int(b.size); }},
    {W2, PropW2::BarColor, [](const CGBar &b) { return int(b.barColor); }},
    {W2, PropW2::ShowText, [](const CGBar &b) { return showDigitOf(b.flags); }},
    {W2, PropW2::FitToFrame, [](const CGBar &b) { return fitToFrameOf(b.flags); }},
    {W2, PropW2::ListOption1, [](const CGBar &b) { return startCodeOf(b.flags); }},
    {W3, PropW3::ListOption2, [](const CGBar &b) { return stopCodeOf(b.flags); }},
    {W3, PropW3::Option1, [](const CGBar &b) { return int(b.option1); }},
    {W3, PropW3::Option2, [](const CGBar &b) { return int(b.option2); }},
};

// What a type with its own option rules accepts, and the help that describes it. Text and ranges
// are separate, so a change to one needs the same change in the other.
struct TypeRule {
    BarcodeType type;
    const char *option1Help;
    const char *option2Help;
    // Accepted ranges, inclusive; an empty range list accepts anything.
    std::initializer_list<std::pair<int, int>> option1;
    std::initializer_list<std::pair<int, int>> option2;
};

// A type without a row here has no help, and checkOption does not restrict its values.
const TypeRule Rules[] = {
    {BarcodeType::Pdf417, " -1 : Automatic\n 0~8 : Security\n", " 0 : Automatic\n 1~30 : Columns\n", {{-1, 8}},
     {{0, 30}}},
    {BarcodeType::MicroPdf417, " -1 : Automatic\n", " 0 : Automatic\n 1~4 : Columns\n", {{-1, -1}}, {{0, 4}}},
    {BarcodeType::DataMatrix, " -1 : Automatic\n", " 0 : Automatic\n", {{-1, -1}}, {{0, 0}}},
    {BarcodeType::QrCode, " -1 : Automatic\n 5 : Case insensitive\n 6 : Case sensitive\n", " 0 : Automatic\n",
     {{-1, -1}, {5, 6}}, {{0, 0}}},
    {BarcodeType::MaxiCode,
     " -1 : Automatic\n 2 : Postal code (Num.)\n 3 : Postal code (Alpha.+Num.)\n 4 : Standard error correction\n"
     " 5 : Enhanced error correction\n 6 : Used for programming\n     hardware device\n",
     " 0 : Automatic\n", {{-1, -1}, {2, 6}}, {{0, 0}}},
};

const TypeRule *ruleOf(BarcodeType type)
{
    // Returns the first match, so a second row for the same type would have no effect.
    const auto *it = std::find_if(std::begin(Rules), std::end(Rules), [type](const TypeRule &r) { return r.type == type; });
    return it == std::end(Rules) ? nullptr : it;
}

bool inRanges(std::initializer_list<std::pair<int, int>> ranges, int value)
{
    // Both ends count. MaxiCode's first option has the ranges -1 to -1 and 2 to 6: -1, 2 and 6
    // pass, 0, 1 and 7 do not.
    return std::any_of(ranges.begin(), ranges.end(),
                       [value](const auto &r) { return value >= r.first && value <= r.second; });
}

} // namespace

// Bit 0 of the flags is the digit switch, bit 1 the fit switch, bits 24 to 27 the start code and
// bits 28 to 31 the stop code. Flags of 0xB5000003 give 1, 1, 5 and 11. The shifts are unsigned,
// so a stop code of 8 or more does not turn negative.
int showDigitOf(std::uint32_t flags) { return int(flags & 0x1); }
int fitToFrameOf(std::uint32_t flags) { return int((flags >> 1) & 0x1); }
int startCodeOf(std::uint32_t flags) { return int((flags >> 24) & 0xF); }
int stopCodeOf(std::uint32_t flags) { return int((flags >> 28) & 0xF); }

// The property state holds a tag as two 32-bit halves. The bytes are copied unchanged, so halvesOf
// and tagOf undo each other whatever the machine's byte order; the tag must not be longer than the
// 8 bytes of the halves.
BarcodeTag tagOf(const std::array<std::int32_t, 2> &halves)
{
    BarcodeTag tag;
    std::memcpy(tag.bytes.data(), halves.data(), tag.bytes.size());
    return tag;
}

std::array<std::int32_t, 2> halvesOf(const BarcodeTag &tag)
{
    std::array<std::int32_t, 2> halves{};
    std::memcpy(halves.data(), tag.bytes.data(), tag.bytes.size());
    return halves;
}

BarcodeType typeOfName(const QString &name)
{
    return BarcodeTypeTable::typeOfTag(GetBarcodeTagByName(name));
}

// Only clears bits, so the caller sets them beforehand and can call this for one further object
// after another: once a second barcode differs in size, a third of equal size does not bring the
// bit back. An object that is no barcode clears the bits of every row.
void CompareSelection(ObjPropState &state, const CWObj &first, const CWObj &other)
{
    ObjPropMask &same = state.ObjPropSameMask;
    BarcodeBlock &read = state.Values.barcode.read;
    const bool bothBarcodes = first.objectType() == ObjectType::Barcode && other.objectType() == ObjectType::Barcode;
    const auto *a = bothBarcodes ? static_cast<const CGBar *>(first.element()) : nullptr;
    const auto *b = bothBarcodes ? static_cast<const CGBar *>(other.element()) : nullptr;
    for (const BarRow &row : Rows) {
        // The test for barcodes comes first because a and b are null otherwise.
        const bool differs = !bothBarcodes || (row.value ? row.value(*a) != row.value(*b) : !(a->typeTag == b->typeTag));
        if (differs)
            clear(same, row.word, row.bit);
    }

    // Starts empty on each call, so a value stored by an earlier comparison does not outlive its
    // bit.
    read = BarcodeBlock();
    if (!bothBarcodes)
        return;
    if (same.has(W2, PropW2::BarcodeType))
        read.typeTag = halvesOf(a->typeTag);
    if (same.has(W2, PropW2::ShowText))
        read.showDigit = showDigitOf(a->flags);
    if (same.has(W2, PropW2::FitToFrame))
        read.fitToFrame = fitToFrameOf(a->flags);
    if (same.has(W2, PropW2::ListOption1))
        read.option1Index = startCodeOf(a->flags);
    if (same.has(W3, PropW3::ListOption2))
        read.option2Index = stopCodeOf(a->flags);
    if (same.has(W3, PropW3::Option1))
        read.option1Value = a->option1;
    if (same.has(W3, PropW3::Option2))
        read.option2Value = a->option2;
}

HelpTexts helpTextsOf(BarcodeType type)
{
    const TypeRule *rule = ruleOf(type);
    if (!rule)
        return {};
    return {QString::fromLatin1(rule->option1Help), QString::fromLatin1(rule->option2Help)};
}

// For PDF 417, option 1 with 8 gives Remember and with 9 gives Revert; for QR code, 5 gives Keep.
// A type without a rule gives Remember for any value. An option number other than 1 is checked as
// option 2.
OptionVerdict checkOption(BarcodeType twoDType, int option, int value)
{
    const TypeRule *rule = ruleOf(twoDType);
    if (!rule)
        return OptionVerdict::Remember;
    if (!inRanges(option == 1 ? rule->option1 : rule->option2, value))
        return OptionVerdict::Revert;
    // Only PDF 417 takes an accepted value as a change; the other types leave it typed.
    return twoDType == BarcodeType::Pdf417 ? OptionVerdict::Remember : OptionVerdict::Keep;
}

void GetChanges(ObjPropState &state, const Controls &c)
{
    ObjPropMask &change = state.ObjPropChangeMask;
    // Clears only bits of this page, so changes noted by other pages in the same mask survive.
    clear(change, W2, PropW2::BarcodeType | PropW2::BarColor | PropW2::ShowText | PropW2::FitToFrame
                          | PropW2::ListOption1);
    clear(change, W3, PropW3::ListOption2 | PropW3::Option1 | PropW3::Option2);
    BarcodeBlock &edited = state.Values.barcode.edited;
    // Starting from the read values keeps whatever the assignments below do not set.
    edited = state.Values.barcode.read;

    // An enabled 1D list decides, even without a selection.
    QString name;
    // If the 1D list is enabled with nothing chosen, the name stays empty and the type is not
    // marked as changed, even when the 2D list has a choice.
    if (c.oneDEnabled)
        name = c.oneDName;
    else if (c.twoDEnabled)
        name = c.twoDName;
    const BarcodeTag tag = name.isEmpty() ? BarcodeTag() : GetBarcodeTagByName(name);
    set(change, W2, PropW2::BarcodeType, !tag.isZero());
    edited.typeTag = halvesOf(tag);

    set(change, W2, PropW2::ShowText, c.showDigit != CheckState::Indeterminate);
    set(change, W2, PropW2::FitToFrame, c.fitToFrame != CheckState::Indeterminate);
    set(change, W2, PropW2::ListOption1, c.option1Index >= 0);
    set(change, W3, PropW3::ListOption2, c.option2Index >= 0);
    set(change, W3, PropW3::Option1, !c.option1Empty);
    set(change, W3, PropW3::Option2, !c.option2Empty);
    // A change bit above means that the control holds a definite value, not that it differs from
    // the one read. The values are stored either way: an index of -1 lands in the block with its
    // bit off, so readers must check the bit first.
    edited.showDigit = c.showDigit;
    edited.fitToFrame = c.fitToFrame;
    edited.option1Index = c.option1Index;
    edited.option2Index = c.option2Index;
    edited.option1Value = c.option1Value;
    edited.option2Value = c.option2Value;
}

} // namespace BarcodePage
