#pragma once

// The application object: the start-up in its fixed order (crash recorder, splash,
// profile and recent files, main frame, update offer, start banner, saved placement,
// command line, template wizard), the application's own commands (About, icon
// credits) and the end of the process.

#include "FrameParts.h"

#include "foundation/commands/CommandRouter.h"
#include "shell/core/RecentFileList.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <memory>

class CMainFrame;
class LoadingDlg;

class CDApp : public QObject
{
    Q_OBJECT

public:
    // The design-file version of this program; documents copy and compare it.
    static constexpr std::uint8_t VersionMajor = 1;
    static constexpr std::uint8_t VersionMinor = 0;
    static constexpr std::uint16_t VersionRevision = 31;

    explicit CDApp(const FrameParts &parts, QObject *parent = nullptr);
    ~CDApp() override;

    // The one application object, while it exists.
    static CDApp *instance();

    // Runs start-up with the command-line arguments (without the program name);
    // false ends the program.
    bool InitInstance(const QStringList &arguments);
    // Saves the recent-file list and removes the crash recorder; returns 0.
    int ExitInstance();

    CMainFrame *mainFrame() const { return m_frame.get(); }
    // Start-up has run to its end: the frame stands with its first design or project.
    bool started() const { return m_started; }
    const CommandMap &commands() const { return m_commands; }
    RecentFileList &recentFiles() { return m_recentFiles; }

    // The first project of the recent-file list at start-up; the project life cycle
    // sets it after every opening.
    const QString &lastProjectPath() const { return m_lastProjectPath; }
    void setLastProjectPath(const QString &path) { m_lastProjectPath = path; }

    // Progress the splash reached before it closed (0 when it never ran).
    int splashProgress() const { return m_splashProgress; }

    // An invalid-argument exception that left an event handler: logged whatever the
    // log switch and shown, naming the throwing function and the running command.
    static void ProcessWndProcException(const QString &errorText);

    void OnAppAbout();
    void OnIconCredits();

private:
    void writeStartBanner();
    void stopSplash();

    FrameParts m_parts;
    CommandMap m_commands;
    RecentFileList m_recentFiles;
    QString m_lastProjectPath;
    std::unique_ptr<LoadingDlg> m_splash;
    std::unique_ptr<CMainFrame> m_frame;
    int m_splashProgress = 0;
    bool m_started = false;
};
