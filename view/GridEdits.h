#pragma once

// The property pane's edits of the selected objects: one item of the pane, its text
// read as the item's kind of value, limited, and written to every selected object in
// one undo step. The pane itself calls in once it exists.

#include "platform/win/LogFont.h"

#include <QString>

#include <optional>

class DesignViewModel;

namespace GridEdits {

// The pane's notification code for a changed value; the only one handled.
inline constexpr int ValueChanged = 3;

// The font item's value, as the pane's font chooser gives it.
using GridFont = LogFont;

// What the view asks of the pane: the data value of a list item's entry with the text
// (-1 when the list has no such entry), and the font item's record.
class GridConstraints
{
public:
    virtual ~GridConstraints() = default;
    virtual int FindConstraintData(int itemId, const QString &text) const = 0;
    virtual std::optional<GridFont> fontRecord() const { return std::nullopt; }
};

// True when the item is one the view writes (a step was opened and kept). The font
// item's height is read at the display's vertical resolution.
bool OnGridNotify(DesignViewModel &model, const GridConstraints &pane, int code, int itemId, const QString &text,
                  int displayDpiY = 96);

// The alignment byte after one of its halves was picked: horizontal 4 and vertical
// 0x30 only go together (0x34, the free position), leaving it sets the other half to
// centre or middle.
int pairedAlignment(int present, int picked, bool horizontal);

// The laser angle as stored: 0 stays, small angles go to ±20, the rest within ±35.
int laserAngle(int typed);
// A typed rotation in 0..359 rounded down to a quarter turn.
int quarterRotation(int typed);

} // namespace GridEdits
