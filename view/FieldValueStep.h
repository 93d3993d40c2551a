#pragma once

// The field step of an edit: new content of a bound text or barcode becomes its
// field's sample value, and every text and barcode of the side bound to that field
// shows it again. The data entry and the object property editors share it.

#include <QString>

class CWObj;
class DesignState;

namespace FieldValueStep {

// Nothing happens for a negative field id or one the design does not know. The field
// keeps at most what its stored value holds, the others take that; the edited object
// (source) keeps the whole content.
void apply(DesignState &state, int side, int fieldId, const QString &content, const CWObj *source);

} // namespace FieldValueStep
