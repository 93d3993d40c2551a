/*
 * Takes connections on a free local port, gathers each one's bytes until the blank line that ends
 * the request head, then looks the path up in the routes and sends the reply from a timer. It all
 * runs on the event loop of the server's thread, so a client that blocks that thread gets no
 * answer.
 */
#include "TestHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The head may arrive in several reads, so its buffer outlives a single readyRead and
            // is freed with the socket.
            auto *head = new QByteArray;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, socket, [head] { delete head; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
                head->append(socket->readAll());
                if (head->contains("\r\n\r\n"))
                    answer(socket, *head);
            });
        }
    });
}

QString TestHttpServer::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
}

void TestHttpServer::answer(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    const QString method = QString::fromLatin1(words.value(0));
    const QString path = QString::fromLatin1(words.value(1));
    m_requests.append(method + QLatin1Char(' ') + path);
    const Route route = m_routes.value(path, Route{404, QByteArrayLiteral("not here"), 0, false});
    // The client may hang up during the delay, and its socket then deletes itself.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(route.delayMs, this, [guarded, route, method] {
        if (!guarded)
            return;
        // A cut body of 10 bytes announces 21. The route's own length, or NoLength, takes
        // precedence; the default -1 does not.
        qint64 announced = route.cutShort ? route.body.size() * 2 + 1 : route.body.size();
        if (route.announced >= 0 || route.announced == NoLength)
            announced = route.announced;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) + " Test\r\n";
        if (announced != NoLength)
            reply += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        if (method != QLatin1String("HEAD"))
            reply += route.body;
        guarded->write(reply);
        if (!route.holdOpen)
            guarded->disconnectFromHost();
    });
}
