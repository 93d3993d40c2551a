/*
 * Carries one drawing gesture from press to release. The press creates the object, records its
 * undo step, puts it in the side's list and makes it the sole selection; later messages find it
 * again at the front of that selection. Moves, Shift and Ctrl changes and the release all go
 * through trackTo, which recomputes the shape from the twin's copy of the press. Right-button
 * messages run the left-button handlers with rewritten flags. Points are converted to design units
 * and snapped before they are used or kept.
 */
#include "DrawTool.h"

#include "DesignViewModel.h"
#include "FrameServices.h"
#include "SelectTool.h"
#include "ToolViewHost.h"
#include "ViewGlobals.h"

#include "document/CGBar.h"
#include "document/CGTrack.h"
#include "document/CGTxt.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/TextMeasurer.h"
#include "document/barcode/BarcodeTypeTable.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/CUndo.h"

#include "foundation/settings/RegistryOptions.h"

#include <algorithm>

namespace {

// The right and bottom edges follow the mouse while drawing.
constexpr std::uint32_t DrawHandle = HandleCode::Right | HandleCode::Bottom;
constexpr int DrawTrackMode = 1;
constexpr int MaxFaceLength = 31;

// Sizes of an object made by a click; a text's height is measured, an image's frame is
// 30 x 40 mm at the design's 300 dots per inch.
struct ClickSize {
    int objectType;
    int width;
    int height;
};
constexpr ClickSize ClickSizes[] = {
    {ObjectType::Line, 240, 0},
    {ObjectType::Image, 354, 472},
    {ObjectType::Text, 280, 0},
    {ObjectType::Barcode, 240, 80},
};
// The fallback for types without a row above, such as rectangles and ovals; its -1 is not compared
// with anything.
constexpr ClickSize ShapeClickSize{-1, 240, 160};

ToolViewHost *toolView()
{
    return ViewGlobals::instance().ToolView;
}

// The left-button flags a right-button message runs the left handlers with.
unsigned asLeftButton(unsigned flags)
{
    // With the right bit set both button bits come out, without it the left bit alone. Other bits
    // pass through unchanged.
    const unsigned buttons = (flags & MouseFlags::RightButton) ? MouseFlags::LeftButton | MouseFlags::RightButton
                                                                : MouseFlags::LeftButton;
    return (flags & ~(MouseFlags::LeftButton | MouseFlags::RightButton)) | buttons;
}

} // namespace

// The press leaves the new object as the sole selection, so the front entry is the one being
// drawn. Outside a gesture it is whatever the user has selected, so callers must also know that
// m_buttonDown was set.
CWObj *CToolDraw::drawnObject() const
{
    DesignViewModel *m = ToolModel();
    if (!m || m->state().SelectionList.empty())
        return nullptr;
    return m->state().SelectionList.front();
}

QSize CToolDraw::DefaultSize(const CWObj &obj, const DesignState &state)
{
    ClickSize size = ShapeClickSize;
    for (const ClickSize &s : ClickSizes)
        if (s.objectType == obj.objectType())
            size = s;
    // The height comes from a fixed sample and not from the object's own text, so it does not
    // depend on the content. The width stays at the table's 280.
    if (obj.objectType() == ObjectType::Text) {
        const auto &text = static_cast<const CGTxt &>(*obj.element());
        size.height = text.CalcTextSize(TextMeasurer::standard(), state, QStringLiteral(" 1Ag|")).cy;
    }
    return QSize(size.width, size.height);
}

