#pragma once

// The design view's application commands: the option check boxes of the ribbon (barcode
// size by frame, text fitting modes, SDK text drawing, flip), the two start-up switches
// of the settings file and the user manual, with their update handlers.

#include <QString>
#include <QUrl>

#include <functional>

class CommandMap;

namespace ViewOptionCommands {

inline constexpr int BarcodeSizeByFrame = 1526, TextInFrame = 1578, TextWrap = 2439, DrawText = 2444, Flip = 2445;
inline constexpr int AutoStart = 2423, AutoUpdate = 2424, Manual = 1163;

// A text mode toggle (4 fit, 5 wrap): off clears the low four bits and keeps the rest;
// on makes the option the mode.
int toggledTextOption(int option, int mode);
// A start-up switch: exactly "NO" turns "YES", anything else "NO".
QString toggledSwitch(const QString &value);

// Registers the commands; repaint redraws the whole view at once.
void add(CommandMap &map, std::function<void()> repaint);

// How the manual is opened (the desktop's handler); tests replace it.
void setUrlOpener(std::function<bool(const QUrl &)> opener);

} // namespace ViewOptionCommands
