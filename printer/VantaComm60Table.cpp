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
    void *module = SdkModule::load(path);
    if (module && module == m_hModule) {
        // The same library again: drop the extra reference and bind afresh.
        SdkModule::free(module);
    } else {
        Unload();
        m_hModule = module;
    }
    if (!m_hModule)
        return 0;

    auto bind = [this](auto &slot, const char *exportName) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(SdkModule::resolve(m_hModule, exportName));
    };
    // First pass: every slot but the two bound only in the second.
    forEachSlot([&](auto &slot, const char *exportName, const char *, unsigned flags) {
        if (flags & SdkSecondPassOnly)
            return;
        bind(slot, exportName);
        qCDebug(lcPrinterSdk, "dll func %s pointer : %p", exportName, reinterpret_cast<void *>(slot));
    });
    bool requiredMissing = false;
    forEachSlot([&](auto &slot, const char *exportName, const char *, unsigned flags) {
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

void VantaComm60Table::Unload()
{
    if (!m_hModule)
        return;
    if (m_hDevice) {
        m_nLastResult = m_pfnCloseDevice ? m_pfnCloseDevice(m_hDevice) : -1;
        m_hDevice = 0;
    }
    SdkModule::free(m_hModule);
    m_hModule = nullptr;
    // The slots point into the freed library.
    forEachSlot([](auto &slot, const char *, const char *, unsigned) { slot = nullptr; });
}
