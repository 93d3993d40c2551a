#pragma once

// Text formats of the selected text objects from the ribbon and the keyboard: font
// colour and its dialog, bold, italic, underline, alignment, the design's font size
// unit, and making the primary selection's format the one new objects take.

#include "platform/win/WinTypes.h"

class DesignViewModel;
class QWidget;

namespace TextFormatCommands {

void fontColorFromControl(DesignViewModel &model);
void fontColorDialog(DesignViewModel &model, QWidget *owner);
// Both font colour controls start black.
void resetFontColor(DesignViewModel &model);

// Each selected text toggles its own bit (TextStyle): a mixed selection stays mixed.
void toggleStyle(DesignViewModel &model, int bit);
// Enabled for a text primary selection; checked when every selected text has the bit.
bool styleEnabled(const DesignViewModel &model);
bool allHaveStyle(const DesignViewModel &model, int bit);

// The alignment commands by id: horizontal, vertical, the free value and "no change".
void align(DesignViewModel &model, int commandId);
bool alignEnabled(const DesignViewModel &model);
// The check mark of an alignment command from the alignment all selected texts share.
bool alignChecked(const DesignViewModel &model, int commandId);

// 96 (pixels) or 72 (points).
void setFontSizeUnit(DesignViewModel &model, int unit, int commandId);
bool fontSizeUnitEnabled(const DesignViewModel &model);

void setDefaultFormat(DesignViewModel &model);

} // namespace TextFormatCommands
