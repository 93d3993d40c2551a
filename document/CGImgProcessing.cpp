// Loading, change recording and the processing pass of the picture element.

#include "CGImg.h"

#include "DesignState.h"
#include "FaceFinder.h"
#include "FieldList.h"
#include "CGFld.h"
#include "ImageOrientation.h"
#include "PanelConversion.h"

#include "foundation/Places.h"
#include "platform/win/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace ImagePropType;

namespace {

// Limit in pixels for the longer side of a decoded picture, used while the zoom method is not
// User.
constexpr int MaxLongSide = 2080;

// Adding 360 handles negative angles, as % keeps the sign in C++: -90 becomes 270 and counts as an
// odd quarter, while 180 does not.
bool oddQuarter(int rotation)
{
    return ((rotation % 360 + 360) % 360) % 180 == 90;
}

} // namespace

int CGImg::GetImageTypeFromExt(const QString &path)
{
    return int(ImageFileTypes::fromExtension(path));
}

// Drops what was derived from the bytes but keeps raw, so redecode can build the picture again.
// Callers that give up the picture itself clear raw as well.
void CGImg::freePicture()
{
    m_picture.clear();
    m_black.clear();
    m_clip = QPainterPath();
    m_alphaMap = QImage();
    pixelWidth = 0;
    pixelHeight = 0;
}

bool CGImg::LoadFile(const QString &path)
{
    freePicture();
    raw.clear();
    sourcePath.clear();
    // An empty path is a successful request for no picture.
    if (path.isEmpty())
        return true;
    // These flags belong to the previous picture; left set, they would suppress the face search
    // for the new one.
    m_applied = 0;
    m_backup.clear();

    // Only a regular file is read: a FIFO would block, a device never end.
    const RegularFile::Contents file = RegularFile::read(path, MaxRawLength);
    if (!file.ok() || file.bytes.isEmpty()) {
        m_lastError = QStringLiteral("The picture file cannot be read: %1").arg(path);
        return false;
    }
    const QByteArray &bytes = file.bytes;
    // A picture is what its bytes say: a camera's JPEG in a file named ".png" (as every
    // temporary picture of the card database is) is still read.
    const ImageFileType byContent = ImageFileTypes::fromBytes(bytes);
    if (!decodeBytes(bytes, byContent != ImageFileType::Unknown ? byContent : ImageFileTypes::fromExtension(path))) {
        freePicture();
        return false;
    }
    // The bytes are stored only after they decoded, and before Reprocess, which treats an empty
    // raw as no picture.
    raw = bytes;
    // Backslashes are turned in a copy, so "C:\photos\a.jpg" gives the name "a.jpg" on any
    // platform while sourcePath keeps the path as it was given.
    setFileName(QFileInfo(QString(path).replace(u'\\', u'/')).fileName());
    sourcePath = path;
    Reprocess();
    return true;
}

bool CGImg::LoadFromMemory(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > MaxRawLength) {
        freePicture();
        raw.clear();
        return false;
    }
    // This constructor copies the data, so raw and the decoding cache do not depend on a buffer
    // the caller may release.
    const QByteArray copy(bytes.constData(), bytes.size());
    const std::optional<CxxImage> decoded = decodedPicture(copy, ImageFileTypes::fromBytes(copy));
    if (!decoded) {
        freePicture();
        raw.clear();
        return false;
    }
    freePicture();
    sourcePath.clear();
    m_applied = 0;
    m_backup.clear();
    raw = copy;
    // No pass runs here: the picture is adopted as decoded, and stored settings reach it with a
    // later Reprocess.
    adoptDecoded(*decoded);
    return true;
}

bool CGImg::decodeBytes(const QByteArray &bytes, ImageFileType type)
{
    const std::optional<CxxImage> decoded = decodedPicture(bytes, type);
    if (!decoded)
        return false;
    adoptDecoded(*decoded);
    return true;
}

