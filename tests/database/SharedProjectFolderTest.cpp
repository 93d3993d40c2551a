// Files and folders the program makes in a project folder that a group, or everyone,
// shares. They took the umask of the account that made them (022: the Backup folder
// drwxr-xr-x), so every later open by another account ended in the backup copies' box
// and its print-log entries were lost.

#include "database/BesideProjectJson.h"
#include "database/CVantaDB.h"
#include "database/ProjectFileCopy.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "platform/win/NoLinkFile.h"

#include "TempFolder.h"

#include <QDir>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

std::string octal(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode));
    return text;
}

// The process's umask for the life of the object.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }

private:
    mode_t m_before;
};

// What the program makes in the project folder, as it makes each: the Backup folder
// and the card database's copy in it, the month's print log in PrintLog, a list beside
// the project, ImageTmp, and a card database SQLite makes. Paths by what they are.
struct Made
{
    QString backupFolder, backupCopy, printLogFolder, printLog, list, imageTmp, database;
};

Made makeAll(const QString &project)
{
    const QString root = project + u'/';
    Made made{root + u"Backup"_s,      root + u"Backup/Card.db"_s, root + u"PrintLog"_s,
              root + u"PrintLog/Print-202612.log"_s, root + u".Card.cardstate"_s, root + u"ImageTmp"_s,
              root + u"Made.db"_s};
    EXPECT_TRUE(NoLinkFile::makeFolders(root, made.backupFolder));
    EXPECT_TRUE(ProjectFileCopy::copyReplacing(root + u"Card.db"_s, made.backupCopy, root));
    QFile log;
    EXPECT_TRUE(NoLinkFile::openAppend(log, root, made.printLog));
    EXPECT_GT(log.write("2026-12-18 printed\n"), 0);
    log.close();
    EXPECT_TRUE(NoLinkFile::replace(root, made.list, "{}"));
    EXPECT_TRUE(NoLinkFile::makeFolders(root, made.imageTmp));
    SQLiteWrapper cards;
    EXPECT_TRUE(cards.Open(made.database, QString()));
    EXPECT_TRUE(cards.CreateTable(u"Made_tbl"_s, SQLiteWrapper::cardTableFixedColumns()));
    cards.Close();
    return made;
}

struct ModeCase
{
    const char *name;
    mode_t folder;
    mode_t umask;
    mode_t newFolder; // Backup, PrintLog, ImageTmp
    mode_t newFile;   // the Backup copy, the print log, the list, the card database
};

const ModeCase kModeCases[] = {
    {"private folder, umask 022", 0700, 022, 0755, 0644},
    {"private folder, umask 077", 0700, 077, 0700, 0600},
    {"folder others only read, umask 022", 0755, 022, 0755, 0644},
    {"folder others only read, umask 077", 0755, 077, 0700, 0600},
    {"group folder with set-group-ID, umask 022", 02775, 022, 02775, 0664},
    {"group folder with set-group-ID, umask 077", 02775, 077, 02770, 0660},
    {"folder everyone writes, umask 022", 0777, 022, 0777, 0666},
    {"folder everyone writes, umask 077", 0777, 077, 0777, 0666},
    {"sticky folder everyone writes, umask 022", 01777, 022, 0777, 0666},
    {"sticky folder everyone writes, umask 077", 01777, 077, 0777, 0666},
};

} // namespace

TEST(SharedProjectFolder, WhatIsMadeIsSharedAsTheFolderIsAndNoFurther)
{
    for (const ModeCase &c : kModeCases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const QString project = temp.file(u"Card"_s);
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), c.folder), 0);
        ASSERT_TRUE(QFile(project + u"/Card.db"_s).open(QIODevice::WriteOnly));
        Made made;
        {
            const Umask mask(c.umask);
            made = makeAll(project);
        }
        for (const QString &folder : {made.backupFolder, made.printLogFolder, made.imageTmp})
            EXPECT_EQ(octal(modeOf(folder)), octal(c.newFolder)) << folder.toStdString();
        for (const QString &file : {made.backupCopy, made.printLog, made.list, made.database})
            EXPECT_EQ(octal(modeOf(file)), octal(c.newFile)) << file.toStdString();
    }
}

