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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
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

AutoUpdate::~AutoUpdate() = default;

AutoUpdate::Reply AutoUpdate::fetch(const Request &what)
{
    Reply result;
    const QUrl url(what.address);
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        result.error = QStringLiteral("%1 is not an HTTP address").arg(url.toDisplayString());
        return result;
    }
    // The office's proxy, read within the limit: a desktop set to find its proxy on its
    // own may wait seconds for a name that does not resolve, and Qt asks on this thread,
    // where no limit can end the wait (a 10 s limit ran to 15.7 s).
    QElapsedTimer spent;
    spent.start();
    const std::optional<QList<QNetworkProxy>> proxies = proxiesFor(url, what.limitMs, what.takesInput);
    if (!proxies) {
        result.cancelled = m_cancelled;
        result.timedOut = !m_cancelled;
        result.error = m_cancelled ? QStringLiteral("cancelled by the operator")
                                   : QStringLiteral("the proxy settings were not read within %1 ms").arg(what.limitMs);
        return result;
    }
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    // Redirections keep the proxy of the first address.
    m_network->setProxy(proxies->isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies->first());
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Never from https to http, and not for ever.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The bytes as sent: nothing Qt would unpack beyond the limits taken here.
    request.setRawHeader("Accept-Encoding", "identity");
    // HTTP/1.1, whose reading stops while the read buffer is full.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Qt ends the transfer when no byte came for this long.
    request.setTransferTimeout(m_settings.idleLimitMs);
    if (!what.agent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, what.agent);
    const std::unique_ptr<QNetworkReply> reply(what.headOnly ? m_network->head(request) : m_network->get(request));
    // Qt keeps no more of the body than this until it is taken.
    reply->setReadBufferSize(kReadBufferBytes);

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QString refusal;
    const auto refuse = [&](const QString &why) {
        if (refusal.isEmpty())
            refusal = why;
        reply->abort();
    };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        refuse(QStringLiteral("no answer within %1 ms").arg(what.limitMs));
    });
    // The body is taken as it comes: a download past its limit ends then, not once it
    // is all in memory.
    qint64 received = 0;
    const auto take = [&] {
        while (refusal.isEmpty() && reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(kReadBufferBytes);
            received += block.size();
            if (received > what.maxBytes)
                refuse(QStringLiteral("more than %1 bytes").arg(what.maxBytes));
            else if (what.sink && what.sink->write(block) != block.size())
                refuse(what.sink->errorString());
            else if (!what.sink)
                result.body += block;
        }
    };
    // Qt's idle limit counts the body's bytes only: a head that never ends runs into it
    // however many lines keep coming.
    bool headCame = false;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&headCame] { headCame = true; });
    if (!what.headOnly) {
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (announced.isValid() && announced.toLongLong() > what.maxBytes)
                refuse(QStringLiteral("%1 bytes announced, at most %2 taken").arg(announced.toLongLong()).arg(what.maxBytes));
        });
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
            trace(QStringLiteral("Downloaded %1 of %2. Status code %3")
                      .arg(done)
                      .arg(std::max<qint64>(total, 0))
                      .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()));
        });
    }
    m_running = reply.get();
    limit.start(int(std::max<qint64>(1, what.limitMs - spent.elapsed())));
    if (m_cancelled)
        reply->abort();
    if (!reply->isFinished())
        loop.exec(what.takesInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    limit.stop();
    m_running = nullptr;
    if (refusal.isEmpty() && reply->error() == QNetworkReply::NoError && !what.headOnly)
        take();
    reply->disconnect();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.toInt();
    result.answered = status.isValid() && !result.timedOut;
    result.cancelled = m_cancelled;
    if (m_cancelled)
        result.error = QStringLiteral("cancelled by the operator");
    else if (!refusal.isEmpty())
        result.error = refusal;
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        // Nothing here ended it: Qt's idle limit did.
        result.error = headCame ? QStringLiteral("no byte for %1 ms").arg(m_settings.idleLimitMs)
                                : QStringLiteral("no whole answer head within %1 ms").arg(m_settings.idleLimitMs);
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (result.status < 200)
        // Qt takes an interim answer it does not know (103) for the last one.
        result.error = QStringLiteral("only an interim answer (HTTP %1)").arg(result.status);
    if (!result.error.isEmpty() && result.status < 200)
        result.answered = false;
    return result;
}

