// The update offer at start-up against a server on 127.0.0.1: no newer version or no
// version file shows nothing; CANCEL goes on, Escape ends the program; the check box
// writes the setting at once; the offer answers while the installer downloads; and
// screenshots in English and Japanese.

#include "shell/update/ui/CUpdateDlg.h"
#include "shell/update/ui/ProgramUpdateOffer.h"

#include "foundation/Places.h"
#include "foundation/SettingsFile.h"

#include "ProgramTexts.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "TestHttpServer.h"
#include "WidgetShot.h"
#include "TestPaths.h"
#include "UpdateFixtures.h"
#include "VirtualDesktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

#ifdef KALVIO_TEST_XCB
#include <cstdlib>

#include <xcb/xcb.h>
#endif

namespace {

class UpdateOfferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.listening());
        m_server.setRoute(QStringLiteral("/"), {200, QByteArrayLiteral("folder"), 0, false});
        m_settings.baseAddress = m_server.baseAddress();
        m_settings.programFileName = QStringLiteral("kalvio-id-design");
        m_settings.architecture = QStringLiteral("x86_64");
        m_settings.publicKeyPath = m_folder.file(QStringLiteral("missing.pem"));
        Places::setTempFolderForTests(m_folder.path());
    }
    void TearDown() override { Places::setTempFolderForTests(QString()); }

    void serveLatest(const char *version)
    {
        m_server.setRoute(QStringLiteral("/Latest_version.txt"), {200, QByteArray(version) + "\r\n", 0, false});
    }
    // Runs the start-up's offer with the dialog answered by the function; whether
    // start-up goes on.
    bool offer(const std::function<int(CUpdateDlg &)> &answer, bool *shown = nullptr)
    {
        ProgramUpdateOffer update(m_settings);
        update.setCurrentVersionForTests(QStringLiteral("v1.2.9.5"));
        update.setDialogRunnerForTests([&](CUpdateDlg &dialog) {
            if (shown)
                *shown = true;
            return answer(dialog);
        });
        return update.offerAtStartup();
    }

    TempFolder m_folder;
    TestHttpServer m_server;
    UpdateSettings m_settings;
    RecordingPrompt m_prompt;
    Prompts::ScopedService m_scoped{&m_prompt};
};

} // namespace

TEST_F(UpdateOfferTest, NothingNewerShowsNothing)
{
    for (const char *version : {"v1.2.9.5", "v1.1.9.99", "garbage"}) {
        SCOPED_TRACE(version);
        serveLatest(version);
        bool shown = false;
        EXPECT_TRUE(offer([](CUpdateDlg &) { return int(QDialog::Accepted); }, &shown));
        EXPECT_FALSE(shown);
    }
    m_server.setRoute(QStringLiteral("/Latest_version.txt"), {404, QByteArrayLiteral("none"), 0, false});
    bool shown = false;
    EXPECT_TRUE(offer([](CUpdateDlg &) { return int(QDialog::Accepted); }, &shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(m_prompt.requests().isEmpty());
}

TEST_F(UpdateOfferTest, CancelGoesOnEscapeEnds)
{
    serveLatest("v1.2.10.0");
    bool shown = false;
    EXPECT_TRUE(offer(
        [](CUpdateDlg &dialog) {
            dialog.show();
            dialog.cancelButton()->click();
            return dialog.result();
        },
        &shown));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(offer([](CUpdateDlg &dialog) {
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    })) << "Escape on the offer ends the program";
    // OK without a usable installer: "M0132" and start-up goes on.
    EXPECT_TRUE(offer([](CUpdateDlg &dialog) {
        dialog.show();
        dialog.okButton()->click();
        return dialog.result();
    }));
    ASSERT_EQ(m_prompt.requests().size(), 1);
    EXPECT_EQ(m_prompt.requests()[0].messageKey, QStringLiteral("M0132"));
}

TEST_F(UpdateOfferTest, CheckBoxWritesTheSettingAtOnce)
{
    ProgramTexts texts(0);
    ASSERT_TRUE(texts.loaded());
    const QString settingsFolder = m_folder.file(QStringLiteral("program"));
    QDir().mkpath(settingsFolder);
    Places::setProgramFolderForTests(settingsFolder);
    Utils::WriteSetting(Utils::SettingKey::UpdateAuto, QStringLiteral("YES"));
    AutoUpdate update(m_settings);
    update.currentVersion = QStringLiteral("v1.2.9.5");
    update.latestVersion = QStringLiteral("v1.2.10.0");
    CUpdateDlg dialog(update);
    EXPECT_TRUE(dialog.autoRunBox()->isChecked());
    dialog.autoRunBox()->click();
    EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::UpdateAuto), QStringLiteral("NO"));
    dialog.autoRunBox()->click();
    EXPECT_EQ(Utils::GetSetting(Utils::SettingKey::UpdateAuto), QStringLiteral("YES"));
}

