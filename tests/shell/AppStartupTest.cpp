/*
 * Runs the application object from InitInstance to ExitInstance with fakes in place of its
 * neighbours. The fakes write what is asked of them into one shared journal, so the order of calls
 * across different parts can be compared as a single list. Input comes from an ini file in a
 * temporary program folder, from the profile and from the command line. One test swaps the fake
 * update part for the real one and a local server, and the last looks at the about and credits
 * dialogs.
 */
#include "FakeFrameParts.h"
#include "ProfileScope.h"

#include "shell/core/FirstChanceRecorder.h"
#include "foundation/settings/RegistryOptions.h"
#include "foundation/RegistryStore.h"
#include "shell/core/ShellIds.h"
#include "shell/ui/CAboutDesignDlg.h"
#include "shell/ui/CDApp.h"
#include "shell/ui/CLicenseDlg.h"
#include "shell/update/ui/CUpdateDlg.h"
#include "shell/update/ui/ProgramUpdateOffer.h"

#include "TestHttpServer.h"

#include "foundation/Places.h"
#include "foundation/texts/TextTables.h"

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The application's start-up and end, with every neighbouring part a fake.
class AppStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Places::setProgramFolderForTests(m_program.path());
        // The options are one instance for the whole process, so values from an earlier test have
        // to be dropped before this one starts.
        RegistryOptions::instance().resetForTests();
        m_parts.loadTextTables = [this] {
            m_journal.push_back("load texts");
            return true;
        };
        m_parts.vantaComm2 = &m_comm2;
        m_parts.vantaComm60 = &m_comm60;
        m_parts.language = &m_language;
        m_parts.printManager = &m_printManager;
        m_parts.projects = &m_projects;
        m_parts.update = &m_update;
        m_parts.documentCommands = &m_documentCommands;
        // The wizard is reached as a command of the document, so a handler that writes to the
        // journal is enough to see whether the start-up asked for it.
        m_documentCommands.add(ShellIds::ID_TEMPLATE_WIZARD, [this] { m_journal.push_back("template wizard"); });
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body before ExitInstance, but TearDown still runs.
        // Without this call the recorder would stay installed for the tests that follow.
        FirstChanceRecorder::uninstall();
        RegistryOptions::instance().resetForTests();
        Places::setProgramFolderForTests({});
    }
    // Call this before the CDApp is built, as the tests here do, so that the start-up finds the
    // file in place.
    void settings(const QByteArray &ini) { m_program.write(u"VANTA_Lumidesk.ini"_s, ini); }
    bool start(CDApp &app, const QStringList &arguments = {})
    {
        const bool started = app.InitInstance(arguments);
        return started;
    }
    // Runs a real event loop for the given time, because timers of the application fire only while
    // events are processed.
    static void spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    ProfileScope m_profile;
    TempFolder m_program;
    // Declared ahead of the fakes because they are constructed with it and write to it. Members
    // are destroyed in reverse order, so the journal also outlives them.
    Journal m_journal;
    FakeSdkBinding m_comm2{m_journal, true};
    FakeSdkBinding m_comm60{m_journal, true};
    FakeLanguage m_language{m_journal};
    FakePrintManager m_printManager{m_journal};
    FakeProjects m_projects{m_journal};
    FakeUpdate m_update{m_journal};
    CommandMap m_documentCommands;
    FrameParts m_parts;
    FrameStandIns m_standIns;
};

