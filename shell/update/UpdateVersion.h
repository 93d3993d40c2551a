#pragma once

// Version texts of the update server: "v" and four decimal numbers separated by dots,
// read strictly. A text of any other form is never newer and never enters an address.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

using UpdateVersionNumbers = std::array<int, 4>;

// The four numbers of "v1.2.10.0" (the line end trimmed); none for any other form.
std::optional<UpdateVersionNumbers> ParseUpdateVersion(const QString &text);
// "v%d.%d.%d.%d".
QString UpdateVersionText(const std::uint16_t numbers[4]);
// The latest is newer when the first number that differs is larger; a malformed text
// on either side is not newer.
bool IsNewerVersion(const QString &latest, const QString &current);