std::optional<CxxImage> CGImg::decodedPicture(const QByteArray &bytes, ImageFileType type)
{
    // Big pictures are reduced on their long side unless the operator set the zoom.
    const bool reduced = zoomMethod != ZoomMethod::User;
    // One decoded picture is remembered, since nearly every change of a setting decodes the same
    // bytes again. The type and the reduction are compared before the bytes, which is the
    // expensive test. A failed decode leaves the earlier entry in place.
    if (m_decoded.picture.isValid() && m_decoded.type == type && m_decoded.reduced == reduced
        && m_decoded.bytes == bytes)
        return m_decoded.picture;
    // A picture whose format tells its size is decoded at the reduced size at once.
    CxxImage decoded;
    if (!decoded.decode(bytes, type, reduced ? MaxLongSide : 0)) {
        m_lastError = decoded.errorString();
        return std::nullopt;
    }
    decoded.setDotsPerInch(300);
    // A decoder may return more than the requested size, so the limit is enforced here too.
    const QSize fitted = CxxImage::fitLongSide(QSize(decoded.width(), decoded.height()), MaxLongSide);
    if (reduced && !fitted.isEmpty())
        decoded.resample(fitted.width(), fitted.height(), true);
    m_decoded = {bytes, type, reduced, decoded};
    return decoded;
}

void CGImg::adoptDecoded(const CxxImage &decoded)
{
    m_picture = decoded;
    m_black.clear();
    pixelWidth = m_picture.width();
    pixelHeight = m_picture.height();
    BuildAlphaMap();
}

// Starts the picture again from the stored bytes for a processing pass; the source path,
// the applied face flags and the backup stay, so a pass does not repeat the face search.
bool CGImg::redecode()
{
    if (raw.isEmpty())
        return false;
    const std::optional<CxxImage> decoded = decodedPicture(raw, ImageFileTypes::fromBytes(raw));
    if (!decoded) {
        freePicture();
        // Without the bytes, the next Reprocess takes its branch for no picture instead of failing
        // to decode again.
        raw.clear();
        return false;
    }
    adoptDecoded(*decoded);
    return true;
}

// Keeps the transparency the picture came with, 0 to 255 a pixel, apart from the picture itself.
// ApplyAlpha starts from this map each time, so repeated opacity changes do not multiply.
void CGImg::BuildAlphaMap()
{
    const int w = m_picture.width(), h = m_picture.height();
    m_alphaMap = QImage(w, h, QImage::Format_Grayscale8);
    if (m_alphaMap.isNull())
        return;
    m_alphaMap.fill(255);
    if (m_picture.bitsPerPixel() <= 8) {
        // In a palette picture a transparent index takes precedence over alpha values in the
        // palette. With neither, the loop ends at once and the map stays opaque.
        const int transparent = m_picture.transparentIndex();
        const bool paletteAlpha = m_picture.paletteHasAlpha();
        for (int y = 0; y < h && (transparent >= 0 || paletteAlpha); ++y) {
            uchar *line = m_alphaMap.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const int index = m_picture.pixelIndex(x, y);
                line[x] = transparent >= 0 ? (index == transparent ? 0 : 255)
                                           : uchar(m_picture.paletteAlpha(index));
            }
        }
    } else if (m_picture.hasAlpha()) {
        for (int y = 0; y < h; ++y) {
            uchar *line = m_alphaMap.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[x] = uchar(m_picture.alpha(x, y));
        }
    }
    m_picture.alphaCreate();
}

QPoint CGImg::ComputeZoomScale(int method, int givenX, int givenY) const
{
    return placement().computeZoomScale(method, givenX, givenY);
}

// A snapshot for the geometry calculations. Changes made to it reach the element only where a
// caller copies them back.
ImagePlacement CGImg::placement() const
{
    ImagePlacement p;
    p.frameWidth = width;
    p.frameHeight = height;
    p.pixelWidth = pixelWidth;
    p.pixelHeight = pixelHeight;
    p.zoomMethod = zoomMethod;
    p.scaleX = scaleX;
    p.scaleY = scaleY;
    p.alignment = alignment;
    p.offsetX = offsetX;
    p.offsetY = offsetY;
    p.rotation = rotation;
    p.flipX = flipX != 0;
    p.flipY = flipY != 0;
    return p;
}

