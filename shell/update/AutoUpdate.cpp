#include "AutoUpdate.h"

#include "UpdateSignature.h"
#include "UpdateVersion.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/SettingsFile.h"

#include "platform/win/NoLinkFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#ifndef KALVIO_UPDATE_BASE_ADDRESS
#define KALVIO_UPDATE_BASE_ADDRESS ""
#endif

namespace {

// The most of a download held in memory at once.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// Trace lines go to standard output, not to the program log.
void trace(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

UpdateSettings UpdateSettings::program()
{
    UpdateSettings settings;
    settings.baseAddress = QString::fromUtf8(KALVIO_UPDATE_BASE_ADDRESS);
    settings.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    settings.architecture = QSysInfo::buildCpuArchitecture();
    const QString keyName = Utils::GetSetting(Utils::SettingKey::UpdatePublicKey);
    // The key is one file of the program folder.
    settings.publicKeyPath = Places::programFolder() + QLatin1Char('/') + QFileInfo(keyName).fileName();
    return settings;
}

AutoUpdate::AutoUpdate(UpdateSettings settings) : m_settings(std::move(settings))
{
    m_launch = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    trace(QStringLiteral("We are running the normal version"));
}

QString AutoUpdate::installerName(const QString &programFileName, const QString &architecture, const QString &version)
{
    QString name = programFileName;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QStringLiteral("-Setup-") + architecture + QLatin1Char('-') + version + QStringLiteral(".run");
}

QString AutoUpdate::installerAddress(const QString &version) const
{
    if (!ParseUpdateVersion(version) || version.contains(QLatin1Char('\n')))
        return QString();
    return m_settings.baseAddress + version + QLatin1Char('/') + m_settings.architecture + QLatin1Char('/')
           + installerName(m_settings.programFileName, m_settings.architecture, version);
}

namespace {

// One HTTP/1.1 exchange over a socket of its own whose read buffer is bounded: when the
// program does not take the bytes, the socket stops reading and the connection throttles
// the server, so a stream is never held in memory, however fast it comes.
class BoundedExchange
{
public:
    struct Outcome
    {
        bool answered = false;
        int status = 0;
        QUrl location; // a redirection's target
        QString error;
    };
    // take() gets the body as it comes; false from it ends the exchange at once.
    BoundedExchange(const QUrl &url, bool headOnly, std::function<bool(const QByteArray &)> take,
                    std::function<bool(qint64)> announced)
        : m_url(url), m_headOnly(headOnly), m_take(std::move(take)), m_announced(std::move(announced))
    {
    }

    // Runs the exchange in loop until it ends, fails or the loop is quit from outside.
    Outcome run(QEventLoop &loop)
    {
        const bool secure = m_url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
        std::unique_ptr<QTcpSocket> socket = secure ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
        m_socket = socket.get();
        socket->setReadBufferSize(kReadBufferBytes);
        const auto send = [this] {
            QByteArray path = m_url.path(QUrl::FullyEncoded).toLatin1();
            if (path.isEmpty())
                path = "/";
            if (m_url.hasQuery())
                path += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
            QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
            if (m_url.port() != -1)
                host += ':' + QByteArray::number(m_url.port());
            m_socket->write((m_headOnly ? "HEAD " : "GET ") + path + " HTTP/1.1\r\nHost: " + host
                            + "\r\nUser-Agent: kalvio-id-design\r\nAccept-Encoding: identity\r\n"
                              "Cache-Control: no-cache\r\nConnection: close\r\n\r\n");
        };
        QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, [this, &loop] {
            if (!m_done)
                receive(loop);
        });
        QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, [this, &loop] {
            if (!m_done) {
                receive(loop);
                closed(loop);
            }
        });
        QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, [this, &loop](QAbstractSocket::SocketError e) {
            if (m_done)
                return;
            if (e == QAbstractSocket::RemoteHostClosedError) {
                receive(loop);
                closed(loop);
                return;
            }
            end(loop, m_socket->errorString());
        });
        const quint16 port = quint16(m_url.port(secure ? 443 : 80));
        if (secure) {
            auto *ssl = static_cast<QSslSocket *>(socket.get());
            QObject::connect(ssl, &QSslSocket::encrypted, &loop, send);
            ssl->connectToHostEncrypted(m_url.host(), port);
        } else {
            QObject::connect(socket.get(), &QTcpSocket::connected, &loop, send);
            socket->connectToHost(m_url.host(), port);
        }
        if (!m_done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        socket->disconnect();
        socket->abort();
        m_socket = nullptr;
        return m_outcome;
    }

    bool done() const { return m_done; }

private:
    enum class Body { None, Length, Chunked, UntilClose };

    void end(QEventLoop &loop, const QString &error = QString())
    {
        if (m_done)
            return;
        m_done = true;
        if (!error.isEmpty() && m_outcome.error.isEmpty())
            m_outcome.error = error;
        loop.quit();
    }

    bool deliver(QEventLoop &loop, const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return true;
        if (!m_take(bytes)) {
            end(loop);
            return false;
        }
        return true;
    }

    void receive(QEventLoop &loop)
    {
        while (!m_done && m_socket && m_socket->bytesAvailable() > 0) {
            m_pending += m_socket->read(kReadBufferBytes);
            if (!m_headRead && !readHead(loop))
                return;
            if (m_headRead && !readBody(loop))
                return;
        }
    }

    bool readHead(QEventLoop &loop)
    {
        const qsizetype endOfHead = m_pending.indexOf("\r\n\r\n");
        if (endOfHead < 0) {
            if (m_pending.size() > kMaxHeadBytes)
                end(loop, QStringLiteral("the answer's head is too long"));
            return false;
        }
        const QList<QByteArray> lines = m_pending.left(endOfHead).split('\n');
        m_pending.remove(0, endOfHead + 4);
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool numeric = false;
        m_outcome.status = statusLine.value(1).toInt(&numeric);
        if (!statusLine.value(0).startsWith("HTTP/1.") || !numeric) {
            end(loop, QStringLiteral("not an HTTP answer"));
            return false;
        }
        m_outcome.answered = true;
        m_headRead = true;
        qint64 length = -1;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                length = value.toLongLong(&ok);
                if (!ok || length < 0) {
                    end(loop, QStringLiteral("a broken length"));
                    return false;
                }
            } else if (name == "transfer-encoding") {
                chunked = value.toLower().contains("chunked");
            } else if (name == "location") {
                m_outcome.location = m_url.resolved(QUrl(QString::fromLatin1(value)));
            }
        }
        const bool redirect = m_outcome.status >= 300 && m_outcome.status < 400 && m_outcome.location.isValid();
        if (m_headOnly || redirect || m_outcome.status == 204 || m_outcome.status == 304) {
            end(loop);
            return false;
        }
        if (chunked) {
            m_body = Body::Chunked;
        } else if (length >= 0) {
            if (!m_announced(length)) {
                end(loop);
                return false;
            }
            m_body = Body::Length;
            m_left = length;
            if (length == 0) {
                end(loop);
                return false;
            }
        } else {
            m_body = Body::UntilClose;
        }
        return true;
    }

    bool readBody(QEventLoop &loop)
    {
        if (m_body == Body::UntilClose) {
            const QByteArray bytes = std::exchange(m_pending, QByteArray());
            return deliver(loop, bytes);
        }
        if (m_body == Body::Length) {
            const QByteArray bytes = m_pending.left(qsizetype(std::min<qint64>(m_left, m_pending.size())));
            m_pending.remove(0, bytes.size());
            m_left -= bytes.size();
            if (!deliver(loop, bytes))
                return false;
            if (m_left == 0)
                end(loop);
            return !m_done;
        }
        // Chunked: size line, data, CRLF; a zero size ends it (trailers are passed over).
        while (!m_done) {
            if (m_chunkLeft > 0) {
                const QByteArray bytes = m_pending.left(qsizetype(std::min<qint64>(m_chunkLeft, m_pending.size())));
                m_pending.remove(0, bytes.size());
                m_chunkLeft -= bytes.size();
                if (!deliver(loop, bytes))
                    return false;
                if (m_chunkLeft > 0)
                    return true;
                m_chunkDataEnds = true;
            }
            const qsizetype eol = m_pending.indexOf("\r\n");
            if (eol < 0) {
                if (m_pending.size() > 1024)
                    end(loop, QStringLiteral("a broken chunk"));
                return !m_done;
            }
            const QByteArray line = m_pending.left(eol).trimmed();
            m_pending.remove(0, eol + 2);
            if (m_chunkDataEnds) {
                m_chunkDataEnds = false;
                if (!line.isEmpty()) {
                    end(loop, QStringLiteral("a broken chunk"));
                    return false;
                }
                continue;
            }
            if (m_trailers) {
                if (line.isEmpty()) {
                    m_lastChunkRead = true;
                    end(loop);
                    return false;
                }
                continue;
            }
            bool ok = false;
            const qint64 size = line.split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                end(loop, QStringLiteral("a broken chunk"));
                return false;
            }
            if (size == 0)
                m_trailers = true;
            else
                m_chunkLeft = size;
        }
        return false;
    }

    void closed(QEventLoop &loop)
    {
        if (m_done)
            return;
        if (!m_headRead)
            end(loop, QStringLiteral("the connection closed before an answer"));
        else if (m_body == Body::Length && m_left > 0)
            end(loop, QStringLiteral("the connection closed %1 bytes short").arg(m_left));
        else if (m_body == Body::Chunked && !m_lastChunkRead)
            end(loop, QStringLiteral("the connection closed before the last chunk"));
        else
            end(loop);
    }

    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;

    QUrl m_url;
    bool m_headOnly;
    std::function<bool(const QByteArray &)> m_take;
    std::function<bool(qint64)> m_announced;
    QTcpSocket *m_socket = nullptr;
    Outcome m_outcome;
    QByteArray m_pending;
    bool m_headRead = false;
    bool m_done = false;
    Body m_body = Body::None;
    qint64 m_left = 0;
    qint64 m_chunkLeft = 0;
    bool m_chunkDataEnds = false;
    bool m_trailers = false;
    bool m_lastChunkRead = false;
};

} // namespace

