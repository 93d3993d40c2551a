// The update check against a server on 127.0.0.1: version texts, the installer's
// address, the probe's time limit, the version file, and the installer that runs only
// when its signature verifies against the public key.

#include "shell/update/AutoUpdate.h"
#include "shell/update/UpdateSignature.h"
#include "shell/update/UpdateVersion.h"

#include "foundation/Places.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// A new key pair; the public half as PEM, the private kept for signing.
struct KeyPair
{
    KeyPair() : key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")) {}
    ~KeyPair() { EVP_PKEY_free(key); }
    QByteArray publicPem() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, size);
        BIO_free(bio);
        return pem;
    }
    QByteArray sign(const QByteArray &data) const
    {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        size_t size = 0;
        QByteArray signature;
        if (EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key) == 1
            && EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char *>(data.constData()),
                              size_t(data.size())) == 1) {
            signature.resize(qsizetype(size));
            EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                           reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
            signature.resize(qsizetype(size));
        }
        EVP_MD_CTX_free(context);
        return signature;
    }
    EVP_PKEY *key;
};


} // namespace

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
    m_server.setRoute(QStringLiteral("/"), {200, QByteArrayLiteral("index"), 1500, false});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(update.CanConnectToUrl()) << "an answer after the limit is dropped";
    EXPECT_LT(clock.elapsed(), 1400);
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

// An update server on a thread of its own, on the loopback address: each connection's
// request path goes to the answer function, which writes the raw answer to the socket.
class LoopbackServer
{
public:
    using Answer = std::function<void(int client, const QByteArray &path)>;
    explicit LoopbackServer(Answer answer) : m_answer(std::move(answer))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    QString baseAddress() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    bool stopping() const { return m_stop; }
    static bool send(int client, const QByteArray &bytes)
    {
        return ::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

private:
    void serve()
    {
        while (!m_stop) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            QByteArray head;
            char buffer[4096];
            while (!head.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, n);
            }
            m_answer(client, head.split(' ').value(1));
            ::close(client);
        }
    }

    Answer m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// An installer server that streams an endless installer without a length as fast as the
// connection takes it, whatever the program's own thread is doing; a path ending in
// ".sig" gets the signature. It keeps the time the bytes it sent passed a mark.
class StreamingServer
{
public:
    StreamingServer(QByteArray signature, qint64 mark)
        : m_signature(std::move(signature)), m_mark(mark),
          m_server([this](int client, const QByteArray &path) { answer(client, path); })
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
// the program's thread is slower than the connection: the download ends within a second
// of the limit being passed, and the program holds no more than a little of the stream
// in memory on the way (the file takes what it keeps).
TEST_F(UpdateCheckTest, AStreamPastTheLimitEndsAtOnceAndStaysOutOfMemory)
{
    constexpr qint64 limit = qint64(48) << 20;
    StreamingServer server(m_keys.sign(SignedVersionLine(QStringLiteral("v1.2.10.0"))), limit);
    m_settings.baseAddress = server.baseAddress();
    m_settings.maxInstallerBytes = limit;
    m_settings.downloadLimitMs = 120000;

    const qint64 before = statusBytes("VmRSS:");
    ASSERT_GT(before, 0);
    // The peak is taken from here: the kernel's high-water mark where it can be reset,
    // and the resident size sampled as the download runs in any case.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    qint64 peak = before;
    // The program's thread has other work too: each pass of its event loop takes a while,
    // and the bytes come faster than it takes them.
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] {
        peak = std::max(peak, statusBytes("VmRSS:"));
        QElapsedTimer spin;
        spin.start();
        while (spin.nsecsElapsed() < 300000) {
        }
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
    EXPECT_LE(ended - server.markReachedMs(), 1000) << "refused within a second of passing the limit";
    EXPECT_LE(peak - before, qint64(16) << 20) << "grew by " << (peak - before) / 1024 << " KiB";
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
    } cases[] = {
        {"chunked", chunked("v1.2.10.0\r\nnotes\r\n", true), {}, QStringLiteral("v1.2.10.0")},
        {"redirected, then chunked",
         "HTTP/1.1 302 Found\r\nLocation: /moved/Latest_version.txt\r\nContent-Length: 0\r\n\r\n",
         chunked("v1.2.11.0\r\n", true), QStringLiteral("v1.2.11.0")},
        {"chunked and cut short", chunked("v1.2.10.0\r\nnotes\r\n", false), {}, QString()},
        {"redirected for ever", "HTTP/1.1 302 Found\r\nLocation: /Latest_version.txt\r\nContent-Length: 0\r\n\r\n", {},
         QString()},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&c](int client, const QByteArray &path) {
            LoopbackServer::send(client, path.startsWith("/moved/") ? c.elsewhere : c.latest);
        });
        UpdateSettings settings = m_settings;
        settings.baseAddress = server.baseAddress();
        AutoUpdate update(settings);
        EXPECT_EQ(update.IsUrlAccessible(), c.expected);
    }
}

namespace {

// A free port on the loopback address (taken again by the caller's server at once).
quint16 freePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

} // namespace

// An https update folder: its certificate must be one the system trusts and name the
// host. A certificate nobody vouches for is refused; trusted, the answer is read.
TEST_F(UpdateCheckTest, HttpsAnswersOnlyFromATrustedServer)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed: no TLS server for the test";
    const QString key = m_temp.file(QStringLiteral("server.key"));
    const QString certificate = m_temp.file(QStringLiteral("server.pem"));
    QProcess made;
    made.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                         QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-days"), QStringLiteral("1"),
                         QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    ASSERT_TRUE(made.waitForFinished(30000));
    ASSERT_EQ(made.exitCode(), 0) << made.readAllStandardError().toStdString();

    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        const quint16 port = freePort();
        ASSERT_NE(port, 0);
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(openssl, {QStringLiteral("s_server"), QStringLiteral("-key"), key, QStringLiteral("-cert"),
                               certificate, QStringLiteral("-accept"), QStringLiteral("127.0.0.1:%1").arg(port),
                               QStringLiteral("-www"), QStringLiteral("-naccept"), QStringLiteral("1")});
        ASSERT_TRUE(server.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.readAll().contains("ACCEPT") || server.state() != QProcess::Running; },
                                    10000));
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        if (trusted) {
            QSslConfiguration withCertificate = before;
            withCertificate.addCaCertificates(certificate);
            QSslConfiguration::setDefaultConfiguration(withCertificate);
        }
        UpdateSettings settings = m_settings;
        settings.baseAddress = QStringLiteral("https://127.0.0.1:%1/").arg(port);
        settings.probeLimitMs = 2000;
        AutoUpdate update(settings);
        const QString line = update.IsUrlAccessible();
        QSslConfiguration::setDefaultConfiguration(before);
        // The test server's status page stands in for the version file.
        if (trusted)
            EXPECT_TRUE(line.startsWith(QStringLiteral("<HTML>"), Qt::CaseInsensitive)) << line.toStdString();
        else
            EXPECT_EQ(line, QString());
        server.kill();
        server.waitForFinished(5000);
    }
}
