#pragma once

// Line and fill formats of the selected objects from the ribbon: the colour controls
// and their dialogs, no line, no fill, line type and line width. Each change is one
// undo step; a cancelled colour dialog changes nothing and records nothing.

#include "platform/win/WinTypes.h"

class DesignViewModel;
class QWidget;

namespace LineFillCommands {

// Objects without a line get a continuous one.
void setLineColor(DesignViewModel &model, COLORREF color);
void lineColorFromControl(DesignViewModel &model);
void lineColorDialog(DesignViewModel &model, QWidget *owner);
void noLine(DesignViewModel &model);
void setLineStyle(DesignViewModel &model, int style);
void setLineWidth(DesignViewModel &model, int width);

void setFillColor(DesignViewModel &model, COLORREF color);
void fillColorFromControl(DesignViewModel &model);
void fillColorDialog(DesignViewModel &model, QWidget *owner);
void noFill(DesignViewModel &model);

// Check marks: every selected object is without a line; some selected object is
// without a fill.
bool allWithoutLine(const DesignViewModel &model);
bool anyWithoutFill(const DesignViewModel &model);

} // namespace LineFillCommands