void CToolDraw::OnLButtonDown(unsigned flags, POINT point)
{
    CToolBase::OnLButtonDown(flags, point);
    DesignViewModel *m = ToolModel();
    // The base handler has run by now; if it did not leave the button marked as down, no object is
    // made.
    if (!m_buttonDown || !m)
        return;
    point = SnapPoint(ScrollToDesign(point));
    DesignState &state = m->state();
    const int side = m->currentSide();
    const int type = objectTypeOf(m_shapeKind);
    const DefaultFormat &format = m->defaults;
    // The style takes the low 16 bits and the width the high 16: style 0 with width 1 gives 65536.
    const LineSettings line{std::uint32_t(format.lineStyle) | (std::uint32_t(format.drawing.lineWidth) << 16),
                            format.drawing.lineColor};
    const FillSettings fill{format.fill, format.drawing.fillColor, format.drawing.fillTransparency};
    // Starts as a single dot: a press at 100,50 gives the rectangle 100,50 to 101,51. OnLButtonUp
    // relies on this size to tell a click from a drag.
    OwnedPtr<CWObj> created = CreateCardObject(side, m->document().GetDefaultPanel(side), 0, type,
                                               RECT{point.x, point.y, point.x + 1, point.y + 1}, line, fill,
                                               format.text);
    // Without an object the press is called off: the cleared flag makes the following moves and
    // the release skip their drawing steps, and the mouse is given back.
    if (!created || !created->element()) {
        m_buttonDown = false;
        if (ToolViewHost *view = toolView())
            view->releaseMouse();
        return;
    }
    CWObj &obj = *created;
    CGBase &e = *obj.element();
    for (CGTrack *track : {&obj.track(), &obj.twin()->track()}) {
        track->SetActiveHandle(DrawHandle);
        track->setStartHandle(DrawHandle);
    }
    obj.BeginTrack(DrawTrackMode);

    const bool content = type == ObjectType::Image || type == ObjectType::Text || type == ObjectType::Barcode;
    // Text and barcodes start on the black panel whatever the side's default panel is; the check
    // further down may still move them.
    if (type == ObjectType::Text || type == ObjectType::Barcode) {
        e.panel = Panel::Black;
        obj.twin()->element()->panel = Panel::Black;
    }
    // Pictures, texts and barcodes do not take the line and fill defaults, which were passed to
    // the factory for all types alike.
    if (content) {
        e.fill = 0;
        e.lineStyle = LineStyle::None;
        e.lineWidth = 0;
    }
    // A panel the printer setting does not offer is exchanged for the other one: a text on a side
    // offering colour alone goes from Black to Colour. The else stops the second test from undoing
    // the first. Other panels stay as they are.
    if (e.panel == Panel::Black && !m->panelOffered(Panel::Black))
        e.panel = Panel::Colour;
    else if (e.panel == Panel::Colour && !m->panelOffered(Panel::Colour))
        e.panel = Panel::Black;
    // The twin gets the final panel too, so the object and its copy of the press agree.
    obj.twin()->element()->panel = e.panel;

    FrameServices *frame = m->frame();
    // Without a frame the face is empty and the size 0, which makes the code below fall back on
    // the drawing defaults.
    const QString face = frame ? frame->fontFaceText() : QString();
    const int size = frame ? frame->comboFontSize() : 0;
    if (type == ObjectType::Text) {
        auto &text = static_cast<CGTxt &>(e);
        text.faceName = (face.isEmpty() ? format.text.faceName : face).left(MaxFaceLength);
        text.fontSize = size >= 1 ? size : format.text.fontSize;
        text.textOptions = std::uint32_t(format.textOption);
    } else if (type == ObjectType::Barcode) {
        auto &bar = static_cast<CGBar &>(e);
        // The face box lists barcode types while a barcode tool is chosen; a name it
        // does not know leaves the family's usual type.
        BarcodeTag tag = GetBarcodeTagByName(face);
        if (tag.isZero())
            tag = BarcodeTypeTable::tagOf(m_shapeKind == 7 ? BarcodeType::QrCode : BarcodeType::Code39Ratio2);
        bar.typeTag = tag;
        bar.size = size >= 1 ? size : format.text.fontSize;
        bar.flags = std::uint32_t(format.barcodeOption);
    }

    // Taken before the move below hands ownership to the layer list; the undo step and the
    // selection refer to the object through this pointer.
    CWObj *raw = created.get();
    // Recorded before ClearSelection, so the step is given the selection as it was before the
    // press.
    m->undo().SaveUndo(1, UndoTypeCode::Create, raw, &state.SelectionList);
    state.LayerObjectLists[std::size_t(side)][CardLayer::ColourAndBlack].push_back(std::move(created));
    DesignSelection::ClearSelection(state);
    DesignSelection::AddToSelection(state, raw, true);
    DesignSelection::UpdateSelectionState(state);
    m_start = m_last = point;
    m_moved = false;
    m->fullRedraw();
    m->SetModifiedFlag();
}

