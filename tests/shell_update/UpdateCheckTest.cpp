// The update check against servers on 127.0.0.1: version texts, the installer's
// address, the probe's time limit, the version file, the installer that runs only when
// its signature verifies against the public key, the office's proxy, and the limits of
// size, time and redirection.

#include "shell/update/AutoUpdate.h"
#include "shell/update/UpdateSignature.h"
#include "shell/update/UpdateVersion.h"

#include "foundation/Places.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "TestHttpServer.h"
#include "UpdateFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include <sys/socket.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define KALVIO_PURGE_SANITIZER_ALLOCATOR 1
#endif
#endif

#include <gtest/gtest.h>

TEST(UpdateVersion, NumbersDecideNotTexts)
{
    struct Case
    {
        const char *latest;
        const char *current;
        bool newer;
    };
    const Case cases[] = {
        {"v1.2.10.0", "v1.2.9.5", true},
        {"v1.2.10.0\r\n", "v1.2.9.5", true},
        {"v1.2.9.5", "v1.2.9.5", false},
        {"v1.1.9.99", "v1.2.9.5", false},
        {"v2.0.0.0", "v1.9.9.9", true},
        {"1.3.0.0", "v1.2.9.5", false},
        {"v1.3.0", "v1.2.9.5", false},
        {"v1.3.0.0.1", "v1.2.9.5", false},
        {"v1.3.0.0/../../x", "v1.2.9.5", false},
        {"v1.3.a.0", "v1.2.9.5", false},
        {"", "v1.2.9.5", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.latest);
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.latest), QString::fromLatin1(c.current)), c.newer);
    }
}

// The key that checks installers is the file [Update] PublicKey names, always taken
// from the program folder.
TEST(UpdateSettings, PublicKeyIsAFileOfTheProgramFolder)
{
    const struct
    {
        const char *name;
        QByteArray settings;
        QString keyFile;
    } cases[] = {
        {"no settings file", QByteArray(), QStringLiteral("update_public_key.pem")},
        {"key not set", "[Update]\r\nAuto=YES\r\n", QStringLiteral("update_public_key.pem")},
        {"own name", "[Update]\r\nPublicKey=maker.pem\r\n", QStringLiteral("maker.pem")},
        {"a path is cut to its name", "[Update]\r\nPublicKey=../keys/maker.pem\r\n", QStringLiteral("maker.pem")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder program;
        if (!c.settings.isEmpty())
            program.write(QStringLiteral("VANTA_Lumidesk.ini"), c.settings);
        Places::setProgramFolderForTests(program.path());
        const QString keyPath = UpdateSettings::program().publicKeyPath;
        Places::setProgramFolderForTests({});
        EXPECT_EQ(keyPath, program.file(c.keyFile));
    }
}

TEST(UpdateVersion, InstallerAddressTakesOnlyWellFormedVersions)
{
    UpdateSettings settings;
    settings.baseAddress = QStringLiteral("https://updates.example/lumidesk/");
    settings.programFileName = QStringLiteral("Kalvio ID design");
    settings.architecture = QStringLiteral("x86_64");
    const AutoUpdate update(settings);
    EXPECT_EQ(update.installerAddress(QStringLiteral("v1.2.10.0")),
              QStringLiteral("https://updates.example/lumidesk/v1.2.10.0/x86_64/"
                             "Kalvio_ID_design-Setup-x86_64-v1.2.10.0.run"));
    EXPECT_EQ(update.installerAddress(QStringLiteral("v1.2.10.0/../../evil")), QString());
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.listening());
        // Temporary folders of the run are made where the test can count them.
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        Places::setTempFolderForTests(m_temp.file(QStringLiteral("private")));
        QDir().mkpath(m_temp.file(QStringLiteral("private")));
        m_settings.baseAddress = m_server.baseAddress();
        m_settings.programFileName = QStringLiteral("kalvio-id-design");
        m_settings.architecture = QStringLiteral("x86_64");
        m_settings.publicKeyPath = m_temp.write(QStringLiteral("key.pem"), m_keys.publicPem());
        m_settings.probeLimitMs = 400;
        m_settings.downloadLimitMs = 5000;
    }
    void TearDown() override
    {
        Places::setTempFolderForTests(QString());
        qputenv("TMPDIR", m_oldTemp);
    }

    QStringList updateFolders() const
    {
        return QDir(m_temp.path()).entryList({QStringLiteral("kalvio-update-*")}, QDir::Dirs);
    }
    QString installerPath() const
    {
        return QStringLiteral("/v1.2.10.0/x86_64/kalvio-id-design-Setup-x86_64-v1.2.10.0.run");
    }

    TempFolder m_temp;
    TestHttpServer m_server;
    KeyPair m_keys;
    UpdateSettings m_settings;
    RecordingPrompt m_prompt;
    Prompts::ScopedService m_scoped{&m_prompt};
    QByteArray m_oldTemp;
};

