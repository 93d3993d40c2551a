/*
 * Turns mouse and key input into selecting, moving, copying, resizing, corner rounding and picture
 * panning. The press hit-tests the point and picks m_mode, the moves carry the gesture on, and the
 * release commits it and returns to the rubber band. Move and resize work on each object's twin
 * until the release, so the object itself keeps its starting frame, while radius and pan change
 * the object directly and need saved values for Escape. m_start, m_last, m_moved and m_target
 * carry the gesture between events, and m_moved also tells whether an undo step and the modified
 * flag are due.
 */
#include "SelectTool.h"

#include "DesignViewModel.h"
#include "ToolViewHost.h"
#include "ViewGlobals.h"

#include "document/CGImg.h"
#include "document/CGRRect.h"
#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/CUndo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// In design units: a drag of up to 7 on both axes still counts as a click, and 8 on either axis
// starts the move.
constexpr int DeadZone = 7;
// Arrow keys (Qt key codes) and the step they move by.
constexpr int KeyLeft = 0x01000012, KeyUp = 0x01000013, KeyRight = 0x01000014, KeyDown = 0x01000015;
// Alignment 4 horizontally and 3 vertically: the picture sits where the pan leaves it.
constexpr std::uint16_t FreeAlignment = 0x34;
constexpr int UserZoom = 3;
// What a pan may change of an image, kept in the twin so that Escape puts it back:
// scales, find portrait, opacity, alignment, zoom method and picture offsets.
constexpr ObjPropMask PanStateMask{0, 0x1F88C0, 0, 0};
// The properties a copy takes from its source besides the moved frame.
constexpr ObjPropMask CopyMoveSourceMask{0xFFF8FC80, 0xFFFFFFFF, 0x3F, 0};

ToolViewHost *toolView()
{
    return ViewGlobals::instance().ToolView;
}

// The static cast relies on the type check before it; a null object gives null.
CGImg *imageOf(CWObj *obj)
{
    return obj && obj->objectType() == ObjectType::Image ? static_cast<CGImg *>(obj->element()) : nullptr;
}

// Images pass as well as rounded rectangles, so both can have their corners dragged; the dynamic
// cast has the last word.
CGRRect *roundedOf(CWObj *obj)
{
    if (!obj || (obj->objectType() != ObjectType::RoundRect && obj->objectType() != ObjectType::Image))
        return nullptr;
    return dynamic_cast<CGRRect *>(obj->element());
}

bool isSelected(const DesignState &state, const CWObj *obj)
{
    return std::find(state.SelectionList.begin(), state.SelectionList.end(), obj) != state.SelectionList.end();
}

// The layers the side shows besides layer 0, topmost first.
std::vector<int> layersOnTop(int panelMask)
{
    std::vector<int> layers;
    if (panelMask & Panel::Overlay)
        layers.push_back(CardLayer::Overlay);
    if (panelMask & Panel::Fluorescent)
        layers.push_back(CardLayer::Fluorescent);
    return layers;
}

// Called once per axis with the arguments swapped. For a locked move of 10, -4 the horizontal call
// returns 10 and the vertical one 0, so exactly one axis survives.
int axisLocked(int delta, int other, bool lock, bool horizontal)
{
    if (!lock)
        return delta;
    // A tie keeps the horizontal move.
    const bool keepHorizontal = std::abs(horizontal ? delta : other) >= std::abs(horizontal ? other : delta);
    return keepHorizontal == horizontal ? delta : 0;
}

// The frame of another selected object scaled with the primary: it keeps the edge
// opposite the dragged one, or its centre; past the kept edge when the drag crossed.
void scaledSpan(int start, int length, int newLength, bool dragLow, bool dragHigh, bool centre, bool crossed,
                int &low, int &high)
{
    // The centre case comes first and overrides the edges: start 100, length 50 and new length 80
    // give 85 to 165.
    if (centre) {
        const int middle = start + length / 2;
        low = middle - newLength / 2;
        high = low + newLength;
    } else if (dragHigh) {
        // After a crossing the high edge lies below the low one: start 100 with new length 30
        // gives low 100 and high 70. The reversed span is passed on as it is.
        low = start;
        high = crossed ? start - newLength : start + newLength;
    } else if (dragLow) {
        high = start + length;
        low = crossed ? high + newLength : high - newLength;
    } else {
        // This axis is not being dragged, so it keeps its span.
        low = start;
        high = start + length;
    }
}

} // namespace

