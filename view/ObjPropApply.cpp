/*
 * Carries the property dialog's values to the selected objects in three stages: begin, any number
 * of apply calls, then finish. begin reads the selection into the dialog's state, saves one undo
 * step and starts tracking, which gives each object a twin holding its state at opening. apply
 * first puts the twin's state back, then writes the values whose mask bits are set, so repeated
 * calls do not add up. finish either keeps the result or restores the twins and drops the step.
 */
#include "ObjPropApply.h"

#include "DesignViewModel.h"
#include "EditSupport.h"
#include "FieldValueStep.h"

#include "document/CGBar.h"
#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/FrameRotation.h"
#include "document/designfile/DesignSelection.h"
#include "document/barcode/BarcodeRequest.h"
#include "document/editing/CUndo.h"
#include "properties/ObjPropBits.h"
#include "properties/ObjPropScan.h"
#include "properties/ObjPropState.h"
#include "foundation/settings/RegistryOptions.h"

#include <cstring>

namespace ObjPropApply {

using namespace ObjPropBits;

namespace {

// A background image keeps its place, size and outline whatever the size and line
// pages say.
constexpr std::uint32_t BackgroundKeeps = BackgroundImageSize | BackgroundImageLine;

bool isBackgroundImage(const CGBase &e)
{
    const auto *img = dynamic_cast<const CGImg *>(&e);
    return img && img->background != 0;
}

// The base properties in the order they are written, each with its word-0 bit.
struct BaseRow {
    std::uint32_t bit;
    // Lambdas without captures convert to plain function pointers, which lets the table be
    // constexpr.
    void (*write)(CGBase &, const ObjPropValues &);
};
// Position and size are written here, before apply swaps the sides for a quarter turn, so the swap
// works on the edited frame. Rotation has no row because it needs the old angle and differs for
// pictures.
constexpr BaseRow BaseRows[] = {
    {PropW1::LineStyle, [](CGBase &e, const ObjPropValues &v) { e.lineStyle = std::uint16_t(v.fillLine.edited.lineStyle); }},
    {PropW1::LineWidth, [](CGBase &e, const ObjPropValues &v) { e.lineWidth = std::uint16_t(v.fillLine.edited.lineWidth); }},
    {PropW1::LineColor, [](CGBase &e, const ObjPropValues &v) { e.lineColor = v.fillLine.edited.lineColor; }},
    {PropW1::Fill, [](CGBase &e, const ObjPropValues &v) { e.fill = v.fillLine.edited.fill; }},
    {PropW1::FillColor, [](CGBase &e, const ObjPropValues &v) { e.fillColor = v.fillLine.edited.fillColor; }},
    {PropW1::FillTransparency,
     [](CGBase &e, const ObjPropValues &v) { e.fillTransparency = std::uint8_t(v.fillLine.edited.transparency); }},
    {PropW1::LaserPower, [](CGBase &e, const ObjPropValues &v) { e.laserPower = v.laser.edited.power; }},
    {PropW1::LaserSpeed, [](CGBase &e, const ObjPropValues &v) { e.laserSpeed = v.laser.edited.speed; }},
    {PropW1::LaserAngle, [](CGBase &e, const ObjPropValues &v) { e.laserAngle = v.laser.edited.angle; }},
    {PropW1::X, [](CGBase &e, const ObjPropValues &v) { e.x = v.size.edited.left; }},
    {PropW1::Y, [](CGBase &e, const ObjPropValues &v) { e.y = v.size.edited.top; }},
    {PropW1::Width, [](CGBase &e, const ObjPropValues &v) { e.width = v.size.edited.width; }},
    {PropW1::Height, [](CGBase &e, const ObjPropValues &v) { e.height = v.size.edited.height; }},
};

// A clear bit leaves the object's own value, which is how mixed selections keep their differences.
void applyBase(CGBase &e, const ObjPropMask &mask, const ObjPropValues &v)
{
    for (const BaseRow &row : BaseRows) {
        if (mask.has(W1, row.bit))
            row.write(e, v);
    }
}

// Quarter turns from the rotation the object had when the dialog opened to the new one.
int quarterTurns(int newRotation, int oldRotation)
{
    // The remainder of a negative number is negative in C++, hence the added 360. From 270 to 0
    // gives -270, then 90, so one quarter; from 90 to 0 gives 270, so three.
    const int delta = ((newRotation - oldRotation) % 360 + 360) % 360;
    return delta / 90;
}

// Exchanges width and height about the frame's centre. A frame of 100 by 40 at (10, 20) moves by
// +30 and -30 to (40, -10) and becomes 40 by 100; its centre stays at (60, 40).
void swapAboutCentre(CGBase &e)
{
    const int w = e.width, h = e.height;
    e.x += (w >> 1) - (h >> 1);
    e.y += (h >> 1) - (w >> 1);
    e.width = h;
    e.height = w;
}

// The field step: a bound text or barcode's new content becomes its field's sample
// value, and the others bound to it show it again.
void propagate(DesignViewModel &model, const CWObj &obj, const QString &content)
{
    // A negative id means the object is bound to no field. The object itself is passed along as
    // the source of the content.
    const int fieldId = obj.boundFieldId();
    if (fieldId >= 0)
        FieldValueStep::apply(model.state(), model.currentSide(), fieldId, content, &obj);
}

void applyBarcode(DesignViewModel &model, CWObj &obj, CGBar &bar, const ObjPropMask &mask, const ObjPropValues &v)
{
    const BarcodeBlock &b = v.barcode.edited;
    if (mask.has(W2, PropW2::BarcodeType)) {
        char bytes[8];
        // Copies eight bytes, so the tag must be at least that long.
        std::memcpy(bytes, b.typeTag.data(), sizeof bytes);
        bar.setType(BarcodeTag::fromBytes(bytes));
    }
    // Replaces only the given bits and leaves the other flags. The value is masked too, so an
    // index that is too large cannot spill into its neighbours.
    auto setFlag = [&bar](std::uint32_t bits, std::uint32_t value) { bar.flags = (bar.flags & ~bits) | (value & bits); };
    if (mask.has(W2, PropW2::ShowText))
        setFlag(BarcodeFlag::ShowText, b.showDigit ? BarcodeFlag::ShowText : 0);
    if (mask.has(W2, PropW2::FitToFrame))
        setFlag(BarcodeFlag::FitToFrame, b.fitToFrame ? BarcodeFlag::FitToFrame : 0);
    // The list index sits in the flags from bit 24 up: index 2 becomes 0x02000000 before masking.
    if (mask.has(W2, PropW2::ListOption1))
        setFlag(BarcodeFlag::ListOption1, std::uint32_t(b.option1Index) << 24);
    // The second list starts at bit 28, so index 3 becomes 0x30000000.
    if (mask.has(W3, PropW3::ListOption2))
        setFlag(BarcodeFlag::ListOption2, std::uint32_t(b.option2Index) << 28);
    if (mask.has(W3, PropW3::Option1))
        bar.option1 = std::int16_t(b.option1Value);
    if (mask.has(W3, PropW3::Option2))
        bar.option2 = std::int16_t(b.option2Value);
    // New barcodes follow the last choice. An undecided check (several barcodes that
    // differ) leaves the option as it was.
    if (b.fitToFrame != CheckState::Indeterminate)
        RegistryOptions::instance().options().barcodeSizeByFrame = b.fitToFrame ? 1 : 0;
    if (mask.has(W3, BarcodeData)) {
        bar.setData(v.data.editedText);
        propagate(model, obj, v.data.editedText);
    }
    if (mask.has(W3, PropW3::PostalCode))
        bar.setPostalCode(v.data.editedZip);
}

// Writes the text page's values. Margins come from two sources: edited ones from the page, the
// rest from the object, and both have to be turned to the new rotation before they are merged side
// by side.
void applyText(DesignViewModel &model, CWObj &obj, CGTxt &t, const ObjPropMask &mask, const ObjPropValues &v,
               int oldRotation, int newRotation)
{
    const TextFrameBlock &tb = v.text.edited;
    static constexpr std::uint32_t MarginBits[4] = {PropW1::MarginLeft, PropW1::MarginTop, PropW1::MarginRight,
                                                    PropW1::MarginBottom};
    std::uint16_t wanted[4] = {std::uint16_t(tb.spaceLeft), std::uint16_t(tb.spaceTop),
                               std::uint16_t(tb.spaceRight), std::uint16_t(tb.spaceBottom)};
    // Kept as an array of the same shape as the margins so that it can be turned along with them.
    std::uint16_t given[4] = {}; // 1 where the page reports the margin
    for (int j = 0; j < 4; ++j)
        given[j] = mask.has(W1, MarginBits[j]) ? 1 : 0;
    std::uint16_t present[4] = {t.marginLeft, t.marginTop, t.marginRight, t.marginBottom};
    if (mask.has(W1, PropW1::Rotation)) {
        // The margins follow the text when it turns.
        if (newRotation == 90 || newRotation == 180 || newRotation == 270) {
            // The page's margins belong to the upright text, so they turn by the whole new angle.
            // With only the left margin edited and a rotation of 90, value and mark both move to
            // the top slot.
            turnMargins(wanted, newRotation / 90);
            turnMargins(given, newRotation / 90);
        }
        // The object's own margins already match its old rotation, so they turn only by the
        // difference.
        turnMargins(present, quarterTurns(newRotation, oldRotation));
    }
    std::uint16_t *slots[4] = {&t.marginLeft, &t.marginTop, &t.marginRight, &t.marginBottom};
    // All four slots are written, since a turn moves even the margins that were not edited.
    for (int j = 0; j < 4; ++j)
        *slots[j] = given[j] ? wanted[j] : present[j];

    // Horizontal alignment is the low half of the byte, vertical the high half. With 0x11 present,
    // alignX 2 gives 0x12, and alignY 2 then gives 0x22.
    if (mask.has(W1, PropW1::TextHAlign))
        t.alignment = std::uint8_t((t.alignment & 0xF0) | (tb.alignX & 0x0F));
    if (mask.has(W2, PropW2::TextVAlign))
        t.alignment = std::uint8_t((t.alignment & 0x0F) | ((tb.alignY & 0x0F) << 4));
    if (mask.has(W2, PropW2::TextOptions))
        t.textOptions = std::uint32_t(tb.option);
    if (mask.has(W2, TextContent)) {
        // The object gets its own text first; propagate then serves the others bound to the field.
        t.text = v.data.editedText;
        propagate(model, obj, v.data.editedText);
    }
}

// The image page's values through the picture's setters; one processing at the end.
void applyImage(CGImg &img, ObjPropMask &mask, ObjPropValues &v, bool rotate, int quarter, int newRotation)
{
    // A reference into the call's shared copy: what the two switches below write here is also seen
    // by images handled later.
    ImageBlock &ib = v.image.edited;
    // The added bits make the alignment code further down write 4 and 3 as 0x34.
    if (mask.has(W2, PropW2::FindPortrait) && ib.findPortrait) {
        // A found face is placed by the user ratio at a free position.
        set(mask, W2, PropW2::ZoomMethod | PropW2::ImageHAlign | PropW2::ImageVAlign);
        ib.zoomMethod = 3;
        ib.alignX = 4;
        ib.alignY = 3;
    }
    // The automatic effect starts from neutral values, so manual contrast and brightness are set
    // to 0.
    if (mask.has(W2, PropW2::AutoEffect) && ib.autoEffect) {
        set(mask, W2, PropW2::Contrast | PropW2::Brightness);
        ib.contrast = 0;
        ib.brightness = 0;
    }
    if (mask.has(W2, PropW2::ZoomMethod | PropW2::ScaleX | PropW2::ScaleY)) {
        // The setter takes method and both ratios together, so the ones not edited are filled in
        // from the picture.
        img.SetZoom(mask.has(W2, PropW2::ZoomMethod) ? ib.zoomMethod : img.zoomMethod,
                    mask.has(W2, PropW2::ScaleX) ? ib.ratioX : img.scaleX,
                    mask.has(W2, PropW2::ScaleY) ? ib.ratioY : img.scaleY, false);
    }
    if (mask.has(W2, PropW2::Contrast | PropW2::Brightness)) {
        // Brightness comes first in this call.
        img.SetContrastBrightness(mask.has(W2, PropW2::Brightness) ? ib.brightness : img.brightness,
                                  mask.has(W2, PropW2::Contrast) ? ib.contrast : img.contrast, false);
    }
    if (mask.has(W2, PropW2::Opacity))
        img.SetImageProperty(ImagePropType::Opacity, ib.opacity, 0, 0, false);
    if (mask.has(W2, PropW2::Grey) && ib.colorEffect != img.grey)
        img.SetColorEffect(ib.colorEffect, false);
    if (mask.has(W2, PropW2::FindPortrait) && ib.findPortrait != img.findPortrait)
        img.SetFindPortrait(ib.findPortrait, false);
    if (mask.has(W2, PropW2::AutoEffect) && ib.autoEffect != img.autoEffect)
        img.SetAutoEffect(ib.autoEffect, false);
    if (mask.has(W2, PropW2::ImageHAlign))
        img.alignment = std::uint16_t((img.alignment & ~0x0F) | (ib.alignX & 0x0F));
    if (mask.has(W2, PropW2::ImageVAlign))
        img.alignment = std::uint16_t((img.alignment & ~0xF0) | ((ib.alignY & 0x0F) << 4));
    // The origin is also set as a pair; the current picture rectangle supplies the coordinate that
    // was not edited.
    if (mask.has(W2, PropW2::OffsetX | PropW2::OffsetY)) {
        const QRect r = img.GetPictureRect();
        img.SetPictureOrigin(mask.has(W2, PropW2::OffsetX) ? ib.offsetX : r.x(),
                             mask.has(W2, PropW2::OffsetY) ? ib.offsetY : r.y());
    }
    if (rotate) {
        // A zoom set above with false is still pending and not yet in zoomMethod, so the pending
        // method counts when there is one.
        const int method = img.pending().has(ImagePropType::Zoom) ? img.pending().zoomMethod : img.zoomMethod;
        SwapFitModeForRotation(img, method, quarter * 90);
        // Comes after the alignment edits, so a newly chosen alignment is turned together with the
        // picture.
        img.alignment = std::uint16_t(ImageAlignmentTurn::turned(img.alignment, quarter));
        img.SetRotation(newRotation, false);
    }
    if (mask.has(W1, PropW1::FlipX))
        img.SetMirrorX(ib.flipX);
    if (mask.has(W1, PropW1::FlipY))
        img.SetMirrorY(ib.flipY);
    img.ProcessImage();
}

} // namespace

// Moves each margin clockwise by the given quarters, in the order left, top, right, bottom. One
// quarter makes {1, 2, 3, 4} into {4, 1, 2, 3}: the left margin is now at the top. Negative counts
// work too, -1 being the same as 3.
void turnMargins(std::uint16_t (&margins)[4], int quarter)
{
    const std::uint16_t m[4] = {margins[0], margins[1], margins[2], margins[3]};
    const int q = ((quarter % 4) + 4) % 4;
    for (int j = 0; j < 4; ++j)
        margins[j] = m[(j - q + 4) % 4];
}

void begin(DesignViewModel &model, ObjPropState &state, int dpi)
{
    DesignState &st = model.state();
    ObjPropScan::CollectSelectionProperties(state, st.SelectionList);
    // From the design's dots to the dialog's hundredths of a millimetre; apply converts back with
    // the same dpi.
    ObjPropScan::ConvertPropertyUnits(state.Values, 0, 0, dpi);
    // Saved before the first apply can change anything. It is the one step for the whole dialog,
    // and finish drops it on cancel.
    model.undo().SaveSelection(UndoTypeCode::PropertyDialog);
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        CWObj &obj = **it;
        obj.BeginTrackGeometry(TrackMode::Rotate);
        // Only the object shows handles; its twin would otherwise draw a second set.
        if (CWObj *twin = obj.twin())
            twin->track().setHandlesShown(false);
        obj.track().setHandlesShown(true);
    }
}

