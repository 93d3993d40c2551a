/*
 * Loads the VantaComm2 library and binds its table slots in one pass. A missing required export
 * makes Load log and show the listed names, free the library and return 0, so the table is either
 * fully usable or empty.
 */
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
    if (!takeLibrary(path))
        return 0;

    QString missingList;
    bool requiredMissing = false;
    forEachSlot([&](auto &slot, const char *exportName, const char *memberName, unsigned flags) {
        if (!exportName)
            return;
        bind(slot, exportName);
        // An optional slot may stay null; call() then returns -1 for it.
        if (slot || (flags & SdkOptional))
            return;
        // Set even for exports kept off the list, so Load can fail without a box.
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