// An object without an element counts as fixed, so code that has passed this check may use the
// element without testing it again.
bool CToolSelect::isFixed(const CWObj &obj)
{
    const CGBase *e = obj.element();
    if (!e)
        return true;
    if (e->fixed)
        return true;
    const auto *img = obj.objectType() == ObjectType::Image ? static_cast<const CGImg *>(e) : nullptr;
    return img && img->background;
}

bool CToolSelect::rubberBand(RECT &band) const
{
    // There is a band only while the button is down in that mode. The corners are sorted, so
    // dragging up or to the left also gives a proper rectangle.
    if (!m_buttonDown || m_mode != RubberBand)
        return false;
    band = RECT{std::min(m_start.x, m_last.x), std::min(m_start.y, m_last.y), std::max(m_start.x, m_last.x),
                std::max(m_start.y, m_last.y)};
    return true;
}

CWObj *CToolSelect::HitTestObjects(int x, int y, std::uint32_t &code) const
{
    code = 0;
    DesignViewModel *m = ToolModel();
    if (!m)
        return nullptr;
    const DesignState &state = m->state();
    const int side = m->currentSide();
    const int mask = m->SidePanelMask[std::size_t(side)];
    std::vector<int> layers = layersOnTop(mask);
    layers.push_back(CardLayer::ColourAndBlack);
    CWObj *found = nullptr;
    for (int layer : layers) {
        const CardObjectList &list = state.LayerObjectLists[std::size_t(side)][std::size_t(layer)];
        // Lists are drawn head first, so reading from the tail meets the frontmost object first.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            CWObj *obj = it->get();
            if (obj->isDeleted() || !obj->element() || !(obj->element()->GetPanel() & mask))
                continue;
            const std::uint32_t hit = obj->HitTest(x, y);
            if (hit == 0)
                continue;
            // A handle wins at once, even when a body further in front was already found;
            // otherwise a handle covered by another object could not be grabbed. Bodies are only
            // remembered, and the first one found stays the answer.
            if (!(hit & HandleCode::Body)) {
                code = hit;
                return obj;
            }
            if (!found) {
                found = obj;
                code = hit;
            }
        }
    }
    return found;
}

void CToolSelect::selectForMove(CWObj *obj)
{
    DesignState &state = ToolModel()->state();
    // With Shift or Ctrl the rest of the selection stays, and the group is not pulled in.
    if (shift() || control()) {
        DesignSelection::AddToSelection(state, obj, isSelected(state, obj));
        return;
    }
    // Pressing an object that is already selected keeps the whole selection, so several objects
    // can be dragged by any one of them.
    if (!isSelected(state, obj))
        DesignSelection::ClearSelection(state);
    DesignSelection::AddToSelection(state, obj, true);
    // Group 0 means the object belongs to no group.
    const int group = obj->element()->group;
    if (group == 0)
        return;
    // The whole group follows, in list order; the last member becomes primary.
    const CardObjectList &list = state.LayerObjectLists[std::size_t(ToolModel()->currentSide())][0];
    for (const auto &member : list)
        if (!member->isDeleted() && member->element() && member->element()->group == group)
            DesignSelection::AddToSelection(state, member.get(), true);
    DesignSelection::UpdateSelectionState(state);
}