// Recomputes the whole shape for one pointer position, given in snapped design units: back to the
// press, drag the corner, square it for Shift, then mirror it for Ctrl. Squaring comes before
// mirroring, so with both keys the squared shape is what grows about the press point.
void CToolDraw::trackTo(CWObj &obj, POINT point)
{
    CGBase &e = *obj.element();
    const CGBase &start = *obj.twin()->element();
    // From the press each time, so the shape never carries an earlier step's rounding.
    e.flipX = start.flipX;
    e.flipY = start.flipY;
    e.SetBounds(start.rect(), true);
    CGTrack &track = obj.track();
    track.SetActiveHandle(DrawHandle);
    track.TrackTo(point.x, point.y);
    if (m_keyState & ToolKeys::Shift)
        track.ConstrainSquare(point.x, point.y);
    if (m_keyState & ToolKeys::Control) {
        // Ctrl grows the object about the press point (the right and bottom edges
        // lie one past the last dot).
        const RECT r = e.rect();
        // Read from the rectangle and not from the pointer, because Shift may have moved the edge.
        // With the press at x 100 and a right edge of 141, movedX is 140 and mirrorX 60, so the
        // new bounds run from 60 to 141: 81 dots with 100 in the middle.
        const int movedX = (point.x < m_start.x) ? r.left : r.right - 1;
        const int movedY = (point.y < m_start.y) ? r.top : r.bottom - 1;
        const int mirrorX = 2 * m_start.x - movedX;
        const int mirrorY = 2 * m_start.y - movedY;
        e.SetBounds(std::min(movedX, mirrorX), std::min(movedY, mirrorY), std::max(movedX, mirrorX) + 1,
                    std::max(movedY, mirrorY) + 1, true);
    }
    // Comes last because the Ctrl step may have changed the bounds after the track set them.
    track.UpdateHandles();
}

void CToolDraw::OnMouseMove(unsigned flags, POINT point)
{
    CToolBase::OnMouseMove(flags, point);
    DesignViewModel *m = ToolModel();
    CWObj *obj = drawnObject();
    // Either button counts, since a right-button drag draws as well.
    if ((flags & (MouseFlags::LeftButton | MouseFlags::RightButton)) && m_buttonDown && m && obj) {
        point = SnapPoint(ScrollToDesign(point));
        trackTo(*obj, point);
        m->fullRedraw();
        if (point.x != m_last.x || point.y != m_last.y)
            m_moved = true;
        m_last = point;
    }
    if (ToolViewHost *view = toolView())
        view->setDrawingCursor();
}

void CToolDraw::OnLButtonUp(unsigned flags, POINT point)
{
    DesignViewModel *m = ToolModel();
    ToolViewHost *view = toolView();
    point = SnapPoint(ScrollToDesign(point));
    if (view)
        view->releaseMouse();
    CWObj *obj = drawnObject();
    if (m_buttonDown && m && obj) {
        trackTo(*obj, point);
        obj->CancelTrack();
        CGBase &e = *obj->element();
        // Both sides must be a single dot, so a thin horizontal line is kept as drawn, while a
        // drag that returns to its start counts as a click. A rectangle clicked at 100,50 becomes
        // 100,50 to 340,210.
        if (e.width <= 1 && e.height <= 1) {
            const QSize size = DefaultSize(*obj, m->state());
            e.SetBounds(e.x, e.y, e.x + size.width(), e.y + size.height(), true);
        }
        obj->track().UpdateHandles();
        m->fullRedraw();

        // The follow-up's own undo records join the step that made the object.
        CUndo &undo = m->undo();
        const EditingOptions &options = RegistryOptions::instance().options();
        // Grouping covers what the commands record before sendCommand returns, as it is switched
        // off right after them.
        undo.setGrouping(true);
        if (obj->objectType() == ObjectType::Image) {
            if (view)
                view->sendCommand(ViewCommandIds::ImagePicture);
        } else if (obj->objectType() == ObjectType::Text) {
            // Replaces the value taken from the drawing defaults at the press, and is set before
            // the command so that the command finds it in place. The barcode flags below follow
            // the same order.
            static_cast<CGTxt &>(e).textOptions = options.textOption;
            if (view)
                view->sendCommand(ViewCommandIds::EditData);
        } else if (obj->objectType() == ObjectType::Barcode) {
            static_cast<CGBar &>(e).flags = options.barcodeSizeByFrame ? 2 : 0;
            if (view)
                view->sendCommand(ViewCommandIds::EditData);
        }
        undo.setGrouping(false);
    }
    // Called after the finishing steps, which still test m_buttonDown.
    CToolBase::OnLButtonUp(flags, point);
    m_last = point;
    m_moved = false;
    // The select tool returns even when the release finished no object, so one choice of the tool
    // serves one gesture.
    if (m) {
        m->fullRedraw();
        m->ChooseTool(ViewCommandIds::ToolSelect);
    } else {
        ViewGlobals::instance().CurrentTool = &ViewGlobals::instance().SelectTool();
    }
}

