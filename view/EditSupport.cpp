/*
 * Holds the shared steps around an edit of the selection. A command opens a step, records each
 * object before changing it, and ends with changed(), or with dropStep() when nothing was
 * recorded. The undo calls act on the newest step, so no other step may be opened in between.
 */
#include "EditSupport.h"

#include "DesignViewModel.h"

#include "document/CGTrack.h"
#include "document/CWObj.h"
#include "document/designfile/DesignSelection.h"
#include "document/editing/CUndo.h"

#include <algorithm>

namespace EditSupport {

std::vector<CWObj *> selection(const DesignViewModel &model)
{
    return model.state().SelectionList;
}

CWObj *primary(const DesignViewModel &model)
{
    const auto &list = model.state().SelectionList;
    // The primary is the last entry: with A, B and C in the list it is C.
    return list.empty() ? nullptr : list.back();
}

bool isSelected(const DesignViewModel &model, const CWObj *obj)
{
    const auto &list = model.state().SelectionList;
    return std::find(list.begin(), list.end(), obj) != list.end();
}

void openStep(DesignViewModel &model, int code)
{
    const std::vector<CWObj *> copy = selection(model);
    model.undo().SaveUndo(1, code, nullptr, &copy);
}

void record(DesignViewModel &model, int code, CWObj *obj)
{
    model.undo().SaveUndo(0, code, obj, nullptr);
}

void dropStep(DesignViewModel &model)
{
    model.undo().DropNewestStep();
}

void changed(DesignViewModel &model)
{
    // The ribbon's font and size boxes read the summary: an edit of a type, a face or a
    // size from the pane or a dialog shows there at once.
    DesignSelection::UpdateSelectionState(model.state());
    model.SetModifiedFlag();
    model.fullRedraw();
}

void geometryChanged(CWObj &obj)
{
    obj.track().UpdateHandles();
    // Only the Geometry group is copied, so the twin's other properties stay as they were.
    if (CWObj *twin = obj.twin())
        twin->CopyFrom(obj, ObjPropGroup::toMask(ObjPropGroup::Geometry));
}

CardObjectList &layerList(const DesignViewModel &model, int layer)
{
    DesignState &st = model.state();
    const auto side = std::size_t(model.currentSide());
    // The mode is kept per side, and other layers come from the normal lists even then.
    if (layer == CardLayer::ColourAndBlack && model.BackgroundEditMode[side])
        return st.BackgroundObjectLists[side].objects;
    return st.LayerObjectLists[side][std::size_t(layer)];
}

} // namespace EditSupport