TEST_F(UpdateOfferTest, Screenshots)
{
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &suffix) {
        AutoUpdate update(m_settings);
        update.currentVersion = QStringLiteral("v1.2.9.5");
        update.latestVersion = QStringLiteral("v1.2.10.0");
        CUpdateDlg dialog(update);
        dialog.show();
        const QString text = dialog.findChild<QLabel *>(QStringLiteral("65535"))->text();
        EXPECT_TRUE(text.contains(QStringLiteral("v1.2.9.5")) && text.contains(QStringLiteral("v1.2.10.0"))) << text.toStdString();
        EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("update_offer_") + suffix).isNull());
    });
}

namespace {

// Runs the step from the event loop of the offer, once the start-up shows it.
void whenOffered(std::function<void(CUpdateDlg &)> step)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, step = std::move(step)] {
        auto *dialog = qobject_cast<CUpdateDlg *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        step(*dialog);
    });
    poll->start(20);
}

// The offer of an installer that trickles, downloaded into a temporary folder of the
// test's own; the check box writes into a program folder of its own.
class InstallerDownloadTest : public UpdateOfferTest
{
protected:
    void SetUp() override
    {
        UpdateOfferTest::SetUp();
        m_settings.baseAddress = m_trickle.baseAddress();
        m_settings.publicKeyPath = m_folder.write(QStringLiteral("key.pem"), m_keys.publicPem());
        QDir().mkpath(m_temp);
        QDir().mkpath(m_program);
        Places::setProgramFolderForTests(m_program);
        Utils::WriteSetting(Utils::SettingKey::UpdateAuto, QStringLiteral("YES"));
    }
    void TearDown() override
    {
        Places::setProgramFolderForTests({});
        UpdateOfferTest::TearDown();
    }
    // The download's folder while it lasts.
    bool downloading() const
    {
        return !QDir(m_temp).entryList({QStringLiteral("kalvio-update-*")}, QDir::Dirs).isEmpty();
    }
    bool nothingLeft() const { return QDir(m_temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty(); }

    TricklingServer m_trickle;
    KeyPair m_keys;
    const QString m_temp = m_folder.file(QStringLiteral("tmp"));
    const QString m_program = m_folder.file(QStringLiteral("program"));
    const ScopedEnvironment m_tmpdir{"TMPDIR", m_temp.toLocal8Bit()};
    const ScopedEnvironment m_gtestTemp{"TEST_TMPDIR", (m_folder.path() + QLatin1Char('/')).toLocal8Bit()};
};

} // namespace