TEST_F(UpdateCheckTest, ProbeWithinItsLimitOnly)
{
    m_server.setRoute(QStringLiteral("/"), {200, QByteArrayLiteral("index"), 0, false});
    AutoUpdate update(m_settings);
    EXPECT_TRUE(update.CanConnectToUrl());
    // The answer comes long after the probe's limit (400 ms): the probe ends at its limit,
    // not when the answer comes.
    m_server.setRoute(QStringLiteral("/"), {200, QByteArrayLiteral("index"), 10000, false});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(update.CanConnectToUrl()) << "an answer after the limit is dropped";
    EXPECT_LT(clock.elapsed(), 5000);
    m_settings.baseAddress.clear();
    EXPECT_FALSE(AutoUpdate(m_settings).CanConnectToUrl()) << "a build without an address checks nothing";
}

TEST_F(UpdateCheckTest, VersionFileFirstLineOrNothing)
{
    AutoUpdate update(m_settings);
    EXPECT_EQ(update.IsUrlAccessible(), QString()) << "no version file";
    m_server.setRoute(QStringLiteral("/Latest_version.txt"), {200, QByteArrayLiteral("v1.2.10.0\r\nnotes\r\n"), 0,
                                                               false});
    EXPECT_EQ(update.IsUrlAccessible(), QStringLiteral("v1.2.10.0"));
    EXPECT_TRUE(QFile::exists(m_temp.file(QStringLiteral("private/downloaded_version.txt"))));
    EXPECT_TRUE(m_prompt.requests().isEmpty()) << "a missing version file is silent";
}

