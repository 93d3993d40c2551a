#pragma once

// How one record's picture sits in its image element, relative to the design: the
// image settings text kept in the field's "_CONFIG" column, and its in-memory record.
// The text is ten decimal integers joined by ';' — brightness, contrast, rotation,
// zoom, alignment, offset x, offset y, zoom method, auto portrait, auto effect. The
// image edit dialog writes it; the record preview, the import and the print engine
// read it with the same parser.

#include <QString>
#include <QStringView>

#include <cstdint>

// The record the field pane hands to the image edit dialog, in its fixed order: two
// unused words, text fields 1 to 8, six words of the dialog's own state (the caller
// passes 0), text fields 9 and 10.
struct ImageEditSettings
{
    std::int32_t unused[2] = {0, 0};
    std::int32_t brightness = 0;
    std::int32_t contrast = 0;
    std::int32_t rotation = 0;     // 0, 90, 180 or 270, added to the design's
    std::int32_t zoom = 10000;     // of the design's scale, 1/10000
    std::int32_t alignment = 0;    // low nibble horizontal, next vertical; 0x34 dragged
    std::int32_t offsetX = 0;      // frame units, added to the design's offsets
    std::int32_t offsetY = 0;
    std::int32_t zoomMethod = 0;   // 0 fit width, 1 fit height, 2 stretch, 3 own scale
    std::int32_t dialogState[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t autoPortrait = 0;
    std::int32_t autoEffect = 0;

    bool operator==(const ImageEditSettings &other) const = default;
};

namespace ImageSettingsText {

constexpr int kFieldCount = 10;
constexpr std::int32_t kNeutralZoom = 10000;

// A plain decimal conversion: leading blanks and tabs, an optional sign, digits; 0
// without digits; saturated at the 32-bit limits.
std::int32_t decimalOf(QStringView piece);

// The companion column of an image field: its name followed by "_CONFIG".
QString columnOf(const QString &fieldName);

// Splits at ';' and reads each piece as a decimal integer (leading blanks and a sign
// allowed, reading stops at the first other character); a missing piece keeps the
// value of defaults, a zoom of 0 reads as 10000. The dialog state words keep defaults.
ImageEditSettings parse(QStringView text, const ImageEditSettings &defaults = {});
// "%d;%d;%d;%d;%d;%d;%d;%d;%d;%d", no blanks, no terminator.
QString format(const ImageEditSettings &settings);

} // namespace ImageSettingsText
