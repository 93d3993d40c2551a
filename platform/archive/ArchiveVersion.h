#pragma once

// A stored file version: major, minor, build, compared field by field in that order.
// The archive carries the version of the file it reads or writes so that each stored
// record can choose its layout without reaching for process-wide state.

#include <compare>
#include <cstdint>

struct ArchiveVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint16_t build = 0;

    friend constexpr auto operator<=>(const ArchiveVersion &, const ArchiveVersion &) = default;
    friend constexpr bool operator==(const ArchiveVersion &, const ArchiveVersion &) = default;
};

constexpr ArchiveVersion makeVersion(int major, int minor, int build)
{
    return ArchiveVersion{std::uint8_t(major), std::uint8_t(minor), std::uint16_t(build)};
}
