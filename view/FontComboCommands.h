#pragma once

// The ribbon's font face and font size combos on the selection. For a barcode the face
// combo chooses its type, within the type's own group (one- or two-dimensional); the
// size combo sets a barcode's human-readable text size. While the draw tool is about
// to draw a text or a barcode, the combos hold what it will draw with and the
// selection is left alone.

#include "foundation/commands/CommandRouter.h"

class DesignViewModel;

namespace FontComboCommands {

void fontFace(DesignViewModel &model);
void fontSize(DesignViewModel &model);

// The combos' enable state, list kind and shown text; they write only to the frame's
// controls, and leave a combo the operator is typing in alone.
void updateFontFace(const DesignViewModel &model, CommandState &state);
void updateFontSize(const DesignViewModel &model, CommandState &state);

} // namespace FontComboCommands
