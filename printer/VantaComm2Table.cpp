#include "VantaComm2Table.h"

#include "SdkModule.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"

VantaComm2Table::~VantaComm2Table()
{
    Unload();
}

int VantaComm2Table::Load(const QString &path)
{
    void *module = SdkModule::load(path);
    if (module && module == m_hModule) {
        // The same library again: drop the extra reference and bind afresh.
        SdkModule::free(module);
    } else {
        // Another library, or none: the earlier one goes with its device.
        Unload();
        m_hModule = module;
    }
    if (!m_hModule)
        return 0;

    QString missingList;
    bool requiredMissing = false;
    forEachSlot([&](auto &slot, const char *exportName, const char *memberName, unsigned flags) {
        if (!exportName)
            return;
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(SdkModule::resolve(m_hModule, exportName));
        if (slot || (flags & SdkOptional))
            return;
        requiredMissing = true;
        if (!(flags & SdkNeverListed))
            missingList += QString::fromLatin1(memberName) + u'\n';
    });

    if (!missingList.isEmpty()) {
        Utils::WriteLog(u"VantaComm2Table::Load", u"missing functions in %s :: %s", path,
                        QString(missingList).replace(u'\n', u' '));
        Prompts::show(PromptKind::Error, QString(),
                      {QStringLiteral("Below is missing dll functions ...\n") + missingList});
    }
    if (requiredMissing) {
        Unload();
        return 0;
    }
    return 1;
}

void VantaComm2Table::Unload()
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