AutoUpdate::Reply AutoUpdate::fetch(const QString &address, int limitMs, bool headOnly, qint64 maxBytes,
                                    QIODevice *sink)
{
    Reply result;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    // The body is taken as it comes: a download past its limit ends then, not once it
    // is all in memory.
    qint64 received = 0;
    QString refusal;
    const auto take = [&](const QByteArray &block) {
        received += block.size();
        if (received > maxBytes)
            refusal = QStringLiteral("more than %1 bytes").arg(maxBytes);
        else if (sink && sink->write(block) != block.size())
            refusal = sink->errorString();
        else if (!sink)
            result.body += block;
        return refusal.isEmpty();
    };
    const auto announced = [&](qint64 length) {
        if (length > maxBytes)
            refusal = QStringLiteral("%1 bytes announced, at most %2 taken").arg(length).arg(maxBytes);
        return refusal.isEmpty();
    };
    QUrl url(address);
    for (int redirects = 0;; ++redirects) {
        const QString scheme = url.scheme().toLower();
        if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
            result.error = QStringLiteral("%1 is not an HTTP address").arg(url.toDisplayString());
            return result;
        }
        if (!limit.isActive()) {
            result.timedOut = true;
            result.error = QStringLiteral("no answer within %1 ms").arg(limitMs);
            return result;
        }
        received = 0;
        result.body.clear();
        BoundedExchange exchange(url, headOnly, take, announced);
        const BoundedExchange::Outcome outcome = exchange.run(loop);
        if (!refusal.isEmpty()) {
            result.error = refusal;
            return result;
        }
        if (!exchange.done()) {
            // Too late: the answer is dropped with the connection.
            result.timedOut = true;
            result.error = QStringLiteral("no answer within %1 ms").arg(limitMs);
            return result;
        }
        const bool redirect = outcome.answered && outcome.status >= 300 && outcome.status < 400
                              && outcome.location.isValid();
        if (redirect && outcome.error.isEmpty()) {
            // Never from an encrypted address to a plain one, and not for ever.
            if (redirects >= 5 || (url.scheme().compare(u"https", Qt::CaseInsensitive) == 0
                                   && outcome.location.scheme().compare(u"https", Qt::CaseInsensitive) != 0)) {
                result.error = QStringLiteral("redirected to %1: not followed").arg(outcome.location.toDisplayString());
                return result;
            }
            url = outcome.location;
            continue;
        }
        result.answered = outcome.answered;
        result.status = outcome.status;
        result.error = outcome.error;
        if (result.error.isEmpty() && outcome.answered && outcome.status >= 400)
            result.error = QStringLiteral("HTTP %1").arg(outcome.status);
        return result;
    }
}