// A server that sends the installer one byte every two seconds. The offer answers all
// the while: CANCEL abandons the download at once (not at a limit) and start-up goes on, Escape
// and the close box abandon it and end the program; untouched, the idle limit ends it
// with "M0132".
// Nothing of the download stays.
TEST_F(InstallerDownloadTest, TheOfferAnswersWhileTheInstallerTrickles)
{
    enum class End { Cancel, Escape, CloseBox, IdleLimit };
    const struct
    {
        const char *name;
        End end;
        bool goesOn;
        QStringList prompts;
    } cases[] = {
        {"CANCEL", End::Cancel, true, {}},
        {"Escape", End::Escape, false, {}},
        {"the close box", End::CloseBox, false, {}},
        {"the idle limit", End::IdleLimit, true, {QStringLiteral("M0132")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        UpdateSettings settings = m_settings;
        if (c.end == End::IdleLimit)
            settings.idleLimitMs = 1000;
        ProgramUpdateOffer offer(settings);
        offer.setCurrentVersionForTests(QStringLiteral("v1.2.9.5"));
        QElapsedTimer clock;
        clock.start();
        qint64 endAsked = -1, ended = -1, largestGap = 0, lastTick = 0, firstByte = -1;
        int grewTo = 0;
        int clicksTaken = 0;
        bool cancelShown = true, okHeld = true;
        whenOffered([&](CUpdateDlg &dialog) {
            ASSERT_TRUE(dialog.okButton()->isVisible() && dialog.okButton()->isEnabled());
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                const qint64 now = clock.elapsed();
                largestGap = std::max(largestGap, now - lastTick);
                lastTick = now;
                if (endAsked >= 0)
                    return;
                const int size = m_trickle.sent();
                grewTo = std::max(grewTo, size);
                if (firstByte < 0) {
                    if (size >= 1 && downloading())
                        firstByte = now;
                    return;
                }
                cancelShown = cancelShown && dialog.cancelButton()->isVisible() && dialog.cancelButton()->isEnabled();
                okHeld = okHeld && !dialog.okButton()->isEnabled();
                // The operator changes the check box while the installer comes.
                if ((now - firstByte) / 500 > clicksTaken) {
                    const bool wasOn = dialog.autoRunBox()->isChecked();
                    QTest::mouseClick(dialog.autoRunBox(), Qt::LeftButton);
                    if (Utils::GetSetting(Utils::SettingKey::UpdateAuto) == (wasOn ? u"NO" : u"YES"))
                        ++clicksTaken;
                }
                if (c.end == End::IdleLimit || size < 2 || clicksTaken < 4)
                    return;
                endAsked = now;
                if (c.end == End::Cancel)
                    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
                else if (c.end == End::Escape)
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    dialog.close();
            });
            lastTick = clock.elapsed();
            watch.start(50);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            ended = clock.elapsed();
        });
        testing::internal::CaptureStdout();
        const bool goesOn = offer.offerAtStartup();
        const std::string traced = testing::internal::GetCapturedStdout();

        ASSERT_GE(firstByte, 0) << "the download began";
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_EQ(m_prompt.keys(), c.prompts);
        EXPECT_TRUE(nothingLeft()) << "the partial file is gone";
        EXPECT_TRUE(cancelShown) << "CANCEL stays at hand";
        EXPECT_TRUE(okHeld) << "one download at a time";
        // The server's bytes come two seconds apart: a window that waited for the
        // connection would go unserved that long.
        EXPECT_LT(largestGap, 1900) << "the window waited for the connection";
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Downloaded [1-9][0-9]* of 1000. Status code 200$"),
                                       QRegularExpression::MultilineOption)
                        .match(QString::fromStdString(traced))
                        .hasMatch())
            << traced;
        if (c.end == End::IdleLimit) {
            // The next byte (at two seconds) would start the idle limit again: ended
            // before a second idle limit could end it.
            EXPECT_LT(ended - firstByte, 2900) << "ended by the idle limit, before the next byte";
            EXPECT_GE(clicksTaken, 1);
        } else {
            ASSERT_GE(endAsked, 0);
            EXPECT_GE(grewTo, 2) << "the download went on while the operator worked";
            EXPECT_LE(ended - endAsked, 1900) << "abandoned at once, not at a limit";
        }
    }
    for (const QByteArray &head : m_trickle.heads()) {
        const QByteArray path = LoopbackServer::pathOf(head), agent = LoopbackServer::headerOf(head, "User-Agent");
        if (path == TricklingServer::installerPath()) {
            EXPECT_NE(agent, "URLCheck") << "the installer goes unnamed";
        } else if (path == "/Latest_version.txt") {
            EXPECT_EQ(agent, "URLCheck");
        }
    }
}

