/*
 * Tells a picture's type from its path or from its first bytes, by scanning two constant tables
 * from the top; no match gives Unknown. TGA, PCX and WBMP are known by extension alone, so
 * fromBytes does not recognise them. Metafiles are in neither table and have their own test.
 */
#include "platform/imagekit/ImageFileType.h"


#include <array>
#include <cstring>

namespace {

struct ExtensionEntry {
    const char16_t *extension;
    ImageFileType type;
};

constexpr std::array<ExtensionEntry, 10> extensionTable{{
    {u"bmp", ImageFileType::Bmp},
    {u"gif", ImageFileType::Gif},
    {u"jpg", ImageFileType::Jpg},
    {u"jpeg", ImageFileType::Jpg},
    {u"jpe", ImageFileType::Jpg},
    {u"png", ImageFileType::Png},
    {u"ico", ImageFileType::Ico},
    {u"tga", ImageFileType::Tga},
    {u"pcx", ImageFileType::Pcx},
    {u"wbmp", ImageFileType::Wbmp},
}};

struct SignatureEntry {
    const char *bytes;
    // Stored explicitly because a signature may contain zero bytes: the ICO one starts with zero,
    // so strlen would give 0.
    int length;
    ImageFileType type;
};

// Checked in order; the first match wins.
constexpr std::array<SignatureEntry, 6> signatureTable{{
    {"\xFF\xD8", 2, ImageFileType::Jpg},
    {"\x89PNG\r\n\x1A\n", 8, ImageFileType::Png},
    {"GIF87a", 6, ImageFileType::Gif},
    {"GIF89a", 6, ImageFileType::Gif},
    {"BM", 2, ImageFileType::Bmp},
    {"\x00\x00\x01\x00", 4, ImageFileType::Ico},
}};

bool startsWith(QByteArrayView bytes, const char *prefix, int length)
{
    // The size is compared first, so memcmp does not read past the end of short input.
    return bytes.size() >= length && std::memcmp(bytes.data(), prefix, size_t(length)) == 0;
}

} // namespace

namespace ImageFileTypes {

ImageFileType fromExtension(const QString &path)
{
    // Stored paths may use backslashes; only the part after the last separator counts.
    const QString name = path.mid(qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    // Searched in the name alone, so a dot in a folder does not count: "art.old/face" leaves
    // "face" and gives Unknown. Without a separator, lastIndexOf gives -1 and the whole path is
    // the name.
    const int dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return ImageFileType::Unknown;
    const QStringView extension = QStringView(name).mid(dot + 1);
    for (const ExtensionEntry &entry : extensionTable) {
        if (extension.compare(QStringView(entry.extension), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return ImageFileType::Unknown;
}

ImageFileType fromBytes(QByteArrayView bytes)
{
    for (const SignatureEntry &entry : signatureTable) {
        if (startsWith(bytes, entry.bytes, entry.length))
            return entry.type;
    }
    return ImageFileType::Unknown;
}

bool isMetafile(QByteArrayView bytes)
{
    // Placeable metafile key, or a plain metafile header (memory or disk type, header
    // size 9 words).
    return startsWith(bytes, "\xD7\xCD\xC6\x9A", 4) || startsWith(bytes, "\x01\x00\x09\x00", 4)
        || startsWith(bytes, "\x02\x00\x09\x00", 4);
}

} // namespace ImageFileTypes
