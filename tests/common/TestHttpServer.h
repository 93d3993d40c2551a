#pragma once

// A small HTTP server on 127.0.0.1 for tests of network code: each path answers with
// a status, a body and an optional delay; a route may also announce more bytes than it
// sends and close early (a cut download). One request per connection.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

class TestHttpServer : public QObject
{
public:
    static constexpr qint64 NoLength = -2;
    struct Route
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool cutShort = false; // announces twice the body's length, sends the body, closes
        // A Content-Length of its own; NoLength sends none (the body ends when the connection does).
        qint64 announced = -1;
        bool holdOpen = false; // the connection stays open after the body
        // More bytes after the body, made as the connection takes them (64 KiB at a time,
        // never more than that waiting to be sent), so that the server holds no more.
        qint64 streamed = 0;
        // The time the bytes sent on this route passed this count is kept (markReachedMs).
        qint64 markAfter = -1;
    };

    TestHttpServer();
    bool listening() const { return m_server.isListening(); }
    // "http://127.0.0.1:<port>/"
    QString baseAddress() const;
    void setRoute(const QString &path, Route route) { m_routes.insert(path, std::move(route)); }
    // Paths asked for, in order (method and path).
    const QStringList &requests() const { return m_requests; }
    // Milliseconds on the server's clock when a route's markAfter was passed; -1 before.
    qint64 markReachedMs() const { return m_markReachedMs; }
    // Milliseconds since the server started.
    qint64 nowMs() const { return m_clock.elapsed(); }

private:
    void answer(class QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
    QElapsedTimer m_clock;
    qint64 m_markReachedMs = -1;
};
