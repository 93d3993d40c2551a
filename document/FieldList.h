#pragma once

// The design's field list and the questions asked of it: which field has an id, which
// element kinds are bound to a field, and the list operations of the field manager,
// the document and Save As.

#include "OwnedPtr.h"

#include <cstdint>
#include <vector>

class CGFld;
class DesignState;

namespace FieldUsage {
constexpr int Image = 0x10;
constexpr int Text = 0x20;
constexpr int Barcode = 0x40;
} // namespace FieldUsage

namespace FieldList {

// The first field with the id; null when none (or the id is negative).
CGFld *find(const DesignState &state, std::int32_t id);
// Appends a field; the list owns it.
void add(DesignState &state, OwnedPtr<CGFld> field);
// Removes and destroys the first field with the field's id; nothing when none.
void RemoveFromList(DesignState &state, const CGFld &field);
// Destroys every field and empties the list.
void DeleteAllFields(DesignState &state);
// Empties every field's value and hands the fields over to the caller, leaving the
// list empty.
std::vector<OwnedPtr<CGFld>> ClearFieldList(DesignState &state);
// MaxFieldId := the highest id in the list, or -1.
void recomputeMaxFieldId(DesignState &state);
// Which element kinds on any side and layer are bound to the id (objects marked
// deleted count; backgrounds are not visited; -1 never matches).
int GetFieldUsage(const DesignState &state, std::int32_t id);

} // namespace FieldList