QSize CGImg::GetPictureSize() const
{
    return placement().pictureSize(m_picture.isValid());
}

QRect CGImg::GetPictureRect() const
{
    return placement().pictureRect(m_picture.isValid());
}

void CGImg::SetPictureOrigin(int px, int py)
{
    ImagePlacement p = placement();
    p.setPictureOrigin(px, py, m_picture.isValid());
    // Only the offsets are taken over. They last while the alignment is Free; with another
    // alignment drawing calculates them anew.
    offsetX = p.offsetX;
    offsetY = p.offsetY;
}

void CGImg::MovePictureBy(int dx, int dy)
{
    ImagePlacement p = placement();
    p.movePictureBy(dx, dy);
    offsetX = p.offsetX;
    offsetY = p.offsetY;
}

// The Zoom bit is what makes a pass decode again, so a reload is a request for the current zoom.
// One already waiting is kept with its values.
void CGImg::requestReload()
{
    if (!m_pending.has(Zoom))
        SetImageProperty(Zoom, zoomMethod, scaleX, scaleY, false);
}

// Records one change and queues the others it depends on. The bit is set first because the nested
// requests test the bits, which is what ends the recursion.
void CGImg::SetImageProperty(int type, int value, int scaleXValue, int scaleYValue, bool apply)
{
    m_pending.bits |= type;
    switch (type) {
    case Zoom:
        m_pending.zoomMethod = value;
        m_pending.scaleX = scaleXValue;
        m_pending.scaleY = scaleYValue;
        break;
    case Contrast:
        m_pending.contrast = value;
        break;
    case Brightness:
        m_pending.brightness = value;
        break;
    case Grey:
        m_pending.grey = value;
        break;
    case Rotation:
        m_pending.rotation = value % 360;
        break;
    case MirrorX:
        // The request is carried by the sign: -width asks for a mirrored picture, width for a
        // plain one. The pass compares it with the frame's width at that time.
        m_pending.mirrorX = value ? -width : width;
        break;
    case MirrorY:
        m_pending.mirrorY = value ? -height : height;
        break;
    case AutoEffect:
        m_pending.autoEffect = value;
        break;
    case FindPortrait:
        m_pending.findPortrait = value;
        break;
    case ImagePropType::Panel:
        // The panel number is kept in the low seven bits under a marker bit: panel 2 is stored as
        // 0x82 and masked back to 2 by the pass.
        m_pending.panel = (value & 0xFF) | 0x80;
        break;
    case Opacity:
        m_pending.opacity = value & 0xFF;
        break;
    default:
        break;
    }

    // Changes that alter the pixels start from a fresh decode.
    const bool needsReload = type == Contrast || type == Brightness || type == Grey
        || type == AutoEffect || (type == Rotation && !(m_pending.rotation == 0 && rotation == 0));
    if (needsReload)
        requestReload();
    if (type == FindPortrait && !(m_applied & FindPortrait) && !m_pending.has(Zoom))
        SetImageProperty(Zoom, ZoomMethod::User, 10000, 10000, false);
    // A fresh decode also loses the opacity applied earlier, so it is queued again.
    if (type == Grey && !m_pending.has(Opacity))
        SetImageProperty(Opacity, opacity, 0, 0, false);
    if (type == AutoEffect && value == 0 && !m_pending.has(Grey) && grey)
        SetImageProperty(Grey, grey, 0, 0, false);

    // A zoom that is not applied at once stands for a reload, and the decoded picture has none of
    // the stored effects. They are queued here unless a newer value waits; an applied zoom gets
    // them from Reprocess.
    if (type == Zoom && !apply) {
        // The waiting value of the automatic correction counts before the stored one. While it is
        // on, brightness and contrast would have no effect on the pixels and are not queued.
        const bool autoOn = (m_pending.has(AutoEffect) ? m_pending.autoEffect : autoEffect) != 0;
        if (autoEffect && !m_pending.has(AutoEffect))
            SetImageProperty(AutoEffect, autoEffect, 0, 0, false);
        if (findPortrait && !m_pending.has(FindPortrait))
            SetImageProperty(FindPortrait, findPortrait, 0, 0, false);
        if (rotation > 0 && !(m_pending.has(Rotation) && m_pending.rotation == rotation))
            SetImageProperty(Rotation, rotation, 0, 0, false);
        if (flipX && !m_pending.has(MirrorX))
            SetImageProperty(MirrorX, 1, 0, 0, false);
        if (flipY && !m_pending.has(MirrorY))
            SetImageProperty(MirrorY, 1, 0, 0, false);
        if (contrast && !autoOn && !m_pending.has(Contrast))
            SetImageProperty(Contrast, contrast, 0, 0, false);
        if (brightness && !autoOn && !m_pending.has(Brightness))
            SetImageProperty(Brightness, brightness, 0, 0, false);
    }

    if (apply) {
        // These three go through Reprocess, which completes the queue with the stored settings.
        // For the other types the requests queued above are enough.
        if (type & (Zoom | Contrast | Brightness))
            Reprocess();
        else
            ProcessImage();
    }
}

