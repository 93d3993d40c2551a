#pragma once

// The picture element: the bytes of one picture file as loaded, and the settings that
// say how the picture is zoomed, placed, rotated, mirrored, adjusted and clipped in
// the element's frame. Every change is recorded as pending and applied in one pass;
// changes that alter the pixels start from a fresh decode of the stored bytes.
// Loading and processing live in CGImgProcessing.cpp, the setters in CGImgEditing.cpp,
// drawing in CGImgDraw.cpp.

#include "CGRRect.h"
#include "ImagePending.h"
#include "ImagePlacement.h"
#include "FaceFinder.h"
#include "PanelConversion.h"

#include "platform/imagekit/CxxImage.h"

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include <optional>

struct _tagGImgProp {
    std::int32_t pixelWidth = 0; // of the working picture after load, resample and rotation
    std::int32_t pixelHeight = 0;
    std::int32_t scaleX = 10000; // 1/10000
    std::int32_t scaleY = 10000;
    std::int16_t contrast = 0;
    std::int16_t brightness = 0;
    std::int32_t grey = 0;
    std::int32_t findPortrait = 0;
    std::int32_t autoEffect = 0;
    std::uint16_t alignment = 0x11; // low nibble horizontal, high nibble vertical; 0x34 free
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::uint8_t zoomMethod = 0; // 0 fit width, 1 fit height, 2 stretch, 3 user
    std::uint8_t opacity = 100;
    std::int32_t reservedA = 16777215;
    std::int32_t reservedB = 0;
    std::int32_t background = 0;
    std::int32_t fieldId = -1;
    QString fileName; // name and extension, at most 259 units; its length is stored
    QByteArray raw;   // the picture file as loaded; its size is the stored raw length
};

class CGImg : public CGRRect, public _tagGImgProp
{
public:
    static constexpr int MaxFileNameLength = 259;
    static constexpr qint64 MaxRawLength = 31457280; // 30 MiB
    // The image part of a clipboard record without the name's units and the raw bytes.
    static constexpr int RecordFixedSize = RecordBaseSize + 77;

    CGImg() { kindTag = KindTag::Image; }

    // Any panel; the picture is processed again for it.
    int SetPanel(int newPanel) override;
    int SaveToRecord(std::uint8_t *buffer, int capacity) const override;
    void Draw(QPainter &painter, const DesignState &state) const override;
    void Serialize(Archive &ar, DesignState &state) override;
    // The base block, flips, corner radius and every image setting, the picture's
    // bytes shared, the working picture not.
    void CopyImgProps(const CGImg &source);

    void setFileName(const QString &name);
    // Forgets the picture: no bytes, no pixels.
    void dropPicture();

    // Re-applies every setting from the stored bytes (nothing without them).
    void Reprocess();
    int HitTest(int px, int py) const override;
    void UpdateFromField(const DesignState &state) override;
    void OnFlip(bool mirror, bool flip, bool apply) override;
    void SetBounds(int left, int top, int right, int bottom, bool apply) override;
    using CGBase::SetBounds;

    // Loading. An empty path clears the picture and succeeds.
    bool LoadFile(const QString &path);
    // Decodes a copy of the bytes; the caller reprocesses.
    bool LoadFromMemory(const QByteArray &bytes);
    static int GetImageTypeFromExt(const QString &path);
    // Why the last load failed.
    QString lastError() const { return m_lastError; }

    // Records a change (ImagePropType); for Zoom the value is the method and the two
    // scales follow. With apply the picture is processed.
    void SetImageProperty(int type, int value, int scaleXValue, int scaleYValue, bool apply);
    void SetColorEffect(int value, bool apply);
    void SetContrastBrightness(int newBrightness, int newContrast, bool apply);
    void SetRotation(int value, bool apply);
    void SetZoom(int method, int newScaleX, int newScaleY, bool apply);
    void SetAutoEffect(int flag, bool apply);
    void SetFindPortrait(int flag, bool apply);
    void SetMirrorX(int flag);
    void SetMirrorY(int flag);
    void RotateBy(int angle, bool apply);
    // Applies the pending changes in their fixed order; the panel rules read the given
    // design's flags and printer settings (the current design without one).
    void ProcessImage();
    void ProcessImage(const DesignState &state);
    void ApplyAlpha(int percent);
    void BuildAlphaMap();
    void FitPortrait(int find, int correct);
    QPoint ComputeZoomScale(int method, int givenX, int givenY) const;

    QSize GetPictureSize() const;
    // Relative to the frame's corner.
    QRect GetPictureRect() const;
    void SetPictureOrigin(int px, int py);
    void MovePictureTo(int px, int py) { SetPictureOrigin(px, py); }
    void MovePictureBy(int dx, int dy);

    bool hasPicture() const { return m_picture.isValid(); }
    const CxxImage &picture() const { return m_picture; }
    const CxxImage &blackCopy() const { return m_black; }
    const ImagePending &pending() const { return m_pending; }
    int appliedFlags() const { return m_applied; }
    // Tests give the dither a fixed noise source.
    void setRandomSource(PanelConversion::RandomSource source) { m_random = std::move(source); }

    // Full path of the last file loaded from disk; empty after a load from memory.
    QString sourcePath;

private:
    void freePicture();
    bool decodeBytes(const QByteArray &bytes, ImageFileType type);
    // The picture of the bytes as the element starts from it, decoded or the one kept.
    std::optional<CxxImage> decodedPicture(const QByteArray &bytes, ImageFileType type);
    void adoptDecoded(const CxxImage &decoded);
    bool redecode();
    void requestReload();
    void applyPanel(int newPanel, const DesignState &state);
    void placeFace(const FaceRect &face);
    void drawPicture(QPainter &painter, const DesignState &state);
    ImagePlacement placement() const;

    // The last bytes decoded and their picture before any processing. A processing pass
    // starts again from the stored bytes, and loading a record's photo runs several
    // passes over the same bytes: decoding it each time took most of a card's preview.
    // The picture shares its pixels with m_picture until a pass changes them.
    struct DecodedBytes
    {
        QByteArray bytes;
        ImageFileType type = ImageFileType::Unknown;
        bool reduced = false;
        CxxImage picture;
    };
    DecodedBytes m_decoded;
    CxxImage m_picture;
    CxxImage m_black; // the black panel's copy at the displayed size
    QPainterPath m_clip; // card units, for hit testing
    QImage m_alphaMap; // one byte per pixel of the loaded picture
    ImagePending m_pending;
    int m_applied = 0;
    ImageSavedZoom m_savedZoom;
    QRect m_cropShown;
    bool m_hasCrop = false;
    QByteArray m_backup; // rows handed to the face library's corrections
    QString m_lastError;
    PanelConversion::RandomSource m_random;
};
