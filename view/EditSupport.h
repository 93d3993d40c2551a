#pragma once

// What every editing command of the design view does the same way: take a copy of the
// selection, open and fill one undo step, drop a step that changed nothing, mark the
// design modified and redraw, and bring an object's handles and twin up to date after
// its geometry changed.

#include "document/DesignState.h"

#include <vector>

class CWObj;
class DesignViewModel;

namespace EditSupport {

// The selection as it stands; commands walk this copy, so changes of the list during
// the walk cannot skip or repeat an object.
std::vector<CWObj *> selection(const DesignViewModel &model);
CWObj *primary(const DesignViewModel &model);
bool isSelected(const DesignViewModel &model, const CWObj *obj);

// A new step of the code holding the selection (and no object yet).
void openStep(DesignViewModel &model, int code);
// Adds the object to the newest step under the code.
void record(DesignViewModel &model, int code, CWObj *obj);
// Drops the step just opened when it holds nothing worth undoing.
void dropStep(DesignViewModel &model);
// The selection summary again, modified, then a full redraw.
void changed(DesignViewModel &model);

// Handles placed on the new frame; the twin takes over the geometry, so drag feedback
// starts from there.
void geometryChanged(CWObj &obj);

// The current side's list of a layer; in background editing layer 0 is the side's
// background list.
CardObjectList &layerList(const DesignViewModel &model, int layer);

} // namespace EditSupport
