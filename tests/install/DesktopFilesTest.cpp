#include "InstallRun.h"

#include "shell/core/DesktopFiles.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A program file in a folder of its own, with the program folder's icon beside it.
QString placeProgram(const TempFolder &folder, const QString &relativeFolder)
{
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
    EXPECT_TRUE(valid.output.isEmpty()) << valid.output.toStdString();
    EXPECT_TRUE(InstallRun::readAll(entry).contains(R"(Exec="/)"));
    EXPECT_TRUE(QFile::exists(dataHome + u"/mime/packages/kalvio-id-design.xml"_s));
    EXPECT_TRUE(QFile::exists(dataHome + u"/icons/hicolor/scalable/apps/kalvio-id-design.svg"_s));

    // The desktop now opens designs and projects with the program.
    const QProcessEnvironment desktop = InstallRun::desktopEnvironment(home, systemData);
    const QString design = folder.write(u"cards/Staff card.vdz"_s, QByteArray("\x01\x00\x1f", 3));
    const QString project = folder.write(u"cards/Staff.vdq"_s, "[DB]\r\nTableName=Staff_tbl\r\n");
    EXPECT_EQ(InstallRun::fileType(desktop, design), DesktopFiles::designType());
    EXPECT_EQ(InstallRun::fileType(desktop, project), DesktopFiles::projectType());
    for (const QString &type : {DesktopFiles::designType(), DesktopFiles::projectType()})
        EXPECT_EQ(InstallRun::defaultEntry(desktop, type), u"kalvio-id-design.desktop"_s);

    // Started again: nothing is written.
    const auto before = InstallRun::snapshot(dataHome);
    EXPECT_EQ(DesktopFiles::registerForUser(program, false, dataHome, {systemData}),
              DesktopFiles::Registration::AlreadyCurrent);
    EXPECT_EQ(InstallRun::snapshot(dataHome), before);

    // Started from another folder: the entry follows the program.
    const QString moved = placeProgram(folder, u"elsewhere"_s);
    EXPECT_EQ(DesktopFiles::registerForUser(moved, false, dataHome, {systemData}),
              DesktopFiles::Registration::Written);
    EXPECT_TRUE(InstallRun::readAll(entry).contains(QDir(folder.file(u"elsewhere"_s)).absolutePath().toUtf8()));
}

// Registration files that are links (to someone's files, or a folder on the way that is
// a link) are left alone: what they name keeps its bytes, and a second start changes
// nothing either.
TEST(DesktopFiles, LinksAmongTheRegistrationFilesAreLeftAlone)
{
    TempFolder folder;
    const QString dataHome = folder.file(u"home/.local/share"_s);
    const QString systemData = folder.file(u"system-share"_s);
    QDir().mkpath(systemData);
    const QString program = placeProgram(folder, u"program"_s);
    const QString entryTarget = folder.write(u"victims/notes.desktop"_s, "someone's entry");
    const QString mimeTarget = folder.write(u"victims/types.xml"_s, "someone's types");
    const QString iconsTarget = folder.file(u"victims/icons"_s);
    const QString iconTarget = folder.write(u"victims/icons/kalvio-id-design.svg"_s, "someone's icon");
    QDir().mkpath(dataHome + u"/applications"_s);
    QDir().mkpath(dataHome + u"/mime/packages"_s);
    QDir().mkpath(dataHome + u"/icons/hicolor/scalable"_s);
    ASSERT_TRUE(QFile::link(entryTarget, dataHome + u"/applications/kalvio-id-design.desktop"_s));
    ASSERT_TRUE(QFile::link(mimeTarget, dataHome + u"/mime/packages/kalvio-id-design.xml"_s));
    ASSERT_TRUE(QFile::link(iconsTarget, dataHome + u"/icons/hicolor/scalable/apps"_s));

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        QString error;
        EXPECT_NE(DesktopFiles::registerForUser(program, false, dataHome, {systemData}, &error),
                  DesktopFiles::Registration::Written)
            << "nothing could be written";
        EXPECT_EQ(InstallRun::readAll(entryTarget), "someone's entry");
        EXPECT_EQ(InstallRun::readAll(mimeTarget), "someone's types");
        EXPECT_EQ(InstallRun::readAll(iconTarget), "someone's icon");
        EXPECT_EQ(QDir(iconsTarget).entryList(QDir::Files | QDir::Hidden), QStringList{u"kalvio-id-design.svg"_s});
        EXPECT_TRUE(QFileInfo(dataHome + u"/applications/kalvio-id-design.desktop"_s).isSymLink());
        EXPECT_TRUE(QFileInfo(dataHome + u"/mime/packages/kalvio-id-design.xml"_s).isSymLink());
    }
}

TEST(DesktopFiles, NothingIsWrittenWhereThePackageRegisteredTheTypesOrNothingCanBe)
{
    TempFolder folder;
    const QString program = placeProgram(folder, u"program"_s);
    const QString packaged = folder.file(u"usr-share"_s);
    folder.write(u"usr-share/applications/kalvio-id-design.desktop"_s, DesktopFiles::desktopEntry(u"kalvio-id-design"_s));
    const QString notAFolder = folder.write(u"a-file"_s, "x");
    const QString empty = folder.file(u"no-entry-share"_s);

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
        QString error;
        EXPECT_EQ(DesktopFiles::registerForUser(c.program, c.installed, c.dataHome, c.dataDirs, &error), c.expected);
        EXPECT_EQ(error.isEmpty(), c.expected != DesktopFiles::Registration::Failed) << error.toStdString();
        EXPECT_FALSE(QFile::exists(c.dataHome + u"/applications/kalvio-id-design.desktop"_s));
    }
}

} // namespace
