#include "InstallRun.h"

#include "shell/update/AutoUpdate.h"
#include "shell/update/UpdateSignature.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "TestHttpServer.h"

#include "foundation/PromptService.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The package of the built program (quickly compressed), its update installer signed
// with a key of the test's, and what the desktop makes of them.
TEST(Package, TheDebianPackageAndTheUpdateInstallerCarryTheProgramForTheDesktop)
{
    TempFolder folder;
    const QString key = folder.file(u"maker.pem"_s);
    const QString publicKey = folder.file(u"maker.pub.pem"_s);
    ASSERT_EQ(InstallRun::run(u"openssl"_s, {u"genpkey"_s, u"-algorithm"_s, u"EC"_s, u"-pkeyopt"_s,
                                             u"ec_paramgen_curve:P-256"_s, u"-out"_s, key})
                  .exitCode,
              0);
    ASSERT_EQ(InstallRun::run(u"openssl"_s, {u"pkey"_s, u"-in"_s, key, u"-pubout"_s, u"-out"_s, publicKey}).exitCode, 0);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"KALVIO_DEB_COMPRESSION"_s, u"gzip"_s);
    environment.insert(u"KALVIO_DEB_LEVEL"_s, u"1"_s);
    environment.insert(u"KALVIO_SIGNING_KEY"_s, key);
    const InstallRun::Result made =
        InstallRun::run(u"bash"_s, {TestPaths::sourceDir() + QStringLiteral("/scripts/package.sh"), u"--installer"_s,
                                    TestPaths::buildDir(), folder.file(u"out"_s)},
                        environment);
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    const QStringList lines = made.output.trimmed().split(u'\n');
    ASSERT_GE(lines.size(), 2);
    const QString deb = lines.at(lines.size() - 2);
    const QString installer = lines.last();

    // The control data: the package, its version and the libraries it needs.
    const InstallRun::Result info = InstallRun::run(u"dpkg-deb"_s, {u"--info"_s, deb});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    const QString architecture = InstallRun::run(u"dpkg"_s, {u"--print-architecture"_s}).output.trimmed();
    for (const QString &field : {u"Package: kalvio-id-design"_s, u"Version: " KALVIO_VERSION ""_s,
                                 u"Architecture: "_s + architecture, u"Section: graphics"_s})
        EXPECT_TRUE(info.output.contains(field)) << field.toStdString() << '\n' << info.output.toStdString();
    const QString depends = QRegularExpression(u"\\n Depends: ([^\\n]*)"_s).match(info.output).captured(1);
    for (const char *package : {"libc6 ", "libqt6core6", "libqt6widgets6", "libqt6svg6", "libqt6network6",
                                "libsqlite3-0", "libzint", "libzip4", "libpugixml1v5", "libssl3", "libopencv-core",
                                "qt6-image-formats-plugins", "breeze-icon-theme", "fonts-liberation"})
        EXPECT_TRUE(depends.contains(QString::fromLatin1(package))) << package << " in " << depends.toStdString();

    // The files, all root's: the program folder, the launcher and the desktop's files.
    const InstallRun::Result contents = InstallRun::run(u"dpkg-deb"_s, {u"--contents"_s, deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.output.toStdString();
    for (const QString &line : contents.output.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.contains(u" root/root "_s)) << line.toStdString();
    for (const QString &entry :
         {u"./usr/bin/kalvio-id-design -> ../lib/kalvio-id-design/kalvio-id-design"_s,
          u"./usr/lib/kalvio-id-design/kalvio-id-design\n"_s, u"./usr/lib/kalvio-id-design/VANTA.db\n"_s,
          u"./usr/lib/kalvio-id-design/uitext_jpn.so\n"_s, u"./usr/lib/kalvio-id-design/plugin/User/Plugin_tagcheck.so\n"_s,
          u"./usr/lib/kalvio-id-design/Templates/"_s, u"./usr/share/applications/kalvio-id-design.desktop\n"_s,
          u"./usr/share/mime/packages/kalvio-id-design.xml\n"_s,
          u"./usr/share/icons/hicolor/48x48/apps/kalvio-id-design.png\n"_s,
          u"./usr/share/doc/kalvio-id-design/copyright\n"_s})
        EXPECT_TRUE(contents.output.contains(entry)) << entry.toStdString();

    const QString tree = folder.file(u"tree"_s);
    ASSERT_EQ(InstallRun::run(u"dpkg-deb"_s, {u"-x"_s, deb, tree}).exitCode, 0);
    const InstallRun::Result valid =
        InstallRun::run(u"desktop-file-validate"_s, {tree + u"/usr/share/applications/kalvio-id-design.desktop"_s});
    EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
    EXPECT_TRUE(valid.output.isEmpty()) << valid.output.toStdString();

    QStringList lintArguments{u"--tag-display-limit"_s, u"0"_s};
#ifdef KALVIO_SANITIZER_BUILD
    // A checking build's programs find the sanitizer's runtime through their run path.
    lintArguments << u"--suppress-tags"_s << u"custom-library-search-path"_s;
#endif
    const InstallRun::Result lint = InstallRun::run(u"lintian"_s, lintArguments << deb);
    EXPECT_FALSE(QRegularExpression(u"^E: "_s, QRegularExpression::MultilineOption).match(lint.output).hasMatch())
        << lint.output.toStdString();

    // Installed on a desktop: designs and projects open with the program.
    const QString share = tree + u"/usr/share"_s;
    ASSERT_EQ(InstallRun::run(u"update-mime-database"_s, {share + u"/mime"_s}).exitCode, 0);
    ASSERT_EQ(InstallRun::run(u"update-desktop-database"_s, {share + u"/applications"_s}).exitCode, 0);
    InstallRun::expectDesignsAndProjectsOpenWithTheProgram(share, folder.file(u"desktop"_s));

    // The update's installer: named as the program asks the server for it, its signature
    // verifies with the program's own check, and it carries the package unchanged.
    const QString version = u"v" KALVIO_VERSION ".0"_s;
    EXPECT_EQ(QFileInfo(installer).fileName(),
              AutoUpdate::installerName(u"kalvio-id-design"_s, QSysInfo::buildCpuArchitecture(), version));
    const QByteArray signature = InstallRun::readAll(installer + u".sig"_s);
    const QByteArray installerBytes = InstallRun::readAll(installer);
    ASSERT_GT(installerBytes.size(), 1000);
    QByteArray tampered = installerBytes;
    // One byte of the package changed on the way.
    tampered[tampered.size() - 500] = char(tampered.at(tampered.size() - 500) ^ 0x01);
    const auto verifies = [&](const QString &asVersion, const QByteArray &bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return VerifyInstallerSignature(asVersion, buffer, signature, InstallRun::readAll(publicKey)).ok();
    };
    EXPECT_TRUE(verifies(version, installerBytes));
    EXPECT_FALSE(verifies(version, tampered));
    EXPECT_FALSE(verifies(u"v999.0.0.0"_s, installerBytes)) << "signed for its own version only";

    // The update path itself, from a server on the loopback address: the package's
    // installer is started; changed, or offered as a newer version than it is, it is not.
    const struct
    {
        const char *name;
        QString offered;
        QByteArray served;
        bool started;
    } offers[] = {
        {"the package's installer", version, installerBytes, true},
        {"one byte changed", version, tampered, false},
        {"an older installer offered as newer", u"v999.0.0.0"_s, installerBytes, false},
    };
    for (const auto &offer : offers) {
        SCOPED_TRACE(offer.name);
        TestHttpServer server;
        ASSERT_TRUE(server.listening());
        UpdateSettings settings;
        settings.baseAddress = server.baseAddress();
        settings.programFileName = u"kalvio-id-design"_s;
        settings.architecture = QSysInfo::buildCpuArchitecture();
        settings.publicKeyPath = publicKey;
        settings.downloadLimitMs = 60000;
        const QString path = u"/"_s + offer.offered + u"/"_s + settings.architecture + u"/"_s
                             + AutoUpdate::installerName(settings.programFileName, settings.architecture, offer.offered);
        server.setRoute(path, {200, offer.served, 0, false});
        server.setRoute(path + u".sig"_s, {200, signature, 0, false});
        RecordingPrompt prompt;
        const Prompts::ScopedService scoped(&prompt);
        AutoUpdate update(settings);
        update.latestVersion = offer.offered;
        update.currentVersion = u"v0.0.0.1"_s;
        QStringList started;
        update.setLauncher([&](const QString &program, const QStringList &arguments) {
            started = QStringList{program} + arguments;
            return true;
        });
        EXPECT_EQ(update.StartUpdate() == AutoUpdate::Outcome::Started, offer.started);
        EXPECT_EQ(!started.isEmpty(), offer.started) << started.join(u' ').toStdString();
        if (offer.started) {
            ASSERT_EQ(started.size(), 2);
            EXPECT_EQ(InstallRun::readAll(started.at(1)), installerBytes);
            QDir(update.installerFolder()).removeRecursively();
        } else {
            EXPECT_EQ(prompt.keys(), QStringList{u"M0132"_s});
        }
    }
    const InstallRun::Result extracted =
        InstallRun::run(u"sh"_s, {installer, u"--extract"_s, folder.file(u"extracted"_s)});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output.toStdString();
    EXPECT_EQ(InstallRun::readAll(folder.file(u"extracted/"_s + QFileInfo(deb).fileName())), InstallRun::readAll(deb));

    // What root installs is what was signed. Stand-ins at the edges: an ordinary user
    // (id), the password prompt (pkexec, which waits until told to go on, then runs the
    // root step with files held to the signed size, so that any write past it kills the
    // writer) and apt-get (which keeps the package it was given). While the prompt waits,
    // the package in the user's folder is changed, or put back as a link to /dev/zero or
    // a FIFO: root refuses within a second and installs nothing.
    const QByteArray debBytes = InstallRun::readAll(deb);
    enum class Swap { None, Rewritten, LinkToZero, Fifo };
    const struct
    {
        const char *name;
        Swap swap;
        const char *refusal; // the root step's message; null: installed
    } swaps[] = {
        {"package left alone", Swap::None, nullptr},
        {"package rewritten while the prompt waits", Swap::Rewritten, "is not the one this installer carries"},
        {"package made a link to /dev/zero", Swap::LinkToZero, "is not a regular file"},
        {"package made a FIFO", Swap::Fifo, "is not a regular file"},
    };
    for (const auto &c : swaps) {
        SCOPED_TRACE(c.name);
        const QString standIn = folder.file(u"standin-"_s + QString::number(int(c.swap)));
        const QString temp = standIn + u"/tmp"_s;
        ASSERT_TRUE(QDir().mkpath(standIn + u"/bin"_s) && QDir().mkpath(temp));
        const auto script = [&](const QString &name, const QByteArray &text) {
            QFile file(standIn + u"/bin/"_s + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + text);
            file.close();
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                | QFileDevice::ExeOther);
        };
        script(u"id"_s, "if [ \"${1:-}\" = -u ]; then echo 1000; else exec /usr/bin/id \"$@\"; fi\n");
        script(u"pkexec"_s, "touch \"$STANDIN/waiting\"\nwhile [ ! -e \"$STANDIN/go\" ]; do sleep 0.05; done\n"
                            "date +%s%N > \"$STANDIN/started\"\n"
                            "prlimit --fsize=\"$SIGNED_SIZE\" -- \"$@\"\nstatus=$?\n"
                            "date +%s%N > \"$STANDIN/ended\"\nexit $status\n");
        // dd writes the package's bytes and no more (cp probes past the end, which the
        // limit would take for a write past it).
        script(u"apt-get"_s, "for last; do :; done\ndd if=\"$last\" of=\"$STANDIN/installed.deb\" bs=65536 status=none\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PATH"_s, standIn + u"/bin:"_s + env.value(u"PATH"_s));
        env.insert(u"TMPDIR"_s, temp);
        env.insert(u"STANDIN"_s, standIn);
        env.insert(u"SIGNED_SIZE"_s, QString::number(debBytes.size()));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(u"sh"_s, {installer});
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(standIn + u"/waiting"_s) && run.state() != QProcess::NotRunning
               && waited.elapsed() < 60000)
            run.waitForFinished(20);
        ASSERT_TRUE(QFileInfo::exists(standIn + u"/waiting"_s)) << run.readAll().toStdString();
        const QStringList work = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(work.size(), 1);
        const QString package = temp + u'/' + work.first() + u'/' + QFileInfo(deb).fileName();
        if (c.swap == Swap::Rewritten) {
            QFile changed(package);
            ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate)) << package.toStdString();
            changed.write("a package of someone else's");
            changed.close();
        } else if (c.swap == Swap::LinkToZero) {
            ASSERT_TRUE(QFile::remove(package));
            ASSERT_TRUE(QFile::link(u"/dev/zero"_s, package));
        } else if (c.swap == Swap::Fifo) {
            ASSERT_TRUE(QFile::remove(package));
            ASSERT_EQ(::mkfifo(QFile::encodeName(package).constData(), 0600), 0);
        }
        QFile go(standIn + u"/go"_s);
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        const bool finished = run.waitForFinished(c.refusal ? 20000 : 120000);
        if (!finished) {
            // A step stuck on the FIFO is let go before the installer is ended.
            if (const int writer = ::open(QFile::encodeName(package).constData(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close(writer);
            if (!run.waitForFinished(5000))
                run.kill();
        }
        ASSERT_TRUE(finished) << "the root step is stuck";
        const QString output = QString::fromLocal8Bit(run.readAll());
        const qint64 rootMs = (InstallRun::readAll(standIn + u"/ended"_s).trimmed().toLongLong()
                               - InstallRun::readAll(standIn + u"/started"_s).trimmed().toLongLong())
                              / 1000000;
        if (!c.refusal) {
            EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
            EXPECT_EQ(InstallRun::readAll(standIn + u"/installed.deb"_s), debBytes) << output.toStdString();
        } else {
            EXPECT_NE(run.exitCode(), 0);
            // A write past the signed size would have ended the step with its own signal.
            EXPECT_TRUE(output.contains(QString::fromLatin1(c.refusal))) << output.toStdString();
            EXPECT_FALSE(QFileInfo::exists(standIn + u"/installed.deb"_s)) << "nothing was installed";
            // Refused from what it checks first, not after reading on (the run's own
            // wait is 20 s); many times what the refusal takes, for a busy machine.
            EXPECT_LE(rootMs, 10000) << "refused without reading on";
        }
        EXPECT_TRUE(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "the user's copy goes";
    }
}

} // namespace
