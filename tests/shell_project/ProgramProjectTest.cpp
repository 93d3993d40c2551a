// Projects through the running frame: New, an edit, Save and a close, then a restart
// with the project file shows the edit; Open of a lone design gives its title.

#include "TempFolder.h"

#include "tests/shell/ProfileScope.h"

#include "shell/project/ProjectOperations.h"
#include "shell/project/ui/CNewProjectDlg.h"
#include "shell/core/RegistryOptions.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramDesignFileHost.h"
#include "platform/ui/RibbonBar.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include "database/CVantaDB.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "document/designfile/FakeDesignFileHost.h"
#include "printer/CDocDevManager.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/RecordingPrompt.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/TextDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kNewProject = 1177;
constexpr int kOpenProject = 1178;
constexpr int kSaveProject = 1179;
constexpr int kReplaceDesign = 1051;
constexpr int kDatabaseTab = 2321;

class ChosenFile : public FileDialogService
{
public:
    QString openFile(QWidget *, const FileOpenRequest &) override { return file; }
    QString pickFolder(QWidget *, const QString &) override { return QString(); }
    QString file;
};

// One run of the program: the design workspace, the project life cycle and the
// application object, assembled as the program assembles them.
struct ProgramRun
{
    explicit ProgramRun()
        : workspace(host, nullptr, nullptr, nullptr), projects(theVantaDB, workspace.model(), host)
    {
        host.setProjects(&projects);
        parts.loadTextTables = [] { return Utils::LoadTextTables(); };
        parts.designView = &workspace.view();
        parts.projects = &projects;
        parts.projectOperations = &projects;
        app = std::make_unique<CDApp>(parts);
        ProgramDesignFileHost::install(&host);
    }
    ~ProgramRun()
    {
        ProgramDesignFileHost::install(nullptr);
        if (app)
            app->ExitInstance();
        app.reset();
    }
    bool start(const QStringList &arguments)
    {
        if (!app->InitInstance(arguments))
            return false;
        host.setFrame(app->mainFrame());
        return true;
    }
    CMainFrame &frame() { return *app->mainFrame(); }

    ProgramDesignFileHost host{nullptr, nullptr};
    DesignWorkspace workspace;
    ProjectOperations projects;
    FrameParts parts;
    std::unique_ptr<CDApp> app;
};

class ProgramProjectTest : public ::testing::Test
{
protected:
    ProgramProjectTest()
    {
        Places::setProgramFolderForTests(m_program.path());
        Places::setTempFolderForTests(m_program.file(QStringLiteral("tmp")));
        QDir().mkpath(m_program.file(QStringLiteral("tmp")));
        RegistryOptions::instance().resetForTests();
        RegistryOptions::instance().setKeyPath(QStringLiteral("Software\\CorvelTest\\ProjectTest\\Options"));
        theVantaDB.reset();
        g_docDevManager.reset();
        BusyState::instance().resetForTests();
        EXPECT_TRUE(QFile::copy(QStringLiteral(KALVIO_PROGRAM_DIR "/VANTA.db"), m_program.file(QStringLiteral("VANTA.db"))));
        FileDialogs::install(&chosen);
    }
    ~ProgramProjectTest() override
    {
        FileDialogs::install(nullptr);
        theVantaDB.reset();
        g_docDevManager.reset();
        RegistryOptions::instance().resetForTests();
        Places::setTempFolderForTests(QString());
        Places::setProgramFolderForTests(QString());
    }

    RecordingPrompt prompt;
    ChosenFile chosen;
    TempFolder projects;

private:
    ProfileScope m_profile;
    TempFolder m_program;
    Prompts::ScopedService m_prompts{&prompt};
};

int rectangles()
{
    return int(DesignState::current().LayerObjectLists[0][0].size());
}

} // namespace

