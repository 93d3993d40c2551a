#pragma once

// Loading a shared module by absolute path, finding its exports and freeing it: what
// the program asked of the system's library loader. A bare or relative name is
// refused, so the module the program folder holds is the one that runs.

#include <QString>

namespace LoadableModule {

struct Loaded
{
    void *handle = nullptr; // nullptr when the load failed
    QString error;          // the system's reason when it failed
};

Loaded load(const QString &absolutePath);
// The export's address, or nullptr when the module has no such export.
void *resolve(void *handle, const char *exportName);
void free(void *handle);

} // namespace LoadableModule
