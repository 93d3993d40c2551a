#pragma once

// The program assembled as it runs, for tests that drive it as the operator does: the
// design workspace, the project life cycle, the record pane, the print manager when a
// print clock is given, and the application object; a fixture with a program folder
// of its own and the steps that make a project and show its records.

#include "FakeFrameParts.h"
#include "TempFolder.h"
#include "tests/shell/ProfileScope.h"
#include "tests/shell/ProgramStateScope.h"
#include "tests/journeys/OperatorHands.h"
#include "shell/project/ProjectOperations.h"
#include "shell/project/ui/CNewProjectDlg.h"
#include "foundation/settings/RegistryOptions.h"
#include "foundation/texts/TextTables.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FrameCardCommands.h"
#include "shell/ui/FrameLanguage.h"
#include "shell/ui/ProgramDesignFileHost.h"
#include "shell/ui/FrameDatabaseCommands.h"
#include "shell/ui/ProgramEncodingDialogs.h"
#include "shell/ui/FrameCardPreview.h"
#include "shell/ui/ProgramRecordPane.h"
#include "shell/ui/ProgramPrintManager.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CModifyCardDlg.h"
#include "encoding/ui/CDlgMagEdit.h"
#include "database/ui/CConnectFieldDlg.h"
#include "database/ui/CManageDBDlg.h"
#include "encoding/ui/CEncodingFieldDlg.h"
#include "FieldlessDesignSdk.h"
#include "platform/ui/RibbonControl.h"
#include "foundation/controls/ui/SpreadList.h"
#include "database/ui/CSearchDlg.h"
#include "database/ui/CardForm.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "database/ui/CVantaDBView.h"
#include "database/ui/SearchHitModel.h"
#include "platform/ui/RibbonTab.h"
#include "shell/ribbon/ui/WorkspacePanes.h"
#include "foundation/controls/ui/SpreadList.h"
#include "WidgetShot.h"
#include "tests/printer/SimProgramFolder.h"
#include "tests/printqueue/ThreadStepClock.h"
#include "TestCardDesign.h"
#include "printer/SdkDesignFields.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "database/RecordRowColours.h"
#include "foundation/ProgramLog.h"
#include <QComboBox>
#include <QSignalSpy>
#include "platform/ui/RibbonBar.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"
#include "database/CVantaDB.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"
#include "document/designfile/CDDoc.h"
#include "printer/CDocDevManager.h"
#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/texts/LanguageTable.h"
#include "foundation/texts/BusyState.h"
#include "shell/core/ShellIds.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "foundation/texts/TextDatabase.h"

#include "FakeDesignFileHost.h"
#include "FakeDesignPrinters.h"
#include "RecordingPrompt.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace ProgramTesting {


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
    // language: the frame's language switching; none without it. printClock: the print
    // manager's workers' clock; no print manager without it.
    explicit ProgramRun(LanguageSwitcher *language = nullptr, PrintClock *printClock = nullptr)
        : workspace(host, printers, printers, environment), projects(theVantaDB, workspace.model(), host)
    {
        parts.language = language;
        host.setProjects(&projects);
        ProjectParts projectParts = projects.parts();
        projectParts.databaseView = &records;
        projectParts.previews = &records.cardPreview();
        if (printClock) {
            printing = std::make_unique<ProgramPrintManager>(theVantaDB, *printClock);
            theVantaDB.setPrintJobRows(printing.get());
            projectParts.printing = printing.get();
            parts.printManager = printing.get();
        }
        projects.setParts(inert.fill(projectParts));
        parts.records = &records;
        parts.loadTextTables = [] { return Utils::LoadTextTables(); };
        parts.designView = &workspace.view();
        parts.projects = &projects;
        parts.projectOperations = &projects;
        app = std::make_unique<CDApp>(standIns.fill(parts));
        ProgramDesignFileHost::install(&host);
    }
    ~ProgramRun()
    {
        ProgramDesignFileHost::install(nullptr);
        if (app)
            app->ExitInstance();
        app.reset();
        theVantaDB.setPrintJobRows(nullptr);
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
    // Printer pieces that find no printer.
    FakeDesignPrinters printers;
    FakeDeviceEnvironment environment;
    DesignWorkspace workspace;
    ProjectOperations projects;
    ProgramRecordPane records{projects};
    InertProjectParts inert;
    std::unique_ptr<ProgramPrintManager> printing;
    FrameParts parts;
    FrameStandIns standIns;
    std::unique_ptr<CDApp> app;
};

