/*
 * Runs the picture commands on the images among the selected objects. A picture command opens one
 * undo step, records the picture's present state, alters the picture and ends with
 * EditSupport::changed. Recording has to come before the write, since undo needs the old value.
 * The nudges are driven by a table keyed by command id, while the background commands work on the
 * current side and leave the selection alone.
 */
#include "ImageCommands.h"

#include "DesignViewModel.h"
#include "EditSupport.h"

#include "document/CGImg.h"
#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "document/FrameRotation.h"
#include "document/editing/CUndo.h"
#include "foundation/controls/ColorDialogService.h"
#include "properties/ImageEditValues.h"
#include "foundation/settings/RegistryOptions.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>

namespace ImageCommands {

namespace {

// Picks out the selected objects whose element is a picture. When objects is given it is filled in
// step with the result, so objects[i] is the owner of images[i]; the callers index both lists
// together.
std::vector<CGImg *> selectedImages(const DesignViewModel &model, std::vector<CWObj *> *objects = nullptr)
{
    std::vector<CGImg *> images;
    for (CWObj *obj : EditSupport::selection(model)) {
        if (auto *img = dynamic_cast<CGImg *>(obj->element())) {
            images.push_back(img);
            if (objects)
                objects->push_back(obj);
        }
    }
    return images;
}

enum class Kind { Contrast, Brightness, ZoomIn, ZoomOut, FitWidth, OffsetX, OffsetY };

struct Nudge {
    int id;
    Kind kind;
    int amount; // contrast and brightness: the change; offsets: the sign of the step
    // Read only for zoom and offset steps; contrast and brightness take their change from amount
    // alone.
    bool grand; // the Grand step of the operator's options, else the Normal one
};

// For the zoom rows amount is a sign as well, +1 to enlarge and -1 to reduce. FitWidth ignores it.
constexpr Nudge Nudges[] = {
    {1189, Kind::Contrast, 10, false},    {1190, Kind::Contrast, 20, false},
    {1191, Kind::Contrast, -10, false},   {1192, Kind::Contrast, -20, false},
    {1193, Kind::Brightness, 10, false},  {1194, Kind::Brightness, 40, false},
    {1195, Kind::Brightness, -10, false}, {1196, Kind::Brightness, -20, false},
    {1197, Kind::ZoomIn, 1, false},       {1198, Kind::ZoomIn, 1, true},
    {1199, Kind::ZoomOut, -1, false},     {1200, Kind::ZoomOut, -1, true},
    {1201, Kind::FitWidth, 0, false},     {1202, Kind::OffsetX, -1, false},
    {1203, Kind::OffsetX, -1, true},      {1204, Kind::OffsetX, 1, false},
    {1205, Kind::OffsetX, 1, true},       {1206, Kind::OffsetY, -1, false},
    {1207, Kind::OffsetY, -1, true},      {1208, Kind::OffsetY, 1, false},
    {1209, Kind::OffsetY, 1, true},
};

// The code the whole step is opened under. Both zooms and the fit share the default, ImageScale.
int stepCode(Kind kind)
{
    switch (kind) {
    case Kind::Contrast:
        return UndoTypeCode::ImageContrast;
    case Kind::Brightness:
        return UndoTypeCode::ImageBrightness;
    case Kind::OffsetX:
    case Kind::OffsetY:
        return UndoTypeCode::ImagePosition;
    default:
        return UndoTypeCode::ImageScale;
    }
}

// A ratio moved by the step unless it would leave 0 to 65535; then it stays.
int nudgedRatio(int ratio, int change)
{
    // 65000 moved by 1000 would be 66000, so the ratio stays 65000 instead of stopping at 65535.
    const int moved = ratio + change;
    return moved < 0 || moved > 65535 ? ratio : moved;
}

// Applies one table row to one picture. The caller has already opened the undo step; this adds the
// records and processes the picture at the end.
void nudgeImage(DesignViewModel &model, CWObj *obj, CGImg &img, const Nudge &n)
{
    const EditingOptions &steps = RegistryOptions::instance().options();
    const bool zoomOrOffset = n.kind != Kind::Contrast && n.kind != Kind::Brightness;
    // Portrait finding sets the zoom and position itself, so a manual zoom or offset first
    // switches it off. That switch is recorded too, so that undo can bring it back.
    if (zoomOrOffset && img.findPortrait) {
        EditSupport::record(model, UndoTypeCode::ImagePortrait, obj);
        img.SetFindPortrait(0, false);
    }
    // The automatic effect governs contrast and brightness in the same way, and gives way to a
    // manual change of either.
    if (!zoomOrOffset && img.autoEffect) {
        EditSupport::record(model, UndoTypeCode::ImageAutoEffect, obj);
        img.SetAutoEffect(0, false);
    }
    // The option is multiplied by 100 to reach the ratio's unit: an option of 5 changes the ratio
    // by 500.
    const int scaleStep = int(n.grand ? steps.imageScaleGrand : steps.imageScaleNormal) * 100;
    const int moveStep = int(n.grand ? steps.imageMoveGrand : steps.imageMoveNormal);
    switch (n.kind) {
    case Kind::Contrast:
    case Kind::Brightness: {
        // Each set only when the value within its limits changed.
        const bool isContrast = n.kind == Kind::Contrast;
        EditSupport::record(model, isContrast ? UndoTypeCode::ImageContrast : UndoTypeCode::ImageBrightness, obj);
        const int present = isContrast ? img.contrast : img.brightness;
        // The sum is held at the limit, unlike a zoom ratio, which refuses a step that would pass
        // its range.
        const int value = isContrast ? std::clamp(present + n.amount, ImageEditValues::kContrastMin, ImageEditValues::kContrastMax)
                                     : std::clamp(present + n.amount, ImageEditValues::kBrightnessMin,
                                                  ImageEditValues::kBrightnessMax);
        if (value != present)
            img.SetImageProperty(isContrast ? ImagePropType::Contrast : ImagePropType::Brightness, value, 0, 0, false);
        break;
    }
    case Kind::ZoomIn:
    case Kind::ZoomOut:
        // Two records, as the ratios and the zoom method may both change.
        EditSupport::record(model, UndoTypeCode::ImageScale, obj);
        EditSupport::record(model, UndoTypeCode::ImageZoom, obj);
        ZoomImageKeepCenter(img, nudgedRatio(img.scaleX, n.amount * scaleStep),
                            nudgedRatio(img.scaleY, n.amount * scaleStep), false);
        break;
    case Kind::FitWidth:
        EditSupport::record(model, UndoTypeCode::ImageScale, obj);
        EditSupport::record(model, UndoTypeCode::ImageZoom, obj);
        img.SetImageProperty(ImagePropType::Zoom, 0, 0, 0, false);
        break;
    case Kind::OffsetX:
    case Kind::OffsetY:
        EditSupport::record(model, UndoTypeCode::ImageAlign, obj);
        EditSupport::record(model, UndoTypeCode::ImagePosition, obj);
        if (n.kind == Kind::OffsetX)
            img.offsetX += n.amount * moveStep;
        else
            img.offsetY += n.amount * moveStep;
        // An aligned picture would not keep its offset, so the alignment becomes the free
        // position: horizontal 4, vertical 3.
        img.alignment = 0x34;
        break;
    }
    if (img.grey == 1) {
        // The grey effect works on fresh pixels.
        img.ProcessImage();
        img.Reprocess();
    }
    // The setters above were called with false, which leaves the processing to this one call.
    img.ProcessImage();
}

} // namespace

// Reads the type bits kept with the selection instead of walking the objects, so they must be up
// to date.
bool imageSelected(const DesignViewModel &model)
{
    return (model.state().SelectedTypeBits & (1 << ObjectType::Image)) != 0;
}

void fit(DesignViewModel &model, int method)
{
    std::vector<CWObj *> objects;
    const std::vector<CGImg *> images = selectedImages(model, &objects);
    EditSupport::openStep(model, UndoTypeCode::ImageZoom);
    for (std::size_t i = 0; i < images.size(); ++i) {
        CGImg &img = *images[i];
        EditSupport::record(model, UndoTypeCode::ImageZoom, objects[i]);
        if (method == 0 || method == 1)
            EditSupport::record(model, UndoTypeCode::ImageAlign, objects[i]);
        // A fitted picture at a free position is centred.
        if (method != 3 && img.alignment == 0x34)
            img.alignment = 0x11;
        // Method 3 hands the picture its own ratios, so they stay as they are. The other methods
        // pass 0 because the ratios follow from the frame.
        if (method == 3)
            img.SetImageProperty(ImagePropType::Zoom, 3, img.scaleX, img.scaleY, true);
        else
            img.SetImageProperty(ImagePropType::Zoom, method, 0, 0, true);
    }
    EditSupport::changed(model);
}

void nudge(DesignViewModel &model, int commandId)
{
    // An id outside the table returns before the cursor or the undo history is touched.
    const auto it = std::find_if(std::begin(Nudges), std::end(Nudges), [commandId](const Nudge &n) { return n.id == commandId; });
    if (it == std::end(Nudges))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    EditSupport::openStep(model, stepCode(it->kind));
    std::vector<CWObj *> objects;
    const std::vector<CGImg *> images = selectedImages(model, &objects);
    for (std::size_t i = 0; i < images.size(); ++i)
        nudgeImage(model, objects[i], *images[i], *it);
    // Override cursors form a stack in Qt, so this call must match the one above on every path, or
    // the wait cursor stays.
    QGuiApplication::restoreOverrideCursor();
    EditSupport::changed(model);
}

// Turns each picture inside its frame, leaving the frame's own sides alone. Other angles, 0
// included, do nothing and open no step.
void turn(DesignViewModel &model, int angle)
{
    if (!imageSelected(model) || (angle != 90 && angle != 180 && angle != 270))
        return;
    EditSupport::openStep(model, UndoTypeCode::Rotate);
    std::vector<CWObj *> objects;
    const std::vector<CGImg *> images = selectedImages(model, &objects);
    for (std::size_t i = 0; i < images.size(); ++i) {
        CGImg &img = *images[i];
        // The turn touches more than the angle, so each value it can alter is recorded first.
        for (int code : {UndoTypeCode::Rotate, UndoTypeCode::ImageRotate, UndoTypeCode::ImagePosition,
                         UndoTypeCode::ImageZoom, UndoTypeCode::ImageAlign, UndoTypeCode::ImageFlip})
            EditSupport::record(model, code, objects[i]);
        // The alignment is turned in quarters, so 270 passes 3, and the fit mode is adapted so
        // that it suits the turned picture.
        img.alignment = std::uint16_t(ImageAlignmentTurn::turned(img.alignment, angle / 90));
        SwapFitModeForRotation(img, img.zoomMethod, angle);
        img.RotateBy(angle, false);
        img.ProcessImage();
        EditSupport::geometryChanged(*objects[i]);
    }
    EditSupport::changed(model);
}

void chooseBackgroundColor(DesignViewModel &model, QWidget *owner)
{
    SideBackground &bg = model.state().BackgroundObjectLists[std::size_t(model.currentSide())];
    // Saved ahead of the dialog with the present colour; a cancelled dialog takes this step out
    // again.
    model.undo().SaveUndo(1, UndoTypeCode::BackgroundColor, nullptr, nullptr, bg.color);
    const std::optional<COLORREF> chosen = ColorDialogs::choose(owner, bg.color);
    if (!chosen) {
        EditSupport::dropStep(model);
        return;
    }
    bg.color = *chosen;
    EditSupport::changed(model);
}

void toggleBackgroundShown(DesignViewModel &model)
{
    const auto side = std::size_t(model.currentSide());
    model.BackgroundShown[side] = model.BackgroundShown[side] ? 0 : 1;
    // Edit mode cannot outlast the display: with the image hidden there would be nothing to edit.
    if (model.BackgroundEditMode[side] && !model.BackgroundShown[side])
        model.SetBackgroundMode(int(side), false);
    EditSupport::changed(model);
}

} // namespace ImageCommands
