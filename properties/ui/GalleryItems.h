#pragma once

// The items of the ribbon's formatting galleries and how each kind is drawn: colours
// (with the gaps that set the theme's base row apart from its shades), line styles,
// line widths, font faces (with a preview in the face itself) or barcode names, and
// font sizes. Each filler puts its items into an item gallery with their ids, captions
// and sizes and gives the gallery its painter.

#include "platform/ui/ItemGallery.h"

#include <QStringList>

namespace GalleryItems {

// Colour items: the colour (red in the low byte) is the id.
inline constexpr int TopGap = 1, BottomGap = 2;
void paintColour(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked);
void paintLineStyle(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked);
void paintLineWidth(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked);
void paintFontFace(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked);
void paintFontSize(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked);

// "Theme Colors" with the sixty theme items row by row, "Standard Colors" with ten.
void fillColours(ItemGallery &gallery);
// Solid, Dash, Dot, Dash Dot, Dash Dot Dot with the pen styles 0-4 as ids.
void fillLineStyles(ItemGallery &gallery);
// 1 to 6 pixels.
void fillLineWidths(ItemGallery &gallery);
// 8 to 96 points, 22 items.
void fillFontSizes(ItemGallery &gallery);
const QList<int> &fontSizes();
// Font faces under "Recently Used Fonts" (Arial, Tahoma) and "All Fonts"; barcode names
// without preview.
void fillFontFaces(ItemGallery &gallery, const QStringList &families);
// The two section captions in the current language.
void retranslateFontFaces(ItemGallery &gallery);
void fillBarcodeNames(ItemGallery &gallery, const QStringList &names);

} // namespace GalleryItems
