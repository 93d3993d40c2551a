#pragma once

// The draw tool: one new card object per gesture, from the press to the opposite
// corner, or in a default size for a click. The object exists from the press (one
// undo step, which Escape drops again); when it is finished an image asks for its
// picture and a text or barcode for its data, joined to the same undo step, and the
// select tool is current again.

#include "CToolBase.h"

#include <QSize>

class CWObj;
class DesignState;

class CToolDraw : public CToolBase
{
public:
    // Shape kinds: 0 rectangle, 1 rounded rectangle, 2 oval, 3 line, 4 image, 5 text,
    // 6 one-dimensional and 7 two-dimensional barcode.
    int shapeKind() const { return m_shapeKind; }
    void setShapeKind(int kind) { m_shapeKind = kind; }
    // The object type a shape kind creates.
    static int objectTypeOf(int shapeKind) { return shapeKind == 7 ? 6 : shapeKind; }

    void OnLButtonDown(unsigned flags, POINT point) override;
    void OnLButtonUp(unsigned flags, POINT point) override;
    void OnMouseMove(unsigned flags, POINT point) override;
    void OnLButtonDblClk(unsigned flags, POINT point) override;
    void OnRButtonDown(unsigned flags, POINT point) override;
    void OnRButtonUp(unsigned flags, POINT point) override;
    void OnKeyDown(int key, int repeat, unsigned flags) override;
    void OnKeyUp(int key, int repeat, unsigned flags) override;

    // The size of an object made by a click, in design units.
    static QSize DefaultSize(const CWObj &obj, const DesignState &state);

private:
    CWObj *drawnObject() const;
    void trackTo(CWObj &obj, POINT point);
    void cancelDrawing();

    int m_shapeKind = 0;
    POINT m_start{0, 0};
    POINT m_last{0, 0};
    bool m_moved = false;
};
