#pragma once

// Draws the command icon strips: each icon a rounded tile in its strip's colour with
// a white glyph, so every strip has one weight and one colour. Glyphs come from a
// table for the common commands; any other command shows the first letter of its
// caption.

#include <QImage>

#include <functional>
#include <vector>

class RibbonIconSet;

namespace RibbonIconPainter {

QImage paintIcon(int commandId, int size, int stripId, const QString &caption);
QImage paintStrip(int stripId, int size, const std::vector<int> &commands,
                  const std::function<QString(int)> &caption);
// Paints and registers every strip of the program's table, in table order.
void registerAll(RibbonIconSet &icons, const std::function<QString(int)> &caption);

} // namespace RibbonIconPainter
