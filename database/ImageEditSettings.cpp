/*
 * Converts a picture's placement settings between the struct and their semicolon-joined text.
 * parse and format walk the same ordered list of field pointers, so both agree on what each
 * position means. parse starts from the defaults and overwrites them piece by piece through
 * decimalOf, which returns a number for whatever text it gets.
 */
#include "ImageEditSettings.h"

#include <QList>

#include <array>
#include <limits>

namespace {

// The ten text fields in text order.
std::array<std::int32_t *, ImageSettingsText::kFieldCount> fieldsOf(ImageEditSettings &s)
{
    // The order here is the order in the stored text: moving an entry would misread texts already
    // saved.
    return {&s.brightness, &s.contrast, &s.rotation, &s.zoom, &s.alignment,
            &s.offsetX, &s.offsetY, &s.zoomMethod, &s.autoPortrait, &s.autoEffect};
}

} // namespace

namespace ImageSettingsText {

std::int32_t decimalOf(QStringView piece)
{
    qsizetype i = 0;
    while (i < piece.size() && (piece[i] == u' ' || piece[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'-' || piece[i] == u'+'))
        negative = piece[i++] == u'-';
    std::int64_t value = 0;
    for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
        value = value * 10 + (piece[i].unicode() - u'0');
        // Capped one above the maximum, so a long run of digits cannot overflow and -2147483648
        // can still be reached.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            value = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}

QString columnOf(const QString &fieldName)
{
    return fieldName + QStringLiteral("_CONFIG");
}

ImageEditSettings parse(QStringView text, const ImageEditSettings &defaults)
{
    ImageEditSettings settings = defaults;
    // Splitting an empty text gives one empty piece, which would set brightness to 0 over its
    // default.
    if (!text.isEmpty()) {
        const auto fields = fieldsOf(settings);
        int index = 0;
        // "5;;90" gives brightness 5, contrast 0 (an empty piece is not a missing one) and
        // rotation 90; the rest keep their defaults.
        for (QStringView piece : text.split(u';')) {
            if (index >= kFieldCount)
                break;
            *fields[std::size_t(index++)] = decimalOf(piece);
        }
    }
    if (settings.zoom == 0)
        settings.zoom = kNeutralZoom;
    return settings;
}

QString format(const ImageEditSettings &settings)
{
    ImageEditSettings copy = settings;
    QString text;
    for (const std::int32_t *field : fieldsOf(copy)) {
        if (!text.isEmpty())
            text += u';';
        text += QString::number(*field);
    }
    return text;
}

} // namespace ImageSettingsText