// A file written anew over one an earlier version made with the umask alone is shared as
// its folder is; a private one stays private.
TEST(SharedProjectFolder, AFileWrittenAnewGainsTheSharedBitsOnly)
{
    const struct
    {
        const char *name;
        mode_t folder;
        mode_t before;
        mode_t after;
    } cases[] = {
        {"group folder, copy made 0644", 02775, 0644, 0664},
        {"group folder, copy made 0600", 02775, 0600, 0660},
        {"private folder, copy made 0600", 0700, 0600, 0600},
        {"folder others only read, copy made 0640", 0755, 0640, 0640},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const QString project = temp.file(u"Card"_s);
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), c.folder), 0);
        const QString list = project + u"/.Card.cardstate"_s;
        ASSERT_TRUE(QFile(list).open(QIODevice::WriteOnly));
        ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), c.before), 0);
        ASSERT_TRUE(NoLinkFile::replace(project, list, "{}"));
        EXPECT_EQ(octal(modeOf(list)), octal(c.after));
    }
}

// The open's check of the folders it writes into, with the file layer answering as
// another account's rights would (the suite runs as root, which every permission lets
// through).
TEST(SharedProjectFolder, AFolderAnotherAccountKeepsIsNamed)
{
    TempFolder temp;
    const QString project = temp.file(u"Card"_s) + u'/';
    ASSERT_TRUE(QDir().mkpath(project + u"Backup"_s));
    ASSERT_TRUE(QDir().mkpath(project + u"ImageTmp"_s));
    const struct
    {
        const char *name;
        QString refused; // the folder the fake refuses
        int error;
        QString named;   // what the check names
    } cases[] = {
        {"Backup of another account: access denied", project + u"Backup"_s, EACCES, project + u"Backup"_s},
        {"ImageTmp of another account: operation not permitted", project + u"ImageTmp"_s, EPERM, project + u"ImageTmp"_s},
        {"a folder the open does not write", project + u"Preview"_s, EACCES, QString()},
        {"nothing refused", QString(), 0, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NoLinkFile::setAccessForTests([&](const QByteArray &path) {
            if (QDir::cleanPath(QFile::decodeName(path)) != QDir::cleanPath(c.refused))
                return 0;
            errno = c.error;
            return -1;
        });
        EXPECT_EQ(CVantaDB::unwritableGeneratedFolder(project).toStdString(), c.named.toStdString());
    }
    NoLinkFile::setAccessForTests({});
}

// Two accounts of one group, each with a group of its own first: A makes the project's
// files with one umask, B (another umask) then writes the same files over and appends to
// A's print log. Only root can be two accounts; elsewhere the fake above stands in.
TEST(SharedProjectFolder, TwoAccountsOfOneGroupWriteEachOthersFiles)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need root to become them";
    constexpr uid_t kA = 64101, kB = 64102;
    constexpr gid_t kOwnA = 64101, kOwnB = 64102, kShared = 64100;
    const auto asAccount = [](uid_t user, gid_t own, mode_t mask, const std::function<bool()> &body) {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const gid_t groups[] = {own, kShared};
            if (::setgroups(2, groups) != 0 || ::setgid(own) != 0 || ::setuid(user) != 0)
                std::_Exit(3);
            ::umask(mask);
            std::_Exit(body() ? 0 : 1);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    };
    const struct
    {
        const char *name;
        mode_t location;
        mode_t umaskA, umaskB;
    } cases[] = {
        {"set-group-ID group folder, 022 then 077", 02775, 022, 077},
        {"set-group-ID group folder, 077 then 022", 02775, 077, 022},
        {"folder everyone writes, 022 then 077", 0777, 022, 077},
        {"sticky folder everyone writes, 077 then 022", 01777, 077, 022},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        // The shared location as an administrator sets it up; the project folder in it is
        // made by A, as New Project makes it.
        const QString location = temp.file(u"Cards"_s);
        ASSERT_TRUE(QDir().mkpath(location));
        ASSERT_EQ(::chown(QFile::encodeName(location).constData(), 0, kShared), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(location).constData(), c.location), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0755), 0);
        const QString project = location + u"/Card"_s;
        ASSERT_EQ(asAccount(kA, kOwnA, c.umaskA, [&] {
                      if (!NoLinkFile::makeFolders(location, project))
                          return false;
                      QFile database(project + u"/Card.db"_s);
                      if (!NoLinkFile::openTruncated(database, project, database.fileName()) || database.write("A") != 1)
                          return false;
                      database.close();
                      makeAll(project);
                      return !::testing::Test::HasFailure();
                  }),
                  0)
            << "A could not make the project's files";
        ASSERT_EQ(asAccount(kB, kOwnB, c.umaskB, [&] {
                      // Everything A made is B's to write: the Backup copy and the list are
                      // replaced, the print log appended to, ImageTmp given a file.
                      const QString root = project + u'/';
                      QFile log;
                      const bool ok = ProjectFileCopy::copyReplacing(root + u"Card.db"_s, root + u"Backup/Card.db"_s, root)
                                      && NoLinkFile::replace(root, root + u".Card.cardstate"_s, "{\"b\":1}")
                                      && NoLinkFile::openAppendExisting(log, root, root + u"PrintLog/Print-202612.log"_s)
                                      && log.write("B\n") == 2
                                      && NoLinkFile::replace(root, root + u"ImageTmp/tempImg_1.png"_s, "png")
                                      && NoLinkFile::mayWriteIn(root + u"Backup"_s);
                      log.close();
                      SQLiteWrapper cards;
                      return ok && cards.Open(root + u"Made.db"_s, u"Made_tbl"_s)
                             && cards.PrepareQuery(u"INSERT INTO Made_tbl (PRTMARK) VALUES ('B');"_s);
                  }),
                  0)
            << "B could not write what A made";
    }
}