// Replaces the base handling with nothing, so a double click does not start an object.
void CToolDraw::OnLButtonDblClk(unsigned, POINT) {}

void CToolDraw::OnRButtonDown(unsigned flags, POINT point)
{
    OnLButtonDown(asLeftButton(flags), point);
}

void CToolDraw::OnRButtonUp(unsigned flags, POINT point)
{
    // Read before OnLButtonUp ends the gesture. The menu opens after the object is finished, and
    // not for a release without a press.
    const bool wasDown = m_buttonDown;
    OnLButtonUp(asLeftButton(flags), point);
    if (wasDown) {
        m_lastFlags = 0;
        ShowContextMenu(point);
    }
}

void CToolDraw::cancelDrawing()
{
    DesignViewModel *m = ToolModel();
    // Looked up before ClearSelection empties the list it is found in.
    CWObj *obj = drawnObject();
    m_buttonDown = false;
    if (ToolViewHost *view = toolView())
        view->releaseMouse();
    if (!m || !obj)
        return;
    DesignState &state = m->state();
    // The selection lets go of the object first and the undo step next, so that neither still
    // points to it when the list entry is erased.
    DesignSelection::ClearSelection(state);
    CUndo &undo = m->undo();
    undo.DropNewestStep();
    CardObjectList &list = state.LayerObjectLists[std::size_t(m->currentSide())][CardLayer::ColourAndBlack];
    const auto it = std::find_if(list.begin(), list.end(), [obj](const auto &o) { return o.get() == obj; });
    if (it != list.end()) {
        // A step that could not be dropped (steps being grouped) still knows the object.
        if (undo.RefersTo(obj))
            obj->setDeleted(true);
        else
            list.erase(it);
    }
    m->fullRedraw();
}

void CToolDraw::OnKeyDown(int key, int repeat, unsigned flags)
{
    CToolBase::OnKeyDown(key, repeat, flags);
    DesignViewModel *m = ToolModel();
    CWObj *obj = drawnObject();
    const bool drawing = m_buttonDown && obj;
    // The shape changes at once, without waiting for a mouse move, by replaying the last point.
    // The base handler has already run, because trackTo reads the key state kept there.
    if ((key == ToolKeyCodes::Shift || key == ToolKeyCodes::Control) && drawing && m) {
        trackTo(*obj, m_last);
        m->fullRedraw();
    } else if (key == ToolKeyCodes::Escape) {
        // The first Escape drops the object but keeps the draw tool; another one, with nothing
        // being drawn, goes back to the select tool.
        if (drawing)
            cancelDrawing();
        else if (m)
            m->ChooseTool(ViewCommandIds::ToolSelect);
        else
            ViewGlobals::instance().CurrentTool = &ViewGlobals::instance().SelectTool();
    }
}

void CToolDraw::OnKeyUp(int key, int repeat, unsigned flags)
{
    CToolBase::OnKeyUp(key, repeat, flags);
    DesignViewModel *m = ToolModel();
    CWObj *obj = drawnObject();
    if ((key == ToolKeyCodes::Shift || key == ToolKeyCodes::Control) && m_buttonDown && obj && m) {
        // Letting go of a key brings back the free shape, which works because trackTo starts from
        // the press and not from the constrained rectangle.
        trackTo(*obj, m_last);
        m->fullRedraw();
    }
}
