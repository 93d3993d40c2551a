#pragma once

// The wizard's tile pictures, drawn from simple shapes: the card types (Type), the
// encoding kinds (Encoding) and the Empty template's faces (Design), each with a
// normal and a selected face, written as bitmaps under TemplateImages in a folder.

#include <QImage>
#include <QString>

namespace TemplateImages {

// Writes every picture; false when a file cannot be written.
bool writeAll(const QString &programFolder);

// A card pictogram in a picture of the size: landscape or portrait, one card or two
// (double-sided), with the encodings drawn on it; a blank card shows a plus.
QImage cardPicture(QSize size, bool landscape, bool doubleSided, bool magnetic, bool contact, bool contactless,
                   bool selected, bool blank = false);

// The Empty template's face: a blank card with a plus.
QImage emptyCardPicture(QSize size, bool landscape, bool selected);

} // namespace TemplateImages
