#pragma once

// The design view's side of the object property dialog: opening it puts every selected
// object into a property track whose twin keeps the object as it was; each Preview and
// OK writes the edited values into the objects afresh from their twins, so previews
// never pile up; Cancel puts the twins back and drops the dialog's undo step.

#include "document/ModelCodes.h"

class DesignViewModel;
class ObjPropState;
struct ObjPropValues;

namespace ObjPropApply {

// Before the dialog runs: the selection scanned into the state (lengths converted to
// hundredths of a millimetre at dpi), one undo step holding every selected object,
// and every object tracked with its twin as the copy to start from.
void begin(DesignViewModel &model, ObjPropState &state, int dpi);

// One apply: every selected object starts from its twin and takes the values whose
// bits the mask sets. The state's values stay in hundredths of a millimetre.
void apply(DesignViewModel &model, const ObjPropMask &mask, const ObjPropValues &values, int dpi);

// After the dialog closed: OK keeps what the last apply made; Cancel restores every
// object whole from its twin (pictures reprocessed) and drops the dialog's undo step.
// Both end the tracks, mark the design modified and redraw.
void finish(DesignViewModel &model, bool accepted);

// Inner margins (frame order left, top, right, bottom) after `quarter` clockwise
// quarter turns: slot j takes the margin that stood quarter places before it.
void turnMargins(std::uint16_t (&margins)[4], int quarter);

} // namespace ObjPropApply
