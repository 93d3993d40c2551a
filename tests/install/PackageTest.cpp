#include "InstallRun.h"

#include "shell/update/AutoUpdate.h"
#include "shell/update/UpdateSignature.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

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

    const InstallRun::Result lint = InstallRun::run(u"lintian"_s, {u"--tag-display-limit"_s, u"0"_s, deb});
    EXPECT_FALSE(QRegularExpression(u"^E: "_s, QRegularExpression::MultilineOption).match(lint.output).hasMatch())
        << lint.output.toStdString();

    // Installed on a desktop: designs and projects open with the program.
    const QString share = tree + u"/usr/share"_s;
    ASSERT_EQ(InstallRun::run(u"update-mime-database"_s, {share + u"/mime"_s}).exitCode, 0);
    ASSERT_EQ(InstallRun::run(u"update-desktop-database"_s, {share + u"/applications"_s}).exitCode, 0);
    InstallRun::expectDesignsAndProjectsOpenWithTheProgram(share, folder.file(u"desktop"_s));

    // The update's installer: named as the program asks the server for it, its signature
    // verifies with the program's own check, and it carries the package unchanged.
    EXPECT_EQ(QFileInfo(installer).fileName(),
              AutoUpdate::installerName(u"kalvio-id-design"_s, QSysInfo::buildCpuArchitecture(),
                                        u"v" KALVIO_VERSION ".0"_s));
    const QByteArray signature = InstallRun::readAll(installer + u".sig"_s);
    QByteArray installerBytes = InstallRun::readAll(installer);
    EXPECT_TRUE(VerifyDetachedSignature(installerBytes, signature, InstallRun::readAll(publicKey)));
    // One byte of the package changed on the way: the program refuses to start it.
    ASSERT_GT(installerBytes.size(), 1000);
    installerBytes[installerBytes.size() - 500] = char(installerBytes.at(installerBytes.size() - 500) ^ 0x01);
    EXPECT_FALSE(VerifyDetachedSignature(installerBytes, signature, InstallRun::readAll(publicKey)));
    const InstallRun::Result extracted =
        InstallRun::run(u"sh"_s, {installer, u"--extract"_s, folder.file(u"extracted"_s)});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.output.toStdString();
    EXPECT_EQ(InstallRun::readAll(folder.file(u"extracted/"_s + QFileInfo(deb).fileName())), InstallRun::readAll(deb));
}

} // namespace
