// The update offer at start-up against a server on 127.0.0.1: no newer version or no
// version file shows nothing; CANCEL goes on, Escape ends the program; the check box
// writes the setting at once; and screenshots in English and Japanese.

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

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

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
