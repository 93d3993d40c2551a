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

} // namespace

// A server that sends the installer one byte every two seconds. The offer answers all
// the while: CANCEL abandons the download within a second and start-up goes on, Escape
// abandons it and ends the program; untouched, the idle limit ends it with "M0132".
// Nothing of the download stays.
TEST_F(UpdateOfferTest, TheOfferAnswersWhileTheInstallerTrickles)
{
    const QString installer = QStringLiteral("/v1.2.10.0/x86_64/kalvio-id-design-Setup-x86_64-v1.2.10.0.run");
    LoopbackServer *running = nullptr;
    std::atomic<int> sent{0};
    LoopbackServer server([&](int client, const QByteArray &head) {
        const QByteArray path = LoopbackServer::pathOf(head);
        if (path == "/Latest_version.txt") {
            LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nv1.2.10.0\r\n");
        } else if (path == installer.toLatin1() + ".sig") {
            LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n" + QByteArray(64, 's'));
        } else if (path == installer.toLatin1()) {
            sent = 0;
            if (LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx"))
                ++sent;
            while (running->waitWhileOpen(client, 2000) && LoopbackServer::send(client, "x"))
                ++sent;
        } else {
            LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nfolder");
        }
    });
    running = &server;
    KeyPair keys;
    m_settings.baseAddress = server.baseAddress();
    m_settings.publicKeyPath = m_folder.write(QStringLiteral("key.pem"), keys.publicPem());
    const QString temp = m_folder.file(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    const ScopedEnvironment tmpdir("TMPDIR", temp.toLocal8Bit());
    const ScopedEnvironment gtestTemp("TEST_TMPDIR", (m_folder.path() + QLatin1Char('/')).toLocal8Bit());
    const QString program = m_folder.file(QStringLiteral("program"));
    QDir().mkpath(program);
    Places::setProgramFolderForTests(program);
    Utils::WriteSetting(Utils::SettingKey::UpdateAuto, QStringLiteral("YES"));
    // The download's folder while it lasts.
    const auto downloading = [&] {
        return !QDir(temp).entryList({QStringLiteral("kalvio-update-*")}, QDir::Dirs).isEmpty();
    };

    enum class End { Cancel, Escape, IdleLimit };
    const struct
    {
        const char *name;
        End end;
        bool goesOn;
        QStringList prompts;
    } cases[] = {
        {"CANCEL", End::Cancel, true, {}},
        {"Escape", End::Escape, false, {}},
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
                const int size = sent;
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
                else
                    QTest::keyClick(&dialog, Qt::Key_Escape);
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
        EXPECT_TRUE(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "the partial file is gone";
        EXPECT_TRUE(cancelShown) << "CANCEL stays at hand";
        EXPECT_TRUE(okHeld) << "one download at a time";
        EXPECT_LE(largestGap, 400) << "the window answers throughout";
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Downloaded [1-9][0-9]* of 1000. Status code 200$"),
                                       QRegularExpression::MultilineOption)
                        .match(QString::fromStdString(traced))
                        .hasMatch())
            << traced;
        if (c.end == End::IdleLimit) {
            EXPECT_LT(ended - firstByte, 1900) << "ended by the idle limit, before the next byte";
            EXPECT_GE(clicksTaken, 1);
        } else {
            ASSERT_GE(endAsked, 0);
            EXPECT_GE(grewTo, 2) << "the download went on while the operator worked";
            EXPECT_LE(ended - endAsked, 1000) << "abandoned within a second";
        }
    }
    for (const QByteArray &head : server.heads()) {
        if (LoopbackServer::pathOf(head) == installer.toLatin1())
            EXPECT_NE(LoopbackServer::headerOf(head, "User-Agent"), "URLCheck") << "the installer goes unnamed";
        else if (LoopbackServer::pathOf(head) == "/Latest_version.txt")
            EXPECT_EQ(LoopbackServer::headerOf(head, "User-Agent"), "URLCheck");
    }
    Places::setProgramFolderForTests({});
}
