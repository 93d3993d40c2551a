#pragma once

// What undo and the card-object clipboard need from the design view and the document
// around them: the view's current side, background editing and drawing defaults, the
// card size of the design's printer settings, the document's selection calls and a
// redraw. The program gives its implementation; tests give their own.

#include "document/ModelEnvironment.h"

#include "platform/win/WinTypes.h"

#include <cstdint>

class CWObj;
class TextMeasurer;

// The outline and fill settings new image objects take from the design view.
struct DrawingDefaults {
    std::uint16_t lineWidth = 1;
    COLORREF lineColor = 0;
    COLORREF fillColor = 0xFFFFFF;
    std::uint8_t fillTransparency = 0;
};

class EditingHost
{
public:
    virtual ~EditingHost();

    // The design view.
    virtual int currentSide() const = 0;
    virtual bool isBackgroundMode(int side) const = 0;
    // Switches background editing of a side on or off (the view empties the selection
    // and chooses the side's edit list).
    virtual void setBackgroundMode(int side, bool on) = 0;
    virtual void setBackgroundVisible(int side, bool visible) = 0;
    virtual TextDefaults textDefaults() const = 0;
    virtual DrawingDefaults drawingDefaults() const = 0;
    // Measures pasted text the way the view's client area would.
    virtual const TextMeasurer &textMeasurer() const = 0;
    virtual void redraw() = 0;

    // The document.
    virtual SIZE cardSize() const = 0;
    // The panel a new object on the side gets (1 colour or 2 black).
    virtual int defaultPanel(int side) const = 0;
    virtual void addToSelection(CWObj *obj, bool primary) = 0;
    virtual void removeFromSelection(CWObj *obj) = 0;
};
