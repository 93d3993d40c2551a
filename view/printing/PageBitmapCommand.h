#pragma once

// Saving the design's page pictures (1157, from the backstage print page): each side
// the design uses as a 24-bit BMP file of the card as it prints, under a name made
// from the design's file.

#include <QImage>
#include <QString>

class DesignState;
class DesignViewModel;
class QWidget;

namespace PageBitmapCommand {

inline constexpr int SavePageBitmaps = 1157;

// "card.vdz" and side 0 give "card_p1front.bmp"; an empty name "p1front.bmp".
QString proposedName(const QString &designPath, int side);
// The side as it prints at card size; the larger card loses its 14-unit band.
QImage pageImage(const DesignState &state, int side);
// Writes the picture in one piece: false (no file left) when it cannot be written.
bool writePage(const QString &path, const QImage &image, int *errorCode = nullptr);
// Asks for the file of each used side in turn and writes it; messages 2361 and 2362.
void OnSavePageBitmaps(DesignViewModel &model, QWidget *owner);

} // namespace PageBitmapCommand
