#pragma once

// Loading a printer SDK library and finding its exports. Libraries are loaded by
// absolute path only, so that the library the program folder holds is the one that
// runs; a bare or relative name is refused.

#include <QString>

namespace SdkModule {

// The loaded library, or nullptr (the reason goes to the program log).
void *load(const QString &absolutePath);
// The export's address, or nullptr when the library has no such export.
void *resolve(void *module, const char *exportName);
void free(void *module);

// The program folder's copy of a library: "VantaComm2.so", "VantaComm60.so".
QString programFolderPath(const QString &fileName);

} // namespace SdkModule
