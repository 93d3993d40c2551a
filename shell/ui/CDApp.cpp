#include "CDApp.h"
#include "FrameProjectCommands.h"

#include "CAboutDesignDlg.h"
#include "CLicenseDlg.h"
#include "CMainFrame.h"
#include "LoadingDlg.h"
#include "ProgramIcon.h"

#include "shell/core/ExceptionDiagnostics.h"
#include "shell/core/FirstChanceRecorder.h"
#include "shell/core/LastWindow.h"
#include "foundation/OffGuiThread.h"
#include "foundation/RegistryStore.h"
#include "shell/core/ShellIds.h"

#include "foundation/ProgramLog.h"
#include "foundation/SettingsFile.h"
#include "foundation/SystemUtils.h"

#include "BuildDate.h"

#include <QApplication>
#include <QSysInfo>

using namespace ShellIds;

namespace {
CDApp *g_theApp = nullptr;
}

CDApp::CDApp(const FrameParts &parts, QObject *parent) : QObject(parent), m_parts(parts)
{
    g_theApp = this;
    m_commands.add(ID_APP_ABOUT, [this] { OnAppAbout(); });
    m_commands.add(ID_ICON_CREDITS, [this] { OnIconCredits(); });
}

CDApp::~CDApp()
{
    m_frame.reset();
    m_splash.reset();
    if (g_theApp == this)
        g_theApp = nullptr;
}

CDApp *CDApp::instance()
{
    return g_theApp;
}

bool CDApp::InitInstance(const QStringList &arguments)
{
    if (!FirstChanceRecorder::isInstalled())
        FirstChanceRecorder::install();

    QApplication::setWindowIcon(ProgramIcon::icon());
    m_splash = std::make_unique<LoadingDlg>();
    m_splash->show();
    m_splash->pump();

    // Everything the start reads of the profile is read here, before the frame hands its
    // first write to the settings writer: a read later would wait for the toolkit's lock
    // on the file, which the writer holds all through its sync. The first project among
    // the recent files is the last one.
    SavedPlacement placement;
    {
        auto profile = RegistryStore::profile();
        m_recentFiles.read(*profile);
        placement = LastWindow::read(*profile);
    }
    m_lastProjectPath = m_recentFiles.lastProjectPath();
    m_splash->pump();

    m_frame = std::make_unique<CMainFrame>(m_parts);
    m_frame->setApplicationCommands(&m_commands);
    // The program's loop ends with its last window, also when something holds the
    // toolkit's own end back (its quit lock): one File → Exit ends the program. The toolkit
    // tells of the last window only while the loop runs.
    connect(qApp, &QGuiApplication::lastWindowClosed, this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    if (!m_frame->OnCreate()) {
        stopSplash();
        m_frame.reset();
        return false;
    }
    // After the frame has switched the log on as the settings ask: what the registration
    // wrote or skipped, and why, is logged.
    if (m_parts.registerFileTypes)
        m_parts.registerFileTypes();
    m_splash->pump();
    if (FrameProjectCommands *projects = m_frame->projectCommands()) {
        projects->setRecentFiles(&m_recentFiles);
        projects->setLastProjectPathSink([this](const QString &path) { m_lastProjectPath = path; });
    }
    m_frame->setWindowTitle(Utils::GetModuleVersionInfo().string(FileVersionInfo::ProductName));
    m_frame->router().route(ID_RESET_FONT_COLOUR);
    // Placed before it is first shown: a window manager takes the size of a new window
    // as given, where moving a shown, maximised one leaves it black or shrunk.
    m_frame->setSavedPlacement(placement);
    m_frame->showAtSavedPlacement();
    stopSplash();

    if (Utils::GetSetting(Utils::SettingKey::UpdateAuto) == u"YES" && !m_parts.update->offerAtStartup())
        return false;

    writeStartBanner();
    m_frame->setAcceptDrops(true);

    QString file;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(u'-')) {
            file = argument;
            break;
        }
    }
    if (!file.isEmpty()) {
        if (!m_parts.projects->openAtStart(file))
            return false;
    } else {
        m_parts.projects->newDesign();
        Utils::WriteLog(u"CMainFrame::CreateWizard", u"CreateWizard");
        if (Utils::GetSetting(Utils::SettingKey::TemplateAutoStart) == u"YES")
            m_frame->startAutoTemplateTimer();
    }
    m_started = true;
    return true;
}

void CDApp::stopSplash()
{
    if (!m_splash)
        return;
    m_splash->pump();
    m_splashProgress = m_splash->progress();
    m_splash->stop();
    m_splash.reset();
}

void CDApp::writeStartBanner()
{
    const FileVersionInfo version = Utils::GetModuleVersionInfo();
    QString buildDate = version.string(FileVersionInfo::SpecialBuild);
    if (buildDate.isEmpty())
        buildDate = QStringLiteral(KALVIO_BUILD_DATE);
    constexpr QStringView tag = u"CDApp::InitInstance";
    Utils::WriteLog(tag, u"################# VANTA LUMIDESK START #################");
    Utils::WriteLog(tag, u"%s Ver : %s", version.string(FileVersionInfo::ProductName),
                    version.string(FileVersionInfo::ProductVersion));
    Utils::WriteLog(tag, u"Build Date : %s", buildDate);
    Utils::WriteLog(tag, u"OS Type : %s", QSysInfo::currentCpuArchitecture());
}

int CDApp::ExitInstance()
{
    // The frame is destroyed first: it frees its libraries and services.
    m_frame.reset();
    // Written off the window thread with what the close handed over, and waited for: the
    // program ends only after the last settings write, with the writer's thread joined.
    RegistryStore::writeProfileLater([recent = m_recentFiles](QSettings &profile) { recent.write(profile); });
    RunOffGuiThread([] { RegistryStore::stopWriter(); });
    FirstChanceRecorder::uninstall();
    return 0;
}

void CDApp::ProcessWndProcException(const QString &errorText)
{
    int command = 0;
    if (g_theApp && g_theApp->m_frame)
        command = g_theApp->m_frame->router().takeInterruptedCommand();
    ExceptionDiagnostics::report(errorText, command);
}

void CDApp::OnAppAbout()
{
    CAboutDesignDlg dialog(m_frame.get());
    dialog.exec();
}

void CDApp::OnIconCredits()
{
    CLicenseDlg dialog(m_frame.get());
    dialog.exec();
}
