#pragma once

// What the update tests share: the maker's key pair, and servers on the loopback
// address: a raw server on a thread of its own (it answers whatever the program's thread
// is doing), an office proxy that takes "GET http://…" and tunnels CONNECT, and an https
// server with a certificate of its own.

#include <QByteArray>
#include <QList>
#include <QSslServer>
#include <QString>
#include <QTcpServer>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class TempFolder;
typedef struct evp_pkey_st EVP_PKEY;

// A new key pair; the public half as PEM, the private kept for signing.
struct KeyPair
{
    KeyPair();
    ~KeyPair();
    KeyPair(const KeyPair &) = delete;
    KeyPair &operator=(const KeyPair &) = delete;
    QByteArray publicPem() const;
    QByteArray sign(const QByteArray &data) const;
    EVP_PKEY *key;
};

// An update server on a thread of its own: each connection's request head goes to the
// answer function, which writes the raw answer to the socket; the heads are kept.
class LoopbackServer
{
public:
    using Answer = std::function<void(int client, const QByteArray &head)>;
    explicit LoopbackServer(Answer answer);
    ~LoopbackServer();
    QString baseAddress() const;
    bool stopping() const { return m_stop; }
    // The request heads so far, in order.
    QList<QByteArray> heads() const;
    static bool send(int client, const QByteArray &bytes);
    // Waits until the client hangs up or the server stops.
    void holdOpen(int client) const;
    // Waits for ms; false as soon as the client hangs up or the server stops.
    bool waitWhileOpen(int client, int ms) const;
    // The path of a request head ("/Latest_version.txt").
    static QByteArray pathOf(const QByteArray &head);
    // The value of a header of a request head, empty when it has none.
    static QByteArray headerOf(const QByteArray &head, const QByteArray &name);

private:
    void serve();

    Answer m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_heads;
    std::thread m_thread;
};

// An update folder whose installer trickles: the version file (v1.2.10.0) and a
// signature at once, then the installer's head with its first byte and another byte
// every two seconds until the program hangs up.
class TricklingServer
{
public:
    TricklingServer();
    static QByteArray installerPath();
    QString baseAddress() const { return m_server.baseAddress(); }
    // Installer bytes sent on the last connection.
    int sent() const { return m_sent; }
    QList<QByteArray> heads() const { return m_server.heads(); }

private:
    void answer(int client, const QByteArray &head);

    std::atomic<int> m_sent{0};
    LoopbackServer m_server;
};

// An office proxy: "GET http://…" gets the answer set; "CONNECT host:port" is tunnelled
// to the tunnel port on 127.0.0.1. Every request head it sees is kept.
class OfficeProxy : public QObject
{
public:
    OfficeProxy();
    quint16 port() const { return m_server.serverPort(); }
    QString address() const;
    void setAnswer(QByteArray answer) { m_answer = std::move(answer); }
    void setTunnelPort(quint16 port) { m_tunnelPort = port; }
    const QList<QByteArray> &heads() const { return m_heads; }
    void clearHeads() { m_heads.clear(); }

private:
    void take(class QTcpSocket *client, QByteArray *head);

    QTcpServer m_server;
    QByteArray m_answer;
    quint16 m_tunnelPort = 0;
    QList<QByteArray> m_heads;
};

// An https server for host (a name or an IP address): a certificate made by openssl
// for it, which the test trusts or not; every request gets the answer set.
class TlsServer : public QObject
{
public:
    // False when openssl is missing or the certificate could not be made.
    TlsServer(const TempFolder &folder, const QString &host);
    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    quint16 port() const { return m_server.serverPort(); }
    QString certificatePath() const { return m_certificate; }
    void setAnswer(QByteArray answer) { m_answer = std::move(answer); }
    int requests() const { return m_requests; }

private:
    QSslServer m_server;
    QString m_certificate;
    QByteArray m_answer;
    QString m_error;
    bool m_ready = false;
    int m_requests = 0;
};

// The default TLS configuration trusts the certificate while it lives.
class TrustedCertificate
{
public:
    explicit TrustedCertificate(const QString &path);
    ~TrustedCertificate();

private:
    class QSslConfiguration *m_before;
};

// An environment variable set (or removed, for a null value) while it lives.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value);
    ~ScopedEnvironment();

private:
    const char *m_name;
    QByteArray m_before;
    bool m_wasSet;
};