TEST_F(UpdateCheckTest, OnlyAVerifiedInstallerRuns)
{
    const QString marker = m_temp.file(QStringLiteral("installer-ran"));
    const QByteArray installer = "#!/bin/sh\necho ran > '" + marker.toLocal8Bit() + "'\n";
    const QByteArray version = SignedVersionLine(QStringLiteral("v1.2.10.0"));
    const QByteArray signature = m_keys.sign(version + installer);
    ASSERT_FALSE(signature.isEmpty());
    QByteArray changed = installer;
    changed[changed.size() - 2] = 'X';
    const KeyPair otherKeys;

    struct Case
    {
        const char *name;
        TestHttpServer::Route installer;
        TestHttpServer::Route signature;
        bool otherKey;
    };
    const Case failures[] = {
        {"signed by another key", {200, installer, 0, false}, {200, otherKeys.sign(version + installer), 0, false},
         false},
        {"installer signed alone", {200, installer, 0, false}, {200, m_keys.sign(installer), 0, false}, false},
        // An old installer, rightly signed for its own version, offered as the newer one.
        {"old installer replayed", {200, installer, 0, false},
         {200, m_keys.sign(SignedVersionLine(QStringLiteral("v1.2.9.0")) + installer), 0, false}, false},
        {"one changed byte", {200, changed, 0, false}, {200, signature, 0, false}, false},
        {"no signature file", {200, installer, 0, false}, {404, QByteArrayLiteral("none"), 0, false}, false},
        {"cut download", {200, installer, 0, true}, {200, signature, 0, false}, false},
        {"public key that is not the maker's", {200, installer, 0, false}, {200, signature, 0, false}, true},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        m_server.setRoute(installerPath(), c.installer);
        m_server.setRoute(installerPath() + QStringLiteral(".sig"), c.signature);
        UpdateSettings settings = m_settings;
        if (c.otherKey)
            settings.publicKeyPath = m_temp.write(QStringLiteral("other.pem"), otherKeys.publicPem());
        AutoUpdate update(settings);
        update.latestVersion = QStringLiteral("v1.2.10.0");
        update.currentVersion = QStringLiteral("v1.2.9.5");
        EXPECT_EQ(update.StartUpdate(), AutoUpdate::Outcome::Failed);
        EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0132")});
        EXPECT_TRUE(updateFolders().isEmpty());
    }
    m_settings.publicKeyPath = m_temp.file(QStringLiteral("missing.pem"));
    {
        m_prompt.clear();
        AutoUpdate update(m_settings);
        update.latestVersion = QStringLiteral("v1.2.10.0");
        update.currentVersion = QStringLiteral("v1.2.9.5");
        EXPECT_EQ(update.StartUpdate(), AutoUpdate::Outcome::Failed) << "no key, no run";
        EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0132")});
    }
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(marker)) << "nothing unverified ran";

    m_settings.publicKeyPath = m_temp.write(QStringLiteral("key.pem"), m_keys.publicPem());
    m_server.setRoute(installerPath(), {200, installer, 0, false});
    m_server.setRoute(installerPath() + QStringLiteral(".sig"), {200, signature, 0, false});
    m_prompt.clear();
    AutoUpdate update(m_settings);
    update.latestVersion = QStringLiteral("v1.2.10.0");
    update.currentVersion = QStringLiteral("v1.2.9.5");
    ASSERT_EQ(update.StartUpdate(), AutoUpdate::Outcome::Started);
    EXPECT_TRUE(m_prompt.requests().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000)) << "the verified installer ran";
    EXPECT_EQ(updateFolders().size(), 1) << "the started installer's folder stays";
    EXPECT_EQ(QFileInfo(update.installerFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

// The server's version text is not trusted to go back: an older or the same version is
// never downloaded, whatever the server offers.
TEST_F(UpdateCheckTest, NeverAnOlderOrTheSameVersion)
{
    for (const char *current : {"v1.2.10.0", "v1.3.0.0", ""}) {
        SCOPED_TRACE(current);
        AutoUpdate update(m_settings);
        update.latestVersion = QStringLiteral("v1.2.10.0");
        update.currentVersion = QString::fromLatin1(current);
        EXPECT_EQ(update.StartUpdate(), AutoUpdate::Outcome::NothingToDo);
    }
    EXPECT_TRUE(m_server.requests().isEmpty()) << m_server.requests().join(u' ').toStdString();
    EXPECT_TRUE(updateFolders().isEmpty());
}

// Downloads end as soon as they pass their limits: an announced size past the limit at
// the headers, a body past it while it still comes (the server never ends either).
TEST_F(UpdateCheckTest, OversizedDownloadsEndAtTheirLimit)
{
    const QByteArray installer(256 * 1024, 'x');
    const QByteArray signature = m_keys.sign(SignedVersionLine(QStringLiteral("v1.2.10.0")) + installer);
    const QByteArray bigSignature(64 * 1024, 's');
    using Route = TestHttpServer::Route;
    const struct
    {
        const char *name;
        Route installer;
        Route signature;
    } cases[] = {
        {"signature past a few KB", {200, installer, 0, false},
         {200, bigSignature, 0, false, TestHttpServer::NoLength, true}},
        {"installer announced past its limit", {200, installer.left(1000), 0, false, qint64(1) << 40, true},
         {200, signature, 0, false}},
        {"installer body past its limit", {200, installer, 0, false, TestHttpServer::NoLength, true},
         {200, signature, 0, false}},
    };
    m_settings.maxInstallerBytes = 64 * 1024;
    m_settings.downloadLimitMs = 60000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        m_server.setRoute(installerPath(), c.installer);
        m_server.setRoute(installerPath() + QStringLiteral(".sig"), c.signature);
        AutoUpdate update(m_settings);
        update.latestVersion = QStringLiteral("v1.2.10.0");
        update.currentVersion = QStringLiteral("v1.2.9.5");
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(update.StartUpdate(), AutoUpdate::Outcome::Failed);
        // Held open, these downloads would only end at the 60 s limit.
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0132")});
        EXPECT_TRUE(updateFolders().isEmpty());
    }
}

namespace {

// A line of /proc/self/status in bytes ("VmRSS:", "VmHWM:"); -1 when missing.
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// An installer server that streams an endless installer without a length as fast as the
// connection takes it, whatever the program's own thread is doing; a path ending in
// ".sig" gets the signature. It keeps the time the bytes it sent passed a mark.
class StreamingServer
{
public:
    StreamingServer(QByteArray signature, qint64 mark)
        : m_signature(std::move(signature)), m_mark(mark),
          m_server([this](int client, const QByteArray &head) { answer(client, LoopbackServer::pathOf(head)); })
    {
        m_clock.start();
    }
    QString baseAddress() const { return m_server.baseAddress(); }
    qint64 nowMs() const { return m_clock.elapsed(); }
    qint64 markReachedMs() const { return m_markReachedMs; }

private:
    void answer(int client, const QByteArray &path)
    {
        if (path.endsWith(".sig")) {
            LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_signature.size())
                                             + "\r\nConnection: close\r\n\r\n" + m_signature);
            return;
        }
        LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        const QByteArray block(64 * 1024, 'z');
        qint64 sent = 0;
        // Until the program hangs up (or 4 GiB, should it never).
        while (!m_server.stopping() && sent < (qint64(4) << 30)) {
            const ssize_t n = ::send(client, block.constData(), size_t(block.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
            if (sent > m_mark && m_markReachedMs < 0)
                m_markReachedMs = m_clock.elapsed();
        }
    }

    QByteArray m_signature;
    qint64 m_mark;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_markReachedMs{-1};
    LoopbackServer m_server;
};

} // namespace

// A server that streams past the installer's limit without announcing a length, while
// the program's thread is slower than the connection: the download ends soon after the
// limit is passed (not at the whole-transfer limit of two minutes), and the program
// holds less than the stream in memory on the way (the file takes what it keeps; a
// download held in memory would grow by the whole stream, more than the limit).
TEST_F(UpdateCheckTest, AStreamPastTheLimitEndsAtOnceAndStaysOutOfMemory)
{
    constexpr qint64 limit = qint64(48) << 20;
    StreamingServer server(m_keys.sign(SignedVersionLine(QStringLiteral("v1.2.10.0"))), limit);
    m_settings.baseAddress = server.baseAddress();
    m_settings.maxInstallerBytes = limit;
    m_settings.downloadLimitMs = 120000;

#ifdef KALVIO_PURGE_SANITIZER_ALLOCATOR
    __sanitizer_purge_allocator();
#endif
    const qint64 before = statusBytes("VmRSS:");
    ASSERT_GT(before, 0);
    // The peak is taken from here: the kernel's high-water mark where it can be reset,
    // and the resident size sampled as the download runs in any case.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    qint64 peak = before;
    // The program's thread has other work too: each pass of its event loop takes a while,
    // and every tenth of a second it is held for another tenth, while the bytes come
    // faster than it takes them.
    QTimer busy;
    QElapsedTimer sinceHeld;
    sinceHeld.start();
    QObject::connect(&busy, &QTimer::timeout, [&] {
#ifdef KALVIO_PURGE_SANITIZER_ALLOCATOR
        // The sanitizer holds freed blocks back to catch their use; they are not the
        // program's.
        __sanitizer_purge_allocator();
#endif
        peak = std::max(peak, statusBytes("VmRSS:"));
        const qint64 passNs = sinceHeld.elapsed() >= 100 ? 100000000 : 300000;
        QElapsedTimer spin;
        spin.start();
        while (spin.nsecsElapsed() < passNs) {
        }
        if (passNs > 300000)
            sinceHeld.restart();
    });
    busy.start(0);

    AutoUpdate update(m_settings);
    update.latestVersion = QStringLiteral("v1.2.10.0");
    update.currentVersion = QStringLiteral("v1.2.9.5");
    EXPECT_EQ(update.StartUpdate(), AutoUpdate::Outcome::Failed);
    const qint64 ended = server.nowMs();
    busy.stop();
    if (peakReset)
        peak = std::max(peak, statusBytes("VmHWM:"));

    ASSERT_GE(server.markReachedMs(), 0) << "the stream passed the limit";
    EXPECT_LE(ended - server.markReachedMs(), 10000) << "refused soon after passing the limit";
    EXPECT_LT(peak - before, limit) << "grew by " << (peak - before) / 1024 << " KiB";
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0132")});
    EXPECT_TRUE(updateFolders().isEmpty());
}

// Answers in chunks and after redirections are taken as HTTP/1.1 has them; a chunked
// answer cut short, a redirection loop and an answer that is not HTTP are failures.
TEST_F(UpdateCheckTest, ChunkedAnswersAndRedirectionsAreFollowedWithinReason)
{
    const auto chunked = [](const QByteArray &body, bool whole) {
        QByteArray reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        for (qsizetype at = 0; at < body.size(); at += 4) {
            const QByteArray part = body.mid(at, 4);
            reply += QByteArray::number(part.size(), 16) + ";x=y\r\n" + part + "\r\n";
        }
        if (whole)
            reply += "0\r\nX-Trailer: 1\r\n\r\n";
        return reply;
    };
    const struct
    {
        const char *name;
        QByteArray latest;      // the answer to /Latest_version.txt
        QByteArray elsewhere;   // the answer to /moved/Latest_version.txt
        QString expected;
        // The connection stays open after the answer. Qt's HTTP reader ends a body when
        // the server closes, so a chunked answer cut short by a close is at times taken
        // whole; a cut the program can tell comes as a stall.
        bool stalls = false;
    } cases[] = {
        {"chunked", chunked("v1.2.10.0\r\nnotes\r\n", true), {}, QStringLiteral("v1.2.10.0")},
        {"redirected, then chunked",
         "HTTP/1.1 302 Found\r\nLocation: /moved/Latest_version.txt\r\nContent-Length: 0\r\n\r\n",
         chunked("v1.2.11.0\r\n", true), QStringLiteral("v1.2.11.0")},
        {"chunked and cut short", chunked("v1.2.10.0\r\nnotes\r\n", false), {}, QString(), true},
        {"redirected for ever", "HTTP/1.1 302 Found\r\nLocation: /Latest_version.txt\r\nContent-Length: 0\r\n\r\n", {},
         QString()},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&c, &server](int client, const QByteArray &head) {
            LoopbackServer::send(client, LoopbackServer::pathOf(head).startsWith("/moved/") ? c.elsewhere : c.latest);
            if (c.stalls)
                server.holdOpen(client);
        });
        UpdateSettings settings = m_settings;
        settings.baseAddress = server.baseAddress();
        if (c.stalls)
            settings.idleLimitMs = 500;
        AutoUpdate update(settings);
        EXPECT_EQ(update.IsUrlAccessible(), c.expected);
    }
}

