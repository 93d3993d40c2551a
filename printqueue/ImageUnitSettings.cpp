/*
 * Carries one record's image settings over to the SDK unit of its image field. A field named with
 * the configuration suffix leads through imageFieldOf to that image field, defaultsFor supplies
 * the starting values from the unit, and apply merges the result into the same unit.
 */
#include "ImageUnitSettings.h"

#include "printqueue/ProtocolRecords.h"

#include <algorithm>
#include <limits>

namespace ImageUnitSettings {

namespace {

// The value arrives in 64 bits, so a sum past the field's range is held at its limit instead of
// wrapping: 32760 + 20 in an int16_t gives 32767.
template<typename Field>
Field held(int64_t value)
{
    return static_cast<Field>(std::clamp<int64_t>(value, std::numeric_limits<Field>::min(),
                                                  std::numeric_limits<Field>::max()));
}

constexpr int32_t kNeutralZoom = 10000;

} // namespace

ImageEditSettings defaultsFor(const SdkImageUnit &unit)
{
    ImageEditSettings settings;
    settings.zoom = kNeutralZoom;
    settings.alignment = unit.alignment;
    settings.zoomMethod = unit.zoomMethod;
    return settings;
}

bool turnsAQuarter(const ImageEditSettings &settings)
{
    return settings.rotation == 90 || settings.rotation == 270;
}

void apply(SdkImageUnit &unit, const ImageEditSettings &settings, int32_t base)
{
    unit.brightness = held<int16_t>(int64_t(unit.brightness) + settings.brightness);
    unit.contrast = held<int16_t>(int64_t(unit.contrast) + settings.contrast);
    unit.rotation = held<int32_t>(int64_t(unit.rotation) + settings.rotation);
    // Zero counts as the neutral zoom; multiplied as it stands it would scale the image to
    // nothing.
    const int64_t zoom = settings.zoom == 0 ? kNeutralZoom : settings.zoom;
    unit.alignment = held<uint16_t>(settings.alignment);
    unit.offsetX = held<int32_t>(int64_t(unit.offsetX) + settings.offsetX);
    unit.offsetY = held<int32_t>(int64_t(unit.offsetY) + settings.offsetY);
    unit.zoomMethod = held<uint8_t>(settings.zoomMethod);
    unit.autoPortrait = settings.autoPortrait;
    unit.autoEffect = settings.autoEffect;
    // base × zoom / 10000, rounded half away from zero, in 64 bits.
    const int64_t product = int64_t(base) * zoom;
    // Integer division drops the fraction, so half the divisor goes in first: base 333 at zoom
    // 5000 is 1665000, plus 5000 makes 1670000, which gives 167.
    const int64_t scaled = (product >= 0 ? product + kNeutralZoom / 2 : product - kNeutralZoom / 2) / kNeutralZoom;
    unit.scaleX = unit.scaleY = held<int32_t>(scaled);
}

QString imageFieldOf(const QString &configName)
{
    const QString suffix = QString::fromUtf16(ProtocolRecords::ConfigSuffix);
    if (!configName.endsWith(suffix) || configName.size() == suffix.size())
        return QString();
    return configName.left(configName.size() - suffix.size());
}

} // namespace ImageUnitSettings
