#pragma once

// One printer SDK library as the main frame binds and frees it: the binding table of
// VantaComm2 or VantaComm60, which the printer control supplies.

#include <QString>

class SdkLibraryBinding
{
public:
    virtual ~SdkLibraryBinding() = default;
    // Loads the library by its absolute path and binds its functions; true when bound.
    // The table reports missing functions itself.
    virtual bool load(const QString &libraryPath) = 0;
    virtual bool isLoaded() const = 0;
    // Closes the open device handle, if any (keeping the close result as the last
    // result), then frees the library. Nothing happens when it is not loaded.
    virtual void closeAndFree() = 0;
};
