/*
 * Runs external tools and the built program to completion and collects what the install tests
 * compare: exit codes, merged output, file bytes and folder snapshots. Both public run functions
 * go through runFor, which owns the process and its time limits. The install helpers and the
 * xdg-mime queries build on run in turn. Nothing is kept between calls, so a caller passes the
 * same environment to each query that should see the same desktop folders.
 */
#include "InstallRun.h"

#include "shell/core/DesktopFiles.h"
#include "TestPaths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace InstallRun {

namespace {

// Starts a process; without a frame to stand (standMs 0) it runs to its end, otherwise
// it is asked to close (SIGTERM) after that long.
Result runFor(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
              int limitMs, int standMs, bool *stillRunning)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Result result;
    // A program that cannot be started leaves exitCode at -1, with the reason in output;
    // stillRunning is not written in this case.
    if (!process.waitForStarted(30000)) {
        result.output = program + QStringLiteral(": ") + process.errorString();
        return result;
    }
    // A wait that times out means the process stood for the whole of standMs. stillRunning must
    // not be null here.
    if (standMs > 0) {
        *stillRunning = !process.waitForFinished(standMs);
        process.terminate();
    }
    // If the process already ended during the stand, this wait returns false at once; kill then
    // has nothing to act on, and the exit code is kept.
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
    }
    result.output = QString::fromLocal8Bit(process.readAll());
    // A process ended by a signal, whether SIGTERM it does not handle or the kill above, counts as
    // a crash and keeps -1. Exit code 0 after a stand therefore means the program closed itself on
    // SIGTERM.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace

Result run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment, int limitMs)
{
    return runFor(program, arguments, environment, limitMs, 0, nullptr);
}

Result runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                  bool *stillRunning)
{
    // Three seconds to stand, then up to 60 to close before it is killed.
    return runFor(program, arguments, environment, 60000, 3000, stillRunning);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QProcessEnvironment desktopEnvironment(const QString &home, const QString &dataDirs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *session : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                "XDG_MENU_PREFIX", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(session));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // Keeps the system's own configuration, such as its default applications, out of the answers.
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/etc-xdg"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
    return environment;
}

Result installInto(const QString &destination)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), destination);
    return run(QStringLiteral(KALVIO_CMAKE),
               {QStringLiteral("--install"), TestPaths::buildDir(), QStringLiteral("--prefix"),
                QStringLiteral("/usr")},
               environment);
}

Result installWithPrefix(const QString &prefix)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited DESTDIR would be put in front of the prefix and move the install elsewhere.
    environment.remove(QStringLiteral("DESTDIR"));
    return run(QStringLiteral(KALVIO_CMAKE),
               {QStringLiteral("--install"), TestPaths::buildDir(), QStringLiteral("--prefix"), prefix},
               environment);
}

QString installedProgramFolder(const QString &destination)
{
    const QString folder = QStringLiteral(KALVIO_INSTALL_DIR);
    // A relative folder lies under the /usr prefix: lib/x gives destination/usr/lib/x. An absolute
    // one is only moved below DESTDIR.
    return destination + (QDir::isAbsolutePath(folder) ? folder : QStringLiteral("/usr/") + folder);
}

QMap<QString, QString> snapshot(const QString &folder)
{
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Folders are entries too, so two equal snapshots mean the same names, sizes and times in
        // milliseconds, not compared contents.
        files.insert(QDir(folder).relativeFilePath(info.filePath()),
                     QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

QString fileType(const QProcessEnvironment &environment, const QString &file)
{
    // The exit code is dropped: if the tool fails, its error text is returned as the type, and a
    // comparison shows it.
    return run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file}, environment)
        .output.trimmed();
}

QString defaultEntry(const QProcessEnvironment &environment, const QString &type)
{
    return run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type}, environment)
        .output.trimmed();
}

void expectDesignsAndProjectsOpenWithTheProgram(const QString &share, const QString &scratch)
{
    const QProcessEnvironment desktop = desktopEnvironment(scratch + QStringLiteral("/home"), share);
    QDir().mkpath(scratch + QStringLiteral("/cards"));
    const struct {
        QString file;
        QByteArray bytes;
        QString type;
    } documents[] = {
        {QStringLiteral("/cards/Visitor.vdz"), QByteArray("PK\x03\x04", 4), DesktopFiles::designType()},
        {QStringLiteral("/cards/Visitor.vdq"), "[DB]\r\n", DesktopFiles::projectType()},
    };
    for (const auto &document : documents) {
        SCOPED_TRACE(document.file.toStdString());
        QFile file(scratch + document.file);
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(document.bytes) == document.bytes.size());
        // Closing flushes the buffered bytes, so xdg-mime can read them from the file.
        file.close();
        EXPECT_EQ(fileType(desktop, file.fileName()), document.type);
        EXPECT_EQ(defaultEntry(desktop, document.type), DesktopFiles::desktopEntryName());
    }
}

} // namespace InstallRun