void CToolSelect::OnLButtonDown(unsigned flags, POINT point)
{
    CToolBase::OnLButtonDown(flags, point);
    m_moved = false;
    m_target = nullptr;
    DesignViewModel *m = ToolModel();
    if (!m_buttonDown || !m)
        return;
    point = ScrollToDesign(point);
    DesignState &state = m->state();
    const int side = m->currentSide();

    std::uint32_t code = 0;
    CWObj *hit = HitTestObjects(point.x, point.y, code);
    const bool fixed = hit && isFixed(*hit);
    // Noted before the press changes the selection; the release needs it to tell a Ctrl+click that
    // adds an object from one that takes it out.
    m_targetWasSelected = hit && isSelected(state, hit);
    if (!hit)
        m_mode = RubberBand;
    else if (code & HandleCode::Body)
        m_mode = alt() && hit->objectType() == ObjectType::Image ? PicturePan : Move;
    else if (code & 0x0F)
        m_mode = Resize;
    else if (code == HandleCode::Centre)
        m_mode = CentreHandle;
    else
        m_mode = CornerRadius;
    if (m_mode == Resize || m_mode == CornerRadius || m_mode == CentreHandle) {
        m_handle = code;
        // Both tracks get the handle, the object's own and that of the twin, which does the
        // tracking during a resize.
        for (CGTrack *track : {&hit->track(), &hit->twin()->track()}) {
            track->SetActiveHandle(code);
            track->setStartHandle(code);
        }
    }
    if (fixed) {
        // With the button flag down, later moves find no gesture, yet the switch below still runs
        // and selects the object.
        if (m_mode == Resize)
            m_buttonDown = false; // the click still selects
        else if (m_mode == CentreHandle)
            m_mode = RubberBand;
    }
    // Pressing empty space or an object that is not fixed leaves background editing; pressing a
    // fixed object such as the background picture does not.
    if ((m_mode == RubberBand || !fixed) && m->BackgroundEditMode[std::size_t(side)])
        m->SetBackgroundMode(side, false);

    m_start = m_last = point;
    CUndo &undo = m->undo();
    switch (m_mode) {
    case RubberBand:
        if (!shift() && !control()) {
            DesignSelection::ClearSelection(state);
        }
        break;
    case Resize:
        // Start and last point are snapped here because the moves compare snapped points; a raw
        // start would look like a movement at once.
        m_start = m_last = SnapPoint(point);
        selectForMove(hit);
        break;
    case Move:
        selectForMove(hit);
        break;
    case CornerRadius:
        DesignSelection::AddToSelection(state, hit, true);
        // The drag writes the radius straight into the object, so Escape needs this copy.
        if (CGRRect *r = roundedOf(hit))
            m_radiusBefore = r->radius;
        // Saved at the press, before the radius changes; a release without a change drops the step
        // again. Move and resize save theirs at the first real movement instead.
        undo.SaveUndo(1, UndoTypeCode::CornerRadius, hit, &state.SelectionList);
        break;
    case PicturePan:
        // The clicked image is the one panned: it becomes the primary selection.
        DesignSelection::AddToSelection(state, hit, true);
        // The twin keeps the picture's state from before the pan, which cancelGesture copies back.
        hit->twin()->CopyFrom(*hit, PanStateMask);
        break;
    case CentreHandle:
        undo.SaveUndo(1, UndoTypeCode::Rotate, hit, &state.SelectionList);
        break;
    default:
        break;
    }
    m_target = hit;
    m->fullRedraw();
}

// Works on the total offset from the press, not on the last movement, and returns a point so that
// MoveSelection can derive the offset from it again.
POINT CToolSelect::ConstrainMove(POINT point) const
{
    DesignViewModel *m = ToolModel();
    CWObj *primary = m ? DesignSelection::GetPrimarySelection(m->state()) : nullptr;
    if (!primary || !primary->element())
        return point;
    int dx = point.x - m_start.x;
    int dy = point.y - m_start.y;
    if (shift()) {
        if (std::abs(dx) < std::abs(dy))
            dx = 0;
        else
            dy = 0;
    }
    if (ViewGlobals::instance().SnapToGrid) {
        // The primary's corner is snapped, not the mouse. With the corner at 103 and an offset of
        // 10, a snap from 113 to 110 makes the offset 7, and the other objects move by the same 7.
        const CGBase &e = *primary->element();
        const POINT corner = SnapPoint(POINT{e.x + dx, e.y + dy});
        dx = corner.x - e.x;
        dy = corner.y - e.y;
    }
    return POINT{m_start.x + dx, m_start.y + dy};
}

void CToolSelect::MoveSelection(POINT point)
{
    DesignViewModel *m = ToolModel();
    if (!m)
        return;
    const int rawX = point.x - m_start.x, rawY = point.y - m_start.y;
    // Locked again although ConstrainMove did so already, because its snap can bring back a small
    // offset on the locked axis.
    const int dx = axisLocked(rawX, rawY, shift(), true);
    const int dy = axisLocked(rawY, rawX, shift(), false);
    for (CWObj *obj : m->state().SelectionList) {
        if (!obj->twin() || isFixed(*obj))
            continue;
        if (!obj->isTracking())
            obj->BeginTrack(3);
        const CGBase &e = *obj->element();
        CGBase &t = *obj->twin()->element();
        t.flipX = e.flipX;
        t.flipY = e.flipY;
        // Set from the object's own frame plus the whole offset, so repeated calls do not add up
        // and the object stays put until EndTrack.
        t.SetBounds(e.x + dx, e.y + dy, e.x + dx + e.width, e.y + dy + e.height, true);
    }
    m->fullRedraw();
}

