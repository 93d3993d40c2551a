#pragma once

// The pictures of the ribbon's commands: the theme's icon of the command's name where
// there is one, else a pictogram we draw ourselves (simple shapes in the theme's
// line colour, never a letter), and a badge with the language's short name for the
// language commands. Drawn at the asked size for the screen's pixel ratio.

#include "shell/ribbon/RibbonIconNames.h"

#include <QPixmap>

class RibbonIconSet;
class ThemeIconFolder;

namespace RibbonIconPainter {

QPixmap pictogram(RibbonPictogram kind, int size, qreal devicePixelRatio = 1.0);
QPixmap languageBadge(const QString &shortName, int size, qreal devicePixelRatio = 1.0);
// The picture of one command of the strips table at that size.
QPixmap commandIcon(const ThemeIconFolder &theme, int commandId, int size, qreal devicePixelRatio = 1.0);
// Every command of the strips table, at each strip's size, in table order.
void registerAll(RibbonIconSet &icons, const ThemeIconFolder &theme, qreal devicePixelRatio);

} // namespace RibbonIconPainter