// Queues the stored settings that have no newer value waiting, then runs a single pass, so the
// picture is rebuilt from its bytes with all of them.
void CGImg::Reprocess()
{
    if (raw.isEmpty()) {
        // No bytes, no picture: what is shown goes (an undo back to no picture), and
        // the changes waiting are taken as values, so none of them lingers to be
        // applied later over what an undo restored.
        freePicture();
        ProcessImage();
        return;
    }
    if (!m_pending.has(Zoom)) {
        const QPoint scales = ComputeZoomScale(zoomMethod, scaleX, scaleY);
        SetImageProperty(Zoom, zoomMethod, scales.x(), scales.y(), false);
    }
    if (findPortrait && !m_pending.has(FindPortrait))
        SetImageProperty(FindPortrait, findPortrait, 0, 0, false);
    if (autoEffect) {
        if (!m_pending.has(AutoEffect))
            SetImageProperty(AutoEffect, autoEffect, 0, 0, false);
    } else if (brightness) {
        if (!m_pending.has(Brightness))
            SetImageProperty(Brightness, brightness, 0, 0, false);
    } else if (contrast && !m_pending.has(Contrast)) {
        SetImageProperty(Contrast, contrast, 0, 0, false);
    }
    if (grey && !m_pending.has(Grey))
        SetImageProperty(Grey, grey, 0, 0, false);
    if (rotation > 0 && !m_pending.has(Rotation))
        SetImageProperty(Rotation, rotation, 0, 0, false);
    if (flipX && !m_pending.has(MirrorX))
        SetImageProperty(MirrorX, 1, 0, 0, false);
    if (flipY && !m_pending.has(MirrorY))
        SetImageProperty(MirrorY, 1, 0, 0, false);
    // Panel 1 converts nothing, so it needs no request.
    if (panel != 1 && !m_pending.has(ImagePropType::Panel))
        SetImageProperty(ImagePropType::Panel, panel, 0, 0, false);
    if (!m_pending.has(Opacity))
        SetImageProperty(Opacity, opacity, 0, 0, false);
    ProcessImage();
}

void CGImg::ProcessImage()
{
    ProcessImage(DesignState::current());
}