TEST_F(AppStartupTest, StartsInOrderShowsTheMaximisedFrameAndEndsCleanly)
{
    auto profile = RegistryStore::profile();
    profile->setValue(u"Recent File List/File1"_s, u"/cards/a.vdz"_s);
    profile->setValue(u"Recent File List/File2"_s, u"/cards/b.vdz"_s);
    profile->setValue(u"Recent File List/File3"_s, u"/projects/staff.vdq"_s);
    profile->setValue(u"LastWindow/Width"_s, 900);
    profile->setValue(u"LastWindow/Height"_s, 700);
    // Stored before the application is built, so that its own look into the profile finds these
    // values.
    profile->sync();

    CDApp app(m_standIns.fill(m_parts));
    ASSERT_TRUE(start(app));
    EXPECT_TRUE(FirstChanceRecorder::isInstalled());
    ASSERT_NE(app.mainFrame(), nullptr);
    EXPECT_TRUE(app.mainFrame()->isVisible());
    EXPECT_TRUE(app.mainFrame()->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(app.mainFrame()->windowTitle(), u"KALVIO ID design"_s) << "the product name of the version record";
    EXPECT_GT(app.splashProgress(), 0) << "the splash advanced until the frame stood";
    // Two card files stand ahead of it in the list; the last project is the first entry that is a
    // project, here the third.
    EXPECT_EQ(app.lastProjectPath(), u"/projects/staff.vdq"_s);
    // A saved 900 x 700 window is remembered as maximised, fitted into the screen.
    EXPECT_EQ(app.mainFrame()->savedPlacement().isMax, 1);
    // The size of the test screen is not fixed, so the width is checked against bounds: it may
    // shrink from 900 to fit but must not grow.
    EXPECT_GT(app.mainFrame()->savedPlacement().rect.width(), 100);
    EXPECT_LE(app.mainFrame()->savedPlacement().rect.width(), 900);
    EXPECT_FALSE(app.mainFrame()->autoTemplateTimerActive()) << "no AUTO_START in the settings";
    // The first five entries come with each start that finds its texts; what follows them depends
    // on settings and arguments. The table test below relies on that number.
    EXPECT_EQ(m_journal, (Journal{"load texts", "set language 1228", "load VantaComm2.so", "load VantaComm60.so",
                                  "create print manager", "new design"}));

    // The operator opens another file; the end saves the list, frame first.
    app.recentFiles().add(u"/projects/new.vdq"_s);
    // Emptied here so that the next comparison sees the steps of the shutdown alone.
    m_journal.clear();
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.mainFrame(), nullptr);
    EXPECT_FALSE(FirstChanceRecorder::isInstalled());
    // Language and print manager go before the device libraries, and each device is closed before
    // its library is freed, since closing needs code from that library.
    EXPECT_EQ(m_journal, (Journal{"release language", "destroy print manager", "close device VantaComm2.so",
                                  "free VantaComm2.so", "close device VantaComm60.so", "free VantaComm60.so"}));
    auto after = RegistryStore::profile();
    // The new file takes the first place and the older ones move down by one, so the project that
    // was File3 is now File4. This also shows that the list is written out during ExitInstance.
    EXPECT_EQ(after->value(u"Recent File List/File1"_s).toString(), u"/projects/new.vdq"_s);
    EXPECT_EQ(after->value(u"Recent File List/File4"_s).toString(), u"/projects/staff.vdq"_s);
}

