#pragma once

// What the mouse tools reach of the design view they work on.

#include "platform/win/WinTypes.h"

#include <QSize>

class DesignViewModel;
class FrameServices;

class ToolViewHost
{
public:
    virtual ~ToolViewHost();

    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    virtual bool altKeyDown() const = 0;
    // The mouse position now, in client pixels of the view.
    virtual POINT cursorClientPosition() const = 0;
    // Where the card's top-left corner lies in the client area.
    virtual POINT cardOrigin() const = 0;
    // The scroll position, in design units.
    virtual POINT scrollPositionInDesign() const = 0;
    virtual QSize cardSize() const = 0;
    virtual FrameServices *frameServices() const = 0;
    // Opens the object context menu; the design point becomes the paste point.
    virtual void showObjectContextMenu(POINT design) = 0;

    // The design the tools edit; null while the view shows none.
    virtual DesignViewModel *toolModel() const { return nullptr; }
    // A command of the view, as a menu would send it (properties, data entry, picture).
    virtual void sendCommand(int) {}
    // The select tool's cursor by gesture mode, hit code and handle index; the draw
    // tool's cursor.
    virtual void setToolCursor(int, int, int) {}
    virtual void setDrawingCursor() {}
};
