#pragma once

// The mouse tools' base: the view hands every mouse and key message to the current
// tool in design units. The base keeps the gesture's button and modifier state, moves
// the rulers' markers and the cursor pane, and offers the operations both tools share:
// scroll correction, snapping and the object context menu.

#include "platform/win/WinTypes.h"

#include <cstdint>

class DesignViewModel;

// The framework's key and button flags of a mouse message.
namespace MouseFlags {
inline constexpr unsigned LeftButton = 0x1, RightButton = 0x2, Shift = 0x4, Control = 0x8, MiddleButton = 0x10;
}

// Bits of ToolKeyState.
namespace ToolKeys {
inline constexpr int Control = 1, Alt = 2, Shift = 4;
}

// Keys the tools tell apart (Qt key codes).
namespace ToolKeyCodes {
inline constexpr int Escape = 0x01000000, Shift = 0x01000020, Control = 0x01000021, Alt = 0x01000023;
}

class CToolBase
{
public:
    virtual ~CToolBase();

    virtual void OnLButtonDown(unsigned flags, POINT point);
    virtual void OnLButtonUp(unsigned flags, POINT point);
    virtual void OnMouseMove(unsigned flags, POINT point);
    virtual void OnLButtonDblClk(unsigned flags, POINT point);
    virtual void OnRButtonDown(unsigned flags, POINT point);
    virtual void OnRButtonUp(unsigned flags, POINT point);
    virtual void OnRButtonDblClk(unsigned flags, POINT point);
    virtual void OnMouseWheel(unsigned flags, int delta, POINT point);
    virtual void OnKeyDown(int key, int repeat, unsigned flags);
    virtual void OnKeyUp(int key, int repeat, unsigned flags);

    // The point less the view's scroll position, in design units.
    static POINT ScrollToDesign(POINT point);
    // The point on the grid when snapping is on; unchanged otherwise.
    static POINT SnapPoint(POINT point);
    void ShowContextMenu(POINT point);
    // The design the tools edit through the view; null without a view or design.
    static DesignViewModel *ToolModel();

    bool buttonDown() const { return m_buttonDown; }
    int keyState() const { return m_keyState; }
    unsigned lastFlags() const { return m_lastFlags; }
    int repeatCount() const { return m_repeatCount; }
    int lastKey() const { return m_lastKey; }
    void resetState();

protected:
    void takeModifiers(unsigned flags);

    bool m_buttonDown = false;
    int m_keyState = 0;
    unsigned m_lastFlags = 0;
    int m_repeatCount = 0;
    int m_lastKey = 0;
};
