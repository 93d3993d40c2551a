/*
 * Supplies keys, servers and scoped settings that let update code run against the loopback address
 * only. The raw server blocks on a thread of its own, so a mutex guards its recorded heads and an
 * atomic flag ends its waits, while the proxy and the https server run on Qt signals and need an
 * event loop in the thread that made them. Each server binds port 0 and reports the port the
 * system picked. The two scoped classes at the end change process-wide state and put the former
 * state back on destruction, so nested ones must end in reverse order.
 */
#include "UpdateFixtures.h"

#include "TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

KeyPair::KeyPair() : key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")) {}

KeyPair::~KeyPair()
{
    EVP_PKEY_free(key);
}

QByteArray KeyPair::publicPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // Copies the bytes: data points into the BIO's own buffer, which BIO_free releases.
    QByteArray pem(data, size);
    BIO_free(bio);
    return pem;
}

QByteArray KeyPair::sign(const QByteArray &data) const
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    size_t size = 0;
    QByteArray signature;
    // Signing takes two calls: with a null buffer the first only gives the largest size, the
    // second writes. An ECDSA signature in DER varies in length, for P-256 up to 72 bytes and
    // often 70 or 71, so the array is cut to the size really written. A failed step before that
    // leaves it empty.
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

LoopbackServer::LoopbackServer(Answer answer) : m_answer(std::move(answer))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the zeroed address is 0, so bind picks a free one and getsockname reads it back.
    // On failure no thread starts and the port stays 0.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 4) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    // The flag goes first so that running waits end, then shutdown wakes the blocked accept4. The
    // descriptor is closed only after the join, while no thread can still use it.
    m_stop = true;
    ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
}

QString LoopbackServer::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QList<QByteArray> LoopbackServer::heads() const
{
    const std::lock_guard lock(m_mutex);
    return m_heads;
}

bool LoopbackServer::send(int client, const QByteArray &bytes)
{
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. A partial write also counts as false.
    return ::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

void LoopbackServer::holdOpen(int client) const
{
    while (waitWhileOpen(client, 1000)) {
    }
}

bool LoopbackServer::waitWhileOpen(int client, int ms) const
{
    QElapsedTimer clock;
    clock.start();
    while (!m_stop && clock.elapsed() < ms) {
        // Polls in slices of 20 ms so that a stop is noticed quickly. Readable with nothing to
        // receive means the client hung up; bytes that do arrive are dropped.
        pollfd waiting{client, POLLIN, 0};
        if (::poll(&waiting, 1, 20) > 0) {
            char byte = 0;
            if (::recv(client, &byte, 1, 0) <= 0)
                return false;
        }
    }
    return !m_stop;
}

QByteArray LoopbackServer::pathOf(const QByteArray &head)
{
    // "GET /Latest_version.txt HTTP/1.1" splits at the spaces and word 1 is the path; value()
    // gives an empty array when there is no such word.
    return head.left(head.indexOf('\n')).split(' ').value(1);
}

QByteArray LoopbackServer::headerOf(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

void LoopbackServer::serve()
{
    // Connections are served one after another: while an answer function runs, later clients wait
    // in the listen queue.
    while (!m_stop) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        QByteArray head;
        char buffer[4096];
        // A head may come in several pieces. If the client hangs up early, the partial head is
        // still recorded and answered.
        while (!head.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, n);
        }
        {
            // The lock covers the append alone, so heads() need not wait for an answer that lasts
            // many seconds.
            const std::lock_guard lock(m_mutex);
            m_heads.append(head);
        }
        m_answer(client, head);
        ::close(client);
    }
}

// m_sent is declared before m_server, so it exists before the thread starts and outlives the join
// in the server's destructor.
TricklingServer::TricklingServer()
    : m_server([this](int client, const QByteArray &head) { answer(client, head); })
{
}

QByteArray TricklingServer::installerPath()
{
    return QByteArrayLiteral("/v1.2.10.0/x86_64/kalvio-id-design-Setup-x86_64-v1.2.10.0.run");
}

void TricklingServer::answer(int client, const QByteArray &head)
{
    const QByteArray path = LoopbackServer::pathOf(head);
    if (path == "/Latest_version.txt") {
        LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nv1.2.10.0\r\n");
    } else if (path == installerPath() + ".sig") {
        LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n" + QByteArray(64, 's'));
    } else if (path == installerPath()) {
        m_sent = 0;
        // The head and first byte go in one write, which makes the count 1. The 999 bytes left
        // would take over half an hour, so the client is expected to give up first.
        if (LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nx"))
            ++m_sent;
        while (m_server.waitWhileOpen(client, 2000) && LoopbackServer::send(client, "x"))
            ++m_sent;
    } else {
        LoopbackServer::send(client, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nfolder");
    }
}

OfficeProxy::OfficeProxy()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *head = new QByteArray;
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            // The head buffer lives as long as its socket, as readyRead may use it until then.
            connect(client, &QObject::destroyed, client, [head] { delete head; });
            connect(client, &QTcpSocket::readyRead, this, [this, client, head] { take(client, head); });
        }
    });
}

