/*
 * Registers each command as a pair: a handler that changes a stored option and an update handler
 * that derives the check mark or enabled state from storage. Nothing is remembered in the
 * handlers, so a check mark also follows changes made elsewhere. The options live in different
 * places: the registry options, the current design, the device manager and the settings file. Only
 * the text drawing and flip commands repaint the view.
 */
#include "ViewOptionCommands.h"

#include "document/DesignState.h"
#include "printer/CDocDevManager.h"
#include "foundation/commands/CommandRouter.h"
#include "foundation/settings/RegistryOptions.h"

#include "foundation/SettingsFile.h"
#include "foundation/controls/ManualPath.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace ViewOptionCommands {

namespace {

// Empty until setUrlOpener() fills it, in which case the manual goes to the desktop's handler.
std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

struct StartupSwitch
{
    int id;
    Utils::SettingKey key;
};
constexpr StartupSwitch kSwitches[] = {{AutoStart, Utils::SettingKey::TemplateAutoStart},
                                       {AutoUpdate, Utils::SettingKey::UpdateAuto}};

} // namespace

int toggledTextOption(int option, int mode)
{
    // With option 0x14, mode 4 matches the low four bits and leaves 0x10, while mode 5 does not
    // match and gives plain 5, dropping the higher bits.
    return (option & 0xF) == mode ? (option & ~0xF) : mode;
}

QString toggledSwitch(const QString &value)
{
    // The comparison is case-sensitive, so "no" also becomes "NO".
    return value == u"NO" ? QStringLiteral("YES") : QStringLiteral("NO");
}

void setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    urlOpener() = std::move(opener);
}

void add(CommandMap &map, std::function<void()> repaint)
{
    // Looks the options up on every call, so the handlers that copy this lambda hold no reference
    // of their own.
    const auto options = [] () -> EditingOptions & { return RegistryOptions::instance().options(); };
    map.add(BarcodeSizeByFrame, [options] { options().barcodeSizeByFrame = options().barcodeSizeByFrame ? 0 : 1; },
            [options](CommandState &s) { s.checked = options().barcodeSizeByFrame != 0; });
    // Both modes share the low four bits, so at most one of the two is checked at a time.
    for (const int mode : {4, 5}) {
        map.add(mode == 4 ? TextInFrame : TextWrap,
                [options, mode] { options().textOption = uint32_t(toggledTextOption(int(options().textOption), mode)); },
                [options, mode](CommandState &s) { s.checked = int(options().textOption & 0xF) == mode; });
    }
    map.add(DrawText, [repaint] {
        // The new value derives from the device manager's option, which also drives the check
        // mark, not from the design's copy.
        const int value = g_docDevManager.m_drawTextOption == 0 ? 1 : 0;
        // The design keeps it; the SDK devices draw text by it.
        DesignState::current().DrawTextOption = value;
        ApplySdkConfig42(value);
        repaint();
    }, [](CommandState &s) { s.checked = g_docDevManager.m_drawTextOption == 1; });
    map.add(Flip, [repaint] {
        // Fetched when the command runs, so it acts on the design that is current then.
        int &flip = DesignState::current().FlipOption;
        flip = flip ? 0 : 1;
        repaint();
    }, [](CommandState &s) { s.checked = DesignState::current().FlipOption != 0; });
    for (const StartupSwitch &sw : kSwitches) {
        map.add(sw.id, [sw] { Utils::WriteSetting(sw.key, toggledSwitch(Utils::GetSetting(sw.key))); },
                [sw](CommandState &s) { s.checked = Utils::GetSetting(sw.key) == u"YES"; });
    }
    map.add(Manual, [] {
        const QUrl url = QUrl::fromLocalFile(Utils::GetManualFilePath());
        // The path is worked out anew here and in the update handler, which disables the command
        // when no such file exists.
        if (urlOpener())
            urlOpener()(url);
        else
            QDesktopServices::openUrl(url);
    }, [](CommandState &s) { s.enabled = QFileInfo(Utils::GetManualFilePath()).isFile(); });
}

} // namespace ViewOptionCommands
