#pragma once

// The selection of a design: the selected card objects (not owned), the last one the
// primary selection, and the summary the formatting commands read (which object types
// are selected, their common font or barcode name, size and barcode group).

class CWObj;
class DesignState;

namespace DesignSelection {

// primary: the object moves to the end of the list (it becomes the primary
// selection); otherwise it goes to the front. Then the summary is recomputed.
void AddToSelection(DesignState &state, CWObj *obj, bool primary);
// Takes the object out of the list, hides its handles and recomputes the summary.
void RemoveFromSelection(DesignState &state, CWObj *obj);
// Removes every object, one by one, and empties the list.
void ClearSelection(DesignState &state);
CWObj *GetPrimarySelection(const DesignState &state);
// The summary and the look of each selected object's handles.
void UpdateSelectionState(DesignState &state);

} // namespace DesignSelection
