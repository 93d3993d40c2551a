/*
 * Exports each side in use as a bitmap file, asking for a name side by side. A side is rendered,
 * cut to card size when the card is wide, turned into BMP bytes and written through a save file
 * that replaces its target only on commit.
 */
#include "PageBitmapCommand.h"

#include "view/DesignViewModel.h"

#include "document/CardRenderer.h"
#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "document/editing/ClipPicture.h"
#include "platform/win/WinPrintf.h"

#include "foundation/controls/FileDialogService.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

#include <QSaveFile>

namespace PageBitmapCommand {

namespace {

constexpr const char16_t *kSuffixes[] = {u"p1front", u"p1back", u"p2front", u"p2back"};
constexpr int WriteFailedText = 2361;
constexpr int WrittenText = 2362;

} // namespace

QString proposedName(const QString &designPath, int side)
{
    QString name = designPath;
    const QString lower = name.toLower();
    // Only a dot fourth from the end counts as an extension: "card.vdz" becomes "card", while
    // "card.jpeg" stays whole and gives "card.jpeg_p1front.bmp". The folder part of the path is
    // kept.
    if (lower.size() >= 4 && lower[lower.size() - 4] == u'.')
        name.chop(4);
    const QString suffix = QString::fromUtf16(kSuffixes[std::clamp(side, 0, 3)]);
    return (name.isEmpty() ? suffix : name + u'_' + suffix) + QStringLiteral(".bmp");
}

QImage pageImage(const DesignState &state, int side)
{
    QImage image = CardRenderer::renderSide(state, side);
    if (!image.isNull() && CardRenderer::isWideCard(state)) {
        constexpr int band = CardRenderer::WideCardBand;
        // The band is cut from all four edges, so with a band of 14 the width and the height each
        // shrink by 28.
        image = image.copy(band, band, image.width() - 2 * band, image.height() - 2 * band);
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

bool writePage(const QString &path, const QImage &image, int *errorCode)
{
    const Result<QByteArray> bytes = ClipPicture::bitmapFileBytes(image);
    QSaveFile file(path);
    // Each step runs only if the one before it succeeded. Without the commit QSaveFile discards
    // its temporary file, and a file already at the path stays as it was.
    const bool ok = bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.commit();
    if (!ok && errorCode)
        *errorCode = int(file.error());
    return ok;
}

void OnSavePageBitmaps(DesignViewModel &model, QWidget *owner)
{
    const DesignState &state = model.state();
    for (int side = 0; side < 4; ++side) {
        if (!state.SideInUse[std::size_t(side)])
            continue;
        FileOpenRequest request;
        request.defaultExtension = QStringLiteral("bmp");
        request.initialPath = proposedName(model.document().pathName(), side);
        request.filter = QStringLiteral("Bitmap File (*.bmp)");
        const QString path = FileDialogs::saveFile(owner, request);
        // Cancel ends the whole command, not just this side; files written for earlier sides
        // remain. A failed write, by contrast, is reported and the next side still gets its turn.
        if (path.isEmpty())
            return;
        int error = 0;
        if (writePage(path, pageImage(state, side), &error))
            Utils::InfoBox(Utils::GetResString(WrittenText));
        else
            Utils::ErrorBox(winFormat(Utils::GetResString(WriteFailedText), error));
    }
}

} // namespace PageBitmapCommand
