/*
 * Gives each test a ProjectOperations wired to a frame, field checks and a prompt that the test
 * can script and read back. The constructor puts an empty DesignState in place and resets the
 * global database manager, device manager, busy state and undo store; the destructor clears them
 * again and returns the earlier design. Tests usually make a closed project or a lone design file
 * first, then open the returned path through ops. Because that state is global, two fixtures must
 * not be alive at once.
 */
#pragma once

// The project life cycle over real parts: the program's database manager on SQLite
// files in a temporary folder, a design document and view state, the device manager's
// open state, and a frame and field checks that record what they are asked.

#include "TempFolder.h"

#include "shell/project/ProjectOperations.h"

#include "database/CVantaDB.h"
#include "printer/CDocDevManager.h"
#include "view/DesignViewModel.h"

#include "document/CGFld.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/CDDoc.h"
#include "document/editing/CUndo.h"

#include "foundation/PromptService.h"
#include "foundation/texts/BusyState.h"

#include "FakeDesignFileHost.h"
#include "FakeDesignPrinters.h"
#include "InertProjectParts.h"
#include "RecordingPrompt.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class RecordingFrame : public ProjectFrame
{
public:
    QRect frameRect() const override { return rect; }
    bool frameMaximised() const override { return maximised; }
    QRect designWindowRect() const override { return storedRect; }
    bool designWindowMaximised() const override { return storedMaximised; }
    // Changes only the stored pair; rect and maximised, which answer for the frame itself, stay as
    // the test set them.
    void setDesignWindow(const QRect &r, bool max) override
    {
        storedRect = r;
        storedMaximised = max;
    }
    void setRibbonState(int state) override { ribbonState = state; }
    void setDocumentTitle(const QString &t) override { title = t; }
    void addRecentFile(const QString &path) override { recent << path; }
    void setLastProjectPath(const QString &path) override { lastPath = path; }
    void ensureDatabaseView() override { databaseView = true; }
    void updatePanelTerms() override {}
    void showWorkspace(bool design) override { workspace = design ? 2 : 1; }
    bool runNewProject() override
    {
        // Counted before the callback runs, so a cancelled run counts too. With no callback set,
        // the answer is false, as for a cancelled New Project.
        ++newProjectRuns;
        return newProject ? newProject() : false;
    }
    int currentRibbonTabIndex() const override { return tabIndex; }
    void selectRibbonTabIndex(int index) override { tabIndex = index; }

    QRect rect{10, 10, 800, 600};
    bool maximised = true;
    QRect storedRect{10, 10, 800, 600};
    bool storedMaximised = true;
    int ribbonState = 0;
    QString title;
    QStringList recent;
    QString lastPath;
    bool databaseView = false;
    // 2 is the design workspace and 1 the other. It starts at 2, so a test that expects a switch
    // to the design must set another value first.
    int workspace = 2;
    int newProjectRuns = 0;
    std::function<bool()> newProject;
    int tabIndex = 0;
};

// Each check passes until a test sets its flag to false.
class ScriptedFields : public DesignFieldChecks
{
public:
    bool CheckVDZFieldInfo() override { return check; }
    bool SaveBindingInfo() override { return saveBindings; }
    bool RefreshFieldInfo() override { return refresh; }
    bool check = true;
    bool saveBindings = true;
    bool refresh = true;
};

class ProjectFixture : public ::testing::Test
{
protected:
    ProjectFixture() : m_previous(DesignState::swapCurrent(std::make_unique<DesignState>()))
    {
        theVantaDB.reset();
        g_docDevManager.reset();
        BusyState::instance().resetForTests();
        CUndo::global().ClearUndo();
        ops.setFrame(&frame);
        ProjectParts parts;
        parts.fields = &fields;
        // Only fields is set here. A test swaps a single part by copying ops.parts(), changing
        // that copy and passing it to setParts().
        ops.setParts(inert.fill(parts));
    }
    ~ProjectFixture() override
    {
        // Unhooked before ClearProject(), so that clearing the global database manager runs with
        // neither pointer set.
        theVantaDB.setDesignFieldSdk(nullptr);
        theVantaDB.setPreviewHooks(nullptr);
        theVantaDB.ClearProject();
        theVantaDB.reset();
        g_docDevManager.reset();
        BusyState::instance().resetForTests();
        CUndo::global().ClearUndo();
        DesignState::swapCurrent(std::move(m_previous));
    }

