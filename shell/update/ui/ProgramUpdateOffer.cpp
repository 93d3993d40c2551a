/*
 * Runs the start-up update check in steps, from the cheapest test to the dialog. Each step that
 * finds no reason to offer an update returns true, which lets the program go on. False comes from
 * a rejected dialog or a started installer.
 */
#include "ProgramUpdateOffer.h"

#include "CUpdateDlg.h"

#include "shell/update/UpdateVersion.h"

#include "foundation/FileVersionInfo.h"
#include "foundation/ProgramLog.h"
#include "foundation/SystemUtils.h"

#include <QNetworkInformation>

namespace {

// Only a backend that knows the answer may say there is no connection.
bool knownToBeOffline()
{
    // Without a loadable backend the state is unknown, and the check goes on to try the server.
    if (!QNetworkInformation::instance() && !QNetworkInformation::load(QNetworkInformation::Feature::Reachability))
        return false;
    const QNetworkInformation *information = QNetworkInformation::instance();
    return information && information->reachability() == QNetworkInformation::Reachability::Disconnected;
}

} // namespace

bool ProgramUpdateOffer::offerAtStartup()
{
    if (knownToBeOffline()) {
        Utils::WriteLog(u"AutoUpdate::GetUpdateVersion", u"no network connection");
        return true;
    }
    AutoUpdate update(m_settings ? *m_settings : UpdateSettings::program());
    if (!update.CanConnectToUrl())
        return true;
    Utils::WriteLog(u"AutoUpdate::GetUpdateVersion", u"Check Latest Version");
    update.currentVersion = m_currentForTests;
    // Must be filled before the comparison: an empty text does not parse and would never count as
    // older.
    if (update.currentVersion.isEmpty())
        update.currentVersion = UpdateVersionText(Utils::GetModuleVersionInfo().fileVersion);
    update.latestVersion = update.IsUrlAccessible();
    if (update.latestVersion.isEmpty() || !IsNewerVersion(update.latestVersion, update.currentVersion))
        return true;
    // The dialog keeps a reference to update, which is declared first and so outlives it.
    CUpdateDlg dialog(update);
    const int result = m_runner ? m_runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    // A started installer ends the program (nothing is open yet).
    return !dialog.installerStarted();
}
