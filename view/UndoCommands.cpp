/*
 * Runs the design's undo object in either direction and, only when it reports success, marks the
 * design modified and refreshes the view. A scoped object keeps the frame busy meanwhile.
 */
#include "UndoCommands.h"

#include "DesignViewModel.h"
#include "FrameServices.h"

#include "document/editing/CUndo.h"

namespace UndoCommands {

namespace {

void restored(DesignViewModel &model)
{
    model.SetModifiedFlag();
    model.fullRedraw();
    model.refreshFieldIcons();
}

// The frame's busy state for the span of one undo or redo.
class Busy
{
public:
    // The frame may be null; then no wait is begun or ended.
    explicit Busy(FrameServices *frame) : m_frame(frame)
    {
        if (m_frame)
            m_frame->beginWait();
    }
    ~Busy()
    {
        if (m_frame)
            m_frame->endWait();
    }
    // A copy would call endWait() a second time for one beginWait().
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    FrameServices *m_frame;
};

} // namespace

void undo(DesignViewModel &model)
{
    if (!model.isModified())
        return;
    // Lives to the end of the function, so the redraw in restored() also falls within the wait.
    const Busy busy(model.frame());
    if (model.undo().UndoRedo(CUndo::Undo))
        restored(model);
}

void redo(DesignViewModel &model)
{
    const Busy busy(model.frame());
    if (model.undo().UndoRedo(CUndo::Redo))
        restored(model);
}

bool canUndo(const DesignViewModel &model)
{
    return model.undo().canUndo();
}

bool canRedo(const DesignViewModel &model)
{
    return model.undo().canRedo();
}

} // namespace UndoCommands