// The primary's twin follows the mouse through its track; the other twins are then scaled by the
// ratio it reached. While dragging only the frame is set, and the final call uses SetBounds.
void CToolSelect::ResizeSelection(POINT point, bool final)
{
    DesignViewModel *m = ToolModel();
    if (!m || !m_buttonDown)
        return;
    const std::vector<CWObj *> &selection = m->state().SelectionList;
    CWObj *p = DesignSelection::GetPrimarySelection(m->state());
    if (!p || !p->element() || !p->twin())
        return;
    CGTrack &twinTrack = p->twin()->track();
    if (!p->isTracking()) {
        p->BeginTrack(2);
        twinTrack.SetActiveHandle(m_handle);
        twinTrack.setStartHandle(m_handle);
    }
    const CGBase &pe = *p->element();
    CGBase &pt = *p->twin()->element();
    // From the object's frame each time: the drag never accumulates rounding.
    pt.flipX = pe.flipX;
    pt.flipY = pe.flipY;
    if (final)
        pt.SetBounds(pe.rect(), true);
    else
        pt.SetFrame(pe.rect());
    // Tracking can change the active handle when an edge crosses the opposite one, so each call
    // starts again from the handle that was pressed.
    twinTrack.SetActiveHandle(m_handle);
    twinTrack.TrackTo(point.x, point.y);
    if (shift())
        twinTrack.ConstrainAspect(point.x, point.y);
    if (control())
        twinTrack.ResizeFromCenter(point.x, point.y);

    // A primary without width gives factor 0 instead of a division by zero. One that grows from
    // 200 to 300 gives 1.5, so another object 80 wide becomes 120.
    const float sx = pe.width == 0 ? 0.0f : std::fabs(float(pt.width) / float(pe.width));
    const float sy = pe.height == 0 ? 0.0f : std::fabs(float(pt.height) / float(pe.height));
    const std::uint32_t now = twinTrack.GetActiveHandle();
    // The low two bits name the horizontal edge. Starting on 0x2 and now standing on 0x1 means the
    // drag went past the kept edge; the test below does the same with 0x4 and 0x8.
    const bool crossedX = (m_handle & 0x3) && (now & 0x3) && (m_handle & 0x3) != (now & 0x3);
    const bool crossedY = (m_handle & 0xC) && (now & 0xC) && (m_handle & 0xC) != (now & 0xC);
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        CWObj *obj = *it;
        if (obj == p || !obj->twin() || isFixed(*obj))
            continue;
        if (!obj->isTracking())
            obj->BeginTrack(2);
        const CGBase &e = *obj->element();
        const int w = int(float(e.width) * sx);
        const int h = int(float(e.height) * sy);
        RECT r{};
        // The edge comes from the pressed handle, so all objects keep the same side in place even
        // after a crossing.
        scaledSpan(e.x, e.width, w, m_handle & 0x1, m_handle & 0x2, control(), crossedX, r.left, r.right);
        scaledSpan(e.y, e.height, h, m_handle & 0x4, m_handle & 0x8, control(), crossedY, r.top, r.bottom);
        CGBase &t = *obj->twin()->element();
        t.flipX = e.flipX;
        t.flipY = e.flipY;
        if (final)
            t.SetBounds(r, true);
        else
            t.SetFrame(r);
    }
    m->fullRedraw();
}

void CToolSelect::dragRadius(POINT point)
{
    CWObj *p = DesignSelection::GetPrimarySelection(ToolModel()->state());
    CGRRect *r = roundedOf(p);
    if (!r)
        return;
    // Half the shorter side; a frame without height or width keeps its radius.
    const int d = std::min(r->width, r->height) / 2;
    if (d <= 0)
        return;
    // Only the horizontal distance from the left edge counts. On a 200 x 100 frame d is 50, so 20
    // units in gives 40 percent; left of the frame gives 0 and beyond 50 stays at 100.
    const int e = std::max(0, point.x - r->x);
    const int percent = std::min(d, e) * 100 / d;
    if (percent != r->radius)
        m_moved = true;
    r->radius = percent;
    // The twin gets the same radius so that it does not fall behind the object.
    if (CGRRect *twin = roundedOf(p->twin()))
        twin->radius = percent;
    p->track().UpdateHandles();
}

