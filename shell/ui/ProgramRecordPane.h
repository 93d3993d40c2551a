#pragma once

// The frame's record pane: the database workspace view with its record grid page, the
// record display message forwarded to the database manager, and the search commands
// (find, go to card, printed and unprinted lists). It is the view's host in the frame
// and the project life cycle's view of the record grid's selection.

#include "FrameParts.h"

#include "database/ui/CVantaDBPaneDlg.h"
#include "database/ui/CVantaDBView.h"
#include "database/ui/DatabaseViewHost.h"
#include "foundation/commands/CommandRouter.h"
#include "shell/project/ProjectParts.h"
#include "view/FieldManagerRules.h"

#include <QPointer>

#include <functional>
#include <memory>

class FrameCardPreview;
class FrameDatabaseCommands;
class ProgramEncodingDialogs;
class ProjectOperations;
class QDialog;
class RecordGridCardPage;
class RecordGridPrintRows;

class ProgramRecordPane : public RecordPane, public DatabaseViewHost, public DatabaseViewSelection
{
public:
    explicit ProgramRecordPane(ProjectOperations &projects);
    ~ProgramRecordPane() override;

    // Runs the search dialog with this hook instead of exec() (tests).
    void setDialogRunner(std::function<void(QDialog &)> runner) { m_dialogRunner = std::move(runner); }
    ProgramEncodingDialogs &programEncodingDialogs() const { return *m_programDialogs; }
    // The card previews the pane shows.
    FrameCardPreview &cardPreview() const { return *m_cardPreview; }
    // The frame's database workspace commands; nullptr before the frame is attached.
    FrameDatabaseCommands *databaseCommands() const { return m_databaseCommands.get(); }
    CVantaDBView *view() const { return m_view; }

    // The search commands: the dialog in its mode when a project with records is open,
    // else "M0059".
    void OnFindCard(int mode);

    // RecordPane
    void showRecordInPane(int row, int select) override;
    QWidget *databaseView() override;
    void attachFrame(CMainFrame &frame, CommandMap &frameCommands) override;
    QWidget *createDatabaseView(QWidget *parent) override;
    QWidget *createFieldPane(QWidget *parent) override;
    const CommandMap *viewCommands() override;
    void refreshTexts() override;
    void clearGrid() override { ClearGrid(); }
    CardGridPage *cardGridPage() override;
    PrintGridRows *printGridRows() override;
    CVantaDBPaneDlg *fieldPane() const { return m_fieldPane; }

    // DatabaseViewHost
    void showRecord(int row, int select) override;
    void setRibbonState(int state) override;
    bool frameCommandEnabled(int id) const override;
    void runFrameCommand(int id) override;
    void storeMagneticSetup() override;

    // DatabaseViewSelection
    void SaveSelection() override;
    void RestoreSelection() override;
    void ClearGrid() override;

private:
    ProjectOperations &m_projects;
    CMainFrame *m_frame = nullptr;
    QPointer<CVantaDBView> m_view;
    QPointer<CVantaDBPaneDlg> m_fieldPane;
    // The view's record grid as the card dialogs see it; made with the view.
    std::unique_ptr<RecordGridCardPage> m_cardPage;
    // The same grid as the print command reads it; made with the view.
    std::unique_ptr<RecordGridPrintRows> m_printRows;
    // The image edit dialog on a record's picture, over the contactless printer library.
    bool runImageEditor(const ImageEditRequest &request, QWidget *owner);
    std::unique_ptr<ProgramEncodingDialogs> m_programDialogs;
    std::unique_ptr<FrameCardPreview> m_cardPreview;
    std::unique_ptr<FrameDatabaseCommands> m_databaseCommands;
    std::function<void(QDialog &)> m_dialogRunner;
};

// The project's card table for the field manager: a renamed design field keeps its
// binding (and so its column and values); a field nothing binds needs no table work.
class ProgramFieldTable : public FieldTable
{
public:
    explicit ProgramFieldTable(ProjectOperations &projects);
    ~ProgramFieldTable() override;
    bool renameField(const QString &oldName, const QString &newName) override;
    bool dropField(const QString &name) override;
};