// A list beside the project that another account made, in a folder with the sticky bit:
// this account may not replace or remove it, whatever the list's own bits. Its rewrite and
// removal failed alike, so a list it could write was read again at every open; now what
// this account may write is written over or emptied in place, and only a list it may
// neither write nor remove is answered as kept from it, unchanged.
TEST(SharedProjectFolder, AListAnotherAccountKeepsIsWrittenInPlaceWhereItMayBeAndToldAsKeptWhereNot)
{
    const struct
    {
        const char *name;
        int removal; // the folder's answer to removing or replacing the list
        int write;   // the list's own answer to a write
        bool written;
        bool kept;
    } cases[] = {
        {"this account's own list", 0, 0, true, false},
        {"another's list it may write, sticky folder", EPERM, 0, true, false},
        {"another's list of an earlier version, sticky folder: not permitted", EPERM, EPERM, false, true},
        {"another's list of an earlier version, sticky folder: access denied", EPERM, EACCES, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const QString project = temp.file(u"Card"_s);
        ASSERT_TRUE(QDir().mkpath(project));
        const QString list = project + u"/.Card.cards"_s;
        ASSERT_TRUE(NoLinkFile::replace(project, list, R"({"cards":1})"));
        const auto inode = inodeOf(list);
        const auto answer = [&](int error) {
            return [&, error](const QByteArray &path) {
                if (error == 0 || QFile::decodeName(path) != QDir::cleanPath(list))
                    return 0;
                errno = error;
                return -1;
            };
        };
        NoLinkFile::setRemovalForTests(answer(c.removal));
        NoLinkFile::setAccessForTests(answer(c.write));

        EXPECT_EQ(BesideProjectJson::keptFromAccount(list), c.kept);
        const Status written = BesideProjectJson::write(project, list, QJsonObject{{u"cards"_s, 2}});
        EXPECT_EQ(bool(written), c.written) << written.message().toStdString();
        QString reason;
        const std::optional<QJsonObject> read = BesideProjectJson::read(project, list, 1024, &reason);
        ASSERT_TRUE(read) << reason.toStdString();
        EXPECT_EQ(read->value(u"cards"_s).toInt(), c.written ? 2 : 1) << "the list holds what was written";
        if (!c.written) {
            EXPECT_TRUE(written.message().contains(QDir::toNativeSeparators(list))) << written.message().toStdString();
            EXPECT_EQ(inodeOf(list), inode);
        } else if (c.removal != 0) {
            EXPECT_EQ(inodeOf(list), inode) << "not written in place";
        }

        const Status removed = BesideProjectJson::remove(project, list);
        EXPECT_EQ(bool(removed), c.written) << removed.message().toStdString();
        const std::optional<QJsonObject> after = BesideProjectJson::read(project, list, 1024, &reason);
        EXPECT_EQ(after.has_value(), c.kept) << "an emptied list reads as none; a kept one as it was";
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        EXPECT_EQ(QFileInfo::exists(list), c.removal != 0);
        NoLinkFile::setRemovalForTests({});
        NoLinkFile::setAccessForTests({});
    }
}
