#pragma once

// The rules of the fill and line page without its window: the colour buttons' state,
// what a colour picker's answer does to it, and the gather.

#include "ObjPropState.h"
#include "SizePage.h"

struct ColorChoice {
    COLORREF color = 0;
    bool hasColor = false;
};

class FillLinePage
{
public:
    // Takes the edited block from the read block; the buttons show the read colours.
    void init(ObjPropState &state);

    ColorChoice fillButton() const { return {m_edited.fillColor, m_edited.fill != 0}; }
    ColorChoice lineButton() const { return {m_edited.lineColor, m_edited.lineStyle != LineStyleNone}; }

    // The picker's answer is taken whatever its result; only an OK counts as a change.
    void takeFillChoice(const ColorChoice &choice, bool ok);
    // No line colour means no line; a colour given to "no line" makes the line solid.
    void takeLineChoice(const ColorChoice &choice, bool ok);

    // styleIndex: the line style box's selection, -1 for none.
    void GetChanges(ObjPropState &state, const SpinReading &transparency, int styleIndex,
                    const SpinReading &width) const;

    static constexpr int LineStyleNone = 255;

private:
    FillLineBlock m_edited;
    bool m_fillChanged = false;
    bool m_lineChanged = false;
};
