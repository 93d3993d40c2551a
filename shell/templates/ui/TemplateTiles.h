#pragma once

// What the encoding and design pages do alike with their picture tiles.

#include <QString>

class CImageButton;
class CImageViewer;

namespace TemplateTiles {

// Posts a left button press to the first tile, which chooses it as a click would.
void postClickOnFirst(CImageViewer *tiles);
// A right click changes no choice; the tile only drops its hover state.
void keepChoice(CImageButton *tile);
// The encodings of a kind in the current language, joined by " + ".
QString encodingText(int kind);

} // namespace TemplateTiles