void CToolSelect::panPicture(POINT point)
{
    CGImg *img = imageOf(m_target);
    if (!img || m_target->isDeleted())
        return;
    // Measured from m_last, so the caller has to move m_last on after each call or the same
    // distance is applied twice.
    const int dx = point.x - m_last.x, dy = point.y - m_last.y;
    if (dx == 0 && dy == 0)
        return;
    DesignViewModel *m = ToolModel();
    // The first real movement prepares the image once. Each setting is saved before it is changed,
    // and those saves pass 0 so that they join the step opened with 1; one undo then takes back
    // the whole pan.
    if (!m_moved) {
        m_moved = true;
        CUndo &undo = m->undo();
        undo.SaveUndo(1, UndoTypeCode::ImagePosition, m_target, &m->state().SelectionList);
        if (img->findPortrait) {
            undo.SaveUndo(0, UndoTypeCode::ImagePortrait, m_target, nullptr);
            img->SetFindPortrait(0, true);
        }
        if (img->zoomMethod != UserZoom) {
            undo.SaveUndo(0, UndoTypeCode::ImageZoom, m_target, nullptr);
            img->SetZoom(UserZoom, img->scaleX, img->scaleY, true);
        }
        // The lowest four bits hold the horizontal alignment; any value but 4 would not leave the
        // picture where the pan puts it.
        if ((img->alignment & 0xF) != 4) {
            undo.SaveUndo(0, UndoTypeCode::ImageAlign, m_target, nullptr);
            img->alignment = FreeAlignment;
        }
        if (img->opacity != 100)
            img->SetImageProperty(0x400, img->opacity, 0, 0, true);
    }
    img->MovePictureBy(dx, dy);
}

void CToolSelect::OnMouseMove(unsigned flags, POINT point)
{
    CToolBase::OnMouseMove(flags, point);
    DesignViewModel *m = ToolModel();
    if (!m)
        return;
    point = ScrollToDesign(point);
    if ((flags & MouseFlags::LeftButton) && m_buttonDown) {
        CUndo &undo = m->undo();
        switch (m_mode) {
        case RubberBand:
            m_last = point;
            m->fullRedraw();
            break;
        case Resize: {
            const POINT p = SnapPoint(point);
            // The step is saved when the snapped point first changes, before the twins are
            // resized, so a plain click on a handle leaves none.
            if (!m_moved && (p.x != m_last.x || p.y != m_last.y)) {
                m_moved = true;
                undo.SaveSelection(UndoTypeCode::Resize);
            }
            ResizeSelection(p, false);
            m_last = p;
            break;
        }
        case CornerRadius:
            dragRadius(point);
            m->fullRedraw();
            break;
        case Move:
        case CopyMove: {
            CWObj *primary = DesignSelection::GetPrimarySelection(m->state());
            // A fixed object never moves, so its click leaves no step.
            if (!primary || isFixed(*primary))
                break;
            if (!m_moved) {
                // Tested only until the move has begun; after that the objects can be brought back
                // close to the start without sticking.
                if (std::abs(point.x - m_start.x) <= DeadZone && std::abs(point.y - m_start.y) <= DeadZone)
                    break;
                m_moved = true;
                undo.SaveSelection(UndoTypeCode::Move);
            }
            MoveSelection(ConstrainMove(point));
            // The mouse's own point: a modifier pressed later re-applies its rule to it.
            m_last = point;
            // Ctrl can be pressed or released during the drag, so the mode is set anew with each
            // movement.
            m_mode = control() ? CopyMove : Move;
            break;
        }
        case PicturePan:
            panPicture(point);
            m_last = point;
            m->fullRedraw();
            break;
        case CentreHandle: {
            const POINT p = SnapPoint(point);
            if (p.x != m_last.x || p.y != m_last.y)
                m_moved = true;
            m_last = p;
            break;
        }
        default:
            break;
        }
        // A rubber band changes only the selection, so it does not mark the design as modified.
        if (m_mode != RubberBand && m_moved)
            m->SetModifiedFlag();
    }
    setCursorFor(point);
}