class ProgramFixture : public ::testing::Test
{
protected:
    ProgramFixture()
    {
        RegistryOptions::instance().setKeyPath(QStringLiteral("Software\\CorvelTest\\ProjectTest\\Options"));
        EXPECT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), m_program.file(QStringLiteral("VANTA.db"))));
        FileDialogs::install(&chosen);
    }
    ~ProgramFixture() override
    {
        FileDialogs::install(nullptr);
        // A language switch outlives the run that made it: the next test's run starts
        // on no texts in the first language, as the program does.
        TextTables::instance().resetForTests();
    }

    // New Project from the ribbon, its dialog filled in as the operator would while it
    // runs: the project "Members" in the projects folder.
    void newProject(ProgramRun &run)
    {
        QTimer::singleShot(0, [this] {
            auto *dialog = qobject_cast<CNewProjectDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit *>(QStringLiteral("1825"))->setText(QStringLiteral("Members"));
            dialog->findChild<QLineEdit *>(QStringLiteral("1824"))->setText(projects.path());
            EXPECT_TRUE(dialog->OnBnClickedBtnSetProject()) << prompt.keys().join(u',').toStdString();
        });
        run.frame().router().route(kNewProject);
    }

    // New Project, then the frame shown at a size that keeps every ribbon group open.
    void newProjectShown(ProgramRun &run)
    {
        newProject(run);
        ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        run.frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.frame()));
        run.frame().resize(1280, 800);
    }

    // The project "Members" with 100,000 records (or as many as given), NAME counting
    // down to M000001 and every 7th printed, a picture column per name given; shown in
    // the database workspace from its first record.
    void openMembers(ProgramRun &run, const QStringList &pictureColumns = {}, int records = 100000)
    {
        using namespace Qt::StringLiterals;
        newProject(run);
        ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        run.frame().resize(1280, 800);
        SQLiteWrapper &cards = theVantaDB.cardDatabase();
        const QString table = SqlText::quoteIdentifier(theVantaDB.m_tableName);
        ASSERT_TRUE(cards.PrepareQuery(u"ALTER TABLE %1 ADD COLUMN NAME TEXT"_s.arg(table)));
        theVantaDB.m_bindings = {{u"Member"_s, u"NAME"_s, 120, 10, 10, 0}};
        for (const QString &column : pictureColumns) {
            ASSERT_TRUE(cards.PrepareQuery(u"ALTER TABLE %1 ADD COLUMN %2 BLOB"_s.arg(table, column)));
            ASSERT_TRUE(cards.PrepareQuery(u"ALTER TABLE %1 ADD COLUMN %2_CONFIG TEXT"_s.arg(table, column)));
            theVantaDB.m_bindings.append({u"Photo"_s, column, 120, 11, 11, 0});
        }
        ASSERT_TRUE(cards.PrepareQuery(u"BEGIN"_s));
        ASSERT_TRUE(cards.PrepareQuery(
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
            u"INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO, NAME) SELECT i, CASE WHEN i % 7 = 0 THEN '*' END, '', "
            u"printf('M%06d', %3 - i) FROM n"_s.arg(table).arg(records).arg(records + 1)));
        ASSERT_TRUE(cards.PrepareQuery(u"COMMIT"_s));
        ASSERT_TRUE(theVantaDB.CheckDBFieldInfo());
        QStringList designFields, tableFields;
        for (const BindingEntry &binding : std::as_const(theVantaDB.m_bindings)) {
            designFields << binding.designField;
            tableFields << binding.tableField;
        }
        theVantaDB.m_vdzFields = designFields.join(u'|');
        theVantaDB.m_tblFields = tableFields.join(u'|');

        run.frame().ribbonBar()->setCurrentTab(kDatabaseTab);
        ASSERT_NE(run.records.view(), nullptr);
        theVantaDB.ShowBindingInGrid();
        theVantaDB.m_currentRow = 2;
        ASSERT_TRUE(theVantaDB.LoadDBData());
        ASSERT_EQ(run.records.view()->page().grid().rows(), records + 2);
    }

    // Ann, Ben (printed) and Cy in the open project's card table, their NAME bound to
    // that design field; shown in the database workspace from the first record.
    void showThreeRecords(ProgramRun &run, const QString &designField)
    {
        using namespace Qt::StringLiterals;
        SQLiteWrapper &cards = theVantaDB.cardDatabase();
        const QString table = SqlText::quoteIdentifier(theVantaDB.m_tableName);
        ASSERT_TRUE(cards.PrepareQuery(u"ALTER TABLE %1 ADD COLUMN NAME TEXT"_s.arg(table)));
        ASSERT_TRUE(cards.PrepareQuery(
            u"INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO, NAME) VALUES (1, '', '', 'Ann'), (2, '*', '', 'Ben'), "
            u"(3, '', '', 'Cy')"_s.arg(table)));
        ASSERT_TRUE(theVantaDB.CheckDBFieldInfo());
        theVantaDB.m_bindings = {{designField, u"NAME"_s, 120, 10, 10, 0}};
        theVantaDB.m_vdzFields = designField;
        theVantaDB.m_tblFields = u"NAME"_s;
        run.frame().ribbonBar()->setCurrentTab(kDatabaseTab);
        ASSERT_NE(run.records.view(), nullptr);
        theVantaDB.ShowBindingInGrid();
        theVantaDB.m_currentRow = 2;
        ASSERT_TRUE(theVantaDB.LoadDBData());
        ASSERT_EQ(run.records.view()->page().grid().rows(), 5);
    }

    RecordingPrompt prompt;
    ChosenFile chosen;
    TempFolder projects;

private:
    ProfileScope m_profile;
    TempFolder m_program;
    ProgramStateScope m_state{m_program.path()};
    Prompts::ScopedService m_prompts{&prompt};
};

// Clicks the ribbon button of a command as an operator does: where it shows, else on the
// tab holding it, its group opened when collapsed; false (and a failure) when it is hidden
// or disabled.
inline bool clickCommand(ProgramRun &run, int command)
{
    return Hands::click(*run.frame().ribbonBar(), command);
}

// True once done() holds, waiting up to 10 seconds.
inline bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QTest::qWait(10);
    return done();
}

} // namespace ProgramTesting