TEST_F(AppStartupTest, CommandLineAndAutoStartDecideWhatOpens)
{
    // The rows vary one thing at a time: a file wins over the wizard, an argument with a leading
    // dash is no file, and the AUTO_START value has to match YES in upper case.
    const struct {
        const char *name;
        QByteArray settings;
        QStringList arguments;
        bool opens; // the project life cycle accepts the file
        bool started;
        Journal tail; // after frame creation, including 900 ms of the event loop
    } cases[] = {
        {"file argument opens it, no wizard", "[Template]\r\nAUTO_START=YES\r\n", {u"/cards/staff.vdq"_s}, true,
         true, {"open /cards/staff.vdq"}},
        {"a file that fails to open ends the program", "", {u"/cards/broken.vdz"_s}, false, false,
         {"open /cards/broken.vdz"}},
        {"options are not files: a new design", "", {u"-platform"_s}, true, true, {"new design"}},
        {"no file, AUTO_START=YES: wizard after 500 ms", "[Template]\r\nAUTO_START=YES\r\n", {}, true, true,
         {"new design", "template wizard"}},
        {"no file, AUTO_START=yes is not YES", "[Template]\r\nAUTO_START=yes\r\n", {}, true, true, {"new design"}},
        {"update offer accepted or declined goes on", "[Update]\r\nAuto=YES\r\n", {}, true, true,
         {"offer update", "new design"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings(c.settings);
        m_projects.opens = c.opens;
        // The journal is shared by all rows, so entries of the previous start have to go before
        // this one is measured.
        m_journal.clear();
        CDApp app(m_standIns.fill(m_parts));
        EXPECT_EQ(start(app, c.arguments), c.started);
        // 900 ms is well past the 500 ms delay of the wizard, so a wizard missing from the journal
        // was really not asked for. A refused start has nothing to wait for.
        if (c.started)
            spin(900);
        // Skips the five entries common to each start. std::min keeps the iterator inside the
        // journal when a start stops earlier, in which case the tail is empty and the comparison
        // fails cleanly.
        const Journal tail(m_journal.begin() + std::min<size_t>(5, m_journal.size()), m_journal.end());
        EXPECT_EQ(tail, c.tail);
        // Also called after a refused start, because by then the libraries and the print manager
        // have been set up and have to be released.
        app.ExitInstance();
    }
}

TEST_F(AppStartupTest, RefusedUpdateOfferEndsTheProgram)
{
    settings("[Update]\r\nAuto=YES\r\n");
    // The fake now answers that the start-up must not continue, and InitInstance has to pass that
    // on as false.
    m_update.goOn = false;
    CDApp app(m_standIns.fill(m_parts));
    EXPECT_FALSE(start(app));
    app.ExitInstance();
}

// The program's own check against a server on 127.0.0.1: the offer comes once the
// frame stands, CANCEL lets the start-up go on.
TEST_F(AppStartupTest, UpdateOfferFollowsTheFrameAndCancelGoesOn)
{
    TestHttpServer server;
    ASSERT_TRUE(server.listening());
    server.setRoute(u"/"_s, {200, QByteArrayLiteral("folder"), 0, false});
    // The version is far above that of the program, so the check is bound to find something to
    // offer.
    server.setRoute(u"/Latest_version.txt"_s, {200, QByteArrayLiteral("v99.0.0.0\r\n"), 0, false});
    UpdateSettings updateSettings;
    updateSettings.baseAddress = server.baseAddress();
    updateSettings.programFileName = u"kalvio-id-design"_s;
    updateSettings.architecture = u"x86_64"_s;
    ProgramUpdateOffer offer(updateSettings);
    // The replacement has to happen before the parts are handed to the application. offer is
    // declared ahead of app and therefore outlives it.
    m_parts.update = &offer;
    settings("[Update]\r\nAuto=YES\r\n");
    CDApp app(m_standIns.fill(m_parts));
    bool frameShown = false;
    // Stands in for the modal loop, which would wait for a click. Whether the frame is visible is
    // noted inside, because after the start-up it would be visible in any case and prove nothing
    // about the order.
    offer.setDialogRunnerForTests([&](CUpdateDlg &dialog) {
        frameShown = app.mainFrame() && app.mainFrame()->isVisible();
        m_journal.push_back("update offer");
        dialog.show();
        dialog.cancelButton()->click();
        return dialog.result();
    });
    EXPECT_TRUE(start(app));
    EXPECT_TRUE(frameShown);
    // Makes sure the runner was called at all.
    EXPECT_NE(std::find(m_journal.begin(), m_journal.end(), "update offer"), m_journal.end());
    app.ExitInstance();
}

TEST_F(AppStartupTest, WithoutTextsNoFrameAndTheProgramEnds)
{
    // This loader writes no entry, so an empty journal shows that neither the language nor a
    // device library was touched after the failure.
    m_parts.loadTextTables = [] { return false; };
    CDApp app(m_standIns.fill(m_parts));
    EXPECT_FALSE(start(app));
    EXPECT_EQ(app.mainFrame(), nullptr);
    EXPECT_TRUE(m_journal.empty()) << "nothing was bound";
    app.ExitInstance();
}

TEST_F(AppStartupTest, AboutAndCreditsShowTheVersionRecordAndTheIconList)
{
    CAboutDesignDlg about;
    EXPECT_TRUE(about.windowTitle().startsWith(u"About "_s)) << about.windowTitle().toStdString();
    EXPECT_TRUE(about.versionText().contains(u"Version"_s));
    // The build text in the brackets is the build date, never left empty.
    EXPECT_TRUE(QRegularExpression(u"Version [0-9.]+ \\(\\d{4}-\\d{2}-\\d{2}\\)$"_s).match(about.versionText()).hasMatch())
        << about.versionText().toStdString();
    CLicenseDlg credits;
    const QStringList captions = credits.captions();
    // The first caption carries no number, which is why index and printed number agree:
    // captions[1] begins with 1 and captions[11] with 11.
    ASSERT_EQ(captions.size(), 12);
    EXPECT_EQ(captions[1], u"1. cc"_s);
    EXPECT_EQ(captions[11], u"11. Update"_s);
    // The application routes both commands.
    CDApp app(m_standIns.fill(m_parts));
    // InitInstance has not run here, so both handlers must be registered by the constructor.
    EXPECT_NE(app.commands().runOf(ShellIds::ID_APP_ABOUT), nullptr);
    EXPECT_NE(app.commands().runOf(ShellIds::ID_ICON_CREDITS), nullptr);
}

} // namespace
