#pragma once

// The picture commands of the design view: how pictures fill their frames, nudges of
// contrast, brightness, zoom and position in the operator's steps, quarter turns of
// the pictures alone, and each side's background colour and background display.

class DesignViewModel;
class QWidget;

namespace ImageCommandIds {
inline constexpr int Export = 1704, Load = 1089;
inline constexpr int FitWidth = 1091, FitHeight = 1093, Stretch = 1090, UserZoom = 1094;
inline constexpr int StepFirst = 1189, StepLast = 1209;
inline constexpr int ControlSetup = 1212;
inline constexpr int Rotate180 = 1213, Rotate270 = 1214, Rotate90 = 1215;
inline constexpr int BackgroundColor = 1311, BackgroundImage = 1313, BackgroundShow = 1319;
} // namespace ImageCommandIds

namespace ImageCommands {

// An image is among the selected objects.
bool imageSelected(const DesignViewModel &model);

// Zoom method 0 fit width, 1 fit height, 2 stretch, 3 the user ratio as it stands.
void fit(DesignViewModel &model, int method);
// One of the nudges 1189 to 1209 on every selected image.
void nudge(DesignViewModel &model, int commandId);
// The pictures alone turn by 90, 180 or 270 degrees.
void turn(DesignViewModel &model, int angle);

// The current side's background colour through the colour dialog.
void chooseBackgroundColor(DesignViewModel &model, QWidget *owner);
// Shows or hides the current side's background image; hiding it ends its editing.
void toggleBackgroundShown(DesignViewModel &model);

} // namespace ImageCommands
