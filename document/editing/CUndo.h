#pragma once

// The undo manager: every edit of card objects records a step before it changes
// anything, and undo and redo move the newest step between the two lists, exchanging
// the recorded properties with their copies. One instance serves the program; tests
// make their own over their own design and host.
//
// Deleted objects stay in their lists, where they stood, while a step refers to them
// (a save leaves them there, unwritten). The one object a step takes out of the design,
// a background image whose removal or addition it records, belongs to that step until
// the step puts it back, so no step ever holds the address of a destroyed object.

#include "CUndoData.h"

#include "document/OwnedPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CWObj;
class DesignState;
class EditingHost;

class CUndo
{
public:
    using StepList = std::vector<std::unique_ptr<CUndoData>>;

    // Which of the two commands may be offered.
    enum State : int { UndoOnly = 0, RedoOnly = 1, Both = 2 };
    enum Direction : int { Redo = 0, Undo = 1 };

    // Without a design the current one is used; without a host nothing is recorded.
    explicit CUndo(DesignState *state = nullptr, EditingHost *host = nullptr);
    ~CUndo();
    CUndo(const CUndo &) = delete;
    CUndo &operator=(const CUndo &) = delete;

    // The program's instance; the program gives it its host at start-up.
    static CUndo &global();
    void setHost(EditingHost *host) { m_host = host; }

    // Records obj (when given) and the selection (when given) into a new step
    // (newStep 1, grouping off) or into the newest one. 1 when recorded, 0 when there
    // is no step to add to. value is the background colour of a colour step.
    int SaveUndo(int newStep, int code, CWObj *obj, const std::vector<CWObj *> *selection,
                 std::uint32_t value = 0);
    // Records every selected object, the selection with the first one.
    void SaveSelection(int code);
    // Moves the newest step of one list to the other; 0 when that list is empty.
    int UndoRedo(int direction);
    // Drops the newest step (a gesture that changed nothing), unless steps are being
    // grouped or there is none.
    void DropNewestStep();
    // Forgets every step (a new or opened design).
    void ClearUndo();

    bool canUndo() const { return !m_undo.empty() && (m_state == UndoOnly || m_state == Both); }
    bool canRedo() const { return !m_redo.empty() && (m_state == RedoOnly || m_state == Both); }
    int stateWord() const { return m_state; }

    // While set, new steps join the newest one (a drawing tool's follow-up command).
    void setGrouping(bool on) { m_grouping = on; }
    bool grouping() const { return m_grouping; }

    // Whether a step refers to the object (a save keeps such deleted objects).
    bool RefersTo(const CWObj *obj) const;
    // Background images replaced on their side and kept for the steps that know them.
    int keptObjectCount() const { return int(m_kept.size()); }

    const StepList &undoList() const { return m_undo; }
    const StepList &redoList() const { return m_redo; }

private:
    DesignState &state() const;
    void clearSelection();
    void reselectSnapshot(const CUndoData &step, bool skipBackground);
    void moveStep(CUndoData &step);
    void swapObjects(CUndoData &step);
    void movePanels(CUndoData &step);
    void restoreLayerOrder(CUndoData &step);
    void swapBackgroundColor(CUndoData &step);
    void removeBackground(CUndoData &step);
    void restoreBackground(CUndoData &step);
    void detachBackground(_tagUndoItem &item);
    void keepWhileReferred(OwnedPtr<CWObj> obj);
    void dropUnreferenced();

    DesignState *m_design = nullptr;
    EditingHost *m_host = nullptr;
    StepList m_undo;
    StepList m_redo;
    int m_state = UndoOnly;
    bool m_grouping = false;
    std::vector<OwnedPtr<CWObj>> m_kept;
};
