#pragma once

// A small HTTP server on 127.0.0.1 for tests of network code: each path answers with
// a status, a body and an optional delay; a route may also announce more bytes than it
// sends and close early (a cut download). One request per connection.

#include <QByteArray>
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
    };

    TestHttpServer();
    bool listening() const { return m_server.isListening(); }
    // "http://127.0.0.1:<port>/"
    QString baseAddress() const;
    void setRoute(const QString &path, Route route) { m_routes.insert(path, std::move(route)); }
    // Paths asked for, in order (method and path).
    const QStringList &requests() const { return m_requests; }

private:
    void answer(class QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
};
