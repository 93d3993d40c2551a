#pragma once

// Picture file types the image kit decodes, and how a file's type is told from its
// extension or from its first bytes. Unknown lets the kit detect the format itself.

#include <QByteArrayView>
#include <QString>

enum class ImageFileType : int {
    Unknown = 0,
    Bmp = 1,
    Gif = 2,
    Jpg = 3,
    Png = 4,
    Ico = 5,
    Tga = 6,
    Pcx = 7,
    Wbmp = 8,
};

namespace ImageFileTypes {

// By the extension of a file name or path, compared without case.
ImageFileType fromExtension(const QString &path);

// By the signature at the start of a byte block (JPEG, PNG, GIF, BMP, ICO only).
ImageFileType fromBytes(QByteArrayView bytes);

// A Windows metafile (placeable or plain); the kit refuses these.
bool isMetafile(QByteArrayView bytes);

} // namespace ImageFileTypes