// An https update folder: its certificate must be one the system trusts and name the
// host. A certificate nobody vouches for is refused; trusted, the answer is read.
TEST_F(UpdateCheckTest, HttpsAnswersOnlyFromATrustedServer)
{
    TlsServer server(m_temp, QStringLiteral("127.0.0.1"));
    if (!server.ready())
        GTEST_SKIP() << "no TLS server for the test: " << server.error().toStdString();
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nv1.2.10.0\r\n");
    UpdateSettings settings = m_settings;
    settings.baseAddress = QStringLiteral("https://127.0.0.1:%1/").arg(server.port());
    settings.probeLimitMs = 2000;
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        std::optional<TrustedCertificate> trust;
        if (trusted)
            trust.emplace(server.certificatePath());
        AutoUpdate update(settings);
        EXPECT_EQ(update.IsUrlAccessible(), trusted ? QStringLiteral("v1.2.10.0") : QString());
        EXPECT_EQ(server.requests(), trusted ? 1 : 0) << "nothing is asked of a server not trusted";
    }
}

// The office's proxy as the system names it: http_proxy carries an http address as
// "GET http://…", https_proxy tunnels an https address (its certificate checked as
// ever), no_proxy naming the host keeps the proxy out. The host never resolves, so only
// the proxy reaches it. The version file goes as "URLCheck", the probe with Qt's name.
TEST_F(UpdateCheckTest, TheOfficeProxyCarriesTheCheck)
{
    const QString host = QStringLiteral("updates.kalvio.test");
    OfficeProxy proxy;
    proxy.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nv1.2.10.0\r\n");
    TlsServer tls(m_temp, host);
    if (!tls.ready())
        GTEST_SKIP() << "no TLS server for the test: " << tls.error().toStdString();
    tls.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nv1.2.11.0\r\n");
    proxy.setTunnelPort(tls.port());
    const TrustedCertificate trusted(tls.certificatePath());
    const QByteArray via = proxy.address().toLatin1();
    const QString plain = QStringLiteral("http://%1/").arg(host), secure = QStringLiteral("https://%1/").arg(host);
    const struct
    {
        const char *name;
        QByteArray http, https, none;
        QString address;
        QString expected;
        QByteArray proxySees; // the first request line the proxy gets; empty: nothing
    } cases[] = {
        {"http_proxy, an http address", via, {}, {}, plain, QStringLiteral("v1.2.10.0"),
         "GET http://updates.kalvio.test/Latest_version.txt HTTP/1.1"},
        {"https_proxy, an https address", {}, via, {}, secure, QStringLiteral("v1.2.11.0"),
         "CONNECT updates.kalvio.test:443 HTTP/1.1"},
        {"no_proxy names the host, http", via, via, host.toLatin1(), plain, QString(), {}},
        {"no_proxy names the host, https", via, via, host.toLatin1(), secure, QString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        proxy.clearHeads();
        const ScopedEnvironment http("http_proxy", c.http), https("https_proxy", c.https), none("no_proxy", c.none),
            httpUpper("HTTP_PROXY", {}), httpsUpper("HTTPS_PROXY", {}), noneUpper("NO_PROXY", {}),
            all("all_proxy", {}), allUpper("ALL_PROXY", {});
        UpdateSettings settings = m_settings;
        settings.baseAddress = c.address;
        settings.probeLimitMs = 2000;
        AutoUpdate update(settings);
        EXPECT_EQ(update.IsUrlAccessible(), c.expected);
        if (c.proxySees.isEmpty()) {
            EXPECT_TRUE(proxy.heads().isEmpty()) << proxy.heads().value(0).toStdString();
            continue;
        }
        ASSERT_EQ(proxy.heads().size(), 1);
        EXPECT_TRUE(proxy.heads()[0].startsWith(c.proxySees + "\r\n")) << proxy.heads()[0].toStdString();
        if (c.address == plain) {
            EXPECT_EQ(LoopbackServer::headerOf(proxy.heads()[0], "User-Agent"), "URLCheck");
            EXPECT_TRUE(update.CanConnectToUrl());
            ASSERT_EQ(proxy.heads().size(), 2);
            EXPECT_TRUE(proxy.heads()[1].startsWith("HEAD http://updates.kalvio.test/ HTTP/1.1\r\n"))
                << proxy.heads()[1].toStdString();
            const QByteArray probeAgent = LoopbackServer::headerOf(proxy.heads()[1], "User-Agent");
            EXPECT_NE(probeAgent, "URLCheck") << "the probe goes with Qt's own name";
        } else {
            EXPECT_EQ(tls.requests(), 1);
        }
    }
}

// Answers that Qt's client takes as HTTP/1.1 has them: a "100 Continue" before the
// answer, lines ending in a bare line feed. Qt 6.4 takes a "103 Early Hints" for the
// answer itself and drops what follows: that is a failure, never an empty version.
// A version file that stalls past the idle limit is passed over in silence.
TEST_F(UpdateCheckTest, InterimAnswersAndStalls)
{
    const struct
    {
        const char *name;
        QByteArray answer;
        QString expected;
    } cases[] = {
        {"100 Continue, then the answer",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nv1.2.10.0\r\n",
         QStringLiteral("v1.2.10.0")},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 11\n\nv1.2.10.0\r\n", QStringLiteral("v1.2.10.0")},
        {"100 Continue with bare line feeds",
         "HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\nContent-Length: 11\n\nv1.2.10.0\r\n", QStringLiteral("v1.2.10.0")},
        {"103 Early Hints, then the answer",
         "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
         "11\r\n\r\nv1.2.10.0\r\n",
         QString()},
        {"stalls after the head", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nv1.2", QString()},
    };
    // The whole-transfer limit far beyond the idle limit, so that the two cannot be taken
    // for each other on a busy machine.
    m_settings.idleLimitMs = 500;
    m_settings.downloadLimitMs = 60000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        LoopbackServer server([&](int client, const QByteArray &) {
            LoopbackServer::send(client, c.answer);
            // Held open: only the idle limit or a whole answer ends it.
            server.holdOpen(client);
        });
        UpdateSettings settings = m_settings;
        settings.baseAddress = server.baseAddress();
        AutoUpdate update(settings);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(update.IsUrlAccessible(), c.expected);
        EXPECT_LT(clock.elapsed(), 20000) << "the idle limit ends a stall, not the whole-transfer limit";
        EXPECT_TRUE(m_prompt.requests().isEmpty());
    }
}

// Redirections as before: up to five followed, not a sixth; never from https to http.
TEST_F(UpdateCheckTest, RedirectionsNoWeakerThanBefore)
{
    // The server answers one request a connection and closes it, and says so: the client
    // would otherwise send the next hop on a connection being closed, a race it can lose
    // on a busy machine.
    const auto hops = [](int count) {
        return [count](int client, const QByteArray &head) {
            const QByteArray path = LoopbackServer::pathOf(head);
            const int at = path.startsWith("/hop") ? path.mid(4, path.indexOf('/', 1) - 4).toInt() : 0;
            if (at < count)
                LoopbackServer::send(client, "HTTP/1.1 302 Found\r\nLocation: /hop" + QByteArray::number(at + 1)
                                                 + "/Latest_version.txt\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            else
                LoopbackServer::send(client,
                                     "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nv1.2.10.0\r\n");
        };
    };
    for (const auto &[count, expected] : {std::pair{5, QStringLiteral("v1.2.10.0")}, std::pair{6, QString()}}) {
        SCOPED_TRACE(count);
        LoopbackServer server(hops(count));
        UpdateSettings settings = m_settings;
        settings.baseAddress = server.baseAddress();
        EXPECT_EQ(AutoUpdate(settings).IsUrlAccessible(), expected);
    }

    TlsServer tls(m_temp, QStringLiteral("127.0.0.1"));
    if (!tls.ready())
        GTEST_SKIP() << "no TLS server for the test: " << tls.error().toStdString();
    LoopbackServer plain([](int client, const QByteArray &) {
        LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nv1.2.10.0\r\n");
    });
    tls.setAnswer("HTTP/1.1 302 Found\r\nLocation: " + plain.baseAddress().toLatin1()
                  + "Latest_version.txt\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const TrustedCertificate trusted(tls.certificatePath());
    UpdateSettings settings = m_settings;
    settings.baseAddress = QStringLiteral("https://127.0.0.1:%1/").arg(tls.port());
    EXPECT_EQ(AutoUpdate(settings).IsUrlAccessible(), QString()) << "not from https to http";
    EXPECT_EQ(tls.requests(), 1);
    EXPECT_TRUE(plain.heads().isEmpty());
}
