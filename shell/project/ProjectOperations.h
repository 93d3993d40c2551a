#pragma once

// The program's project life cycle: creating a project folder, opening a design alone
// or a project, checking the card database, finishing an opening, saving with or
// without asking, discarding changes by restoring the backup copies, turning a lone
// design into a project and closing. It works on the one database manager, the one
// design the design view shows and the device manager's open state; boxes go through
// the prompt service and the busy state is off again on every way out.

#include "ProjectLock.h"
#include "ProjectParts.h"

#include "shell/ui/FrameParts.h"

#include "foundation/Result.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class CVantaDB;
class DesignFileHost;
class DesignViewModel;

class ProjectOperations : public ProjectLifeCycle
{
public:
    ProjectOperations(CVantaDB &database, DesignViewModel &design, DesignFileHost &fileHost);
    ~ProjectOperations() override;
    ProjectOperations(const ProjectOperations &) = delete;
    ProjectOperations &operator=(const ProjectOperations &) = delete;

    // Not owned; nullptr while the frame does not exist.
    void setFrame(ProjectFrame *frame) { m_frame = frame; }
    ProjectFrame *frame() const { return m_frame; }
    void setParts(const ProjectParts &parts) { m_parts = parts; }
    const ProjectParts &parts() const { return m_parts; }
    DesignViewModel &design() const { return m_design; }
    CVantaDB &database() const { return m_db; }

    // ProjectLifeCycle
    void newDesign() override;
    bool openProject(const QString &path) override { return OpenProject(path) != 0; }
    bool openAtStart(const QString &path) override;
    bool prepareClose() override;
    void closeCardDatabase() override;
    bool operationRunning() const override { return m_running > 0; }
    void afterOperation(std::function<void()> call) override;

    // A new project's name and location checked and its folders made. The out flag
    // becomes 1 on every failure.
    bool CreateProjectFolder(const QString &name, const QString &location, int *errorFlag = nullptr);
    int OpenProject(const QString &path);
    int CheckDBFile(int *errorFlag = nullptr);
    bool AfterOpenProject();
    int CloseProject();
    int SaveProject();
    int SaveTempVDQ(int *errorFlag = nullptr);
    int SaveVDQ();

    // The New Project dialog's work after the folder was made: the import file or the
    // current design becomes the project's design, the project file is written and the
    // project opened. False leaves nothing open.
    bool FinishNewProject(const QString &importPath);

    // The ribbon's tab changed: a design tab saves a modified design and shows the
    // design workspace; a database tab makes a lone design a project or starts one,
    // saves, and shows the database workspace with fresh previews.
    void OnTabChanged(int tabId);
    static bool isDatabaseTab(int tabId);
    static bool isDesignTab(int tabId);

    // The backstage database page is about to show: with a project open, a modified
    // design is saved and the fields are read again. False refuses the page (the
    // operator was told why).
    bool PrepareDatabasePage();

    // Loads the design again from its file and makes the same side current.
    bool reloadDesign();
    // The project's design replaced by a copy of another design file, read first: a
    // damaged file changes nothing on disk.
    bool replaceDesign(const QString &path);

    // A print run with a card still to go refuses what would close or replace the
    // project (M0046, shown here): true when refused. The refusal is logged under the
    // refused command's tag.
    bool refusedWhilePrinting(QStringView logTag);
    // Nothing open and the design drawn on: M0045. OK keeps the drawing in a new project
    // (the New Project dialog); Cancel lets it go. False when it stays as it is: the
    // question was dismissed, or OK's project was not made. madeProject tells whether
    // a project was made.
    bool settleUnsavedDrawing(bool *madeProject = nullptr, QStringView logTag = u"CMainFrame::SaveProject");
    // Nothing open, the design drawn on, and a new project about to take another design
    // in its place: the operator is asked whether the drawing may go. OK lets it go
    // (true); Cancel and Escape keep it, and the new project waits (unticking the import
    // keeps the drawing in it).
    bool letDrawingGoForImport();

