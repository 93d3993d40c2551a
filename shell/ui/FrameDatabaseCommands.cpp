/*
 * Connects the frame's command ids to the database workspace commands and serves as the port
 * through which those commands reach the grid, ribbon, previews and desktop. A command enters
 * through the map filled by registerCommands and goes to m_commands, which calls back into the
 * overrides here. The two dialogs for managing the database and connecting fields are run
 * directly. The view is asked for through m_view at each use, since it may not exist.
 */
#include "FrameDatabaseCommands.h"

#include "CMainFrame.h"
#include "FrameCardPreview.h"

#include "database/CVantaDB.h"
#include "database/ui/CConnectFieldDlg.h"
#include "database/ui/CManageDBDlg.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/commands/CommandRouter.h"
#include "shell/core/ShellIds.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QUrl>

using Commands = DatabaseWorkspaceCommands;

// m_commands receives this object before m_dialogRunner and m_opener are constructed, so its
// constructor must not call back into them.
FrameDatabaseCommands::FrameDatabaseCommands(CMainFrame &frame, FrameCardPreview &previews,
                                             std::function<CVantaDBView *()> view)
    : m_frame(frame), m_previews(previews), m_view(std::move(view)), m_commands(theVantaDB, *this),
      m_opener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

void FrameDatabaseCommands::registerCommands(CommandMap &commands)
{
    // The handlers capture this, so this object must outlive their use in the map.
    commands.add(ID_MANAGE_DATABASE, [this] { OnManageDatabase(); });
    commands.add(ID_CONNECT_FIELD, [this] { OnConnectField(); });
    commands.add(Commands::ID_UNAVAILABLE, [] { Commands::OnUnavailable(); });
    commands.add(Commands::ID_CLOSE_DATABASE, [this] { m_commands.OnCloseDatabase(); });
    commands.add(Commands::ID_SET_PRINTED_MARK, [this] { m_commands.OnPrintedMark(1); });
    commands.add(Commands::ID_CLEAR_PRINTED_MARK, [this] { m_commands.OnPrintedMark(0); });
    // filter is captured by value, so each of the three commands keeps its own number after the
    // loop moves on.
    for (int filter = 0; filter <= 2; ++filter)
        commands.add(Commands::filterCommandOf(filter), [this, filter] { m_commands.OnRecordFilter(filter); });
    commands.add(Commands::ID_DELETE_CARD, [this] { m_commands.OnDeleteCard(); });
    commands.add(Commands::ID_PRINT_HISTORY, [this] { m_commands.OnPrintHistory(QDate::currentDate()); });
}

void FrameDatabaseCommands::run(QDialog &dialog)
{
    if (m_dialogRunner)
        m_dialogRunner(dialog);
    else
        dialog.exec();
}

void FrameDatabaseCommands::OnManageDatabase()
{
    CManageDBDlg dialog(theVantaDB, &m_frame);
    run(dialog);
}

void FrameDatabaseCommands::OnConnectField()
{
    CConnectFieldDlg dialog(theVantaDB, &m_frame);
    run(dialog);
    // The combos are refilled however the dialog ended.
    if (CVantaDBView *view = m_view())
        view->page().InitFilterCombos();
}

int FrameDatabaseCommands::currentGridRow() const
{
    const CVantaDBView *view = m_view();
    // Row 0 stands for having no view.
    return view ? view->page().grid().row() : 0;
}

void FrameDatabaseCommands::setRibbonState(int state)
{
    m_frame.SetRibbonState(state);
}

void FrameDatabaseCommands::updateRecordFilterChecks()
{
    m_frame.UpdateRecordFilterChecks();
}

void FrameDatabaseCommands::loadPreviewPage(int page)
{
    m_previews.LoadPreviewImage(page);
}

void FrameDatabaseCommands::loadAllPreview()
{
    m_previews.LoadAllPreview();
}

void FrameDatabaseCommands::showRecord(int row)
{
    // Posted rather than sent: this returns before the record is shown, and Qt's event queue owns
    // and deletes the message.
    QCoreApplication::postEvent(&m_frame, new WindowMessage(ShellIds::UM_SHOWRECORD, WPARAM(row), 0));
}

bool FrameDatabaseCommands::openWithShell(const QString &path)
{
    return m_opener && m_opener(QUrl::fromLocalFile(path));
}

void FrameDatabaseCommands::closeCardDatabase(CVantaDB &database)
{
    // What waits behind a mark commit under way is held for the next open, not waited out.
    if (PrintManagerHost *printing = m_frame.printManager())
        printing->cardDatabaseClosing();
    // The life cycle closes the database when the frame has one; otherwise the port's base
    // implementation does.
    if (ProjectLifeCycle *projects = m_frame.projectLifeCycle())
        projects->closeCardDatabase();
    else
        DatabaseWorkspacePort::closeCardDatabase(database);
}