TEST_F(ProgramProjectTest, NewEditSaveCloseAndRestartShowsTheEdit)
{
    QString projectFile;
    {
        ProgramRun run;
        ASSERT_TRUE(run.start({}));
        // The New Project dialog, filled in as the operator would while it runs.
        QTimer::singleShot(0, [this] {
            auto *dialog = qobject_cast<CNewProjectDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit *>(QStringLiteral("1825"))->setText(QStringLiteral("Members"));
            dialog->findChild<QLineEdit *>(QStringLiteral("1824"))->setText(projects.path());
            EXPECT_TRUE(dialog->OnBnClickedBtnSetProject()) << prompt.keys().join(u',').toStdString();
        });
        run.frame().router().route(kNewProject);
        ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        projectFile = theVantaDB.m_projectFilePath;
        EXPECT_EQ(projectFile, projects.file(QStringLiteral("Members/Members.vdq")));
        EXPECT_TRUE(run.frame().windowTitle().startsWith(QStringLiteral("Members.vdq")));

        DesignState::current().LayerObjectLists[0][0].push_back(CreateCardObject(
            0, 1, 0, ObjectType::Rectangle, RECT{50, 60, 300, 200}, LineSettings{255, 0}, FillSettings{1, 0, 0}));
        run.workspace.model().SetModifiedFlag(true);
        prompt.setAnswer(PromptButton::Ok);
        prompt.clear();
        run.frame().router().route(kSaveProject);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
        prompt.clear();
        EXPECT_TRUE(run.frame().close());
        EXPECT_TRUE(prompt.keys().isEmpty()) << "nothing left to save: " << prompt.keys().join(u',').toStdString();
    }
    theVantaDB.reset();
    g_docDevManager.reset();
    {
        ProgramRun run;
        ASSERT_TRUE(run.start({projectFile}));
        EXPECT_EQ(g_docDevManager.ProjectKind, CDocDevManager::Project);
        EXPECT_EQ(rectangles(), 1);
        EXPECT_TRUE(run.frame().windowTitle().startsWith(QStringLiteral("Members.vdq")));

        // The database tab shows the database workspace; Save from there comes back to
        // the design with the design as its file holds it.
        run.frame().ribbonBar()->setCurrentTab(kDatabaseTab);
        EXPECT_EQ(run.frame().workspace(), 1);
        EXPECT_EQ(theVantaDB.m_activeRibbonTab, kDatabaseTab);
        prompt.setAnswer(PromptButton::Ok);
        run.frame().router().route(kSaveProject);
        EXPECT_EQ(run.frame().workspace(), 2);
        EXPECT_EQ(rectangles(), 1);
        EXPECT_FALSE(BusyState::instance().isBusy());

        // The open project chosen again: refused, nothing changes.
        chosen.file = projectFile;
        prompt.clear();
        run.frame().router().route(kOpenProject);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0070")});
        EXPECT_EQ(theVantaDB.m_projectFilePath, projectFile);

        // A design with bound fields is not replaced.
        theVantaDB.m_bindings.append(BindingEntry{});
        prompt.clear();
        run.frame().router().route(kReplaceDesign);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0044")});
        theVantaDB.m_bindings.clear();

        // Open of a lone design from the file dialog: the design-only title.
        {
            FakeDesignFileHost writerHost;
            auto fresh = std::make_unique<DesignState>();
            auto kept = DesignState::swapCurrent(std::move(fresh));
            CDDoc writer(writerHost);
            ASSERT_TRUE(writer.OnSaveDocument(projects.file(QStringLiteral("Lone.vdz"))).ok());
            DesignState::swapCurrent(std::move(kept));
        }
        chosen.file = projects.file(QStringLiteral("Lone.vdz"));
        prompt.setAnswer(PromptButton::Ok);
        run.frame().router().route(kOpenProject);
        EXPECT_EQ(g_docDevManager.ProjectKind, CDocDevManager::DesignOnly);
        EXPECT_TRUE(run.frame().windowTitle().startsWith(QStringLiteral("Lone.vdz")));
        EXPECT_EQ(rectangles(), 0);
        EXPECT_TRUE(run.frame().close());
    }
}
