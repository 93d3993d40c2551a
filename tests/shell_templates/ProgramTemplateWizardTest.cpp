// The template wizard through the running frame: command 1053 opens it, and the
// portrait card, magnetic encoding, the shipped portrait sample, a name, a location and
// a simulated printer give an open project whose folder holds its files and backups.

#include "FakeDesignPrinters.h"
#include "FakeFrameParts.h"
#include "RecordingPrinterSetting.h"
#include "TemplateFolder.h"

#include "tests/shell/ProfileScope.h"

#include "foundation/settings/RegistryOptions.h"
#include "shell/project/ProgramProjectParts.h"
#include "shell/project/ProjectOperations.h"
#include "shell/project/SdkDesignRefresh.h"
#include "shell/ribbon/ui/ProgramRibbon.h"
#include "shell/templates/SampleTemplates.h"
#include "shell/templates/ui/CTemplateDesignDlg.h"
#include "shell/templates/ui/CTemplateDlg.h"
#include "shell/templates/ui/CTemplateEncodeDlg.h"
#include "shell/templates/ui/CTemplateFinishDlg.h"
#include "shell/templates/ui/CTemplateTypeDlg.h"
#include "shell/templates/ui/ProgramTemplateWizard.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramDesignFileHost.h"
#include "shell/ui/ProgramRecordPane.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include "database/CVantaDB.h"
#include "document/FieldList.h"
#include "printer/CDocDevManager.h"
#include "printer/SdkDesignFields.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/CImageButton.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/TextDatabase.h"
#include "properties/ui/CImageViewer.h"

#include "RecordingPrompt.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kTemplateWizard = 1053;

// Answers the folder dialog with a preset path, so that the wizard's location step runs without a
// real dialog. Opening a file gives an empty name.
class ChosenFolder : public FileDialogService
{
public:
    QString openFile(QWidget *, const FileOpenRequest &) override { return {}; }
    QString pickFolder(QWidget *, const QString &) override { return folder; }
    QString folder;
};

