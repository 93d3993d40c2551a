#pragma once

// The frame's commands of the database workspace in the running program: database
// management (1070), field connection (1415), 1414, disconnect (1072), printed marks
// (1173, 1174), the record filter (1170-1172) with its check marks, delete (1167, also
// the record grid's popup) and the print history (1052). The decisions are the
// workspace commands'; this side reaches the record grid, the ribbon, the previews and
// the desktop's opener.

#include "shell/workspace/DatabaseWorkspaceCommands.h"

#include <QPointer>

#include <functional>

class CMainFrame;
class CommandMap;
class CVantaDBView;
class FrameCardPreview;
class QDialog;
class QUrl;

class FrameDatabaseCommands : public DatabaseWorkspacePort
{
public:
    static constexpr int ID_MANAGE_DATABASE = 1070;
    static constexpr int ID_CONNECT_FIELD = 1415;

    FrameDatabaseCommands(CMainFrame &frame, FrameCardPreview &previews, std::function<CVantaDBView *()> view);

    void registerCommands(CommandMap &commands);
    DatabaseWorkspaceCommands &commands() { return m_commands; }

    // Tests: the dialogs and the desktop's opener are seen instead of run.
    void setDialogRunner(std::function<void(QDialog &)> runner) { m_dialogRunner = std::move(runner); }
    void setShellOpener(std::function<bool(const QUrl &)> opener) { m_opener = std::move(opener); }

    // DatabaseWorkspacePort
    int currentGridRow() const override;
    void setRibbonState(int state) override;
    void updateRecordFilterChecks() override;
    void loadPreviewPage(int page) override;
    void loadAllPreview() override;
    void showRecord(int row) override;
    bool openWithShell(const QString &path) override;
    void closeCardDatabase(CVantaDB &database) override;

private:
    void run(QDialog &dialog);
    void OnManageDatabase();
    void OnConnectField();

    CMainFrame &m_frame;
    FrameCardPreview &m_previews;
    std::function<CVantaDBView *()> m_view;
    DatabaseWorkspaceCommands m_commands;
    std::function<void(QDialog &)> m_dialogRunner;
    std::function<bool(const QUrl &)> m_opener;
};
