#pragma once

// The laser engraving module of a simulated VANTA-60 whose name holds "Laser": its
// serial number, setup version, position, galvo and power records, current and
// default, as the library's device parameter items reach them.
//
// Items: 0 serial (4 ints), 99/199 version (1), 100/200 position (4), 70/170 galvo
// (11), 110/210 power table (17, or 1 for its DPI alone), and 111-126 the single slots
// of the current power table. The defaults (1xx/2xx) are read-only. A 0 written to
// item 99 ends a set-up and keeps the version.

#include "SdkTypes.h"

#include <QString>

#include <array>
#include <cstdint>

class IniFile;
#include <QStringList>

struct SimLaserModule
{
    std::array<int32_t, 4> serial{};
    int32_t version = 2;
    std::array<int32_t, 4> position{};
    std::array<int32_t, 11> galvo{};
    std::array<int32_t, 17> power{};
    int32_t defaultVersion = 2;
    std::array<int32_t, 4> defaultPosition{};
    std::array<int32_t, 11> defaultGalvo{};
    std::array<int32_t, 17> defaultPower{};

    // Start values from the device file's Laser* keys (SimDeviceFile.h); the module's
    // factory values where a key is missing. The defaults start as the current values.
    static SimLaserModule read(const IniFile &file, const QString &section, QStringList &warnings);

    // VA_F_INVALIDPARAM for an unknown item or a count that does not fit.
    SdkResult get(int32_t item, int32_t *values, int32_t count) const;
    // As get; details gets the journal's words for the write.
    SdkResult set(int32_t item, const int32_t *values, int32_t count, QString &details);
};