bool AutoUpdate::CanConnectToUrl()
{
    if (m_settings.baseAddress.isEmpty()) {
        Utils::WriteLog(u"AutoUpdate::CanConnectToUrl", u"no update address configured");
        return false;
    }
    const Reply reply = fetch(m_settings.baseAddress, m_settings.probeLimitMs, true);
    Utils::WriteLog(u"AutoUpdate::CanConnectToUrl",
                    reply.timedOut ? u"CanConnectToUrlAsync Timeout" : u"CanConnectToUrlAsync Done");
    return reply.answered;
}

QString AutoUpdate::IsUrlAccessible()
{
    const Reply reply = fetch(m_settings.baseAddress + QStringLiteral("Latest_version.txt"), m_settings.probeLimitMs * 5,
                              false, m_settings.maxVersionFileBytes);
    // A version file cut short is not read.
    if (!reply.answered || reply.status != 200 || !reply.error.isEmpty()) {
        Utils::WriteLog(u"AutoUpdate::IsUrlAccessible", u"InternetOpenUrl Error");
        return QString();
    }
    const Result<QString> folder = Places::tempFolder();
    if (folder)
        NoLinkFile::replace(*folder, *folder + QStringLiteral("/downloaded_version.txt"), reply.body);
    QString line = QString::fromUtf8(reply.body.left(256));
    line = line.section(QLatin1Char('\n'), 0, 0);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

AutoUpdate::Outcome AutoUpdate::failDownload(const QString &why)
{
    Utils::WriteLog(u"AutoUpdate::StartUpdate", u"No new version (%s) on the server Or Fail", latestVersion);
    Utils::WriteLog(u"AutoUpdate::StartUpdate", u"Error msg = %s :: code = %d", why, 0);
    Prompts::show(PromptKind::Info, QStringLiteral("M0132"));
    return Outcome::Failed;
}

AutoUpdate::Outcome AutoUpdate::StartUpdate()
{
    Utils::WriteLog(u"AutoUpdate::StartUpdate", u"Update Start ");
    Utils::WriteLog(u"AutoUpdate::StartUpdate", u"Latest Version = %s", latestVersion);
    const QString address = installerAddress(latestVersion);
    if (address.isEmpty())
        return Outcome::NothingToDo;
    // The server's word alone never takes the program back to an older or the same version.
    if (!IsNewerVersion(latestVersion, currentVersion)) {
        Utils::WriteLog(u"AutoUpdate::StartUpdate", u"%s is not newer than %s: no update", latestVersion, currentVersion);
        return Outcome::NothingToDo;
    }
    Utils::WriteLog(u"AutoUpdate::StartUpdate", u"Looking for updates at %s", address);

    // A new folder only this user can enter; it goes again on every failure.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kalvio-update-XXXXXX"));
    if (!folder.isValid())
        return failDownload(folder.errorString());
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QFile keyFile(m_settings.publicKeyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return failDownload(QStringLiteral("no public key at %1").arg(m_settings.publicKeyPath));
    const QByteArray key = keyFile.readAll();

    const Reply signature =
        fetch(address + QStringLiteral(".sig"), m_settings.downloadLimitMs, false, m_settings.maxSignatureBytes);
    if (!signature.answered || signature.status != 200 || !signature.error.isEmpty())
        return failDownload(signature.error.isEmpty() ? QStringLiteral("no signature") : signature.error);

    // The installer goes straight into the private folder as it comes.
    const QString path = folder.filePath(QUrl(address).fileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return failDownload(file.errorString());
    const Reply installer = fetch(address, m_settings.downloadLimitMs, false, m_settings.maxInstallerBytes, &file);
    if (!installer.answered || installer.status != 200 || !installer.error.isEmpty() || file.size() == 0
        || !file.flush())
        return failDownload(installer.error.isEmpty() ? QStringLiteral("HTTP %1").arg(installer.status)
                                                      : installer.error);
    // Nothing downloaded runs before its signature, which covers the version too, verifies.
    file.seek(0);
    if (const Status verified = VerifyInstallerSignature(latestVersion, file, signature.body, key); !verified)
        return failDownload(verified.message());
    file.close();
    trace(QStringLiteral("Called AU_Run '%1'").arg(path));
    if (!m_launch(QStringLiteral("/bin/sh"), {path})) {
        trace(QStringLiteral("Failed"));
        Utils::WriteLog(u"AutoUpdate::StartUpdate", u"Couldn't start the temp version (%s)", path);
        return failDownload(QStringLiteral("the installer did not start"));
    }
    trace(QStringLiteral("Success"));
    Utils::WriteLog(u"AutoUpdate::StartUpdate", u"Successfully started the temp version (%s)", path);
    // The installer runs from here: the folder stays.
    folder.setAutoRemove(false);
    m_installerFolder = folder.path();
    return Outcome::Started;
}