// Runs the queued changes in a fixed order: decode, face fitting, grey, light, rotation, flips,
// black copy, panel, alpha. Later steps read fields set by earlier ones. With nothing queued it
// does nothing, so drawing can call it each time.
void CGImg::ProcessImage(const DesignState &state)
{
    const ImagePending p = m_pending;
    m_pending = ImagePending();
    bool changed = false;

    if (p.has(Zoom)) {
        // Without a picture the settings are still taken, for the picture to come.
        if (!redecode())
            freePicture();
        zoomMethod = std::uint8_t(p.zoomMethod);
        // The scales depend on the pixel size, so they are calculated after the decode.
        const QPoint scales = ComputeZoomScale(p.zoomMethod, p.scaleX, p.scaleY);
        scaleX = scales.x();
        scaleY = scales.y();
        m_applied |= Zoom;
        changed = true;
    }
    if (p.bits & (AutoEffect | FindPortrait)) {
        const int effective = p.has(Rotation) ? p.rotation : rotation;
        // Fitting sees the picture before it is turned, so for an odd quarter it is given the
        // frame with swapped sides: a 300 by 400 frame is fitted as 400 by 300. The second swap
        // restores the frame.
        const bool swap = oddQuarter(effective);
        if (swap)
            std::swap(width, height);
        FitPortrait(p.has(FindPortrait) ? p.findPortrait : findPortrait,
                    p.has(AutoEffect) ? p.autoEffect : autoEffect);
        if (swap)
            std::swap(width, height);
        // The applied bits are set after FitPortrait, which would otherwise find its work marked
        // as done and skip it.
        if (p.has(FindPortrait)) {
            findPortrait = p.findPortrait;
            m_applied |= FindPortrait;
        }
        if (p.has(AutoEffect)) {
            autoEffect = p.autoEffect;
            m_applied |= AutoEffect;
        }
        changed = true;
    }
    if (p.has(Grey)) {
        // Switching grey off converts nothing here; the colours return through the reload queued
        // with the request.
        if (p.grey && m_picture.isValid())
            PanelConversion::toGrey(m_picture);
        grey = p.grey;
        changed = true;
    }
    if (p.bits & (Contrast | Brightness)) {
        const int b = p.has(Brightness) ? p.brightness : brightness;
        const int c = p.has(Contrast) ? p.contrast : contrast;
        // The automatic correction replaces brightness and contrast while it is on.
        if (!autoEffect && m_picture.isValid())
            m_picture.light(b, c);
        // Both values are stored even while the automatic correction hides them, so they can
        // return when it goes off.
        brightness = std::int16_t(b);
        contrast = std::int16_t(c);
        changed = true;
    }
    if (p.has(Rotation)) {
        // The angle is absolute, which holds because a rotation that matters is queued together
        // with a fresh decode.
        m_picture.rotate(p.rotation);
        rotation = (p.rotation % 360 + 360) % 360;
        // A quarter turn exchanges the pixel sides, so the scales found before it have to be
        // calculated again.
        pixelWidth = m_picture.width();
        pixelHeight = m_picture.height();
        const QPoint scales = ComputeZoomScale(zoomMethod, scaleX, scaleY);
        scaleX = scales.x();
        scaleY = scales.y();
        changed = true;
    }
    if (p.bits & (MirrorX | MirrorY)) {
        // The test against 0 is needed because a zero width has no sign to carry the request.
        const bool mirror = p.has(MirrorX) && p.mirrorX == -width && p.mirrorX != 0;
        const bool flip = p.has(MirrorY) && p.mirrorY == -height && p.mirrorY != 0;
        if (mirror)
            m_picture.mirror();
        if (flip)
            m_picture.flip();
        // After a fresh decode the flip is the only one, so the flag becomes 1. Without a decode
        // the pixels may already be mirrored, and a second mirror undoes the first, so the flag
        // toggles.
        if (mirror)
            flipX = p.has(Zoom) ? 1 : !flipX;
        else if (p.has(MirrorX))
            flipX = 0;
        if (flip)
            flipY = p.has(Zoom) ? 1 : !flipY;
        else if (p.has(MirrorY))
            flipY = 0;
        m_applied = flipX ? (m_applied | MirrorX) : (m_applied & ~MirrorX);
        m_applied = flipY ? (m_applied | MirrorY) : (m_applied & ~MirrorY);
        changed = true;
    }

    const int pendingPanel = p.has(ImagePropType::Panel) ? (p.panel & 0x7F) : -1;
    // Panel 2 works on a copy already scaled to the shown size, so the dither dots are not
    // resampled afterwards: 1000 pixels at scale 2500 give 250. m_picture keeps its tones, and
    // drawing to a printer uses it instead of the copy.
    if (changed && (panel == 2 || pendingPanel == 2) && m_picture.isValid()) {
        m_black = m_picture;
        const int w = MulDiv(pixelWidth, scaleX, 10000), h = MulDiv(pixelHeight, scaleY, 10000);
        if (!m_black.resample(w, h, true))
            m_black.clear();
    }
    // An unchanged panel is converted again only when the pixels were touched. A pass for opacity
    // alone skips this, so conversions do not pile up.
    if (pendingPanel >= 0 && pendingPanel != panel)
        applyPanel(pendingPanel, state);
    else if (changed)
        applyPanel(panel, state);

    // Alpha comes last because it depends on the panel, rotation and flips this pass has set.
    if (p.has(Opacity)) {
        ApplyAlpha(p.opacity);
        opacity = std::uint8_t(p.opacity);
    }
}