void CToolSelect::setCursorFor(POINT point)
{
    ToolViewHost *view = toolView();
    if (!view)
        return;
    std::uint32_t code = 0;
    // No hit test while a gesture runs: the cursor then follows the mode, even when the mouse
    // passes over other objects.
    CWObj *hit = m_buttonDown ? nullptr : HitTestObjects(point.x, point.y, code);
    int category = -1, handle = -2;
    if (hit && !(code & HandleCode::Body)) {
        category = 0;
        handle = CGTrack::HandleIndexFromCode(code);
    } else if (hit && alt() && hit->objectType() == ObjectType::Image) {
        category = 4;
    }
    view->setToolCursor(m_buttonDown ? m_mode : 0, category, handle);
}

void CToolSelect::endTracking(bool apply)
{
    for (CWObj *obj : ToolModel()->state().SelectionList) {
        if (!obj->isTracking())
            continue;
        if (apply)
            obj->EndTrack();
        else
            obj->CancelTrack();
        obj->track().UpdateHandles();
    }
}

// Called instead of EndTrack when a drag ends with Ctrl held: each moved twin becomes a new
// object, and its source stays where it was.
void CToolSelect::finishCopyMove()
{
    DesignViewModel *m = ToolModel();
    DesignState &state = m->state();
    CUndo &undo = m->undo();
    // The drag saved a Move step when it began; since the sources do not move after all, a Create
    // step takes its place.
    undo.DropNewestStep();
    // A copy of the list is needed, because the loop below takes sources out of the selection and
    // puts their copies in.
    const std::vector<CWObj *> sources = state.SelectionList;
    undo.SaveUndo(1, UndoTypeCode::Create, nullptr, &sources);
    const int side = m->currentSide();
    const int panel = m->document().GetDefaultPanel(side);
    for (int layer = 0; layer < CardLayer::Count; ++layer) {
        CardObjectList &list = state.LayerObjectLists[std::size_t(side)][std::size_t(layer)];
        // The count is fixed before the loop, so copies appended to the same list are not visited
        // themselves.
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i) {
            CWObj *source = list[i].get();
            if (!source->isTracking() || !isSelected(state, source))
                continue;
            const CGBase &e = *source->element();
            OwnedPtr<CWObj> copy =
                CreateCardObject(side, panel, 0, source->objectType(), e.rect(), LineSettings{}, FillSettings{});
            if (!copy) {
                source->CancelTrack();
                continue;
            }
            // The order matters: everything comes from the twin first, which has the moved frame,
            // then the masked properties come from the source without touching that frame.
            copy->CopyFrom(*source->twin(), ObjPropMask::all());
            copy->track().UpdateHandles();
            copy->CopyFrom(*source, CopyMoveSourceMask);
            // Ends the source's tracking without applying the move; the selection then passes from
            // the source to its copy.
            source->CancelTrack();
            DesignSelection::RemoveFromSelection(state, source);
            CWObj *raw = copy.get();
            list.push_back(std::move(copy));
            DesignSelection::AddToSelection(state, raw, true);
            undo.SaveUndo(0, UndoTypeCode::Create, raw, nullptr);
        }
    }
}