void apply(DesignViewModel &model, const ObjPropMask &mask, const ObjPropValues &values, int dpi)
{
    // A copy in dots: the dialog keeps showing hundredths of a millimetre.
    ObjPropValues v = values;
    ObjPropScan::ConvertPropertyUnits(v, 1, 1, dpi);
    // The portrait and automatic effect switches add bits for every image after them.
    ObjPropMask callMask = mask;
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    // Runs from the end of the selection to its head, so bits added by one image reach the images
    // nearer the head.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        CWObj &obj = **it;
        // Back to the state at opening. Without this a second apply would find the object already
        // turned and work out its quarter turns from the wrong angle.
        obj.ApplyTwin(ObjPropMask::all());
        CGBase *e = obj.element();
        if (!e)
            continue;
        // Here the bit is the value itself, not a sign that it was edited: a clear bit releases
        // the object.
        e->fixed = callMask.has(W1, PropW1::Fixed) ? 1 : 0;
        // The background image's own copy: the objects after it keep their size edits.
        ObjPropMask objMask = callMask;
        const bool background = isBackgroundImage(*e);
        auto *img = dynamic_cast<CGImg *>(e);
        // Without these bits the size and line rows skip the background image.
        if (background)
            clear(objMask, W1, BackgroundKeeps);
        applyBase(*e, objMask, v);

        const bool rotate = objMask.has(W1, PropW1::Rotation);
        // Read before the new rotation is written, as the quarter turns and the margins depend on
        // it.
        const int oldRotation = e->rotation;
        // Pictures take the angle from the image page, other objects from the size page.
        const int newRotation = img && rotate ? v.image.edited.rotation : v.size.edited.rotation;
        const int quarter = rotate ? quarterTurns(newRotation, oldRotation) : 0;
        if (rotate) {
            // Only an odd number of quarters exchanges the sides; a half turn keeps the frame. The
            // background image's frame is never swapped.
            if ((quarter & 1) && !background)
                swapAboutCentre(*e);
            // A picture gets its rotation in applyImage instead, through SetRotation.
            if (!img)
                e->rotation = newRotation;
        }
        if (auto *bar = dynamic_cast<CGBar *>(e))
            applyBarcode(model, obj, *bar, objMask, v);
        else if (auto *text = dynamic_cast<CGTxt *>(e))
            applyText(model, obj, *text, objMask, v, oldRotation, newRotation);
        else if (img) {
            applyImage(*img, objMask, v, rotate, quarter, newRotation);
            // Bits the portrait and effect switches added hold for the next images.
            callMask.words[W2] |= objMask.words[W2];
        }
        // Last for each object, since the handles follow the final frame.
        obj.track().UpdateHandles();
    }
    // The selection's common face, size and barcode type, which the ribbon's font boxes
    // show, follow the edit.
    DesignSelection::UpdateSelectionState(model.state());
    model.fullRedraw();
}

void finish(DesignViewModel &model, bool accepted)
{
    // Removes the step saved in begin, so a cancelled dialog leaves no trace in the undo history.
    if (!accepted)
        model.undo().DropNewestStep();
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        CWObj &obj = **it;
        if (!accepted) {
            // Must come before CancelTrack, which ends the tracking that the twin belongs to.
            obj.ApplyTwin(ObjPropMask::all());
            // The twin held everything, the whole text and the picture's bytes too.
            if (auto *img = dynamic_cast<CGImg *>(obj.element()))
                img->Reprocess();
        }
        obj.CancelTrack();
        obj.track().UpdateHandles();
    }
    EditSupport::changed(model);
}

} // namespace ObjPropApply