// Runs the wizard twice in one assembled program: once to the end, which makes a project, and once
// cancelled over that open project. The modal dialog blocks the routing call, so the steps inside
// it run from timers set up beforehand.
TEST(ProgramTemplateWizard, CommandMakesAnOpenProjectFromTheSample)
{
    ProfileScope profile;
    TemplateFolder program;
    // New projects go into a folder of their own, apart from the program folder that holds the
    // templates.
    TempFolder projects;
    RecordingPrompt prompt;
    Prompts::ScopedService prompts(&prompt);
    ChosenFolder chosen;
    chosen.folder = projects.path();
    FileDialogs::install(&chosen);
    // The program and temp folders are process-wide settings, so they are redirected before any
    // part of the program is built and put back at the end.
    Places::setProgramFolderForTests(program.programFolder());
    Places::setTempFolderForTests(program.file(QStringLiteral("tmp")));
    QDir().mkpath(program.file(QStringLiteral("tmp")));
    RegistryOptions::instance().resetForTests();
    RegistryOptions::instance().setKeyPath(QStringLiteral("Software\\CorvelTest\\TemplateTest\\Options"));
    // The database and the device manager are globals that outlive a single test, so both are
    // reset here and again at the end.
    theVantaDB.reset();
    g_docDevManager.reset();
    BusyState::instance().resetForTests();
    // The database file and the samples must be in the program folder before the application
    // starts. writeAll reports success with an empty string.
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), program.file(QStringLiteral("VANTA.db"))));
    ASSERT_EQ(SampleTemplates::writeAll(program.programFolder()), QString());
    // The program assembled as main() assembles it.
    SdkDesignFields designFields;
    // The database keeps using this object until it is detached at the end, so designFields lives
    // outside the inner block.
    theVantaDB.setDesignFieldSdk(&designFields);
    {
        // The block destroys the program's objects before the globals are detached and reset below
        // it. The host comes first because the workspace and the project operations are built on
        // it; the links back to projects and frame are set once those exist.
        ProgramDesignFileHost host{nullptr, nullptr};
        FakeDesignPrinters printers;
        FakeDeviceEnvironment environment;
        DesignWorkspace workspace(host, printers, printers, environment);
        ProjectOperations projectOperations(theVantaDB, workspace.model(), host);
        host.setProjects(&projectOperations);
        InertProjectParts inert;
        SdkDesignRefresh sdkDesign(theVantaDB, inert);
        theVantaDB.setPreviewHooks(&sdkDesign);
        DatabaseFieldChecks fieldChecks(theVantaDB);
        ProgramRecordPane records(projectOperations);
        RecordingPrinterSetting printerSetting;
        ProgramTemplateWizard wizard(projectOperations, printerSetting);
        ProjectParts projectParts;
        projectParts.databaseView = &records;
        projectParts.sdk = &sdkDesign;
        projectParts.fields = &fieldChecks;
        projectParts.templates = &wizard;
        projectOperations.setParts(inert.fill(projectParts));
        FrameParts parts;
        parts.records = &records;
        parts.loadTextTables = [] { return Utils::LoadTextTables(); };
        parts.designView = &workspace.view();
        parts.projects = &projectOperations;
        parts.projectOperations = &projectOperations;
        FrameStandIns standIns;
        CDApp app(standIns.fill(parts));
        ProgramDesignFileHost::install(&host);
        ASSERT_TRUE(app.InitInstance({}));
        // The frame is handed over only after InitInstance has succeeded.
        host.setFrame(app.mainFrame());
        LoadedSdk sdk;
        ASSERT_TRUE(sdk.loaded());

        bool ran = false;
        // Queued before the command is routed: route() does not return while the dialog is open,
        // so the callback runs in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<CTemplateDlg *>(QApplication::activeModalWidget());
            // A fatal assertion inside the lambda leaves only the lambda. The flag ran then stays
            // false, and the check after the routing call reports it too.
            ASSERT_NE(dialog, nullptr);
            ran = true;
            // The wizard's own start-up choices first.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            // Card type 2 is the portrait card, which the design page needs in order to offer the
            // portrait sample.
            dialog->typePage()->chooseCardType(2);
            dialog->OnNext();
            QTest::mouseClick(dialog->encodePage()->tiles()->buttons().at(1), Qt::LeftButton); // Magnetic
            QApplication::processEvents();
            EXPECT_EQ(dialog->encodePage()->encodingKind(), 5);
            dialog->OnNext();
            QApplication::processEvents();
            for (CImageButton *tile : dialog->designPage()->tiles()->buttons()) {
                // Tiles are found by caption, so the test does not depend on their order.
                if (tile->caption == u"Staff_Portrait")
                    QTest::mouseClick(tile, Qt::LeftButton);
            }
            QApplication::processEvents();
            // Confirms that the click reached the tile before the wizard moves on with it.
            ASSERT_EQ(dialog->designPage()->chosenName(), QStringLiteral("Staff_Portrait"));
            WidgetShot::grab(dialog);
            // Faces are decoded in the background, so the picture is saved and the tiles are
            // checked only when none is pending, with a limit of five seconds.
            QTRY_COMPARE_WITH_TIMEOUT(dialog->designPage()->tiles()->pendingFaces(), 0, 5000);
            WidgetShot::save(dialog, QStringLiteral("template_wizard_program_samples"));
            // A tile chosen while its first face was being decoded shows its chosen face.
            for (CImageButton *tile : dialog->designPage()->tiles()->buttons())
                EXPECT_TRUE(tile->hasPicture()) << tile->caption.toStdString();
            dialog->OnNext();
            CTemplateFinishDlg *finish = dialog->finishPage();
            // The name becomes both the project's folder and the base name of its files, as the
            // checks on "Visitors/" show.
            finish->nameEdit()->setText(QStringLiteral("Visitors"));
            finish->OnLocation();
            QComboBox *printers = finish->printers();
            for (int i = 0; i < printers->count(); ++i) {
                // Matching part of the text finds the simulated printer wherever it stands in the
                // list.
                if (printers->itemText(i).contains(u"VANTA-31"))
                    printers->setCurrentIndex(i);
            }
            dialog->OnNext();
            // On failure the message lists the prompts that were shown, which tells why the wizard
            // did not finish.
            EXPECT_FALSE(dialog->isVisible()) << prompt.keys().join(u',').toStdString();
            // A dialog left open would keep route() from returning, so it is dismissed and the
            // test can go on to its remaining checks.
            if (dialog->isVisible())
                dialog->reject();
        });
        // Returns once the dialog has closed, so the checks below see the finished project.
        app.mainFrame()->router().route(kTemplateWizard);
        EXPECT_TRUE(ran);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_TRUE(app.mainFrame()->windowTitle().startsWith(QStringLiteral("Visitors.vdq")));
        // A project whose card database is open and bound: its record commands are on.
        EXPECT_EQ(app.mainFrame()->programRibbon()->ribbonState(), 3) << "a project's records open";
        const QString folder = projects.file(QStringLiteral("Visitors/"));
        for (const char *file : {"Visitors.vdz", "Visitors.vdq", "Visitors.db"})
            EXPECT_TRUE(QFileInfo::exists(folder + QString::fromLatin1(file))) << file;
        EXPECT_TRUE(QFileInfo::exists(theVantaDB.m_backupDesignPath));
        QStringList names;
        // The three track fields come from the magnetic encoding chosen in the wizard; they have
        // to be part of the open design.
        for (const auto &field : DesignState::current().FieldList)
            names << field->name;
        for (const char *track : {"MSTRACK1", "MSTRACK2", "MSTRACK3"})
            EXPECT_TRUE(names.contains(QString::fromLatin1(track))) << track;

        // The wizard again over the open project, with a template to describe: the
        // catalogue's document calls replace the project's design in the printer
        // library, which is loaded there again, so the previews still render.
        ASSERT_TRUE(IniFile(program.templateFile(QStringLiteral("Staff_Portrait"), QStringLiteral("vdq")))
                        .deleteSection(QStringLiteral("Template")));
        // The wizard reads the catalogue with the window served before it shows: the
        // answer waits for the wizard itself.
        QTimer closer;
        // Repeats every 10 ms, because a single shot could fire before the dialog is up. Ticks
        // without the wizard as the active modal window do nothing.
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<CTemplateDlg *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start();
        app.mainFrame()->router().route(kTemplateWizard);
        // Stopped at once, so that a late tick cannot dismiss a wizard opened afterwards.
        closer.stop();
        // The name is back although the wizard was cancelled, so the description is written while
        // the catalogue loads and not on finishing.
        EXPECT_EQ(program.templateValue(QStringLiteral("Staff_Portrait"), QStringLiteral("Name")),
                  QStringLiteral("Staff_Portrait"));
        QImage preview;
        // The call must return 0 and also deliver a picture; either check alone could hide an
        // unloaded design.
        EXPECT_EQ(designFields.getPreviewBitmap(DesignFieldSdk::Library::VantaComm60, 0, preview), 0);
        EXPECT_FALSE(preview.isNull());

        // The answer is set before closing, so a question asked on the way out does not hold up
        // the test.
        prompt.setAnswer(PromptButton::Ok);
        app.mainFrame()->close();
        // The installed pointer refers to the local host, so it is cleared before the block ends.
        ProgramDesignFileHost::install(nullptr);
        app.ExitInstance();
    }
    // The pointers to designFields and to the destroyed sdkDesign are taken out first, so the
    // reset of the database no longer reaches either.
    theVantaDB.setDesignFieldSdk(nullptr);
    theVantaDB.setPreviewHooks(nullptr);
    theVantaDB.reset();
    g_docDevManager.reset();
    // The installed service is a local object too and must not stay registered after the test.
    FileDialogs::install(nullptr);
    RegistryOptions::instance().resetForTests();
    Places::setTempFolderForTests(QString());
    Places::setProgramFolderForTests(QString());
}

} // namespace
