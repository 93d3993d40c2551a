#pragma once

// The media mask pictures of a design's printer settings: which picture a side's mask
// kind names, and the three masks (card, overlay, fluorescent) its channels give. Green
// 255 lets the card through; red and blue grade the overlay and fluorescent panels.

#include "document/CardRenderer.h"

#include <QImage>
#include <QString>

class DocDevMode;

namespace MediaMaskFile {

// The settings of one side: whether its page is in use and its side mode offers it,
// and its mask kind and stored path.
struct SideMask
{
    bool built = false;
    int kind = 0;
    QString path;
};
// deviceType decides how the side mode reads (types 2 and 4: 1 front and back, 2 none).
SideMask sideMask(const DocDevMode &record, int side, int deviceType);

// The picture's path: cardprinter_mask_<kind>[_71].bmp in the system folder for kinds
// below 7 (and kind 8 without a path), else the stored path.
QString fileName(int kind, const QString &storedPath, bool wideCard, const QString &systemFolder);

// The three masks at card size from a picture (turned a quarter for a portrait card); a
// null picture gives the plain masks: card white, overlay black, fluorescent blue.
CardRenderer::MediaMasks masksFrom(const QImage &picture, const QSize &cardSize);

// The masks of one side of a settings record, read from its picture (plain masks when
// it cannot be read); empty masks for a side its page does not build. file gets the
// picture's path.
CardRenderer::MediaMasks forSide(const DocDevMode &record, int side, int deviceType, bool wideCard,
                                 const QSize &cardSize, const QString &systemFolder, QString *file = nullptr);

// The grey levels of the channel rules, as the renderer's masks take them (white lets
// the card or panel through).
int cardLevel(int green);
int overlayLevel(int red);
int fluorescentLevel(int blue);

} // namespace MediaMaskFile
