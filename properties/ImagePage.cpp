/*
 * Carries image properties between the selected objects and the page, in both directions.
 * CompareSelection takes the first object with one other object per call, clears the same-mask
 * bits that differ and rebuilds the read block from what is still shared. GetChanges goes the
 * other way: it turns the controls into change-mask bits and edited values. Both work on the
 * caller's ObjPropState, and keep-aspect is carried from call to call in its read block, so a scan
 * has to begin with the first object compared to itself. The small functions between them convert
 * list indexes and bar positions and keep paired controls in step.
 */
#include "ImagePage.h"

#include "ObjPropBits.h"

#include "document/CGImg.h"
#include "document/CWObj.h"

#include <cmath>

using namespace ObjPropBits;

namespace ImagePage {

namespace {

// Compared where both objects are images; the rotation for any two objects.
constexpr std::uint32_t ImageOnlyW1 = PropW1::FlipX | PropW1::FlipY | PropW1::CornerRadius;

// What a value shows while the selection differs.
ImageBlock differingDefaults()
{
    // Check boxes become indeterminate; lists, original sizes and ratios use -1 for no common
    // value. The remaining numbers get a plain 0, or 100 for the opacity, so only the same mask
    // tells these from real values.
    ImageBlock b;
    b.originalWidth = b.originalHeight = -1;
    b.flipX = b.flipY = CheckState::Indeterminate;
    b.ratioX = b.ratioY = -1;
    b.keepAspect = CheckState::Indeterminate;
    b.alignX = b.alignY = -1;
    b.rotation = 0;
    b.zoomMethod = -1;
    b.offsetX = b.offsetY = 0;
    b.colorEffect = -1;
    b.brightness = b.contrast = 0;
    b.opacity = 100;
    b.findPortrait = b.autoEffect = CheckState::Indeterminate;
    return b;
}

// One compared property: its mask bit, how to read it from an image, and the block member that
// shows it. A null field means the property is compared but has no place in the block.
struct ImageRow {
    std::uint32_t bit;
    int (*value)(const CGImg &);
    int ImageBlock::*field;
};

// Drives both the compare and the filling of the read block, so a property added here takes part
// in both. The two alignments share one number, horizontal in the low four bits and vertical in
// the next four: 0x21 reads as horizontal 1 and vertical 2.
const ImageRow W2Rows[] = {
    {PropW2::PixelWidth, [](const CGImg &i) { return int(i.pixelWidth); }, &ImageBlock::originalWidth},
    {PropW2::PixelHeight, [](const CGImg &i) { return int(i.pixelHeight); }, &ImageBlock::originalHeight},
    {PropW2::ScaleX, [](const CGImg &i) { return int(i.scaleX); }, &ImageBlock::ratioX},
    {PropW2::ScaleY, [](const CGImg &i) { return int(i.scaleY); }, &ImageBlock::ratioY},
    {PropW2::Contrast, [](const CGImg &i) { return int(i.contrast); }, &ImageBlock::contrast},
    {PropW2::Brightness, [](const CGImg &i) { return int(i.brightness); }, &ImageBlock::brightness},
    {PropW2::Grey, [](const CGImg &i) { return int(i.grey); }, &ImageBlock::colorEffect},
    {PropW2::FindPortrait, [](const CGImg &i) { return int(i.findPortrait); }, &ImageBlock::findPortrait},
    {PropW2::AutoEffect, [](const CGImg &i) { return int(i.autoEffect); }, &ImageBlock::autoEffect},
    {PropW2::ReservedA, [](const CGImg &i) { return int(i.reservedA); }, nullptr},
    {PropW2::ReservedB, [](const CGImg &i) { return int(i.reservedB); }, nullptr},
    {PropW2::Opacity, [](const CGImg &i) { return int(i.opacity); }, &ImageBlock::opacity},
    {PropW2::ImageHAlign, [](const CGImg &i) { return i.alignment & 0xF; }, &ImageBlock::alignX},
    {PropW2::ImageVAlign, [](const CGImg &i) { return (i.alignment >> 4) & 0xF; }, &ImageBlock::alignY},
    {PropW2::ZoomMethod, [](const CGImg &i) { return int(i.zoomMethod); }, &ImageBlock::zoomMethod},
    {PropW2::OffsetX, [](const CGImg &i) { return i.GetPictureRect().left(); }, &ImageBlock::offsetX},
    {PropW2::OffsetY, [](const CGImg &i) { return i.GetPictureRect().top(); }, &ImageBlock::offsetY},
};

bool equalRatios(const CGImg &image)
{
    return image.scaleX == image.scaleY;
}

} // namespace

void CompareSelection(ObjPropState &state, const CWObj &first, const CWObj &other)
{
    // Bits are only cleared here, never set, so a difference found with one object lasts through
    // the later calls of the scan.
    ObjPropMask &same = state.ObjPropSameMask;
    ImageBlock &read = state.Values.image.read;
    const bool bothImages = first.objectType() == ObjectType::Image && other.objectType() == ObjectType::Image;
    // The casts hold only when both objects are images; otherwise both pointers stay null and must
    // not be used.
    const auto *a = bothImages ? static_cast<const CGImg *>(first.element()) : nullptr;
    const auto *b = bothImages ? static_cast<const CGImg *>(other.element()) : nullptr;
    if (first.element()->rotation != other.element()->rotation)
        clear(same, W1, PropW1::Rotation);
    if (!bothImages) {
        clear(same, W1, ImageOnlyW1);
        clear(same, W2, ImageW2);
    } else {
        if (a->flipX != b->flipX)
            clear(same, W1, PropW1::FlipX);
        if (a->flipY != b->flipY)
            clear(same, W1, PropW1::FlipY);
        if (a->radius != b->radius)
            clear(same, W1, PropW1::CornerRadius);
        for (const ImageRow &row : W2Rows) {
            if (row.value(*a) != row.value(*b))
                clear(same, W2, row.bit);
        }
    }

    // Keep-aspect follows every image seen so far: the first object starts it, any
    // disagreement or other object makes it indeterminate for the rest of the scan.
    int keepAspect = read.keepAspect;
    // Comparing the first object with itself discards whatever an earlier scan left. In later
    // calls agreement keeps the carried state, so an indeterminate result cannot turn back into
    // checked.
    if (&first == &other)
        keepAspect = bothImages ? (equalRatios(*a) ? CheckState::Checked : CheckState::Unchecked)
                                : CheckState::Indeterminate;
    else if (!bothImages || equalRatios(*a) != equalRatios(*b))
        keepAspect = CheckState::Indeterminate;

    // Everything is reset on each call, so a value filled in earlier disappears once its bit is
    // cleared. Keep-aspect has no mask bit of its own, which is why it was saved above and is put
    // back next.
    read = differingDefaults();
    read.keepAspect = keepAspect;
    // Rotation is filled in before the image test because objects of other types share it too.
    if (same.has(W1, PropW1::Rotation))
        read.rotation = first.element()->rotation;
    if (!bothImages)
        return;
    if (same.has(W1, PropW1::FlipX))
        read.flipX = a->flipX;
    if (same.has(W1, PropW1::FlipY))
        read.flipY = a->flipY;
    for (const ImageRow &row : W2Rows) {
        // The field test skips the rows that are compared only; using their null member pointer
        // would be undefined.
        if (row.field && same.has(W2, row.bit))
            read.*row.field = row.value(*a);
    }
}

int horizontalIndexOfCode(int code)
{
    // Code 4 becomes index 3; other numbers pass unchanged, including -1 for no selection.
    return code == HorizontalFreeCode ? NoAlignmentIndex : code;
}

int horizontalCodeOfIndex(int index)
{
    return index == NoAlignmentIndex ? HorizontalFreeCode : index;
}

int contrastBarOf(int contrast)
{
    // Multiplying before dividing keeps the precision: contrast 7 gives 10700 / 200 = 53, which
    // contrastOfBar turns into 6.
    return (contrast + 100) * 100 / 200;
}

int brightnessBarOf(int brightness)
{
    return (brightness + 255) * 100 / 510;
}

int contrastOfBar(int position)
{
    return 2 * position - 100;
}

int brightnessOfBar(int position)
{
    // Position 0 gives -256, 50 gives -6 and 100 gives 244.
    return 5 * position - 256;
}

std::optional<int> pairedAlignment(int index, int otherIndex)
{
    // The two lists are either both without alignment or both aligned. Choosing index 3 pulls the
    // other list to 3; leaving it while the other is still at 3 moves that one to index 1.
    if (index == NoAlignmentIndex)
        return otherIndex == NoAlignmentIndex ? std::nullopt : std::optional<int>(NoAlignmentIndex);
    if (otherIndex == NoAlignmentIndex)
        return 1;
    return std::nullopt;
}

std::optional<double> linkedRatio(double editedPercent, double partnerPercent)
{
    // 50.4 and 49.6 both round to 50, so the partner stays. Once the edited ratio has been copied
    // the two are equal, and the same question from the partner's side gives nothing.
    if (std::lround(editedPercent) == std::lround(partnerPercent))
        return std::nullopt;
    return editedPercent;
}

void GetChanges(ObjPropState &state, const Controls &c)
{
    ObjPropMask &change = state.ObjPropChangeMask;
    // Starting from cleared bits drops what an earlier gather reported. The corner radius and the
    // two reserved bits are cleared but not set again below.
    clear(change, W1, PropW1::Rotation | PropW1::FlipX | PropW1::FlipY | PropW1::CornerRadius);
    clear(change, W2, ImageW2);
    ImageBlock &edited = state.Values.image.edited;

    struct Box {
        const SpinReading &reading;
        int word;
        std::uint32_t bit;
        int ImageBlock::*field;
    };
    const Box boxes[] = {
        {c.originalWidth, W2, PropW2::PixelWidth, &ImageBlock::originalWidth},
        {c.originalHeight, W2, PropW2::PixelHeight, &ImageBlock::originalHeight},
        {c.ratioX, W2, PropW2::ScaleX, &ImageBlock::ratioX},
        {c.ratioY, W2, PropW2::ScaleY, &ImageBlock::ratioY},
        {c.rotation, W1, PropW1::Rotation, &ImageBlock::rotation},
        {c.brightness, W2, PropW2::Brightness, &ImageBlock::brightness},
        {c.contrast, W2, PropW2::Contrast, &ImageBlock::contrast},
        {c.opacity, W2, PropW2::Opacity, &ImageBlock::opacity},
        {c.offsetX, W2, PropW2::OffsetX, &ImageBlock::offsetX},
        {c.offsetY, W2, PropW2::OffsetY, &ImageBlock::offsetY},
    };
    for (const Box &box : boxes) {
        set(change, box.word, box.bit, box.reading.changed);
        // The position is stored whether or not the box changed, so an edited value counts only
        // together with its change bit.
        edited.*box.field = box.reading.position;
    }
    // Keeps the low eight bits, so 300 would become 44.
    edited.opacity = std::uint8_t(edited.opacity);

    struct Check {
        int state;
        int word;
        std::uint32_t bit;
        int ImageBlock::*field;
    };
    const Check checks[] = {
        {c.flipX, W1, PropW1::FlipX, &ImageBlock::flipX},
        {c.flipY, W1, PropW1::FlipY, &ImageBlock::flipY},
        {c.findPortrait, W2, PropW2::FindPortrait, &ImageBlock::findPortrait},
        {c.autoEffect, W2, PropW2::AutoEffect, &ImageBlock::autoEffect},
    };
    // An indeterminate box reports no change, which leaves differing objects as they are.
    for (const Check &check : checks) {
        set(change, check.word, check.bit, check.state != CheckState::Indeterminate);
        edited.*check.field = check.state;
    }

    set(change, W2, PropW2::ImageHAlign, c.alignX >= 0);
    // The list index is stored as a code: index 3 becomes 4, and -1 stays -1 with its bit off.
    edited.alignX = c.alignX >= 0 ? horizontalCodeOfIndex(c.alignX) : -1;
    set(change, W2, PropW2::ImageVAlign, c.alignY >= 0);
    edited.alignY = c.alignY;
    set(change, W2, PropW2::Grey, c.colorEffect >= 0);
    edited.colorEffect = c.colorEffect;
    set(change, W2, PropW2::ZoomMethod, c.zoomMethod >= 0);
    edited.zoomMethod = c.zoomMethod;
}

} // namespace ImagePage
