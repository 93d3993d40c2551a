#pragma once

// What the frame reaches of the design view, the central window of the design
// workspace; the view implements it, the frame holds it.

#include "platform/win/WinTypes.h"

#include <QString>

class CommandMap;
class CommandRouter;
class FrameServices;
class QWidget;

namespace GridEdits {
class GridConstraints;
}

// The design view: the central window of the design workspace.
class DesignViewPort
{
public:
    virtual ~DesignViewPort() = default;
    virtual QWidget *widget() = 0;
    // The frame is made: the view reaches its services and routes through its router.
    virtual void attachFrame(FrameServices &frame, CommandRouter &router)
    {
        (void)frame;
        (void)router;
    }
    // The view's commands, next in the routing chain after the frame.
    virtual const CommandMap *commands() = 0;
    // The clipboard changed: the view refreshes its paste state.
    virtual void clipboardChanged() = 0;

    // What the rulers and status panes show.
    virtual int zoom() const = 0;             // 1/10000
    virtual POINT scrollOrigin() const = 0;   // device pixels
    virtual int resolutionX() const = 0;      // pixels per inch
    virtual int resolutionY() const = 0;
    virtual RECT selectionBounds() const = 0; // union of the selected objects; empty when none
    // A point of the view's client area in the view's logical units.
    virtual POINT toLogical(POINT client) const = 0;
    // The ribbon type of the design's current card page; -1 without a design.
    virtual int currentPageRibbonType() const { return -1; }
    // A ribbon gallery's choice; false when the view leaves it to the item's command.
    virtual bool galleryChosen(int galleryId, int itemId)
    {
        (void)galleryId;
        (void)itemId;
        return false;
    }
    // After a language switch: an open field manager is made again in the new language.
    virtual void reopenFieldManager() {}
    // A value of the object property pane was changed: the view writes it.
    virtual void OnGridNotify(int code, int itemId, const QString &text, const GridEdits::GridConstraints &pane) = 0;
};