void CToolSelect::OnLButtonUp(unsigned flags, POINT point)
{
    DesignViewModel *m = ToolModel();
    if (m_buttonDown && m) {
        point = ScrollToDesign(point);
        DesignState &state = m->state();
        CUndo &undo = m->undo();
        switch (m_mode) {
        case RubberBand: {
            m_last = point;
            RECT band{};
            rubberBand(band);
            const int side = m->currentSide();
            const int mask = m->SidePanelMask[std::size_t(side)];
            std::vector<int> layers{CardLayer::ColourAndBlack};
            for (int layer : layersOnTop(mask))
                layers.push_back(layer);
            for (int layer : layers)
                for (const auto &obj : state.LayerObjectLists[std::size_t(side)][std::size_t(layer)]) {
                    const CGBase *e = obj->element();
                    if (obj->isDeleted() || !e)
                        continue;
                    // An object must lie wholly inside the band, edges included: one from 10 to 60
                    // is taken by a band from 10 to 60 but not by one from 10 to 59.
                    if (e->x >= band.left && e->y >= band.top && e->x + e->width <= band.right
                        && e->y + e->height <= band.bottom)
                        DesignSelection::AddToSelection(state, obj.get(), false);
                }
            DesignSelection::UpdateSelectionState(state);
            break;
        }
        case Resize: {
            const POINT p = SnapPoint(point);
            ResizeSelection(p, true);
            for (CWObj *obj : state.SelectionList) {
                if (!obj->isTracking())
                    continue;
                obj->EndTrack();
                obj->track().UpdateHandles();
                // The frame has its final size only after EndTrack, so an image applies its zoom
                // settings again here.
                if (CGImg *img = imageOf(obj))
                    img->SetZoom(img->zoomMethod, img->scaleX, img->scaleY, true);
            }
            break;
        }
        case CornerRadius:
            dragRadius(point);
            if (!m_moved)
                undo.DropNewestStep();
            break;
        case PicturePan:
            panPicture(point);
            break;
        case CentreHandle:
            for (CWObj *obj : state.SelectionList)
                if (obj->isTracking()
                    && (obj->objectType() == ObjectType::Text || obj->objectType() == ObjectType::Barcode)) {
                    obj->EndTrack();
                    obj->track().UpdateHandles();
                }
            // The handle changes no geometry of its own: an untouched press leaves no step.
            if (!m_moved)
                undo.DropNewestStep();
            break;
        case Move:
        case CopyMove: {
            // The modifier held at the release decides between moving and copying, whatever the
            // mode was during the drag.
            m_mode = control() ? CopyMove : Move;
            CWObj *primary = DesignSelection::GetPrimarySelection(state);
            if (!primary || isFixed(*primary)) {
                m_mode = Move;
                m_moved = false;
            } else if (m_moved) {
                MoveSelection(ConstrainMove(point));
            } else if (shift() || control()) {
                primary->CancelTrack();
                // Ctrl+click on an object already selected takes it out again.
                if (control() && m_target == primary && m_targetWasSelected)
                    DesignSelection::RemoveFromSelection(state, primary);
            }
            if (m_mode == Move && m_moved)
                endTracking(true);
            else if (m_mode == CopyMove && m_moved)
                finishCopyMove();
            break;
        }
        default:
            break;
        }
        if (m_mode != RubberBand && m_moved)
            m->SetModifiedFlag();
        m_mode = RubberBand;
        m->fullRedraw();
    }
    // The reset also runs when no gesture was active, so nothing carries over into the next press.
    m_last = m_start;
    m_moved = false;
    m_target = nullptr;
    CToolBase::OnLButtonUp(flags, point);
}

void CToolSelect::OnLButtonDblClk(unsigned, POINT)
{
    DesignViewModel *m = ToolModel();
    if (m && DesignSelection::GetPrimarySelection(m->state()))
        toolView()->sendCommand(ViewCommandIds::ObjectProperties);
}

void CToolSelect::OnRButtonDown(unsigned flags, POINT point)
{
    CToolBase::OnRButtonDown(flags, point);
    DesignViewModel *m = ToolModel();
    if (m) {
        DesignState &state = m->state();
        const POINT p = ScrollToDesign(point);
        std::uint32_t code = 0;
        if (CWObj *hit = HitTestObjects(p.x, p.y, code)) {
            // The modifiers are taken from the event as well as from the tool's own state. Without
            // them, a click on an unselected object replaces the selection, and one on a selected
            // object keeps it.
            const bool adding = (flags & (MouseFlags::Shift | MouseFlags::Control)) || shift() || control();
            if (!adding && !isSelected(state, hit))
                DesignSelection::ClearSelection(state);
            DesignSelection::AddToSelection(state, hit, true);
        } else {
            DesignSelection::ClearSelection(state);
        }
        DesignSelection::UpdateSelectionState(state);
        m->fullRedraw();
    }
    // The press is ended before the menu opens, so that no drag can go on from it.
    m_buttonDown = false;
    m_lastFlags = 0;
    ShowContextMenu(point);
}

// Shift or Ctrl may change while the mouse rests, so the last point is run through the rules again
// without waiting for a movement.
void CToolSelect::reevaluate()
{
    if (!m_buttonDown || !ToolModel())
        return;
    if (m_mode == Resize && m_moved)
        ResizeSelection(m_last, false);
    else if ((m_mode == Move || m_mode == CopyMove) && m_moved) {
        const POINT p = ConstrainMove(m_last);
        MoveSelection(p);
        m_mode = control() ? CopyMove : Move;
    }
}

