#include "InstallRun.h"

#include "shell/core/DesktopFiles.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kBuiltProgram = TestPaths::buildDir() + QStringLiteral("/bin");

bool isElf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "\x7f" "ELF";
}

// One install of the built program for every test of the suite.
class InstallTreeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_destination = std::make_unique<TempFolder>();
        s_install = InstallRun::installInto(s_destination->path());
    }
    static void TearDownTestSuite() { s_destination.reset(); }
    void SetUp() override { ASSERT_EQ(s_install.exitCode, 0) << s_install.output.toStdString(); }

    static QString destination() { return s_destination->path(); }
    static QString programFolder() { return InstallRun::installedProgramFolder(destination()); }

    static inline std::unique_ptr<TempFolder> s_destination;
    static inline InstallRun::Result s_install;
};

TEST_F(InstallTreeTest, TheProgramFolderIsInstalledAsTheBuildLaysItOut)
{
    // What a program started from the build folder writes there is its own, not the
    // package's (and so are the folders that hold only that); the sample templates are
    // installed as the build shipped them, whatever a run wrote into them.
    const QStringList runFiles = TestPaths::runWrittenFiles().split(u'|', Qt::SkipEmptyParts);
    ASSERT_TRUE(runFiles.contains(u"plug/markcfg7"_s));
    const auto built = InstallRun::snapshot(kBuiltProgram);
    ASSERT_TRUE(built.contains(u"kalvio-id-design"_s));
    const auto holdsOnlyRunFiles = [&](const QString &folder) {
        for (auto it = built.cbegin(); it != built.cend(); ++it)
            if (it.key().startsWith(folder + u'/') && !runFiles.contains(it.key())
                && !QFileInfo(kBuiltProgram + u'/' + it.key()).isDir())
                return false;
        return true;
    };
    for (auto it = built.cbegin(); it != built.cend(); ++it) {
        const QFileInfo original(kBuiltProgram + u'/' + it.key());
        if (runFiles.contains(it.key()) || it.key() == u"Templates"_s || it.key().startsWith(u"Templates/"_s)
            || (original.isDir() && holdsOnlyRunFiles(it.key())))
            continue;
        SCOPED_TRACE(it.key().toStdString());
        const QFileInfo installed(programFolder() + u'/' + it.key());
        ASSERT_TRUE(installed.exists());
        EXPECT_EQ(installed.isDir(), original.isDir());
        // Shared libraries are installed without the execute bit, as Debian has them.
        if (!it.key().endsWith(u".so"_s)) {
            EXPECT_EQ(installed.isExecutable(), original.isExecutable());
        }
    }
    const QString shippedTemplates = TestPaths::shippedProgramDir() + u"/Templates"_s;
    const auto templates = InstallRun::snapshot(shippedTemplates);
    EXPECT_FALSE(templates.isEmpty());
    EXPECT_EQ(InstallRun::snapshot(programFolder() + u"/Templates"_s).keys(), templates.keys());
    for (const QString &file : templates.keys()) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(InstallRun::readAll(programFolder() + u"/Templates/"_s + file),
                  InstallRun::readAll(shippedTemplates + u'/' + file));
    }
    // The source's default settings, whatever a run from the build folder changed.
    EXPECT_EQ(InstallRun::readAll(programFolder() + u"/VANTA_Lumidesk.ini"_s),
              InstallRun::readAll(TestPaths::sourceDir() + QStringLiteral("/resources/settings/VANTA_Lumidesk.ini")));
    EXPECT_TRUE(QFile::exists(programFolder() + u"/INSTALLED"_s));
    EXPECT_FALSE(QFile::exists(kBuiltProgram + u"/INSTALLED"_s));

    // No library or program looks for libraries in the build folder.
    for (const QString &file : InstallRun::snapshot(programFolder()).keys()) {
        const QString path = programFolder() + u'/' + file;
        if (!isElf(path))
            continue;
        const InstallRun::Result dynamic = InstallRun::run(u"readelf"_s, {u"-d"_s, path});
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output.toStdString();
        EXPECT_FALSE(dynamic.output.contains(TestPaths::buildDir())) << file.toStdString();
    }

    // The launcher on the PATH leads to the program in its folder.
    const QFileInfo launcher(destination() + u"/usr/bin/kalvio-id-design"_s);
    EXPECT_TRUE(launcher.isSymLink());
    EXPECT_EQ(launcher.canonicalFilePath(), QFileInfo(programFolder() + u"/kalvio-id-design"_s).canonicalFilePath());
}