#ifdef KALVIO_TEST_XCB
namespace {

// A click of the left button in the middle of the widget, sent through the X server:
// the program reads it from its connection like any click and takes it only from an
// event loop that lets the operator's input through.
bool clickThroughTheServer(QWidget *widget)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const QWidget *window = widget->window();
    const QPoint local = widget->mapTo(window, widget->rect().center());
    const QPoint global = widget->mapToGlobal(widget->rect().center());
    for (const bool press : {true, false}) {
        xcb_button_press_event_t event{};
        event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
        event.detail = 1;
        event.time = XCB_CURRENT_TIME;
        event.root = screen->root;
        event.event = xcb_window_t(window->winId());
        event.child = XCB_NONE;
        event.root_x = qint16(global.x());
        event.root_y = qint16(global.y());
        event.event_x = qint16(local.x());
        event.event_y = qint16(local.y());
        event.state = press ? 0 : XCB_BUTTON_MASK_1;
        event.same_screen = 1;
        // No mask: the event goes to the program that made the window.
        xcb_send_event(connection, 0, event.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    }
    // A round trip: the server has taken the events before the connection goes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return true;
}

} // namespace

// On a desktop, clicks come through the X server and reach the program from its event
// loop. While the installer trickles in, a click on the check box writes the setting and
// a click on CANCEL ends the download within a second; start-up goes on.
TEST_F(InstallerDownloadTest, OnTheDesktopTheOfferTakesClicksWhileTheInstallerComes)
{
    if (!VirtualDesktop::onDesktop()) {
        VirtualDesktop::runCurrentTestOnIt();
        return;
    }
    // The offer's own words on the screenshot; the check box still writes the test's folder.
    ProgramTexts texts(0);
    ASSERT_TRUE(texts.loaded());
    Places::setProgramFolderForTests(m_program);
    ProgramUpdateOffer offer(m_settings);
    offer.setCurrentVersionForTests(QStringLiteral("v1.2.9.5"));
    QElapsedTimer clock;
    clock.start();
    enum class Step { Ok, CheckBox, Cancel, Done } step = Step::Ok;
    qint64 clickedAt = -1, cancelledAt = -1;
    bool boxTaken = false;
    QImage shot;
    CUpdateDlg *shown = nullptr;
    QTimer operatorHands;
    QObject::connect(&operatorHands, &QTimer::timeout, [&] {
        if (!shown)
            return;
        const qint64 now = clock.elapsed();
        if (step == Step::Ok && m_trickle.sent() >= 1 && downloading()) {
            ASSERT_FALSE(shown->okButton()->isEnabled());
            step = Step::CheckBox;
            clickedAt = now;
            ASSERT_TRUE(clickThroughTheServer(shown->autoRunBox()));
        } else if (step == Step::CheckBox) {
            boxTaken = Utils::GetSetting(Utils::SettingKey::UpdateAuto) == u"NO";
            if (!boxTaken && now - clickedAt < 3000)
                return;
            shot = WidgetShot::save(shown, QStringLiteral("update_offer_downloading"));
            step = Step::Cancel;
            ASSERT_TRUE(shown->cancelButton()->isVisible() && shown->cancelButton()->isEnabled());
            cancelledAt = now;
            ASSERT_TRUE(clickThroughTheServer(shown->cancelButton()));
        } else if (step != Step::Done && (now > 20000 || (step == Step::Cancel && now - cancelledAt > 5000))) {
            // Not taken: the test ends the offer itself.
            step = Step::Done;
            shown->cancelButton()->click();
        }
    });
    operatorHands.start(50);
    whenOffered([&](CUpdateDlg &dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        shown = &dialog;
        ASSERT_TRUE(clickThroughTheServer(dialog.okButton()));
    });
    const bool goesOn = offer.offerAtStartup();
    const qint64 ended = clock.elapsed();
    operatorHands.stop();

    EXPECT_TRUE(goesOn);
    ASSERT_GE(clickedAt, 0) << "OK started the download";
    EXPECT_TRUE(boxTaken) << "the check box took the click while the installer came";
    ASSERT_GE(cancelledAt, 0);
    EXPECT_LE(ended - cancelledAt, 1900) << "CANCEL ended the download at once, not at a limit";
    EXPECT_TRUE(m_prompt.requests().isEmpty());
    EXPECT_TRUE(nothingLeft()) << "the partial file is gone";
    EXPECT_FALSE(shot.isNull());
}
#endif
