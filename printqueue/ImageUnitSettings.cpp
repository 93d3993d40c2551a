#include "ImageUnitSettings.h"

#include <algorithm>
#include <limits>

namespace ImageUnitSettings {

namespace {

template<typename Field>
Field held(int64_t value)
{
    return static_cast<Field>(std::clamp<int64_t>(value, std::numeric_limits<Field>::min(),
                                                  std::numeric_limits<Field>::max()));
}

constexpr int32_t kNeutralZoom = 10000;

} // namespace

ImageSettingsValues defaultsFor(const SdkImageUnit &unit)
{
    ImageSettingsValues values{};
    values[3] = kNeutralZoom;
    values[4] = unit.alignment;
    values[7] = unit.zoomMethod;
    return values;
}

bool turnsAQuarter(const ImageSettingsValues &values)
{
    return values[2] == 90 || values[2] == 270;
}

void apply(SdkImageUnit &unit, const ImageSettingsValues &values, int32_t base)
{
    unit.brightness = held<int16_t>(int64_t(unit.brightness) + values[0]);
    unit.contrast = held<int16_t>(int64_t(unit.contrast) + values[1]);
    unit.rotation = held<int32_t>(int64_t(unit.rotation) + values[2]);
    const int64_t zoom = values[3] == 0 ? kNeutralZoom : values[3];
    unit.alignment = held<uint16_t>(values[4]);
    unit.offsetX = held<int32_t>(int64_t(unit.offsetX) + values[5]);
    unit.offsetY = held<int32_t>(int64_t(unit.offsetY) + values[6]);
    unit.zoomMethod = held<uint8_t>(values[7]);
    unit.autoPortrait = values[8];
    unit.autoEffect = values[9];
    // base × zoom / 10000, rounded half away from zero, in 64 bits.
    const int64_t product = int64_t(base) * zoom;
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