TEST_F(InstallTreeTest, TheDesktopFilesAreInstalledUnderShare)
{
    const QString share = destination() + u"/usr/share"_s;
    EXPECT_EQ(InstallRun::readAll(share + u"/applications/kalvio-id-design.desktop"_s),
              DesktopFiles::desktopEntry(u"kalvio-id-design"_s));
    EXPECT_EQ(InstallRun::readAll(share + u"/mime/packages/kalvio-id-design.xml"_s), DesktopFiles::mimeInfo());
    EXPECT_EQ(InstallRun::readAll(share + u"/icons/hicolor/scalable/apps/kalvio-id-design.svg"_s),
              InstallRun::readAll(kBuiltProgram + u"/kalvio-id-design.svg"_s));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage icon(share + u"/icons/hicolor/%1x%1/apps/kalvio-id-design.png"_s.arg(size));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_GT(qAlpha(icon.pixel(size / 2, size / 2)), 0) << "the icon is drawn";
    }
    EXPECT_TRUE(QFile::exists(share + u"/doc/kalvio-id-design/copyright"_s));
}

// An ordinary user: as root, the test starts the program as "nobody", so the install
// tree (root's) cannot be written, as on an installed system.
TEST_F(InstallTreeTest, TheInstalledProgramWritesOnlyIntoItsUsersFolders)
{
    const bool root = geteuid() == 0;
    TempFolder user;
    const QString home = user.file(u"home"_s);
    const QString dataHome = home + u"/.local/share"_s;
    // The user's own settings switch the log on; the installed ones leave it off.
    user.write(u"home/.local/share/Corvel/VantaLumidesk/VANTA_Lumidesk.ini"_s, "[LOG]\r\nSETLOG=YES\r\n");
    for (const QString &folder : {u"home/.config"_s, u"home/.cache"_s, u"home/tmp"_s, u"home/runtime"_s})
        QDir().mkpath(user.file(folder));
    QFile::setPermissions(user.file(u"home/runtime"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (root) {
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QFile::setPermissions(destination(), open);
        QFile::setPermissions(user.path(), open);
        ASSERT_EQ(InstallRun::run(u"chown"_s, {u"-R"_s, u"65534:65534"_s, home}).exitCode, 0);
    }

    QProcessEnvironment environment = InstallRun::desktopEnvironment(home, user.file(u"no-system-share"_s));
    environment.remove(u"VANTA_LOG_DIR"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"TMPDIR"_s, home + u"/tmp"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, home + u"/runtime"_s);
    const QString launcher = destination() + u"/usr/bin/kalvio-id-design"_s;
    const auto before = InstallRun::snapshot(destination());

    bool stillRunning = false;
    const InstallRun::Result run = root
        ? InstallRun::runProgram(u"setpriv"_s, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, launcher},
                                 environment, &stillRunning)
        : InstallRun::runProgram(launcher, {}, environment, &stillRunning);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(stillRunning) << run.output.toStdString();

    EXPECT_EQ(InstallRun::snapshot(destination()), before) << "nothing written into the installed program";
    // The log is the user's; it shows the printers verified through the simulated
    // printer libraries of the installed program folder.
    const QDir logs(dataHome + u"/Corvel/VantaLumidesk/vantalog"_s);
    QString log;
    for (const QString &name : logs.entryList(QDir::Files)) {
        const QByteArray utf16 = InstallRun::readAll(logs.filePath(name));
        log += QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2);
    }
    EXPECT_TRUE(log.contains(u"Exist File = "_s + QFileInfo(programFolder()).canonicalFilePath() + u"/VantaComm2.so"_s))
        << log.left(3000).toStdString();
    EXPECT_TRUE(log.contains(u"(SUCCESS)"_s)) << log.left(3000).toStdString();
    EXPECT_FALSE(QFile::exists(dataHome + u"/applications/kalvio-id-design.desktop"_s))
        << "the package registers the file types";
}

