/*
 * Loads the VantaComm60 library and binds its slots in two passes, with the outcome judged in the
 * second. Missing exports go only to the debug log, and a missing required one frees the library
 * and makes Load return 0.
 */
#include "VantaComm60Table.h"

#include "SdkModule.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPrinterSdk, "kalvio.printersdk", QtInfoMsg)
}

VantaComm60Table::~VantaComm60Table()
{
    Unload();
}

int VantaComm60Table::Load(const QString &path)
{
    if (!takeLibrary(path))
        return 0;

    // First pass: every slot but the two bound only in the second.
    forEachSlot([&](auto &slot, const char *exportName, const char *, unsigned flags) {
        if (flags & SdkSecondPassOnly)
            return;
        bind(slot, exportName);
        qCDebug(lcPrinterSdk, "dll func %s pointer : %p", exportName, reinterpret_cast<void *>(slot));
    });
    bool requiredMissing = false;
    forEachSlot([&](auto &slot, const char *exportName, const char *, unsigned flags) {
        // Binds all slots again, now with those the first pass skipped; only here does a null slot
        // count as missing.
        bind(slot, exportName);
        if (slot)
            return;
        qCDebug(lcPrinterSdk, "dll func %s NOT FOUND!!!", exportName);
        if (!(flags & SdkOptional))
            requiredMissing = true;
    });
    if (requiredMissing) {
        Unload();
        return 0;
    }
    return 1;
}
