/*
 * Switches the user interface language while the program runs: a new pack is loaded and, only if
 * that works, replaces the current one and is carried through to the host's bars, field manager
 * and property pane. setLanguage drives the change, loadPack supplies the pack and sets the text
 * column, and release lets the last pack go.
 */
#include "LanguageSwitch.h"

#include "foundation/ProgramLog.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/LanguageTable.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"

namespace {

constexpr char16_t SwitchTag[] = u"CMainFrame::SetLanguage";
constexpr char16_t LoadTag[] = u"CMainFrame::LoadResource";

// The log shows handles as 32-bit numbers.
unsigned logHandle(const void *handle)
{
    return unsigned(reinterpret_cast<quintptr>(handle) & 0xFFFFFFFFu);
}

// The program's own texts are built in; the log names them by this marker's address.
const char OwnTexts = 0;

bool isRightToLeft(int command)
{
    // A command without a table row counts as left to right.
    const LanguageRow *row = LanguageTable::byCommand(command);
    return row && row->rightToLeft;
}

} // namespace

LanguageSwitch::LanguageSwitch(LanguageSwitchHost &host, QString programFolder)
    : m_host(host), m_programFolder(std::move(programFolder))
{}

LanguageSwitch::~LanguageSwitch()
{
    release();
}

bool LanguageSwitch::hasPack() const
{
    return m_pack != nullptr;
}

std::unique_ptr<LanguagePack> LanguageSwitch::loadPack(int command)
{
    // An empty path stands for a command that names no language. It becomes a failed status
    // without a load attempt, so both kinds of failure are logged and leave the same way.
    const QString path = LanguageTable::packPath(m_programFolder, command);
    auto pack = std::make_unique<LanguagePack>();
    const Status status = path.isEmpty() ? Status::failure(QStringLiteral("not a language command"))
                                         : pack->load(path);
    Utils::WriteLog(LoadTag, u"lang=%d | file=\"%s\" | dll_handle=0x%08X", command, path,
                    logHandle(pack->handle()));
    if (!status) {
        // The system's reason in place of its error number.
        Utils::WriteLog(LoadTag, u"dll load failed. error=%s", status.message());
        return nullptr;
    }
    // The text column follows only a pack that loaded, so texts and dialogs never
    // speak two languages.
    Utils::SetUiLanguageIndex(LanguageTable::byCommand(command)->textColumn);
    return pack;
}

bool LanguageSwitch::setLanguage(int command)
{
    Utils::WriteLog(SwitchTag, u"START");
    Utils::WriteLog(SwitchTag, u"m_hSelfresource = 0x%08X",
                    m_ownTextsSaved ? logHandle(&OwnTexts) : 0u);
    if (!m_ownTextsSaved) {
        Utils::WriteLog(SwitchTag, u"m_hSelfresource == NULL");
        m_ownTextsSaved = true;
    }

    // The new pack is held apart from m_pack until it has loaded; after a failure the current pack
    // and the host's language stay as they were.
    std::unique_ptr<LanguagePack> pack = loadPack(command);
    const bool loaded = pack != nullptr;
    if (!loaded) {
        Utils::WriteLog(SwitchTag, u"LoadResource() = NULL");
    } else {
        Utils::WriteLog(SwitchTag, u"m_hdllResouce = 0x%08X", logHandle(m_pack ? m_pack->handle() : nullptr));
        if (m_pack)
            Utils::WriteLog(SwitchTag, u"FreeResource(m_hdllResouce)");
        // The new pack's translation is installed before the old one goes, so no
        // moment shows the untranslated texts.
        m_pack = std::move(pack);

        if (!m_host.hasCommandBars()) {
            Utils::WriteLog(SwitchTag, u"GetCommandBars() = NULL");
        } else {
            // Painting is locked until all steps are done, so no half-changed window shows. The
            // old direction is read from the host, so it has to be checked before setLanguageId.
            // Between two left-to-right languages neither branch runs and the layout is left
            // alone.
            m_host.setPaintingLocked(true);
            if (isRightToLeft(command))
                m_host.setRightToLeft(true);
            else if (isRightToLeft(m_host.languageId()))
                m_host.setRightToLeft(false);

            Utils::WriteLog(SwitchTag, u"lang id = %d", command);
            m_host.setLanguageId(command);
            Utils::SetUiLanguageIndex(LanguageTable::byCommand(command)->textColumn);

            // The tables are loaded after the column is set and before the host refreshes, so the
            // refresh does not work from the previous language.
            Utils::LoadTextTables();
            m_host.refreshTexts();

            Utils::WriteLog(SwitchTag, u"CreateFieldDlg");
            m_host.reopenFieldManager();
            m_host.setPaintingLocked(false);
        }
        m_host.refreshPropertyPane();
    }

    // The options are written after a failed load too; only the return value tells the caller
    // which case it was.
    Utils::WriteLog(SwitchTag, u"WriteConfig() ");
    m_host.writeRegistryOptions();
    return loaded;
}

void LanguageSwitch::release()
{
    // Without a pack this does nothing, so an explicit call may be followed by the destructor's.
    if (m_pack) {
        m_pack->unload();
        m_pack.reset();
    }
}