// Puts back what the gesture changed, then drops its undo step. Moves and resizes need only their
// tracks cancelled, because the objects themselves were not touched.
void CToolSelect::cancelGesture()
{
    DesignViewModel *m = ToolModel();
    m_buttonDown = false;
    if (!m)
        return;
    // Radius and centre handle save their step at the press, the others at the first movement.
    // Dropping a step for a gesture that saved none would remove an older one.
    const bool running = m_moved || m_mode == CornerRadius || m_mode == CentreHandle;
    if (m_mode == CornerRadius)
        if (CGRRect *r = roundedOf(m_target)) {
            r->radius = m_radiusBefore;
            if (CGRRect *twin = roundedOf(m_target->twin()))
                twin->radius = m_radiusBefore;
            m_target->track().UpdateHandles();
        }
    if (m_mode == PicturePan && m_moved)
        if (CGImg *img = imageOf(m_target)) {
            // The twin still holds the state from the press; the picture has to be reprocessed
            // after it is copied back.
            m_target->CopyFrom(*m_target->twin(), PanStateMask);
            img->Reprocess();
        }
    if (running)
        m->undo().DropNewestStep();
    m_mode = RubberBand;
    m_moved = false;
    const std::vector<CWObj *> &selection = m->state().SelectionList;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        if ((*it)->isTracking()) {
            (*it)->CancelTrack();
            (*it)->track().UpdateHandles();
        }
    }
    m->fullRedraw();
}

void CToolSelect::nudge(int key, unsigned flags)
{
    DesignViewModel *m = ToolModel();
    if (!m || m_buttonDown)
        return;
    DesignState &state = m->state();
    std::vector<CWObj *> movable;
    for (CWObj *obj : state.SelectionList)
        if (!obj->isDeleted() && !isFixed(*obj))
            movable.push_back(obj);
    // Alt only looks; fixed objects and an empty selection leave nothing to undo.
    if (alt() || movable.empty())
        return;
    m->RedrawLock = 1;
    // Only the first key press of a series saves a step, so holding an arrow key down is undone as
    // one move.
    if (m_repeatCount == 1)
        m->undo().SaveSelection(UndoTypeCode::Move);
    const bool withShift = shift() || (flags & MouseFlags::Shift);
    const bool withControl = control() || (flags & MouseFlags::Control);
    // Shift wins over Ctrl when both are held: 1 unit with Shift, 16 with Ctrl, 8 with neither.
    const int step = withShift ? 1 : withControl ? 16 : 8;
    const int dx = key == KeyLeft ? -step : key == KeyRight ? step : 0;
    const int dy = key == KeyUp ? -step : key == KeyDown ? step : 0;
    for (CWObj *obj : movable) {
        // Changes the objects directly without their twins, which is why nudging is refused while
        // a mouse gesture runs.
        obj->element()->x += dx;
        obj->element()->y += dy;
        obj->track().UpdateHandles();
    }
    m->SetModifiedFlag();
    m->RedrawLock = 0;
    m->fullRedraw();
}

void CToolSelect::OnKeyDown(int key, int repeat, unsigned flags)
{
    CToolBase::OnKeyDown(key, repeat, flags);
    DesignViewModel *m = ToolModel();
    if (!m)
        return;
    if (key == ToolKeyCodes::Shift || key == ToolKeyCodes::Control) {
        reevaluate();
    } else if (key == ToolKeyCodes::Escape) {
        // Escape does two separate things: it leaves background editing and cancels a running
        // gesture, and both can happen on one press.
        const int side = m->currentSide();
        if (m->BackgroundEditMode[std::size_t(side)])
            m->SetBackgroundMode(side, false);
        if (m_buttonDown)
            cancelGesture();
    } else if (key == KeyLeft || key == KeyUp || key == KeyRight || key == KeyDown) {
        nudge(key, flags);
    }
}

void CToolSelect::OnKeyUp(int key, int repeat, unsigned flags)
{
    CToolBase::OnKeyUp(key, repeat, flags);
    // Releasing a modifier lifts its rule at once, just as pressing it applies the rule.
    if (key == ToolKeyCodes::Shift || key == ToolKeyCodes::Control)
        reevaluate();
}
