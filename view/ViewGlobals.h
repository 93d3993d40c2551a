#pragma once

// The design view's process-wide state: the zoom preset, the card origin the tools
// read, the two mouse tools with the current one and the view they work on, and the
// snap switch. One instance; tests reset it.

#include "DrawTool.h"
#include "SelectTool.h"

#include "platform/win/WinTypes.h"

#include <memory>

class ToolViewHost;

class ViewGlobals
{
public:
    static ViewGlobals &instance();
    ~ViewGlobals();

    // 75, 100, 200, 300, 400, a typed percent, or -1 for fitting the window.
    int ZoomPreset = -1;
    POINT CardOrigin{0, 0};
    CToolBase *CurrentTool = nullptr;
    ToolViewHost *ToolView = nullptr;
    bool SnapToGrid = false;
    // The union of the last copied objects, and where the context menu was opened.
    RECT PastePlacement{0, 0, 0, 0};
    POINT PastePoint{0, 0};
    // Where the next paste puts the copied group's corner (it grows by 8 with every
    // paste), whether the paste goes to PastePoint, and whether the clipboard holds our
    // own copy.
    POINT PasteOffset{0, 0};
    bool PasteAtPoint = false;
    bool PasteOwnCopy = false;
    // Another program took the clipboard: pasting starts afresh at offset 0.
    void resetPastePlacement();

    CToolSelect &SelectTool() { return *m_select; }
    CToolDraw &DrawTool() { return *m_draw; }

    // Back to the state at start: select tool current, no view, fit, snap off.
    void reset();

private:
    ViewGlobals();
    std::unique_ptr<CToolSelect> m_select;
    std::unique_ptr<CToolDraw> m_draw;
};
