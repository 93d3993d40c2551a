#pragma once

// The current user's registry, kept in QSettings under the running program's
// organisation and application name ("Corvel", "VantaLumidesk"). The program's own
// profile sections ("Recent File List", "LastWindow") are top-level groups; a key path
// like "Software\Corvel\VantaLumidesk\Options" is the group "Options", and any other
// key path is a group of its own components. Groups need no creating: writing a value
// makes every missing component of its path.

#include <QSettings>
#include <QString>

class QThread;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace RegistryStore {

// The profile of the running program, to read. Every write goes through writeProfile or
// writeProfileLater; a reader that must see changes handed over calls finishWrites first.
std::unique_ptr<QSettings> profile();
// The change made on the profile and written while this copy holds the profile's write
// lock (ProfileWriteLock): no two copies write at once, and nothing a killed write left
// holds it. Written on the calling thread. False when it was not written (the reason
// logged): the change is kept and made with the next write, so it must hold what it
// writes by value.
bool writeProfile(const std::function<void(QSettings &)> &change);
// The same write for the window: handed to a writer thread of its own and written there,
// so the window never waits for another copy's lock or for the disk. Changes handed over
// while the writer waits for a lock are written with it.
void writeProfileLater(std::function<void(QSettings &)> change);
// Waits until every change handed over has been written (or kept, refused).
void finishWrites();
// The program's end: every change handed over is written, then the writer thread ends
// and is joined, so nothing of it runs or holds a lock after main returns. What a refused
// write kept has one more write, waiting for a lock as any write does; what is still
// refused then is logged as lost.
void stopWriter();
// Tests: called with the thread of each sync of the profile, just before it.
void setSyncHookForTests(std::function<void(QThread *syncing)> hook);
// The group of a key path (backslash-separated, under the current user).
QString groupOf(const QString &keyPath);

// A 32-bit value; nullopt when the key or value is missing or holds no number. Both
// readers see the changes handed over before.
std::optional<std::uint32_t> readDword(const QString &keyPath, const QString &name);
// A text value; nullopt when missing.
std::optional<QString> readString(const QString &keyPath, const QString &name);
// True when the value was stored.
bool writeDword(const QString &keyPath, const QString &name, std::uint32_t value);
bool writeString(const QString &keyPath, const QString &name, const QString &value);

} // namespace RegistryStore