void CGImg::applyPanel(int newPanel, const DesignState &state)
{
    if (m_picture.isValid()) {
        switch (newPanel) {
        case 2:
            if (m_black.isValid()) {
                const DocDevMode &mode = state.DocDevModeRecord;
                PanelConversion::DitherToBlack(m_black, mode.pc1Ribbon(), mode.ditherMethod(),
                                               mode.blackThreshold(), mode.noiseAmount(),
                                               m_random ? m_random : PanelConversion::defaultRandomSource());
            }
            break;
        case 4:
            PanelConversion::toOverlay(m_picture, grey != 0, state.OverlayPanelFlag);
            break;
        case 8:
            PanelConversion::toFluorescent(m_picture, grey != 0, state.FluorescentPanelFlag);
            break;
        default:
            break;
        }
    }
    // The panel is stored even without a picture, ready for one loaded later.
    panel = std::uint8_t(newPanel);
}

void CGImg::ApplyAlpha(int percent)
{
    // The product is taken in 64 bits so that large sides cannot overflow before the comparison.
    if (!m_picture.isValid() || qint64(m_picture.width()) * m_picture.height() > CxxImage::MaxPixels)
        return;
    if (m_alphaMap.isNull())
        return;
    // The map follows the picture's rotation and flips.
    QImage map = m_alphaMap;
    if (rotation % 360 != 0)
        map = map.transformed(QTransform().rotate(rotation), Qt::FastTransformation);
    // Rotation comes before the flips, in the same order as for the pixels; reversed, a quarter
    // turn with one flip would misplace the transparency.
    map = map.mirrored(flipX != 0, flipY != 0);
    // A map of another size cannot be matched to the pixels, so the existing alpha stays.
    if (map.size() != QSize(m_picture.width(), m_picture.height()))
        return;
    // Opacity acts on panel 1 alone; other panels keep the picture's own transparency in full.
    const int p = panel == 1 ? percent : 100;
    // Every pixel's alpha is set, row by row: a call a pixel took a photo's preview a
    // good part of its time.
    QImage alpha(map.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < map.height(); ++y) {
        const uchar *line = map.constScanLine(y);
        uchar *out = alpha.scanLine(y);
        // This is the map value times the percentage: 255 at 50 gives 127. A percentage above 100
        // is held at 255.
        for (int x = 0; x < map.width(); ++x)
            out[x] = uchar(std::clamp(line[x] * p * 255 / 25500, 0, 255));
    }
    m_picture.setAlphaChannel(alpha);
    // The black copy has its own size, so its alpha comes from a resampled copy and m_picture
    // stays at full size.
    if (panel == 2 && m_black.isValid()) {
        CxxImage copy = m_picture;
        if (copy.resample(m_black.width(), m_black.height(), true))
            m_black.setAlphaChannel(copy.alphaChannel());
    }
}
