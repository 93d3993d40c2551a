#pragma once

// Puts a record's image settings onto the SDK's unit record of its image field: the
// offsets, brightness and contrast are added to the design's, the rest replace them,
// and the zoom scales the design's scale. Values that would not fit their field are
// held at its limits.

#include "database/ImageEditSettings.h"

#include "simulators/printersdk/SdkTypes.h"

#include <QString>

namespace ImageUnitSettings {

// The defaults a settings text is read against: all 0, the zoom 10000, and the
// alignment and zoom method the unit already has.
ImageEditSettings defaultsFor(const SdkImageUnit &unit);
// True when the rotation turns the image a quarter (the SDK then sizes it anew).
bool turnsAQuarter(const ImageEditSettings &settings);
// Applies the values; base is the scale the zoom multiplies (the unit's own, or that of
// its turned copy).
void apply(SdkImageUnit &unit, const ImageEditSettings &settings, int32_t base);

// The image field a configuration field names: its name without the "_CONFIG"
// suffix (an image field's own name may hold "_"). Empty when it has no suffix.
QString imageFieldOf(const QString &configName);

} // namespace ImageUnitSettings