    // A project name is one path component, and its project file name fits a file
    // name; the reserved column names and blanks are refused too.
    static bool isValidProjectName(const QString &name);
    // By the file extension, in any case.
    static bool isDesignPath(const QString &path);
    // The design a path names: the file itself, or the project's design beside it.
    static QString designPathOf(const QString &path);
    // Saves the view's design to the project's design file, written and synced off the
    // window thread, which keeps serving its events and waits for the result; a design
    // the file already holds is not written. The reason and false when it could not be.
    bool saveDesign();
    // Saves the design, reads its fields again, writes the project file and backs the
    // project up; false when a step failed, each step reporting its own failure.
    bool saveProjectFiles();
    // A project open with its card database closed (Close Database).
    bool cardDatabaseClosed() const;
    // Why the closed card database may not replace its Backup copy, as the open's check
    // of the file finds it; empty when it may.
    QString closedDatabaseFault() const;

private:
    enum class SaveAnswer { Save, Discard, Stay };
    // The Backup copies of a save with the card database closed: its copy replaced only
    // by a file that passes the check, else kept and the operator told.
    bool backUpBesideClosedDatabase();
    // The save question (M0045 unless named): OK saves, the Cancel button discards;
    // Escape or the close button leave everything as it is.
    SaveAnswer askSave(const QString &question = QStringLiteral("M0045"));
    // Nothing is open and the design was drawn on since it was last saved.
    bool drawingUnsaved() const;
    // True when the project may not be opened here: another running copy holds its lock,
    // or its lock cannot be judged and the operator did not agree to take it over (the
    // operator is told).
    bool openElsewhere(const QString &path);
    // True when a folder of the project the open writes into may not be written by this
    // account (the operator is told who owns it); asked before anything open is closed.
    bool generatedFolderRefused(const QString &path);
    // Takes the project's lock for as long as it is open here; false when refused (the
    // operator is told).
    bool lockProject(const QString &path);

    // An open or a save for the life of the object; calls waiting for it are handed to
    // the event loop when the outermost one ends.
    class Running
    {
    public:
        explicit Running(ProjectOperations &operations);
        ~Running();
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

    private:
        ProjectOperations &m_operations;
    };

    // The design file reads into a scratch design state; otherwise the operator is told
    // why and false is returned.
    bool designReads(const QString &designPath);
    bool openFailed();
    // What refuses a project's open by reading alone, judged before the open writes
    // anything in the project: the design missing, the card database or its table
    // unreadable, its card keys refused. False when refused (the operator is told).
    bool openAcceptedByReading();
    // The card table's keys refused (the operator is told).
    bool cardKeysRefused();
    bool windowChanged() const;
    void storeWindow();
    // The Backup copies restored. With takeOutCards (the session's changes discarded) the
    // cards waiting in the print windows go too, and the report names them.
    bool restoreProject(bool takeOutCards);
    // Marks that could not be set again, with the reason: told once for the project.
    void tellMarksNotSet(const char *key, const Status &reason);
    bool restoreDesign();
    // After an open or a restore: the bindings, the record window, the record pane and
    // the previews loaded from the card database.
    void loadRecords();
    void deleteImageTmp();

    CVantaDB &m_db;
    DesignViewModel &m_design;
    DesignFileHost &m_fileHost;
    ProjectFrame *m_frame = nullptr;
    ProjectParts m_parts;
    int m_running = 0;
    ProjectLock m_projectLock;
    // An open from the command line: a refusal ends the program.
    ProjectLock::AfterRefusal m_afterRefusal = ProjectLock::AfterRefusal::WindowStays;
    bool m_marksFailureTold = false;
    // The open judged the card table's keys before writing: not read a second time.
    bool m_cardKeysJudged = false;
    QList<std::function<void()>> m_afterOperation;
};
