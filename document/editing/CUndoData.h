#pragma once

// One undo step: its kind, the side it was recorded on, the selection at that time,
// and one item per object it touches. An item keeps the object (not owned), the mask
// of the properties the step exchanges and a copy of the object holding the other
// state of those properties.

#include "document/ModelCodes.h"
#include "document/OwnedPtr.h"

#include "platform/win/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CWObj;
class EditingHost;

struct _tagUndoItem {
    CWObj *object = nullptr;
    ObjPropMask mask;
    OwnedPtr<CWObj> copy = makeOwned<CWObj>(nullptr);
    // A background image the step took off its side (its removal recorded, or its
    // addition undone): the step keeps it alive, since other steps may still refer to
    // it, until undo or redo puts it back.
    OwnedPtr<CWObj> detached = makeOwned<CWObj>(nullptr);
    // Panel moves: the object that followed this one in the layer list it is not in
    // now (none: it was the last). The step refers to it, so a save keeps it.
    CWObj *listFollower = nullptr;
};

class CUndoData
{
public:
    CUndoData(int code, int side);
    ~CUndoData();
    CUndoData(const CUndoData &) = delete;
    CUndoData &operator=(const CUndoData &) = delete;

    int code() const { return m_code; }
    void setCode(int code) { m_code = code; }
    int side() const { return m_side; }

    // The item of the object, made and appended when the step has none.
    _tagUndoItem &itemFor(CWObj *obj);
    // Records the object by the given code's rule: the copy the first time, then the
    // mask bits.
    void SaveItem(_tagUndoItem &item, CWObj *obj, int code, const EditingHost &host);

    std::vector<CWObj *> &snapshot() { return m_snapshot; }
    const std::vector<CWObj *> &snapshot() const { return m_snapshot; }
    std::vector<_tagUndoItem> &items() { return m_items; }
    const std::vector<_tagUndoItem> &items() const { return m_items; }

    // Layer order steps: the side's three lists in the order they had.
    bool hasSavedLayers() const { return m_hasSavedLayers; }
    std::array<std::vector<CWObj *>, 3> &savedLayers() { return m_savedLayers; }
    void setSavedLayers(std::array<std::vector<CWObj *>, 3> lists);

    // Background colour steps: the other colour.
    bool hasSavedColor() const { return m_hasSavedColor; }
    COLORREF savedColor() const { return m_savedColor; }
    void setSavedColor(COLORREF color);

    bool refersTo(const CWObj *obj) const;

private:
    int m_code;
    int m_side;
    std::vector<CWObj *> m_snapshot;
    std::vector<_tagUndoItem> m_items;
    std::array<std::vector<CWObj *>, 3> m_savedLayers;
    bool m_hasSavedLayers = false;
    COLORREF m_savedColor = 0;
    bool m_hasSavedColor = false;
};
