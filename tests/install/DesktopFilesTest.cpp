/*
 * Registers the program with the desktop for one user, inside temporary folders, and checks the
 * files written, the result returned and the reasons logged. The user's data folder and the
 * system's data folders are passed to the registration as arguments, so each test can lay out a
 * desktop of its own. Where files are written, the same call is made again and snapshots taken
 * before and after it must match. Real desktop tools judge the first test's entry and file types.
 * The log switch and log folder are set outside the tests' own objects, so the test that changes
 * them has to put them back.
 */
#include "InstallRun.h"

#include "shell/core/DesktopFiles.h"

#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include "LogCapture.h"
#include "TempFolder.h"
#include "TestPaths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A program file in a folder of its own, with the program folder's icon beside it.
QString placeProgram(const TempFolder &folder, const QString &relativeFolder)
{
    // The icon has to lie beside the program, because registration copies it from there into the
    // user's icon folder.
    folder.write(relativeFolder + u"/kalvio-id-design.svg"_s,
                 InstallRun::readAll(TestPaths::buildDir() + QStringLiteral("/bin/kalvio-id-design.svg")));
    return folder.write(relativeFolder + u"/kalvio-id-design"_s, "#!/bin/sh\n");
}

TEST(DesktopFiles, AProgramOutsideThePackageRegistersItsTypesOnceForItsUser)
{
    TempFolder folder;
    const QString home = folder.file(u"home"_s);
    const QString dataHome = home + u"/.local/share"_s;
    const QString systemData = folder.file(u"system-share"_s);
    // Made but left empty, so no package's entry is found there and the registration goes on to
    // write the user's own.
    QDir().mkpath(systemData);
    // A folder name the desktop entry must quote.
    const QString program = placeProgram(folder, uR"(my programs/$HOME "v1" 100%)"_s);

    QString error;
    ASSERT_EQ(DesktopFiles::registerForUser(program, false, dataHome, {systemData}, &error),
              DesktopFiles::Registration::Written)
        << error.toStdString();
    const QString entry = dataHome + u"/applications/kalvio-id-design.desktop"_s;
    const InstallRun::Result valid = InstallRun::run(u"desktop-file-validate"_s, {entry});
    EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
    // The validator can print warnings and still end with 0, so its output has to be empty as
    // well.
    EXPECT_TRUE(valid.output.isEmpty()) << valid.output.toStdString();
    // The value of Exec has to open with a quote: the folder name holds spaces, a dollar sign,
    // quotes and a percent sign, which are all reserved there.
    EXPECT_TRUE(InstallRun::readAll(entry).contains(R"(Exec="/)"));
    EXPECT_TRUE(QFile::exists(dataHome + u"/mime/packages/kalvio-id-design.xml"_s));
    EXPECT_TRUE(QFile::exists(dataHome + u"/icons/hicolor/scalable/apps/kalvio-id-design.svg"_s));

    // The desktop now opens designs and projects with the program.
    const QProcessEnvironment desktop = InstallRun::desktopEnvironment(home, systemData);
    // The length is given because the bytes include a zero, at which a plain C string would end.
    const QString design = folder.write(u"cards/Staff card.vdz"_s, QByteArray("\x01\x00\x1f", 3));
    const QString project = folder.write(u"cards/Staff.vdq"_s, "[DB]\r\nTableName=Staff_tbl\r\n");
    EXPECT_EQ(InstallRun::fileType(desktop, design), DesktopFiles::designType());
    EXPECT_EQ(InstallRun::fileType(desktop, project), DesktopFiles::projectType());
    for (const QString &type : {DesktopFiles::designType(), DesktopFiles::projectType()})
        EXPECT_EQ(InstallRun::defaultEntry(desktop, type), u"kalvio-id-design.desktop"_s);

    // Started again: nothing is written.
    const auto before = InstallRun::snapshot(dataHome);
    // The result alone would not show a file rewritten with the same content, so the folder is
    // compared with its snapshot too.
    EXPECT_EQ(DesktopFiles::registerForUser(program, false, dataHome, {systemData}),
              DesktopFiles::Registration::AlreadyCurrent);
    EXPECT_EQ(InstallRun::snapshot(dataHome), before);

    // Started from another folder: the entry follows the program.
    const QString moved = placeProgram(folder, u"elsewhere"_s);
    // Only the program's path differs from the call before, and that is enough for the entry to be
    // out of date and written again.
    EXPECT_EQ(DesktopFiles::registerForUser(moved, false, dataHome, {systemData}),
              DesktopFiles::Registration::Written);
    EXPECT_TRUE(InstallRun::readAll(entry).contains(QDir(folder.file(u"elsewhere"_s)).absolutePath().toUtf8()));
}

// The user's data folder is theirs, and so is the log folder: their folders there may
// be links to folders of their own (symlinked dotfiles). Registration and the log write
// through them, and each link stays a link; a second start writes nothing and logs
// what it skipped and why.
TEST(DesktopFiles, TheUsersOwnLinkedFoldersAreWrittenThrough)
{
    TempFolder folder;
    const QString dataHome = folder.file(u"home/.local/share"_s);
    const QString systemData = folder.file(u"system-share"_s);
    QDir().mkpath(systemData);
    const QString program = placeProgram(folder, u"program"_s);
    const QString dotfiles = folder.file(u"dotfiles"_s);
    // The link targets are made first, since a link to a missing folder could not be written
    // through.
    for (const char *made : {"applications", "mime", "logs"})
        ASSERT_TRUE(QDir().mkpath(dotfiles + u'/' + QLatin1String(made)));
    // The icon is linked as a single file, unlike the others, so both a linked folder and a linked
    // file are covered.
    const QString iconTarget = folder.write(u"dotfiles/icon.svg"_s, "the user's old icon");
    ASSERT_TRUE(QDir().mkpath(dataHome + u"/icons/hicolor/scalable/apps"_s));
    // The calls below pick from this list by position, and the third entry is also the log folder,
    // so the order matters.
    const QStringList links{dataHome + u"/applications"_s, dataHome + u"/mime"_s, folder.file(u"vantalog"_s),
                            dataHome + u"/icons/hicolor/scalable/apps/kalvio-id-design.svg"_s};
    ASSERT_TRUE(QFile::link(dotfiles + u"/applications"_s, links[0]));
    ASSERT_TRUE(QFile::link(dotfiles + u"/mime"_s, links[1]));
    ASSERT_TRUE(QFile::link(dotfiles + u"/logs"_s, links[2]));
    ASSERT_TRUE(QFile::link(iconTarget, links[3]));
    // The log is pointed at the link, and the helpers below read it from the real folder behind,
    // which shows that it was written through.
    Places::setLogFolderForTests(links[2]);
    Utils::SetLogSwitch(true);
    const auto logged = [&] {
        return InstallRun::readAll(dotfiles + u"/logs/"_s + Utils::ProgramLogFileName(QDate::currentDate()));
    };
    const auto loggedText = [&] {
        const QByteArray bytes = logged();
        // The log is UTF-16, two bytes to a unit, so 200 bytes read are 100 units of text.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    };

    QString error;
    EXPECT_EQ(DesktopFiles::registerForUser(program, false, dataHome, {systemData}, &error),
              DesktopFiles::Registration::Written)
        << error.toStdString();
    // Read from the real folder, not by way of the link, so a file put in place of the link would
    // not pass.
    EXPECT_EQ(InstallRun::readAll(dotfiles + u"/applications/kalvio-id-design.desktop"_s),
              DesktopFiles::desktopEntry(program));
    EXPECT_EQ(InstallRun::readAll(dotfiles + u"/mime/packages/kalvio-id-design.xml"_s), DesktopFiles::mimeInfo());
    // The user's old icon is overwritten at its own place, with the same bytes as the icon beside
    // the program.
    EXPECT_EQ(InstallRun::readAll(iconTarget),
              InstallRun::readAll(QFileInfo(program).absolutePath() + u"/kalvio-id-design.svg"_s));
    // Writing a new file and renaming it over the old one would replace a link with a plain file,
    // and this would catch it.
    for (const QString &link : links)
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_TRUE(loggedText().contains(u"were written under"_s)) << loggedText().toStdString();

    // Started again: nothing is written, and the log says why.
    const auto before = InstallRun::snapshot(dotfiles + u"/applications"_s);
    EXPECT_EQ(DesktopFiles::registerForUser(program, false, dataHome, {systemData}),
              DesktopFiles::Registration::AlreadyCurrent);
    EXPECT_EQ(InstallRun::snapshot(dotfiles + u"/applications"_s), before);
    EXPECT_TRUE(loggedText().contains(u"skipped: the desktop entry and file types under %1 are up to date"_s.arg(dataHome)))
        << loggedText().toStdString();
    // Both settings outlive this test, and the log folder points into a temporary folder that is
    // about to go.
    Utils::SetLogSwitch(false);
    Places::setLogFolderForTests({});
}

// Two cases have nothing to do and two cannot do it. The first pair must give no error text and a
// logged reason, the second pair an error text, and none may leave an entry behind.
TEST(DesktopFiles, NothingIsWrittenWhereThePackageRegisteredTheTypesOrNothingCanBe)
{
    TempFolder folder;
    const QString program = placeProgram(folder, u"program"_s);
    const QString packaged = folder.file(u"usr-share"_s);
    // The entry a package would bring, which names the program by its bare name instead of a path
    // in the user's folders.
    folder.write(u"usr-share/applications/kalvio-id-design.desktop"_s, DesktopFiles::desktopEntry(u"kalvio-id-design"_s));
    // A plain file standing where a folder is needed, so no data folder can be made beneath it.
    const QString notAFolder = folder.write(u"a-file"_s, "x");
    // Only a path, never created, so a system data folder that does not exist is covered too.
    const QString empty = folder.file(u"no-entry-share"_s);

    // In the second case the package's entry lies in the second of the data folders, so the search
    // must go past the first. In the last, the path has a line break, which would end the line of
    // the entry that should hold it.
    const struct {
        const char *name;
        QString program;
        bool installed;
        QString dataHome;
        QStringList dataDirs;
        DesktopFiles::Registration expected;
    } cases[] = {
        {"installed by the install rules", program, true, folder.file(u"home1"_s), {empty},
         DesktopFiles::Registration::Installed},
        {"the package's entry in a system data folder", program, false, folder.file(u"home2"_s), {empty, packaged},
         DesktopFiles::Registration::PackageRegistered},
        {"a data folder that cannot be made", program, false, notAFolder + u"/share"_s, {empty},
         DesktopFiles::Registration::Failed},
        {"a program path no entry can hold", folder.file(u"line\nbreak/kalvio-id-design"_s), false,
         folder.file(u"home3"_s), {empty}, DesktopFiles::Registration::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a line logged by an earlier one cannot satisfy the
        // checks below.
        const LogCapture log;
        QString error;
        EXPECT_EQ(DesktopFiles::registerForUser(c.program, c.installed, c.dataHome, c.dataDirs, &error), c.expected);
        // The error text must be there exactly when the result is Failed; a skipped registration
        // is not an error.
        EXPECT_EQ(error.isEmpty(), c.expected != DesktopFiles::Registration::Failed) << error.toStdString();
        EXPECT_FALSE(QFile::exists(c.dataHome + u"/applications/kalvio-id-design.desktop"_s));
        // What was skipped is logged with its reason.
        if (c.expected == DesktopFiles::Registration::Installed)
            EXPECT_TRUE(log.programLog().contains(u"skipped: the program is installed"_s)) << log.programLog().toStdString();
        // The logged reason gives the full path of the entry that was found, so the reader can see
        // which data folder stopped the registration.
        if (c.expected == DesktopFiles::Registration::PackageRegistered)
            EXPECT_TRUE(log.programLog().contains(u"skipped: %1/applications/kalvio-id-design.desktop is there"_s.arg(packaged)))
                << log.programLog().toStdString();
    }
}

} // namespace
