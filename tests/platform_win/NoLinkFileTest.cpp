// Files the program names inside a folder it owns: the folder may be reached through
// links, nothing below it may be one, and a replaced file is whole or untouched.

#include "platform/win/IniFile.h"
#include "platform/win/NoLinkFile.h"

#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// root/project holds "Logs" (a real folder); "LinkedLogs" and "linked.txt" are links
// to a folder and a file elsewhere; "above" is a link to the project itself.
class NoLinkFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(project("Logs")));
        m_victim = m_elsewhere.write(QStringLiteral("victim.txt"), "victim");
        ASSERT_TRUE(QFile::link(m_elsewhere.path(), project("LinkedLogs")));
        ASSERT_TRUE(QFile::link(m_victim, project("linked.txt")));
        ASSERT_TRUE(QFile::link(project(""), m_root.file(QStringLiteral("above"))));
    }
    QString project(const char *relative) const
    {
        return m_root.file(QStringLiteral("project/") + QString::fromLatin1(relative));
    }
    bool replaceBelow(const QString &root, const char *relative)
    {
        return NoLinkFile::replace(root, root + u'/' + QString::fromLatin1(relative), "new", true);
    }

    TempFolder m_root;
    TempFolder m_elsewhere;
    QString m_victim;
};

TEST_F(NoLinkFileTest, LinksBelowTheRootAreRefusedAboveItTaken)
{
    const QString root = project("");
    const struct
    {
        const char *path;
        bool written;
        int error;
    } cases[] = {
        {"Logs/a.txt", true, 0},
        {"New/Deeper/b.txt", true, 0}, // missing folders are made
        {"linked.txt", false, ELOOP},
        {"LinkedLogs/victim.txt", false, ELOOP},
        {"../outside.txt", false, EXDEV},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        errno = 0;
        EXPECT_EQ(replaceBelow(root, c.path), c.written);
        if (!c.written) {
            EXPECT_EQ(errno, c.error);
        }
        QFile appended;
        EXPECT_EQ(NoLinkFile::openAppend(appended, root, root + u'/' + QString::fromLatin1(c.path)), c.written);
    }
    EXPECT_EQ(bytesOf(project("Logs/a.txt")), "new");
    EXPECT_EQ(bytesOf(m_victim), "victim");
    EXPECT_EQ(QDir(m_elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("victim.txt")});
    EXPECT_FALSE(QFile::exists(m_root.file(QStringLiteral("outside.txt"))));

    // The root itself reached through a link is the operator's choice: written.
    EXPECT_TRUE(replaceBelow(m_root.file(QStringLiteral("above")), "Logs/c.txt"));
    EXPECT_EQ(bytesOf(project("Logs/c.txt")), "new");
    // A link as the root, followed by a link below it, is still refused.
    EXPECT_FALSE(replaceBelow(m_root.file(QStringLiteral("above")), "linked.txt"));
}

