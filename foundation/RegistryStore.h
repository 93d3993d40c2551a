#pragma once

// The current user's registry, kept in QSettings under the running program's
// organisation and application name ("Corvel", "VantaLumidesk"). The program's own
// profile sections ("Recent File List", "LastWindow") are top-level groups; a key path
// like "Software\Corvel\VantaLumidesk\Options" is the group "Options", and any other
// key path is a group of its own components. Groups need no creating: writing a value
// makes every missing component of its path.

#include <QSettings>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace RegistryStore {

// The profile of the running program.
std::unique_ptr<QSettings> profile();
// The group of a key path (backslash-separated, under the current user).
QString groupOf(const QString &keyPath);

// A 32-bit value; nullopt when the key or value is missing or holds no number.
std::optional<std::uint32_t> readDword(const QString &keyPath, const QString &name);
// A text value; nullopt when missing.
std::optional<QString> readString(const QString &keyPath, const QString &name);
// True when the value was stored.
bool writeDword(const QString &keyPath, const QString &name, std::uint32_t value);
bool writeString(const QString &keyPath, const QString &name, const QString &value);

} // namespace RegistryStore
