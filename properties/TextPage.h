#pragma once

// The rules of the text frame page without its window: the inner spaces in card
// directions, the compare the selection scan runs, the two exclusive wrap boxes and the
// gather.

#include "SizePage.h"

#include <array>

class CWObj;
class CGTxt;

namespace TextPage {

// Card directions: left, top, right, bottom.
enum Direction { Left, Top, Right, Bottom, DirectionCount };

// The element keeps its spaces in its own unrotated frame; the card shows space
// (k + rotation / 90) mod 4 in direction k. Rotations other than quarter turns count as 0.
std::array<int, DirectionCount> cardSpaces(const CGTxt &text);

void CompareSelection(ObjPropState &state, const CWObj &first, const CWObj &other);

// "Draw All Text in Frame" and "Automatic text wrapping": never checked together.
class WrapBoxes
{
public:
    // Both indeterminate when the selection differs.
    static WrapBoxes fromRead(bool same, int option);
    void clickFit() { click(m_fit, m_wrap); }
    void clickWrap() { click(m_wrap, m_fit); }
    int fit() const { return m_fit; }
    int wrap() const { return m_wrap; }
    bool known() const { return m_fit != CheckState::Indeterminate && m_wrap != CheckState::Indeterminate; }
    // 4 fit, 5 wrap, 0 neither.
    int option() const;

private:
    static void click(int &box, int &partner);
    int m_fit = CheckState::Indeterminate;
    int m_wrap = CheckState::Indeterminate;
};

struct Controls {
    std::array<SpinReading, DirectionCount> spaces;
    int alignX = -1, alignY = -1; // list selections, -1 for none
    WrapBoxes wrap;
};

void GetChanges(ObjPropState &state, const Controls &controls);

} // namespace TextPage