// Installed straight into a prefix (no package, so no trigger refreshes the desktop's
// caches): the install refreshes them itself, and designs and projects open with the
// program.
TEST(PrefixInstall, TheDesktopOpensDesignsAndProjectsWithTheInstalledProgram)
{
    // A program folder configured outside the prefix would be installed into the system.
    if (QDir::isAbsolutePath(QStringLiteral(KALVIO_INSTALL_DIR)))
        GTEST_SKIP() << "the program folder " KALVIO_INSTALL_DIR " lies outside every prefix";
    TempFolder folder;
    const QString prefix = folder.file(u"opt/kalvio"_s);
    const InstallRun::Result install = InstallRun::installWithPrefix(prefix);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    EXPECT_FALSE(install.output.contains(u"does not exist"_s)) << install.output.toStdString();

    const QString share = prefix + u"/share"_s;
    EXPECT_TRUE(QFile::exists(share + u"/mime/mime.cache"_s));
    EXPECT_TRUE(QFile::exists(share + u"/applications/mimeinfo.cache"_s));
    InstallRun::expectDesignsAndProjectsOpenWithTheProgram(share, folder.file(u"desktop"_s));
    const QFileInfo launcher(prefix + u"/bin/kalvio-id-design"_s);
    EXPECT_EQ(launcher.canonicalFilePath(),
              QFileInfo(prefix + u"/" KALVIO_INSTALL_DIR "/kalvio-id-design"_s).canonicalFilePath());
}

// A copy of the program outside the package registers its document types for its user
// when it starts. The user's folders may be links to folders of their own (symlinked
// dotfiles): $XDG_DATA_HOME/applications and the program's log folder in the user's
// data folder are written through, and the log says what registration did.
TEST(ProgramStart, AProgramOutsideThePackageRegistersItsFileTypes)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "the user's folders are links" : "ordinary folders");
        TempFolder folder;
        for (const QString &name : {u"kalvio-id-design"_s, u"VANTA.db"_s, u"PrinterSim.ini"_s, u"VantaComm2.so"_s,
                                    u"VantaComm60.so"_s, u"kalvio-id-design.svg"_s}) {
            QDir().mkpath(folder.file(u"program"_s));
            ASSERT_TRUE(QFile::copy(kBuiltProgram + u'/' + name, folder.file(u"program/"_s + name)))
                << name.toStdString();
        }
        folder.write(u"program/VANTA_Lumidesk.ini"_s, "[LOG]\r\nSETLOG=YES\r\n");
        const QString home = folder.file(u"home"_s);
        const QString dataHome = home + u"/.local/share"_s;
        QProcessEnvironment environment = InstallRun::desktopEnvironment(home, folder.file(u"no-system-share"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.remove(u"VANTA_LOG_DIR"_s);
        QString applications = dataHome + u"/applications"_s;
        QString logs = dataHome + u"/Corvel/VantaLumidesk/vantalog"_s;
        if (linked) {
            ASSERT_TRUE(QDir().mkpath(folder.file(u"dotfiles/applications"_s)));
            ASSERT_TRUE(QDir().mkpath(folder.file(u"dotfiles/vantalog"_s)));
            ASSERT_TRUE(QDir().mkpath(dataHome + u"/Corvel/VantaLumidesk"_s));
            ASSERT_TRUE(QFile::link(folder.file(u"dotfiles/applications"_s), applications));
            ASSERT_TRUE(QFile::link(folder.file(u"dotfiles/vantalog"_s), logs));
            applications = folder.file(u"dotfiles/applications"_s);
            logs = folder.file(u"dotfiles/vantalog"_s);
        }
        const QString program = folder.file(u"program/kalvio-id-design"_s);

        bool stillRunning = false;
        const InstallRun::Result run = InstallRun::runProgram(program, {}, environment, &stillRunning);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(stillRunning);

        EXPECT_EQ(InstallRun::readAll(applications + u"/kalvio-id-design.desktop"_s),
                  DesktopFiles::desktopEntry(QFileInfo(program).canonicalFilePath()));
        QString logged;
        for (const QString &name : QDir(logs).entryList(QDir::Files)) {
            const QByteArray bytes = InstallRun::readAll(logs + u'/' + name);
            logged += QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        }
        EXPECT_TRUE(logged.contains(u"the desktop entry and file types of"_s)) << logged.toStdString();
        const QString design = folder.write(u"Badge.vdz"_s, "design");
        EXPECT_EQ(InstallRun::fileType(environment, design), DesktopFiles::designType());
        EXPECT_EQ(InstallRun::defaultEntry(environment, DesktopFiles::designType()), u"kalvio-id-design.desktop"_s);
    }
}

} // namespace
