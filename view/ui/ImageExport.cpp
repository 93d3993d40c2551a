/*
 * Takes the primary selected object, asks for a file name, derives the format from its extension
 * and writes the picture. A selection that is not an image, or a cancelled dialog, ends the
 * command silently; an unsupported extension or a failed write is reported.
 */
#include "ImageExport.h"

#include "view/DesignViewModel.h"
#include "view/EditSupport.h"

#include "document/CGImg.h"
#include "document/CWObj.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/texts/MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>

namespace ImageExport {

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("ImageExport", source);
}

// The format the file name's extension asks for; empty for one not written.
QByteArray formatOf(const QString &path)
{
    // Only the part after the last dot counts, in either case: "card.v2.PNG" gives "png" and is
    // written as PNG, while "card.jpeg" matches nothing and is refused.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    if (suffix == QLatin1String("jpg"))
        return "JPEG";
    if (suffix == QLatin1String("png"))
        return "PNG";
    return QByteArray();
}

} // namespace

void exportPicture(DesignViewModel &model, QWidget *owner)
{
    CWObj *obj = EditSupport::primary(model);
    // The cast yields null for any element other than an image, so one test covers both that and
    // an empty selection.
    const auto *img = obj ? dynamic_cast<const CGImg *>(obj->element()) : nullptr;
    if (!img)
        return;
    FileOpenRequest request;
    request.title = text("Export Picture");
    request.defaultExtension = QStringLiteral("png");
    request.initialPath = QStringLiteral("image.png");
    request.filter = QStringLiteral("JPG File (*.jpg);;BMP File (*.bmp);;PNG File (*.png)");
    const QString path = FileDialogs::saveFile(owner, request);
    if (path.isEmpty())
        return;
    const QByteArray format = formatOf(path);
    if (format.isEmpty()) {
        Utils::ErrorBox(text("Pictures are exported as BMP, JPG or PNG files. Choose a file name ending in .bmp, .jpg or .png."));
        return;
    }
    QImageWriter writer(path, format);
    // An image without a picture skips the write and gets the same message as a failed one.
    if (!img->hasPicture() || !writer.write(img->picture().toImage()))
        Utils::ErrorBox(text("The picture could not be written to %1.").arg(path));
}

} // namespace ImageExport
