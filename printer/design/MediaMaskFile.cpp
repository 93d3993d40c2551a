/*
 * Turns the mask settings of a card side into the masks the card renderer takes. forSide runs the
 * chain: sideMask reads the side's settings from the record, fileName picks the picture, and
 * masksFrom splits its channels, green for the card, red for the overlay and blue for the
 * fluorescent panel. A side that is not built ends the chain with empty masks, whereas an
 * unreadable picture is logged and still gives plain ones.
 */
#include "MediaMaskFile.h"

#include "document/DocDevMode.h"

#include "foundation/ProgramLog.h"

#include <QDir>
#include <QFileInfo>
#include <QTransform>

namespace MediaMaskFile {

namespace {

// Per page: use, side mode, then the front and back mask kinds and paths.
struct PageFields
{
    int use, side, frontKind, backKind, frontPath, backPath;
};
constexpr PageFields kPages[2] = {
    {DocDevMode::PC1Use, DocDevMode::PC1Side, DocDevMode::PC1FrontMaskKind, DocDevMode::PC1BackMaskKind,
     DocDevMode::PC1FrontMaskPath, DocDevMode::PC1BackMaskPath},
    {DocDevMode::PC2Use, DocDevMode::PC2Side, DocDevMode::PC2FrontMaskKind, DocDevMode::PC2BackMaskKind,
     DocDevMode::PC2FrontMaskPath, DocDevMode::PC2BackMaskPath},
};
constexpr int kPathUnits = 1024;

// Reads 16-bit units two bytes apart up to a zero or the 1024th unit, so a path that fills its
// field needs no terminator.
QString pathAt(const DocDevMode &record, int offset)
{
    QString path;
    for (int i = 0; i < kPathUnits; ++i) {
        const char16_t unit = record.u16(offset + 2 * i);
        if (unit == 0)
            break;
        path.append(QChar(unit));
    }
    return path;
}

QImage grey(const QSize &size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

// There are no half steps here: green 255 gives 255, and 254 already gives 0.
int cardLevel(int green)
{
    // The driver's mask bitmap holds 0 where the card prints; the renderer's card mask
    // is its inverse: white lets the card through.
    return green == 255 ? 255 : 0;
}

// Red 63 gives 0, 64 to 191 give 128, and 192 gives 255.
int overlayLevel(int red)
{
    return red < 64 ? 0 : red < 192 ? 128 : 255;
}

// Runs opposite to the overlay: blue 0 gives 255, 100 gives 128 and 255 gives 0.
int fluorescentLevel(int blue)
{
    return blue < 64 ? 255 : blue < 192 ? 128 : 0;
}

SideMask sideMask(const DocDevMode &record, int side, int deviceType)
{
    SideMask mask;
    if (side < 0 || side > 3)
        return mask;
    // Sides 0 and 1 are the front and back of page 1, sides 2 and 3 those of page 2. Side 3 thus
    // takes kPages[1] and, being odd, the back.
    const PageFields &page = kPages[side / 2];
    if (record.i32(page.use) == 0)
        return mask;
    const bool front = side % 2 == 0;
    const int mode = record.i32(page.side);
    // The same mode reads differently by type: mode 1 builds side 0 for type 2, but for type 6 it
    // means the back alone.
    if (deviceType == 2 || deviceType == 4)
        mask.built = mode == 0 ? front : mode == 1;
    else
        mask.built = mode == 2 || (mode == 0 && front) || (mode == 1 && !front);
    // Kind and path are filled in even when the side mode leaves the side out, so built has to be
    // looked at first.
    mask.kind = record.i32(front ? page.frontKind : page.backKind);
    mask.path = pathAt(record, front ? page.frontPath : page.backPath);
    return mask;
}

QString fileName(int kind, const QString &storedPath, bool wideCard, const QString &systemFolder)
{
    // Kind 3 on a wide card gives cardprinter_mask_3_71.bmp. Kind 7 takes the stored path even
    // when it is empty; forSide then finds no file and uses plain masks.
    if (kind < 7 || (kind == 8 && storedPath.isEmpty())) {
        return QDir(systemFolder).filePath(QStringLiteral("cardprinter_mask_%1%2.bmp")
                                               .arg(kind % 10)
                                               .arg(wideCard ? QStringLiteral("_71") : QString()));
    }
    QString path = storedPath;
    path.replace(u'\\', u'/');
    return path;
}

CardRenderer::MediaMasks masksFrom(const QImage &picture, const QSize &cardSize)
{
    CardRenderer::MediaMasks masks;
    if (picture.isNull()) {
        masks.card = grey(cardSize, qRgb(255, 255, 255));
        masks.overlay = grey(cardSize, qRgb(0, 0, 0));
        masks.fluorescent = grey(cardSize, qRgb(0, 0, 255));
        return masks;
    }
    QImage source = picture.convertToFormat(QImage::Format_RGB32);
    // The turn swaps the picture's sides, so that one of 1000 by 600 covers a card of 600 by 1000.
    if (cardSize.width() < cardSize.height())
        source = source.transformed(QTransform().rotate(90));
    masks.card = QImage(cardSize, QImage::Format_RGB888);
    masks.overlay = QImage(cardSize, QImage::Format_RGB888);
    masks.fluorescent = QImage(cardSize, QImage::Format_RGB888);
    for (int y = 0; y < cardSize.height(); ++y) {
        for (int x = 0; x < cardSize.width(); ++x) {
            // The picture covers the card from its top left; beyond it the card is masked.
            const QRgb pixel = x < source.width() && y < source.height() ? source.pixel(x, y) : qRgb(0, 0, 0);
            const int card = cardLevel(qGreen(pixel));
            const int overlay = overlayLevel(qRed(pixel));
            const int fluorescent = fluorescentLevel(qBlue(pixel));
            masks.card.setPixel(x, y, qRgb(card, card, card));
            masks.overlay.setPixel(x, y, qRgb(overlay, overlay, overlay));
            masks.fluorescent.setPixel(x, y, qRgb(fluorescent, fluorescent, fluorescent));
        }
    }
    return masks;
}

CardRenderer::MediaMasks forSide(const DocDevMode &record, int side, int deviceType, bool wideCard,
                                 const QSize &cardSize, const QString &systemFolder, QString *file)
{
    const SideMask mask = sideMask(record, side, deviceType);
    if (!mask.built)
        return {};
    const QString path = fileName(mask.kind, mask.path, wideCard, systemFolder);
    // Set before the picture is loaded, so the caller learns the path even when loading fails; for
    // a side that is not built it stays untouched.
    if (file)
        *file = path;
    QImage picture;
    if (QFileInfo(path).isFile())
        picture.load(path);
    if (picture.isNull())
        Utils::WriteLog(u"CDView::CreateMediaMask", u"the mask picture %s cannot be read: plain masks", path);
    return masksFrom(picture, cardSize);
}

} // namespace MediaMaskFile
