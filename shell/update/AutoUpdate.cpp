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
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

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

AutoUpdate::Reply AutoUpdate::fetch(const QString &address, int limitMs, bool headOnly, qint64 maxBytes,
                                    QIODevice *sink)
{
    Reply result;
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = headOnly ? m_network.head(request) : m_network.get(request);
    // Qt keeps no more of the body than this before it is taken: without a bound it reads
    // a stream as fast as it comes and holds it all in memory.
    reply->setReadBufferSize(kReadBufferBytes);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The body is taken as it comes: a download past its limit ends then, not once it
    // is all in memory.
    qint64 received = 0;
    QString refusal;
    const auto refuse = [&](const QString &why) {
        if (refusal.isEmpty())
            refusal = why;
        reply->abort();
    };
    const auto take = [&] {
        if (!refusal.isEmpty())
            return;
        const QByteArray block = reply->readAll();
        received += block.size();
        if (received > maxBytes)
            refuse(QStringLiteral("more than %1 bytes").arg(maxBytes));
        else if (sink && sink->write(block) != block.size())
            refuse(sink->errorString());
        else if (!sink)
            result.body += block;
    };
    if (!headOnly) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (announced.isValid() && announced.toLongLong() > maxBytes)
                refuse(QStringLiteral("%1 bytes announced, at most %2 taken").arg(announced.toLongLong()).arg(maxBytes));
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    }
    limit.start(limitMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!refusal.isEmpty()) {
        reply->deleteLater();
        result.error = refusal;
        return result;
    }
    if (!reply->isFinished()) {
        // Too late: the answer is dropped with the request.
        reply->abort();
        reply->deleteLater();
        result.timedOut = true;
        result.error = QStringLiteral("no answer within %1 ms").arg(limitMs);
        return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.answered = status.isValid();
    result.status = status.toInt();
    if (reply->error() == QNetworkReply::NoError && !headOnly)
        take();
    if (!refusal.isEmpty()) {
        result.answered = false;
        result.error = refusal;
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    }
    reply->deleteLater();
    return result;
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
    if (!reply.answered || reply.status != 200) {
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