    // A design with one rectangle (and a field when asked) saved at the path; the
    // current design is emptied again.
    QString writeDesign(const QString &relative, bool withField = false, int rectangles = 1, bool laser = false)
    {
        auto state = std::make_unique<DesignState>();
        state->LaserDesignFlag = laser ? 1 : 0;
        // Left edges step by one: three rectangles start at 100, 101 and 102 and all end at 400.
        for (int i = 0; i < rectangles; ++i)
            state->LayerObjectLists[0][0].push_back(CreateCardObject(0, 1, 0, ObjectType::Rectangle,
                                                                     RECT{100 + i, 100, 400, 300},
                                                                     LineSettings{255, 0}, FillSettings{1, 0, 0}));
        if (withField)
            FieldList::add(*state, createOwned<CGFld>(7, QStringLiteral("Name"), QStringLiteral("Lee")));
        // The writer is handed no design, so the new one must be current while it saves. The
        // design held here is put back afterwards.
        std::unique_ptr<DesignState> current = DesignState::swapCurrent(std::move(state));
        CDDoc writer(host);
        const QString path = folder.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        // EXPECT rather than ASSERT: a failed save must still reach the swap below, and ASSERT
        // cannot return from a function with a result.
        EXPECT_TRUE(writer.OnSaveDocument(path).ok());
        DesignState::swapCurrent(std::move(current));
        return path;
    }
    // A project folder P with its design, project file and card database, opened and
    // closed once so that its backups exist.
    QString makeProject(const QString &name = QStringLiteral("Staff"))
    {
        const QString source = writeDesign(QStringLiteral("source.vdz"));
        EXPECT_TRUE(ops.CreateProjectFolder(name, folder.path()));
        g_docDevManager.ProjectKind = CDocDevManager::Project;
        EXPECT_TRUE(ops.FinishNewProject(source));
        // Read while the project is still open, before CloseProject().
        const QString vdq = theVantaDB.m_projectFilePath;
        EXPECT_EQ(ops.SaveTempVDQ(), 1);
        EXPECT_TRUE(theVantaDB.BackupProjectFiles());
        ops.CloseProject();
        // Drops the questions asked during the making, so a test's prompt.keys() starts empty.
        prompt.clear();
        return vdq;
    }
    static QByteArray bytes(const QString &path)
    {
        // A file that cannot be opened reads as empty, so an empty result does not prove that the
        // file exists.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static int rectangles() { return int(DesignState::current().LayerObjectLists[0][0].size()); }
    // A rectangle added to the first layer: the design now differs from its file.
    static void addRectangle()
    {
        // Does not call SetModifiedFlag(); a test that needs the save question sets the flag
        // itself.
        DesignState::current().LayerObjectLists[0][0].push_back(CreateCardObject(
            0, 1, 0, ObjectType::Rectangle, RECT{500, 100, 600, 300}, LineSettings{255, 0}, FillSettings{1, 0, 0}));
    }

    RecordingPrompt prompt;
    TempFolder folder;
    // The operations over a design of their own, whose printer pieces find no printer.
    QuietProjectOperations quiet;
    // These references bind into quiet, which must stay declared above them.
    FakeDesignFileHost &host = quiet.host;
    CDDoc &doc = quiet.document;
    FakeDesignPrinters &printers = quiet.printers;
    DesignViewModel &model = quiet.model;
    InertProjectParts &inert = quiet.inert;
    ProjectOperations &ops = quiet.operations;
    RecordingFrame frame;
    ScriptedFields fields;

private:
    std::unique_ptr<DesignState> m_previous;
    // Declared after prompt, so it is destroyed before the object it points to.
    Prompts::ScopedService m_prompts{&prompt};
};