QString OfficeProxy::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void OfficeProxy::take(QTcpSocket *client, QByteArray *head)
{
    // Once tunnelling, this slot still runs before the relay's; it must leave the bytes unread for
    // the relay.
    if (client->property("tunnel").isValid())
        return;
    head->append(client->readAll());
    if (!head->contains("\r\n\r\n"))
        return;
    m_heads.append(*head);
    if (!head->startsWith("CONNECT ")) {
        client->write(m_answer);
        client->disconnectFromHost();
        return;
    }
    // The tunnel: bytes both ways until either side closes.
    client->setProperty("tunnel", true);
    // As a child of the client, the target socket is deleted with it.
    auto *target = new QTcpSocket(client);
    connect(target, &QTcpSocket::connected, client, [client] {
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
    });
    connect(target, &QTcpSocket::readyRead, client, [client, target] { client->write(target->readAll()); });
    connect(client, &QTcpSocket::readyRead, target, [client, target] { target->write(client->readAll()); });
    connect(target, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    connect(client, &QTcpSocket::disconnected, target, &QTcpSocket::disconnectFromHost);
    // The host named in CONNECT is not looked up, so a test may use a name that does not resolve.
    target->connectToHost(QHostAddress::LocalHost, m_tunnelPort);
}

TlsServer::TlsServer(const TempFolder &folder, const QString &host)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_error = QStringLiteral("openssl is not installed");
        return;
    }
    const QString keyPath = folder.file(QStringLiteral("tls.key"));
    m_certificate = folder.file(QStringLiteral("tls.pem"));
    QProcess made;
    made.setProcessChannelMode(QProcess::MergedChannels);
    made.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=") + host, QStringLiteral("-addext"),
                         QStringLiteral("subjectAltName=")
                             + (QHostAddress(host).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + host, QStringLiteral("-days"), QStringLiteral("1"),
                         QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), m_certificate});
    // Also false when openssl could not start or ran past 30 seconds. With the channels merged,
    // its error output becomes the error text.
    if (!made.waitForFinished(30000) || made.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(made.readAll());
        return;
    }
    QFile keyFile(keyPath);
    keyFile.open(QIODevice::ReadOnly);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(QSslCertificate::fromPath(m_certificate));
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (auto *client = static_cast<QSslSocket *>(m_server.nextPendingConnection())) {
            auto *head = new QByteArray;
            connect(client, &QSslSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QObject::destroyed, client, [head] { delete head; });
            const auto take = [this, client, head] {
                head->append(client->readAll());
                if (!head->contains("\r\n\r\n"))
                    return;
                head->clear();
                ++m_requests;
                client->write(m_answer);
                client->disconnectFromHost();
            };
            connect(client, &QSslSocket::readyRead, this, take);
            // Request bytes may have arrived before readyRead was connected, and no further signal
            // is certain for them.
            if (client->bytesAvailable() > 0)
                take();
        }
    });
    m_ready = m_server.listen(QHostAddress::LocalHost, 0);
    if (!m_ready)
        m_error = m_server.errorString();
}

TrustedCertificate::TrustedCertificate(const QString &path)
    : m_before(new QSslConfiguration(QSslConfiguration::defaultConfiguration()))
{
    // Works on a copy, so m_before stays as it was for the destructor to restore.
    QSslConfiguration trusting = *m_before;
    trusting.addCaCertificates(path);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustedCertificate::~TrustedCertificate()
{
    QSslConfiguration::setDefaultConfiguration(*m_before);
    delete m_before;
}

// The old value is read in the initialisers, before the body changes it. Only the name's pointer
// is kept, so the string must outlive the object.
ScopedEnvironment::ScopedEnvironment(const char *name, const QByteArray &value)
    : m_name(name), m_before(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
{
    // Null and empty differ: QByteArray() removes the variable, "" sets it to an empty value.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // m_wasSet is needed because qgetenv's value alone does not plainly tell an unset variable
    // from an empty one.
    if (m_wasSet)
        qputenv(m_name, m_before);
    else
        qunsetenv(m_name);
}
