/*
 * Both commands work on the whole selection inside one undo step: each object is recorded before
 * it is altered, its geometry change is reported, and the design is marked changed once at the
 * end. Images take a separate path, because their turn or mirror lives in rotation and flip values
 * along with fitting and alignment. Other objects change their rotation and frame, or get their
 * bounds set with two edges exchanged. Objects without an element are passed over.
 */
#include "TurnCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/FrameRotation.h"
#include "document/ImageOrientation.h"

namespace TurnCommands {

namespace {

// What an image's turn changes beside its frame.
constexpr int ImageTurnCodes[] = {UndoTypeCode::ImageRotate, UndoTypeCode::ImageZoom, UndoTypeCode::ImagePosition,
                                  UndoTypeCode::ImageAlign, UndoTypeCode::ImageFlip};
// The flip code itself is recorded separately; rotation belongs here because flipImage() may
// express a mirroring partly as a turn.
constexpr int ImageFlipCodes[] = {UndoTypeCode::ImageRotate, UndoTypeCode::ImagePosition};

void turnMargins(CGTxt &t, int angle)
{
    // The margins are copied first, since writing the slots one after another would overwrite
    // values still to be read.
    const std::uint16_t m[4] = {t.marginLeft, t.marginTop, t.marginRight, t.marginBottom};
    // Slot j takes the margin that stood quarter places before it.
    const int quarter = angle / 90;
    // Clockwise order from the left: at 90 degrees quarter is 1, so the top takes the old left
    // margin and the left takes the old bottom one.
    std::uint16_t *slots[4] = {&t.marginLeft, &t.marginTop, &t.marginRight, &t.marginBottom};
    // Adding 4 keeps the index from going negative: for j = 0 and quarter = 3 it is (0 - 3 + 4) %
    // 4 = 1.
    for (int j = 0; j < 4; ++j)
        *slots[j] = m[(j - quarter + 4) % 4];
}

void turnImage(CGImg &img, int angle)
{
    SwapFitModeForRotation(img, img.zoomMethod, angle);
    img.alignment = std::uint16_t(ImageAlignmentTurn::turned(img.alignment, angle / 90));
    img.RotateBy(angle, true);
}

void flipImage(CGImg &img, bool horizontal)
{
    using namespace ImageOrientation;
    // The new mirroring is composed with the orientation the image already has, so repeated flips
    // and turns combine into one state.
    const int state = compose(horizontal ? MirrorHorizontally : FlipVertically, stateOf(img.rotation, img.flipX, img.flipY));
    img.SetMirrorX(mirroredInState(state) ? 1 : 0);
    // The state is stored as a rotation plus at most a horizontal mirror. A vertical flip needs no
    // flag of its own, as it equals a horizontal mirror with a half turn.
    img.SetMirrorY(0);
    img.SetRotation(rotationOfState(state), true);
    img.ProcessImage();
}

} // namespace

void rotate(DesignViewModel &model, int angle)
{
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    // Checked before the step is opened, so a refused angle or an empty selection leaves no undo
    // step behind.
    if (selection.empty() || (angle != 90 && angle != 180 && angle != 270))
        return;
    EditSupport::openStep(model, UndoTypeCode::Rotate);
    for (CWObj *obj : selection) {
        CGBase *e = obj->element();
        if (!e)
            continue;
        EditSupport::record(model, UndoTypeCode::Rotate, obj);
        if (auto *img = dynamic_cast<CGImg *>(e)) {
            // These must be recorded before turnImage(), which changes the fit mode, alignment and
            // rotation.
            for (int code : ImageTurnCodes)
                EditSupport::record(model, code, obj);
            turnImage(*img, angle);
        } else {
            if (auto *text = dynamic_cast<CGTxt *>(e))
                turnMargins(*text, angle);
            // The sum wraps at a full circle: 270 + 180 = 450 becomes 90.
            e->rotation = (e->rotation + angle) % 360;
            GetRotatedFrameRect(*obj, angle, true);
        }
        EditSupport::geometryChanged(*obj);
    }
    EditSupport::changed(model);
}

void flip(DesignViewModel &model, bool horizontal)
{
    EditSupport::openStep(model, UndoTypeCode::ImageFlip);
    const std::vector<CWObj *> selection = EditSupport::selection(model);
    if (selection.empty()) {
        // The step was opened before the selection was read, so it has to be taken back when there
        // is nothing to flip.
        EditSupport::dropStep(model);
        return;
    }
    for (CWObj *obj : selection) {
        CGBase *e = obj->element();
        if (!e)
            continue;
        if (auto *img = dynamic_cast<CGImg *>(e)) {
            EditSupport::record(model, UndoTypeCode::ImageFlip, obj);
            for (int code : ImageFlipCodes)
                EditSupport::record(model, code, obj);
            flipImage(*img, horizontal);
        } else {
            // Recorded as a resize because only the bounds are set: with x = 10 and width = 50, a
            // horizontal flip passes 60 as the left edge and 10 as the right.
            EditSupport::record(model, UndoTypeCode::Resize, obj);
            // Exchanged edges: the frame stays, the element's flip flag toggles.
            if (horizontal)
                e->SetBounds(e->x + e->width, e->y, e->x, e->y + e->height, true);
            else
                e->SetBounds(e->x, e->y + e->height, e->x + e->width, e->y, true);
        }
        EditSupport::geometryChanged(*obj);
    }
    EditSupport::changed(model);
}

bool canFlip(const DesignViewModel &model)
{
    const DesignState &st = model.state();
    // Each object type has its own bit in SelectedTypeBits, so one line or image in a mixed
    // selection is enough.
    constexpr int LineOrImage = (1 << ObjectType::Line) | (1 << ObjectType::Image);
    return !st.SelectionList.empty() && (st.SelectedTypeBits & LineOrImage) != 0 && !model.backgroundLock();
}

} // namespace TurnCommands
