/*
 * Keeps the input state that drawing tools build on: whether a button is down, which modifiers are
 * held and how often a key has repeated. Mouse and key handlers update that state, and mouse moves
 * also feed the frame's rulers and cursor pane. The view is reached through a global that may be
 * empty, in which case the button handlers do nothing and the point helpers return their input.
 * Both mouse buttons share one pressed flag.
 */
#include "CToolBase.h"

#include "FrameServices.h"
#include "ToolViewHost.h"
#include "ViewGlobals.h"
#include "ZoomRules.h"

namespace {

// Looked up at each use instead of being stored, so a change of view takes effect at once. Callers
// must test for null.
ToolViewHost *toolView()
{
    return ViewGlobals::instance().ToolView;
}

} // namespace

ToolViewHost::~ToolViewHost() = default;

CToolBase::~CToolBase() = default;

void CToolBase::resetState()
{
    m_buttonDown = false;
    m_keyState = 0;
    m_lastFlags = 0;
    m_repeatCount = 0;
    m_lastKey = 0;
}

void CToolBase::takeModifiers(unsigned flags)
{
    // Plain assignment drops modifiers left from earlier events. Alt is not taken from the flags,
    // so the view is asked for it, and without a view it counts as up.
    m_keyState = (flags & MouseFlags::Shift) ? ToolKeys::Shift : 0;
    if (flags & MouseFlags::Control)
        m_keyState |= ToolKeys::Control;
    if (toolView() && toolView()->altKeyDown())
        m_keyState |= ToolKeys::Alt;
    m_lastFlags = flags;
}

void CToolBase::OnLButtonDown(unsigned flags, POINT)
{
    if (!toolView())
        return;
    // Paired with releaseMouse in OnLButtonUp.
    toolView()->captureMouse();
    takeModifiers(flags);
    m_buttonDown = true;
}

void CToolBase::OnLButtonUp(unsigned flags, POINT)
{
    if (!toolView())
        return;
    toolView()->releaseMouse();
    m_buttonDown = false;
    m_lastFlags = flags;
    // Cleared even if a modifier is still held; the next mouse move builds the state again.
    m_keyState = 0;
}

void CToolBase::OnMouseMove(unsigned flags, POINT)
{
    takeModifiers(flags);
    ToolViewHost *view = toolView();
    if (!view)
        return;
    // The position comes from the view, not from the argument. The rulers get it relative to the
    // card, so 150 with the origin at 40 marks 110, while the pane gets the client position
    // itself.
    const POINT client = view->cursorClientPosition();
    const POINT origin = view->cardOrigin();
    if (FrameServices *frame = view->frameServices()) {
        frame->setRulerMarkers(POINT{client.x - origin.x, client.y - origin.y});
        frame->updateCursorPane(client);
    }
}

void CToolBase::OnLButtonDblClk(unsigned, POINT) {}

void CToolBase::OnRButtonDown(unsigned flags, POINT)
{
    if (!toolView())
        return;
    // Unlike the left button, this neither captures the mouse nor refreshes the modifiers.
    m_buttonDown = true;
    m_lastFlags = flags;
}

void CToolBase::OnRButtonUp(unsigned flags, POINT)
{
    if (!toolView())
        return;
    m_buttonDown = false;
    m_lastFlags = flags;
}

void CToolBase::OnRButtonDblClk(unsigned, POINT) {}

void CToolBase::OnMouseWheel(unsigned, int, POINT) {}

void CToolBase::OnKeyDown(int key, int, unsigned)
{
    // The first press counts as 1 and each further one of the same key adds 1. Another key starts
    // again at 1.
    if (key == m_lastKey) {
        ++m_repeatCount;
    } else {
        m_lastKey = key;
        m_repeatCount = 1;
    }
    if (key == ToolKeyCodes::Shift)
        m_keyState |= ToolKeys::Shift;
    else if (key == ToolKeyCodes::Control)
        m_keyState |= ToolKeys::Control;
    else if (key == ToolKeyCodes::Alt)
        m_keyState |= ToolKeys::Alt;
}

void CToolBase::OnKeyUp(int key, int, unsigned)
{
    // Releasing any key ends the count, even while another is held. Releasing Escape also marks
    // the button as up.
    m_lastKey = 0;
    m_repeatCount = 0;
    if (key == ToolKeyCodes::Shift)
        m_keyState &= ~ToolKeys::Shift;
    else if (key == ToolKeyCodes::Control)
        m_keyState &= ~ToolKeys::Control;
    else if (key == ToolKeyCodes::Alt)
        m_keyState &= ~ToolKeys::Alt;
    else if (key == ToolKeyCodes::Escape)
        m_buttonDown = false;
}

POINT CToolBase::ScrollToDesign(POINT point)
{
    ToolViewHost *view = toolView();
    if (!view)
        return point;
    const POINT scroll = view->scrollPositionInDesign();
    return POINT{point.x - scroll.x, point.y - scroll.y};
}

POINT CToolBase::SnapPoint(POINT point)
{
    ToolViewHost *view = toolView();
    // With snapping off or no view to give the card size, the point passes through unchanged.
    if (!ViewGlobals::instance().SnapToGrid || !view)
        return point;
    return ZoomRules::snapPoint(point, view->cardSize());
}

DesignViewModel *CToolBase::ToolModel()
{
    ToolViewHost *view = toolView();
    return view ? view->toolModel() : nullptr;
}

void CToolBase::ShowContextMenu(POINT point)
{
    if (ToolViewHost *view = toolView())
        view->showObjectContextMenu(point);
}
