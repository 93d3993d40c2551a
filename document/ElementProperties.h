#pragma once

// Copies or exchanges the properties an ObjPropMask selects between two elements.
// Every mask bit is a row of a table (per element kind) naming the property it
// moves; the base rows apply to any two elements, the corner radius to rounded
// rectangles and images, and the rows of a kind only between two elements of it.
//
// Texts and barcode data move with their length: the data bit copies a source's
// text (an empty source leaves the target's, as the length bit then empties it), and
// an exchange swaps the two texts whole. The picture's bytes travel with the raw
// length bit and are shared, never copied.

#include "ModelCodes.h"

class CGBase;

namespace ElementProperties {

void copy(CGBase &to, const CGBase &from, const ObjPropMask &mask);
void swap(CGBase &a, CGBase &b, const ObjPropMask &mask);

} // namespace ElementProperties
