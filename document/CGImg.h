#pragma once

// The picture element: the bytes of one picture file as loaded, and the settings that
// say how the picture is zoomed, placed, rotated, mirrored, adjusted and clipped in
// the element's frame. This class holds, copies, exchanges and stores those settings;
// decoding and processing the picture belong to the image kit, which fills the hooks
// below (until then an element draws its outline and keeps its bytes untouched).

#include "CGRRect.h"

#include <QByteArray>
#include <QString>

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

    // Hook of the image kit: decode the stored bytes afresh and apply every setting.
    // Empty until the kit is part of the element.
    void Reprocess() {}

    // Full path of the last file loaded from disk; empty after a load from memory.
    QString sourcePath;
};
