// What the program log says when an update request ends without its file, and the
// time limits that hold whatever the desktop's proxy settings take.

#include "shell/update/AutoUpdate.h"

#include "foundation/Places.h"

#include "LogCapture.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "UpdateFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

namespace {

// An update folder on the loopback address whose every request gets the same answer.
class UpdateReasonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Places::setTempFolderForTests(m_temp.file(QStringLiteral("private")));
        QDir().mkpath(m_temp.file(QStringLiteral("private")));
        m_settings.programFileName = QStringLiteral("kalvio-id-design");
        m_settings.architecture = QStringLiteral("x86_64");
        m_settings.publicKeyPath = m_temp.write(QStringLiteral("key.pem"), QByteArrayLiteral("not used"));
        m_settings.probeLimitMs = 2000;
        m_settings.downloadLimitMs = 20000;
        m_settings.idleLimitMs = 500;
    }
    void TearDown() override { Places::setTempFolderForTests(QString()); }

    TempFolder m_temp;
    UpdateSettings m_settings;
    RecordingPrompt m_prompt;
    Prompts::ScopedService m_scoped{&m_prompt};
};

// A proxy lookup that answers only when the test lets it (or after a minute).
struct HeldLookup
{
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;

    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        go = true;
        released.notify_all();
    }
};

} // namespace

// An answer whose head never ends (a header line every 50 ms) ran into the idle limit
// and was logged as "no byte for 500 ms" although bytes kept coming; a head followed by
// silence is that; a refusal by the server names its status. The version file's and
// the installer's downloads both say so in the log.
TEST_F(UpdateReasonTest, TheLogSaysWhyARequestEnded)
{
    const struct
    {
        const char *name;
        std::function<void(LoopbackServer &, int)> answer;
        QString why;
    } cases[] = {
        {"a head without end",
         [](LoopbackServer &server, int client) {
             LoopbackServer::send(client, "HTTP/1.1 200 OK\r\n");
             while (server.waitWhileOpen(client, 50) && LoopbackServer::send(client, "X-Padding: more\r\n")) {
             }
         },
         QStringLiteral("no whole answer head within 500 ms")},
        {"a head, then silence",
         [](LoopbackServer &server, int client) {
             LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\nv1.2");
             server.holdOpen(client);
         },
         QStringLiteral("no byte for 500 ms")},
        {"not there",
         [](LoopbackServer &, int client) {
             LoopbackServer::send(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
         },
         QStringLiteral("server replied: Not Found")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer *running = nullptr;
        LoopbackServer server([&](int client, const QByteArray &) { c.answer(*running, client); });
        running = &server;
        UpdateSettings settings = m_settings;
        settings.baseAddress = server.baseAddress();
        {
            LogCapture log;
            EXPECT_EQ(AutoUpdate(settings).IsUrlAccessible(), QString());
            const QString text = log.programLog();
            EXPECT_TRUE(text.contains(QStringLiteral("Latest_version.txt not read: ")) && text.contains(c.why))
                << text.toStdString();
        }
        {
            LogCapture log;
            m_prompt.clear();
            AutoUpdate update(settings);
            update.latestVersion = QStringLiteral("v1.2.10.0");
            update.currentVersion = QStringLiteral("v1.2.9.5");
            EXPECT_EQ(update.StartUpdate(), AutoUpdate::Outcome::Failed);
            const QString text = log.programLog();
            EXPECT_TRUE(text.contains(QStringLiteral("Error msg = ")) && text.contains(c.why + QStringLiteral(" :: code")))
                << text.toStdString();
            EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0132")});
        }
    }
}

// The desktop's proxy settings may take long to read (a name looked up that does not
// resolve): the probe's and the version file's limits count that time, so the check
// ends within them (a 10 s limit ran to 15.7 s while the program's thread waited on the
// lookup), and the log says why. The bounds are ten times the limits; the lookup is held
// for a minute.
TEST_F(UpdateReasonTest, ProxySettingsReadWithinTheLimit)
{
    LoopbackServer server([](int client, const QByteArray &) {
        LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nv1.2.10.0\r\n");
    });
    const auto held = std::make_shared<HeldLookup>();
    m_settings.baseAddress = server.baseAddress();
    m_settings.probeLimitMs = 300; // the version file's limit is five times it
    m_settings.proxyLookup = [held](const QNetworkProxyQuery &) {
        std::unique_lock<std::mutex> lock(held->mutex);
        held->released.wait_for(lock, std::chrono::minutes(1), [&] { return held->go; });
        return QList<QNetworkProxy>{QNetworkProxy(QNetworkProxy::NoProxy)};
    };
    AutoUpdate update(m_settings);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(update.CanConnectToUrl());
    EXPECT_LT(clock.elapsed(), 10 * 300);
    clock.restart();
    EXPECT_EQ(update.IsUrlAccessible(), QString());
    EXPECT_LT(clock.elapsed(), 10 * 1500);
    const QString text = log.programLog();
    EXPECT_TRUE(text.contains(QStringLiteral("CanConnectToUrlAsync Timeout"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("not reached: the proxy settings were not read within 300 ms")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Latest_version.txt not read: the proxy settings were not read within 1500 ms")))
        << text.toStdString();

    // Read in time, the settings are used: the same requests reach the server.
    held->release();
    EXPECT_TRUE(update.CanConnectToUrl());
    EXPECT_EQ(update.IsUrlAccessible(), QStringLiteral("v1.2.10.0"));
}
