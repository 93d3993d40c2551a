#pragma once

// What the object property pane reads besides the selection: the design, the design
// view's side, panels and background editing, and whether a project is open.

class DesignState;

class PropertyPaneContext
{
public:
    virtual ~PropertyPaneContext() = default;
    virtual const DesignState &design() const = 0;
    virtual int currentSide() const = 0;
    // The panels the current side offers (1, 2, 4, 8 OR-ed).
    virtual int sidePanels() const = 0;
    virtual bool backgroundEditing() const = 0;
    // A design without a project: fields cannot be bound.
    virtual bool designOnly() const = 0;
};