TEST_F(NoLinkFileTest, ReplacementKeepsTheOldFileUntilCommitAndItsPermissions)
{
    const QString path = project("Logs/kept.txt");
    ASSERT_TRUE(NoLinkFile::replace(project(""), path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    {
        NoLinkFile::Replacement file(project(""), path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(QByteArray("half")));
        EXPECT_EQ(bytesOf(path), "old") << "nothing replaced before commit";
        // Dropped without commit: cancelled, no temporary file left.
    }
    EXPECT_EQ(bytesOf(path), "old");
    EXPECT_EQ(QDir(project("Logs")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.txt")});
    NoLinkFile::Replacement file(project(""), path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(QByteArray("whole")));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(bytesOf(path), "whole");
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

// A held INI file: reads see the held changes, the file stays as it was until the one
// replacement of commit, and a commit onto a link writes nothing.
TEST_F(NoLinkFileTest, HeldIniFileIsWrittenOnceOrNotAtAll)
{
    const QString path = project("p.ini");
    ASSERT_TRUE(NoLinkFile::replace(project(""), path, "[A]\r\nx=1\r\n[Other]\r\nkeep=yes\r\n"));
    IniFile file(path);
    ASSERT_TRUE(file.hold());
    EXPECT_TRUE(file.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")));
    EXPECT_TRUE(file.writeString(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("3")));
    EXPECT_EQ(file.getString(QStringLiteral("A"), QStringLiteral("x"), QString(), 16), QStringLiteral("2"));
    EXPECT_EQ(bytesOf(path), "[A]\r\nx=1\r\n[Other]\r\nkeep=yes\r\n");
    ASSERT_TRUE(file.commit(project("")));
    EXPECT_EQ(bytesOf(path), "[A]\r\nx=2\r\n[Other]\r\nkeep=yes\r\n[B]\r\ny=3\r\n");

    ASSERT_TRUE(file.hold());
    EXPECT_TRUE(file.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("4")));
    EXPECT_FALSE(file.writeString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("line\nbreak")));
    EXPECT_TRUE(file.writeString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("5")));
    // A line break is refused before it reaches the held file; the others still commit.
    ASSERT_TRUE(file.commit(project("")));
    EXPECT_EQ(IniFile(path).getString(QStringLiteral("A"), QStringLiteral("z"), QString(), 16), QStringLiteral("5"));

    // The file itself a link: the commit writes nothing.
    IniFile linked(project("linked.txt"));
    ASSERT_TRUE(linked.hold());
    EXPECT_TRUE(linked.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    EXPECT_FALSE(linked.commit(project("")));
    EXPECT_EQ(bytesOf(m_victim), "victim");
}

} // namespace

namespace {

QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

// Removing, renaming and making folders follow the same rule: nothing below the root
// is reached through a link; a link that is itself removed goes, what it names stays.
TEST_F(NoLinkFileTest, DeletesRenamesAndFoldersNeverGoThroughALink)
{
    const QString root = project("");
    m_elsewhere.write(QStringLiteral("sub/deep.txt"), "deep");
    const QStringList elsewhere = namesIn(m_elsewhere.path());
    ASSERT_TRUE(replaceBelow(root, "Logs/a.txt"));
    ASSERT_TRUE(replaceBelow(root, "Tree/x/y/z.txt"));
    ASSERT_TRUE(QFile::link(m_elsewhere.path(), project("Tree/x/inner-link")));

    const struct
    {
        const char *what;
        std::function<bool()> call;
        bool done;
        int error;
    } cases[] = {
        {"remove through a linked folder", [&] { return NoLinkFile::remove(root, project("LinkedLogs/victim.txt")); },
         false, ELOOP},
        {"rename out of a linked folder",
         [&] { return NoLinkFile::rename(root, project("LinkedLogs/victim.txt"), project("Logs/taken.txt")); }, false,
         ELOOP},
        {"rename into a linked folder",
         [&] { return NoLinkFile::rename(root, project("Logs/a.txt"), project("LinkedLogs/victim.txt")); }, false,
         ELOOP},
        {"folders made through a link", [&] { return NoLinkFile::makeFolders(root, project("LinkedLogs/new")); },
         false, ELOOP},
        {"a linked folder removed as a folder", [&] { return NoLinkFile::removeFolder(root, project("LinkedLogs")); },
         false, ELOOP},
        {"a linked folder removed as a tree", [&] { return NoLinkFile::removeTree(root, project("LinkedLogs")); },
         false, ELOOP},
        {"outside the root", [&] { return NoLinkFile::remove(root, m_victim); }, false, EXDEV},
        {"a tree with a link inside", [&] { return NoLinkFile::removeTree(root, project("Tree")); }, true, 0},
        {"the link itself removed", [&] { return NoLinkFile::remove(root, project("linked.txt")); }, true, 0},
        {"a real file renamed", [&] { return NoLinkFile::rename(root, project("Logs/a.txt"), project("Logs/b.txt")); },
         true, 0},
        {"folders made", [&] { return NoLinkFile::makeFolders(root, project("Made/Deeper")); }, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_EQ(c.call(), c.done);
        if (!c.done) {
            EXPECT_EQ(errno, c.error);
        }
    }
    EXPECT_EQ(bytesOf(m_victim), "victim");
    EXPECT_EQ(namesIn(m_elsewhere.path()), elsewhere);
    EXPECT_EQ(bytesOf(m_elsewhere.file(QStringLiteral("sub/deep.txt"))), "deep");
    EXPECT_FALSE(QFileInfo::exists(project("Tree")));
    EXPECT_FALSE(QFileInfo(project("linked.txt")).isSymLink());
    EXPECT_EQ(bytesOf(project("Logs/b.txt")), "new");
    EXPECT_TRUE(QFileInfo(project("Made/Deeper")).isDir());
    EXPECT_TRUE(QFileInfo(project("LinkedLogs")).isSymLink());

    // A folder held open lists and removes by name, links as entries of their own.
    ASSERT_TRUE(QFile::link(m_victim, project("Logs/victim-link.txt")));
    ASSERT_TRUE(QDir().mkpath(project("Logs/sub")));
    const NoLinkFile::Folder logs(root, project("Logs"));
    ASSERT_TRUE(logs.isOpen());
    QStringList files;
    for (const NoLinkFile::Folder::Entry &entry : logs.entries()) {
        if (entry.folder) {
            EXPECT_EQ(entry.name, QStringLiteral("sub"));
            continue;
        }
        files << entry.name;
        EXPECT_TRUE(logs.removeEntry(entry.name)) << entry.name.toStdString();
    }
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("b.txt"), QStringLiteral("victim-link.txt")}));
    EXPECT_EQ(namesIn(project("Logs")), QStringList{QStringLiteral("sub")});
    EXPECT_EQ(bytesOf(m_victim), "victim");
    EXPECT_FALSE(logs.removeEntry(QStringLiteral("../linked.txt")));
    const NoLinkFile::Folder linked(root, project("LinkedLogs"));
    EXPECT_FALSE(linked.isOpen());
    EXPECT_EQ(linked.error(), ELOOP);
    EXPECT_TRUE(linked.entries().isEmpty());
}
