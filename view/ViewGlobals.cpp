/*
 * Holds the single shared state object, built on first use; it owns both tools, while CurrentTool
 * only points at one of them.
 */
#include "ViewGlobals.h"

#include "DrawTool.h"
#include "SelectTool.h"

ViewGlobals &ViewGlobals::instance()
{
    static ViewGlobals globals;
    return globals;
}

ViewGlobals::ViewGlobals() : m_select(std::make_unique<CToolSelect>()), m_draw(std::make_unique<CToolDraw>())
{
    CurrentTool = m_select.get();
}

ViewGlobals::~ViewGlobals() = default;

void ViewGlobals::reset()
{
    ZoomPreset = -1;
    CardOrigin = POINT{0, 0};
    ToolView = nullptr;
    SnapToGrid = false;
    resetPastePlacement();
    // The tools are reset in place rather than created anew, so references from SelectTool() and
    // DrawTool() stay valid.
    m_select->resetState();
    m_draw->resetState();
    m_draw->setShapeKind(0);
    CurrentTool = m_select.get();
}

void ViewGlobals::resetPastePlacement()
{
    PastePlacement = RECT{0, 0, 0, 0};
    PastePoint = POINT{0, 0};
    PasteOffset = POINT{0, 0};
    PasteAtPoint = false;
    PasteOwnCopy = false;
}
