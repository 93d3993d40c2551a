#pragma once

// The update check of the start-up: probe the maker's update folder within a time
// limit, read the latest version from its "Latest_version.txt", and, when the operator
// accepts, download that version's installer with its detached signature into a new
// private folder, verify the signature against the maker's public key and only then
// start the installer. Every request goes through Qt's network access with the
// system's proxy settings, read within the request's limit; a download ends at its size
// limit, after its whole-transfer limit or when no byte came for the idle limit. The
// waits before the offer take no user input; the installer's download does, so that the
// offer's CANCEL can end it.

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

struct UpdateSettings
{
    QString baseAddress;     // the server folder, ending with '/'; empty: no check
    QString programFileName; // the executable's file name
    QString architecture;    // the build's CPU architecture ("x86_64")
    QString publicKeyPath;   // PEM file of the maker's public key
    int probeLimitMs = 2000;
    int downloadLimitMs = 600000;
    // A download that receives no byte for this long ends.
    int idleLimitMs = 30000;
    // A download is refused as soon as it passes its limit.
    qint64 maxInstallerBytes = qint64(1) << 30;
    qint64 maxSignatureBytes = 8 * 1024;
    qint64 maxVersionFileBytes = 64 * 1024;
    // The proxies for an address; empty: the system's (the desktop's settings,
    // http_proxy, https_proxy, no_proxy). Called off the program's thread.
    std::function<QList<QNetworkProxy>(const QNetworkProxyQuery &)> proxyLookup;

    // The program's own: the build's address, the running executable, the key named by
    // [Update] PublicKey in the program folder.
    static UpdateSettings program();
};

class AutoUpdate
{
public:
    enum class Outcome { Started, Failed, NothingToDo, Cancelled };
    // Starts a program detached; true when it started.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit AutoUpdate(UpdateSettings settings);
    ~AutoUpdate();

    const UpdateSettings &settings() const { return m_settings; }
    // The installer's file name: the program name with blanks as '_', "-Setup-", the
    // architecture, the version and ".run".
    static QString installerName(const QString &programFileName, const QString &architecture, const QString &version);
    // Empty for a version text of any other form than "v1.2.3.4".
    QString installerAddress(const QString &version) const;

    bool CanConnectToUrl();
    // The first line of the server's version file; empty when it cannot be read.
    QString IsUrlAccessible();
    // Downloads, verifies and starts the installer of latestVersion, only when it is
    // newer than currentVersion and its signature covers that version. A failure shows
    // "M0132" and leaves no file behind; so does cancelDownload(), without the message.
    Outcome StartUpdate();
    // Abandons the installer's download that StartUpdate runs, at once (the offer's
    // CANCEL while it downloads).
    void cancelDownload();
    bool downloading() const { return m_downloading; }
    // The folder the started installer lies in.
    const QString &installerFolder() const { return m_installerFolder; }

    void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }

    QString latestVersion;
    QString currentVersion;

private:
    struct Request
    {
        QString address;
        int limitMs = 0; // the whole transfer
        bool headOnly = false;
        qint64 maxBytes = 0;
        QIODevice *sink = nullptr; // the body goes here when given, else into the reply
        QByteArray agent;          // empty: Qt's own
        bool takesInput = false;   // the wait lets the operator's input through
    };
    struct Reply
    {
        bool answered = false; // an HTTP answer came within the limit
        bool timedOut = false;
        bool cancelled = false;
        int status = 0;
        QByteArray body;
        QString error;
    };
    // One GET (or HEAD) with up to five redirections, never from https to http, with
    // the system's proxy settings; Qt holds little of the body at a time, and more than
    // maxBytes (announced or received) ends the download at once.
    Reply fetch(const Request &request);
    // The proxies for the address, read off this thread: nothing when they were not read
    // within the limit or the download was cancelled meanwhile.
    std::optional<QList<QNetworkProxy>> proxiesFor(const QUrl &url, int limitMs, bool takesInput);
    // Shows "M0132" after logging why.
    Outcome failDownload(const QString &why);

    UpdateSettings m_settings;
    Launcher m_launch;
    QString m_installerFolder;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_running;
    bool m_downloading = false;
    bool m_cancelled = false;
};
