/*
 * Compares and gathers the text frame's inner spaces, alignments and fit or wrap option.
 * CompareSelection turns the spaces into card directions, clears mask bits where two texts differ
 * and fills the read block from what still agrees. WrapBoxes turns the option into two linked
 * check states and back. GetChanges starts the edited block from the read one and marks what the
 * controls supply, so the read block must be filled first.
 */
#include "TextPage.h"

#include "ObjPropBits.h"

#include "document/CGTxt.h"
#include "document/CWObj.h"

using namespace ObjPropBits;

namespace TextPage {

namespace {

constexpr std::uint32_t SpaceBits[DirectionCount] = {PropW1::MarginLeft, PropW1::MarginTop, PropW1::MarginRight,
                                                     PropW1::MarginBottom};
constexpr std::uint32_t ComparedW1 = PropW1::MarginLeft | PropW1::MarginTop | PropW1::MarginRight
                                     | PropW1::MarginBottom | PropW1::TextHAlign;

// Alignment packs two four-bit fields: 0x21 means horizontal 1 and vertical 2.
int horizontalOf(const CGTxt &t) { return t.alignment & 0xF; }
int verticalOf(const CGTxt &t) { return (t.alignment >> 4) & 0xF; }
int optionOf(const CGTxt &t) { return int(t.textOptions & 0xF); }

} // namespace

std::array<int, DirectionCount> cardSpaces(const CGTxt &text)
{
    const std::array<int, DirectionCount> stored{text.marginLeft, text.marginTop, text.marginRight,
                                                 text.marginBottom};
    int turns = 0;
    if (text.rotation == 90 || text.rotation == 180 || text.rotation == 270)
        turns = text.rotation / 90;
    // At 90 degrees turns is 1, so the card's left shows the stored top and its bottom wraps round
    // to the stored left.
    std::array<int, DirectionCount> shown{};
    for (int k = 0; k < DirectionCount; ++k)
        shown[std::size_t(k)] = stored[std::size_t((k + turns) % DirectionCount)];
    return shown;
}

void CompareSelection(ObjPropState &state, const CWObj &first, const CWObj &other)
{
    ObjPropMask &same = state.ObjPropSameMask;
    TextFrameBlock &read = state.Values.text.read;
    // This test also guards the casts to CGTxt below. Cleared bits are not set again here, so one
    // non-text object leaves these properties different for later pairs too.
    if (first.objectType() != ObjectType::Text || other.objectType() != ObjectType::Text) {
        clear(same, W1, ComparedW1);
        clear(same, W2, TextW2);
        read = TextFrameBlock();
        return;
    }
    const auto &a = static_cast<const CGTxt &>(*first.element());
    const auto &b = static_cast<const CGTxt &>(*other.element());
    const auto spacesA = cardSpaces(a);
    const auto spacesB = cardSpaces(b);
    for (int k = 0; k < DirectionCount; ++k) {
        if (spacesA[std::size_t(k)] != spacesB[std::size_t(k)])
            clear(same, W1, SpaceBits[k]);
    }
    if (horizontalOf(a) != horizontalOf(b))
        clear(same, W1, PropW1::TextHAlign);
    if (verticalOf(a) != verticalOf(b))
        clear(same, W2, PropW2::TextVAlign);
    if (optionOf(a) != optionOf(b))
        clear(same, W2, PropW2::TextOptions);

    // Rebuilt from defaults for each pair, so a value taken from an earlier pair goes once its bit
    // is cleared.
    read = TextFrameBlock();
    int *spaces[DirectionCount] = {&read.spaceLeft, &read.spaceTop, &read.spaceRight, &read.spaceBottom};
    for (int k = 0; k < DirectionCount; ++k) {
        if (same.has(W1, SpaceBits[k]))
            *spaces[k] = spacesA[std::size_t(k)];
    }
    if (same.has(W1, PropW1::TextHAlign))
        read.alignX = horizontalOf(a);
    if (same.has(W2, PropW2::TextVAlign))
        read.alignY = verticalOf(a);
    if (same.has(W2, PropW2::TextOptions))
        read.option = optionOf(a);
}

WrapBoxes WrapBoxes::fromRead(bool same, int option)
{
    WrapBoxes boxes;
    if (same) {
        // An option other than 4 or 5 leaves both boxes unchecked.
        boxes.m_fit = option == 4 ? CheckState::Checked : CheckState::Unchecked;
        boxes.m_wrap = option == 5 ? CheckState::Checked : CheckState::Unchecked;
    }
    return boxes;
}

void WrapBoxes::click(int &box, int &partner)
{
    if (box == CheckState::Checked) {
        box = CheckState::Unchecked;
        return;
    }
    // From indeterminate this settles both boxes in one click, so known() becomes true.
    box = CheckState::Checked;
    partner = CheckState::Unchecked;
}

int WrapBoxes::option() const
{
    if (m_fit == CheckState::Checked)
        return 4;
    // Indeterminate boxes give 0 as well, so known() must tell that apart from neither checked.
    return m_wrap == CheckState::Checked ? 5 : 0;
}

void GetChanges(ObjPropState &state, const Controls &controls)
{
    ObjPropMask &change = state.ObjPropChangeMask;
    clear(change, W1, TextW1);
    clear(change, W2, TextW2);
    TextFrameBlock &edited = state.Values.text.edited;
    edited = state.Values.text.read;
    int *spaces[DirectionCount] = {&edited.spaceLeft, &edited.spaceTop, &edited.spaceRight, &edited.spaceBottom};
    for (int k = 0; k < DirectionCount; ++k) {
        const SpinReading &box = controls.spaces[std::size_t(k)];
        set(change, W1, SpaceBits[k], box.changed);
        if (box.changed)
            *spaces[k] = box.position;
    }
    set(change, W1, PropW1::TextHAlign, controls.alignX >= 0);
    set(change, W2, PropW2::TextVAlign, controls.alignY >= 0);
    // A list without a selection stores -1 here, with false passed for its change bit; a selected
    // entry is marked even if it equals the read value.
    edited.alignX = controls.alignX;
    edited.alignY = controls.alignY;
    set(change, W2, PropW2::TextOptions, controls.wrap.known());
    edited.option = controls.wrap.option();
}

} // namespace TextPage