std::optional<QList<QNetworkProxy>> AutoUpdate::proxiesFor(const QUrl &url, int limitMs, bool takesInput)
{
    struct Lookup
    {
        std::mutex mutex;
        bool done = false;
        QList<QNetworkProxy> proxies;
    };
    const auto lookup = std::make_shared<Lookup>();
    std::function<QList<QNetworkProxy>(const QNetworkProxyQuery &)> ask = m_settings.proxyLookup;
    if (!ask)
        ask = [](const QNetworkProxyQuery &query) { return QNetworkProxyFactory::systemProxyForQuery(query); };
    // Left to end on its own when the limit comes first; what it finds then is dropped.
    std::thread([lookup, ask, query = QNetworkProxyQuery(url)] {
        QList<QNetworkProxy> proxies = ask(query);
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->proxies = std::move(proxies);
        lookup->done = true;
    }).detach();

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        if (lookup->done || m_cancelled || clock.elapsed() >= limitMs)
            loop.quit();
    });
    look.start(5);
    loop.exec(takesInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    const std::lock_guard<std::mutex> lock(lookup->mutex);
    if (!lookup->done || m_cancelled)
        return std::nullopt;
    return lookup->proxies;
}

void AutoUpdate::cancelDownload()
{
    if (!m_downloading)
        return;
    m_cancelled = true;
    if (m_running)
        m_running->abort();
}

bool AutoUpdate::CanConnectToUrl()
{
    if (m_settings.baseAddress.isEmpty()) {
        Utils::WriteLog(u"AutoUpdate::CanConnectToUrl", u"no update address configured");
        return false;
    }
    Request probe;
    probe.address = m_settings.baseAddress;
    probe.limitMs = m_settings.probeLimitMs;
    probe.headOnly = true;
    const Reply reply = fetch(probe);
    Utils::WriteLog(u"AutoUpdate::CanConnectToUrl",
                    reply.timedOut ? u"CanConnectToUrlAsync Timeout" : u"CanConnectToUrlAsync Done");
    if (!reply.answered)
        Utils::WriteLog(u"AutoUpdate::CanConnectToUrl", u"%s not reached: %s", probe.address,
                        reply.error.isEmpty() ? QStringLiteral("no answer") : reply.error);
    return reply.answered;
}

QString AutoUpdate::IsUrlAccessible()
{
    Request versionFile;
    versionFile.address = m_settings.baseAddress + QStringLiteral("Latest_version.txt");
    versionFile.limitMs = m_settings.probeLimitMs * 5;
    versionFile.maxBytes = m_settings.maxVersionFileBytes;
    versionFile.agent = QByteArrayLiteral("URLCheck");
    const Reply reply = fetch(versionFile);
    // A version file cut short is not read.
    if (!reply.answered || reply.status != 200 || !reply.error.isEmpty()) {
        Utils::WriteLog(u"AutoUpdate::IsUrlAccessible", u"InternetOpenUrl Error");
        Utils::WriteLog(u"AutoUpdate::IsUrlAccessible", u"%s not read: %s", versionFile.address,
                        !reply.error.isEmpty() ? reply.error
                        : reply.answered     ? QStringLiteral("HTTP %1").arg(reply.status)
                                             : QStringLiteral("no answer"));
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

    // The operator may cancel from here until both files are in.
    m_cancelled = false;
    m_downloading = true;
    const auto downloaded = qScopeGuard([this] { m_downloading = false; });
    const auto failOrCancel = [this](const Reply &reply, const QString &otherwise) {
        if (reply.cancelled) {
            Utils::WriteLog(u"AutoUpdate::StartUpdate", u"Download of %s cancelled", latestVersion);
            return Outcome::Cancelled;
        }
        return failDownload(reply.error.isEmpty() ? otherwise : reply.error);
    };
    Request download;
    download.limitMs = m_settings.downloadLimitMs;
    download.takesInput = true;
    download.address = address + QStringLiteral(".sig");
    download.maxBytes = m_settings.maxSignatureBytes;
    const Reply signature = fetch(download);
    if (signature.cancelled || !signature.answered || signature.status != 200 || !signature.error.isEmpty())
        return failOrCancel(signature, QStringLiteral("no signature"));

    // The installer goes straight into the private folder as it comes.
    const QString path = folder.filePath(QUrl(address).fileName());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return failDownload(file.errorString());
    download.address = address;
    download.maxBytes = m_settings.maxInstallerBytes;
    download.sink = &file;
    const Reply installer = fetch(download);
    if (installer.cancelled || !installer.answered || installer.status != 200 || !installer.error.isEmpty()
        || file.size() == 0 || !file.flush())
        return failOrCancel(installer, QStringLiteral("HTTP %1").arg(installer.status));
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
