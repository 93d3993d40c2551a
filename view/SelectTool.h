#pragma once

// The select tool, the view's default mouse tool: click and rubber-band selection,
// moving (Shift locks the axis, Ctrl drags copies), resizing one or many objects by a
// handle (Shift keeps the aspect, Ctrl the centre), the corner radius handle, panning
// a picture in its frame (Alt), arrow-key nudges and Escape. Feedback is drawn by the
// objects' twins; the objects change when the gesture ends, as one undo step.

#include "CToolBase.h"

#include <cstdint>

class CWObj;

class CToolSelect : public CToolBase
{
public:
    // The gesture of the button press.
    enum Mode { RubberBand = 0, Resize = 1, CornerRadius = 2, Move = 3, CopyMove = 4, PicturePan = 5, CentreHandle = 6 };

    void OnLButtonDown(unsigned flags, POINT point) override;
    void OnLButtonUp(unsigned flags, POINT point) override;
    void OnMouseMove(unsigned flags, POINT point) override;
    void OnLButtonDblClk(unsigned flags, POINT point) override;
    void OnRButtonDown(unsigned flags, POINT point) override;
    void OnKeyDown(int key, int repeat, unsigned flags) override;
    void OnKeyUp(int key, int repeat, unsigned flags) override;

    // The topmost object under the point with its HandleCode; a handle of a selected
    // object wins over a body found before it.
    CWObj *HitTestObjects(int x, int y, std::uint32_t &code) const;
    // The move's point with the Shift axis lock and the primary object snapped.
    POINT ConstrainMove(POINT point) const;
    void MoveSelection(POINT point);
    void ResizeSelection(POINT point, bool final);

    int mode() const { return m_mode; }
    // The rubber band being dragged, in design units; false when none.
    bool rubberBand(RECT &band) const;

    // Whether the select tool leaves the object where it is: fixed objects and a
    // side's background image.
    static bool isFixed(const CWObj &obj);

private:
    bool shift() const { return (m_keyState & ToolKeys::Shift) != 0; }
    bool control() const { return (m_keyState & ToolKeys::Control) != 0; }
    bool alt() const { return (m_keyState & ToolKeys::Alt) != 0; }
    void selectForMove(CWObj *obj);
    void dragRadius(POINT point);
    void panPicture(POINT point);
    void finishCopyMove();
    void endTracking(bool apply);
    void cancelGesture();
    void reevaluate();
    void nudge(int key, unsigned flags);
    void setCursorFor(POINT point);

    POINT m_start{0, 0};
    POINT m_last{0, 0};
    bool m_moved = false;
    int m_mode = RubberBand;
    // The handle the resize started from, and the object the gesture acts on.
    std::uint32_t m_handle = 0;
    CWObj *m_target = nullptr;
    bool m_targetWasSelected = false;
    // The corner radius before the radius drag, restored by Escape.
    int m_radiusBefore = 0;
};
