// The backup copies of a project's three files: when they are made, how files are
// compared, the backup dialog after an unclean end and what each choice restores,
// and copies that fail without costing the working file.

#include "ProjectFixture.h"

#include "database/DatabaseConstants.h"
#include "database/ProjectFileCopy.h"
#include "database/ui/CBackupDlg.h"

#include "foundation/texts/SystemReason.h"
#include "foundation/controls/ui/ControlIds.h"

#include "foundation/texts/LanguagePack.h"

#include "ChildProcess.h"
#include "FifoGuard.h"
#include "FileSizeLimit.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include "foundation/texts/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include <cerrno>
#include <map>
#include <cstring>

namespace {

using namespace DatabaseConstants;
using namespace Qt::StringLiterals;
using Kind = CVantaDB::ProjectFileKind;

const QDateTime kLongAgo(QDate(2001, 2, 3), QTime(4, 5, 6));

class ProjectBackupTest : public ProjectFixture
{
protected:
    // Copies of the three working files as they are now, each marked as made long ago.
    void makeCopies()
    {
        QDir(path(u"Backup"_s)).removeRecursively();
        ASSERT_TRUE(db.BackupProjectFiles());
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database})
            ageCopy(kind);
    }
    void ageCopy(Kind kind)
    {
        QFile copy(db.backupPath(kind));
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copy.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
    }
    QDateTime copyTime(Kind kind) const { return QFileInfo(db.backupPath(kind)).lastModified(); }
    // Everything in Backup, hidden files too, sorted.
    QStringList backupEntries() const
    {
        QStringList names = QDir(path(u"Backup"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    static QStringList threeCopies() { return {u"Card.db"_s, u"Card.vdq"_s, u"Card.vdz"_s}; }
    // Working files of the round's own contents, growing in the order of the copies:
    // a project file of about 1 KB, a design of about 10 KB, a database of over 40 KB.
    void writeGrowingFiles(int round)
    {
        const QByteArray mark = QByteArray::number(round);
        write(u"Card.vdq"_s, "[DB]\r\nUID=u" + mark + "\r\n;" + QByteArray(1000, 'q') + "\r\n");
        write(u"Card.vdz"_s, "design " + mark + QByteArray(10000, 'z'));
        QFile::remove(db.m_databasePath);
        ASSERT_TRUE(db.cardDatabase().Open(db.m_databasePath, db.m_tableName));
        // The project's own table name: one of another name the open would rename.
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"CREATE TABLE Card_tbl (a TEXT)"_s));
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(
            u"INSERT INTO Card_tbl VALUES ('%1' || printf('%.*c', 40000, 'd'))"_s.arg(round)));
        ASSERT_TRUE(db.cardDatabase().Close());
    }
    // The working database with one more record than its copy.
    void changeDatabase()
    {
        ASSERT_TRUE(db.cardDatabase().Open(db.m_databasePath, db.m_tableName));
        QString table;
        ASSERT_TRUE(db.cardDatabase().GetTableName(table));
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"INSERT INTO \"%1\" VALUES ('changed')"_s.arg(table)));
        ASSERT_TRUE(db.cardDatabase().Close());
    }
};

TEST_F(ProjectBackupTest, FirstOpenCopiesAllThreeFiles)
{
    writeWorkingFiles();
    ASSERT_FALSE(QFileInfo::exists(path(u"Backup"_s)));
    ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1));
    EXPECT_TRUE(prompts.keys().isEmpty()) << prompts.keys().join(u' ').toStdString();
    for (const Kind kind : {Kind::Design, Kind::Database}) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(bytesOf(db.backupPath(kind)), bytesOf(db.workingPath(kind)));
    }
    // The copy of the project file was taken before the open wrote Backup=FALSE into it.
    const IniFile copy(db.m_backupProjectFilePath);
    EXPECT_EQ(copy.getString(kSectionDb, kKeyUid, QString(), 256), u"u1");
    EXPECT_EQ(copy.getString(kSectionBackup, kKeyBackup, u"<missing>"_s, 256), u"<missing>");
    EXPECT_EQ(key(kSectionBackup, kKeyBackup), u"FALSE");
}

TEST_F(ProjectBackupTest, OnlyChangedFilesAreCopiedAgain)
{
    writeWorkingFiles();
    makeCopies();
    write(u"Card.vdz"_s, "design 2");
    changeDatabase();
    ASSERT_TRUE(db.BackupProjectFiles());
    EXPECT_EQ(copyTime(Kind::ProjectFile), kLongAgo);
    EXPECT_NE(copyTime(Kind::Design), kLongAgo);
    EXPECT_EQ(bytesOf(db.m_backupDesignPath), "design 2");
    EXPECT_EQ(bytesOf(db.m_backupDatabasePath), bytesOf(db.m_databasePath));
    // The database is compared and copied with its connection closed, then reopened.
    ASSERT_TRUE(db.OpenDatabase());
    changeDatabase();
    ASSERT_TRUE(db.OpenDatabase());
    EXPECT_TRUE(db.IsDBChanged());
    EXPECT_TRUE(db.cardDatabase().isOpen());
    EXPECT_TRUE(db.BackupProjectFiles());
    EXPECT_TRUE(db.cardDatabase().isOpen());
    EXPECT_FALSE(db.IsDBChanged());
}

TEST_F(ProjectBackupTest, FilesDifferOnlyWhenBothExistAndTheirDigestsDiffer)
{
    const QString a = write(u"a"_s, "one");
    const QString longer = write(u"longer"_s, "one and more");
    const QString same = write(u"same"_s, "one");
    const QString other = write(u"other"_s, "two");
    const QString empty = write(u"empty"_s, "");
    const QString folderA = path(u"dirA"_s);
    const QString folderB = path(u"dirB"_s);
    QDir().mkpath(folderA);
    QDir().mkpath(folderB);
    const struct
    {
        const char *what;
        QString first, second;
        bool differ;
        int digests; // files read for a digest: only readable files of one size are
    } cases[] = {
        {"equal contents", a, same, false, 2},
        {"different contents of one size", a, other, true, 2},
        {"empty against text", empty, a, true, 0},
        {"different sizes", longer, a, true, 0},
        {"one file missing", a, path(u"missing"_s), false, 0},
        {"both missing", path(u"x"_s), path(u"y"_s), false, 0},
        {"one unreadable, one readable", folderA, a, true, 0},
        {"one readable, one unreadable", longer, folderB, true, 0},
        {"both unreadable", folderA, folderB, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProjectFileCopy::differ(c.first, c.second), c.differ);
        int digests = 0;
        const auto counted = [&digests](const QString &file) {
            ++digests;
            return ProjectFileCopy::digest(file);
        };
        EXPECT_EQ(ProjectFileCopy::differ(c.first, c.second, counted), c.differ);
        EXPECT_EQ(digests, c.digests);
    }
}

// Digests are remembered between the checks of one open or save; a file rewritten
// since, even to the same size, is read again, on either side and for the database too.
TEST_F(ProjectBackupTest, RememberedDigestsNeverHideAChange)
{
    writeWorkingFiles();
    makeCopies();
    EXPECT_FALSE(db.IsVDZChanged());
    write(u"Card.vdz"_s, "design 2");
    EXPECT_TRUE(db.IsVDZChanged());
    ASSERT_TRUE(db.BackupProjectFiles());
    EXPECT_FALSE(db.IsVDZChanged());
    {
        QFile copy(db.m_backupDesignPath);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write("design 3") == 8);
    }
    EXPECT_TRUE(db.IsVDZChanged()) << "a copy changed behind the program's back";

    ASSERT_TRUE(db.OpenDatabase());
    ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"INSERT INTO t VALUES ('x')"_s));
    ASSERT_TRUE(db.BackupProjectFiles());
    EXPECT_FALSE(db.IsDBChanged());
    const qint64 size = QFileInfo(db.m_databasePath).size();
    ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE t SET a = 'y'"_s));
    ASSERT_EQ(QFileInfo(db.m_databasePath).size(), size);
    EXPECT_TRUE(db.IsDBChanged()) << "a database page rewritten in place";
    ASSERT_TRUE(db.BackupProjectFiles());
    EXPECT_FALSE(db.IsDBChanged());
    EXPECT_EQ(bytesOf(db.m_backupDatabasePath), bytesOf(db.m_databasePath));
}

// Without a table name the database cannot be backed up: the set stops there and Backup
// keeps its old copies, none of the new ones beside them.
TEST_F(ProjectBackupTest, EmptyTableNameStopsAtTheDatabase)
{
    writeWorkingFiles();
    makeCopies();
    const QByteArray oldProjectFile = bytesOf(db.m_backupProjectFilePath);
    const QByteArray oldDatabase = bytesOf(db.m_backupDatabasePath);
    write(u"Card.vdq"_s, "[DB]\r\nUID=u2\r\n");
    write(u"Card.vdz"_s, "design 2");
    changeDatabase();
    db.m_tableName.clear();
    EXPECT_FALSE(db.BackupProjectFiles());
    EXPECT_EQ(bytesOf(db.m_backupProjectFilePath), oldProjectFile);
    EXPECT_EQ(bytesOf(db.m_backupDesignPath), "design 1");
    EXPECT_EQ(bytesOf(db.m_backupDatabasePath), oldDatabase);
    EXPECT_EQ(backupEntries(), threeCopies());
    // A missing working file stops the backup too, and names the file.
    db.m_tableName = u"Card_tbl"_s;
    QFile::remove(db.m_vdz_path);
    const Status refused = db.BackupProjectFiles();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.message().contains(QDir::toNativeSeparators(db.m_vdz_path))) << refused.message().toStdString();
    EXPECT_EQ(bytesOf(db.m_backupProjectFilePath), oldProjectFile);
}

// A disk that fills at any step of the backup set (a file size limit stands in for it:
// the files grow in the order they are copied) leaves Backup with its whole old set and
// no temporary; the reason names the copy and the system's words, and the box shows it.
// With room again the next backup makes the whole new set.
TEST_F(ProjectBackupTest, AFullDiskAtAnyStepKeepsTheOldSet)
{
    const struct
    {
        const char *what;
        bool firstCopies; // no Backup folder yet: the old set is no copies at all
        rlim_t limit;
        Kind failing;
    } cases[] = {
        {"the project file", false, 600, Kind::ProjectFile},
        {"the design", false, 6000, Kind::Design},
        {"the database", false, 30000, Kind::Database},
        {"the database of a first backup", true, 30000, Kind::Database},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeGrowingFiles(1);
        makeCopies();
        std::map<Kind, QByteArray> old;
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database})
            old[kind] = bytesOf(db.backupPath(kind));
        writeGrowingFiles(2);
        if (c.firstCopies) {
            ASSERT_TRUE(QDir(path(u"Backup"_s)).removeRecursively());
            old.clear();
        }
        ASSERT_TRUE(db.OpenDatabase());
        prompts.clear();
        Status result = Status::success();
        {
            const FileSizeLimit full(c.limit);
            ASSERT_TRUE(full.ok());
            result = db.BackupProjectFiles();
        }
        ASSERT_FALSE(result);
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database})
            EXPECT_EQ(bytesOf(db.backupPath(kind)), old[kind]) << int(kind);
        EXPECT_EQ(backupEntries(), c.firstCopies ? QStringList() : threeCopies()) << "no temporary is left";
        EXPECT_TRUE(result.message().contains(QDir::toNativeSeparators(db.backupPath(c.failing))))
            << result.message().toStdString();
        EXPECT_TRUE(result.message().contains(Utils::SystemReason(EFBIG)))
            << result.message().toStdString();
        EXPECT_TRUE(db.cardDatabase().isOpen()) << "the database is open again";

        ASSERT_TRUE(db.BackupProjectFiles());
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database})
            EXPECT_EQ(bytesOf(db.backupPath(kind)), bytesOf(db.workingPath(kind))) << int(kind);
        EXPECT_EQ(backupEntries(), threeCopies());
    }

    // A lone design's copy likewise.
    writeGrowingFiles(1);
    makeCopies();
    const QByteArray oldDesign = bytesOf(db.m_backupDesignPath);
    writeGrowingFiles(2);
    Status lone = Status::success();
    {
        const FileSizeLimit full(6000);
        ASSERT_TRUE(full.ok());
        lone = db.BackupVDZFile();
    }
    EXPECT_FALSE(lone);
    EXPECT_EQ(bytesOf(db.m_backupDesignPath), oldDesign);
    EXPECT_EQ(backupEntries(), threeCopies());
    EXPECT_TRUE(lone.message().contains(QDir::toNativeSeparators(db.m_backupDesignPath))) << lone.message().toStdString();

    // Through the open of a project (whose last run did not end cleanly): M0115, and the
    // reason below it.
    writeGrowingFiles(1);
    makeCopies();
    writeGrowingFiles(2);
    prompts.clear();
    {
        const FileSizeLimit full(30000);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(db.OpenProjectFile(db.m_projectFilePath, 1));
    }
    ASSERT_EQ(prompts.keys(), (QStringList{kMsgUncleanEnd, kMsgBackupFailed}));
    const QString text = Utils::PromptText(prompts.requests().last());
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(db.m_backupDatabasePath))) << text.toStdString();
    EXPECT_TRUE(text.contains(Utils::SystemReason(EFBIG))) << text.toStdString();
}

// A discard's restore writes every copy to a temporary beside its working file before it
// renames any: a full disk at any copy leaves the working set as it was, no temporary
// behind, and names the file and the reason. With room again the whole set comes back,
// the project file saying the project has not ended cleanly until its caller is done.
TEST_F(ProjectBackupTest, AFullDiskAtAnyStepOfARestoreKeepsTheWorkingSet)
{
    const struct
    {
        const char *what;
        rlim_t limit;
        Kind failing;
    } cases[] = {
        {"the project file", 600, Kind::ProjectFile},
        {"the design", 6000, Kind::Design},
        {"the database", 30000, Kind::Database},
    };
    const auto projectEntries = [&] {
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeGrowingFiles(1);
        makeCopies();
        writeGrowingFiles(2);
        ASSERT_TRUE(db.OpenDatabase());
        std::map<Kind, QByteArray> working;
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database})
            working[kind] = bytesOf(db.workingPath(kind));
        const QStringList entries = projectEntries();
        Status result = Status::success();
        {
            const FileSizeLimit full(c.limit);
            ASSERT_TRUE(full.ok());
            result = db.restoreProjectFiles();
        }
        ASSERT_FALSE(result);
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database})
            EXPECT_EQ(bytesOf(db.workingPath(kind)), working[kind]) << int(kind);
        EXPECT_EQ(projectEntries(), entries) << "a temporary is left";
        EXPECT_TRUE(result.message().contains(QDir::toNativeSeparators(db.workingPath(c.failing))))
            << result.message().toStdString();
        EXPECT_TRUE(result.message().contains(Utils::SystemReason(EFBIG)))
            << result.message().toStdString();
        EXPECT_TRUE(db.cardDatabase().isOpen()) << "the database is not open again";

        ASSERT_TRUE(db.restoreProjectFiles());
        for (const Kind kind : {Kind::Design, Kind::Database})
            EXPECT_EQ(bytesOf(db.workingPath(kind)), bytesOf(db.backupPath(kind))) << int(kind);
        EXPECT_EQ(key(kSectionDb, kKeyUid), u"u1");
        EXPECT_EQ(key(kSectionBackup, kKeyBackup), u"FALSE");
        // The list of printed cards waits beside the project until its caller set the marks.
        EXPECT_TRUE(QFileInfo::exists(db.pendingMarksPath()));
        db.dropPendingMarks();
        EXPECT_EQ(projectEntries(), entries);
        EXPECT_TRUE(db.cardDatabase().isOpen());
    }
}

// A restore killed after any of its renames leaves a mix of the two sets. The next open
// finishes the discard the operator chose before it compares or copies anything: the
// working files are the Backup set again, Backup never receives the mix, no chooser is
// offered, and one box says what was done. The temporaries the kill left beside the
// working files go too. Also for a project saved in the session (its project file said
// it had ended cleanly).
TEST_F(ProjectBackupTest, ARestoreKilledAfterAnyRenameIsFinishedAtTheNextOpen)
{
    const auto savedCleanly = [&] {
        ASSERT_TRUE(IniFile(db.m_projectFilePath).writeString(kSectionBackup, kKeyBackup, kTrue));
    };
    const QStringList leftBeside = {u".Card.db.4242.2.tmp"_s, u".Card.vdz.4242.1.tmp"_s, u".Card.vdq.4242.0.tmp"_s};
    for (const Kind killedAfter : {Kind::Design, Kind::Database, Kind::ProjectFile}) {
        SCOPED_TRACE(int(killedAfter));
        writeGrowingFiles(1);
        savedCleanly();
        makeCopies();
        writeGrowingFiles(2);
        savedCleanly();
        ASSERT_TRUE(db.OpenDatabase());
        std::map<Kind, QByteArray> old;
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database})
            old[kind] = bytesOf(db.backupPath(kind));
        QList<Kind> renamed;
        db.setRestoreRenameHook([&](Kind kind) {
            renamed << kind;
            return kind != killedAfter;
        });
        EXPECT_FALSE(db.restoreProjectFiles());
        db.setRestoreRenameHook(nullptr);
        EXPECT_EQ(renamed.last(), killedAfter);
        // The project file is renamed last.
        EXPECT_EQ(renamed.contains(Kind::ProjectFile), killedAfter == Kind::ProjectFile);
        for (const QString &name : leftBeside)
            write(name, "left by the kill");

        // The next open, by a program that knows nothing of the session.
        ASSERT_TRUE(db.cardDatabase().Close());
        db.ClearProject();
        open(u"Card"_s);
        prompts.clear();
        bool offered = false;
        db.setBackupChooser([&] { offered = true; });
        ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1));
        db.setBackupChooser(nullptr);
        EXPECT_FALSE(offered) << "the backup dialog was offered over a mix";
        EXPECT_EQ(prompts.keys(), QStringList{kMsgDiscardFinishedAtOpen});
        for (const Kind kind : {Kind::Design, Kind::Database}) {
            EXPECT_EQ(bytesOf(db.workingPath(kind)), old[kind]) << int(kind);
            EXPECT_EQ(bytesOf(db.backupPath(kind)), old[kind]) << "Backup took the mix: " << int(kind);
        }
        EXPECT_EQ(key(kSectionDb, kKeyUid), u"u1");
        EXPECT_EQ(key(kSectionBackup, kKeyBackup), u"FALSE");
        for (const QString &name : leftBeside)
            EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString() << " is left";
        EXPECT_FALSE(QFileInfo::exists(db.pendingMarksPath())) << "the discard is still pending";

        // The discard is not finished a second time.
        ASSERT_TRUE(db.cardDatabase().Close());
        prompts.clear();
        ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1));
        EXPECT_FALSE(prompts.keys().contains(kMsgDiscardFinishedAtOpen)) << prompts.keys().join(u' ').toStdString();
        ASSERT_TRUE(db.cardDatabase().Close());
    }
}

// Temporaries a save killed before its renames left in Backup go at the next backup;
// other files there stay.
TEST_F(ProjectBackupTest, TemporariesAKillLeftGoAtTheNextBackup)
{
    writeWorkingFiles();
    makeCopies();
    const QStringList left = {u".Card.db.4242.0.tmp"_s, u".Card.vdz.17.3.tmp"_s, u".Card.vdq.1.12.tmp"_s};
    const QStringList kept = {u".Card.db.x.0.tmp"_s, u".Other.db.1.2.tmp"_s, u"notes.txt"_s, u"Card.db.1.2.tmp"_s};
    for (const QString &name : left + kept)
        write(u"Backup/"_s + name, "left");
    write(u"Card.vdz"_s, "design 2");
    ASSERT_TRUE(db.BackupProjectFiles());
    QStringList expected = threeCopies() + kept;
    expected.sort();
    EXPECT_EQ(backupEntries(), expected);
    EXPECT_EQ(bytesOf(db.m_backupDesignPath), "design 2");
}

TEST_F(ProjectBackupTest, CleanProjectIsNotComparedAtOpen)
{
    writeWorkingFiles("[BACKUP]\r\nBackup=TRUE\r\n");
    makeCopies();
    write(u"Card.vdz"_s, "design 2");
    bool asked = false;
    db.setBackupChooser([&] { asked = true; });
    ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(prompts.keys().isEmpty());
    EXPECT_EQ(bytesOf(db.m_backupDesignPath), "design 2");
}

// A link planted inside the project is never written through: not as a copy in Backup,
// not as Backup itself, not as a working file a restore replaces, and a restore does not
// copy a linked file's bytes into the project. The link's target keeps its bytes.
TEST_F(ProjectBackupTest, LinksInsideTheProjectAreNeverFollowed)
{
    const QByteArray victimBytes = "echo the user's own start-up file\n";
    const struct
    {
        const char *name;
        const char *link;  // made a link to the victim (a folder link when it is "Backup")
        bool restoreDesign; // restore the design from its copy, else open the project
    } cases[] = {
        {"copy of the project file", "Backup/Card.vdq", false},
        {"copy of the design", "Backup/Card.vdz", false},
        {"the Backup folder", "Backup", false},
        {"working design replaced by a restore", "Card.vdz", true},
        {"copy read by a restore", "Backup/Card.vdz", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder elsewhere;
        const QString victim = elsewhere.write(u"Card.vdz"_s, victimBytes);
        elsewhere.write(u"Card.vdq"_s, victimBytes);
        writeWorkingFiles("[BACKUP]\r\nBackup=TRUE\r\n");
        makeCopies();
        const QString link = path(QString::fromLatin1(c.link));
        if (QFileInfo(link).isDir()) {
            ASSERT_TRUE(QDir(link).removeRecursively());
        }
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(QByteArray(c.link) == "Backup" ? elsewhere.path() : victim, link));
        const QByteArray working = bytesOf(db.m_vdz_path);
        prompts.clear();

        if (c.restoreDesign) {
            EXPECT_FALSE(db.restoreFromBackup(Kind::Design));
            EXPECT_EQ(bytesOf(db.m_vdz_path), working) << "the working design is as it was";
        } else {
            EXPECT_FALSE(db.OpenProjectFile(db.m_projectFilePath, 1));
            EXPECT_EQ(prompts.keys(), QStringList{kMsgBackupFailed});
        }
        EXPECT_EQ(bytesOf(victim), victimBytes);
        EXPECT_EQ(bytesOf(elsewhere.file(u"Card.vdq"_s)), victimBytes);
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing left beside";
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        QFile::remove(link);
        QDir(path(u"Backup"_s)).removeRecursively();
    }
}

// After an unclean end the operator chooses, file by file, in the backup dialog.
class BackupDialogTest : public ProjectBackupTest
{
protected:
    // Working files that all differ from their copies, and a project file that says
    // the last run did not end.
    void uncleanEnd()
    {
        writeWorkingFiles("[DB]\r\nUID=from copy\r\n[PRINT]\r\nPRTMARK_FName=CopyMark\r\n");
        makeCopies();
        write(u"Card.vdq"_s, "[DB]\r\nUID=working\r\n[PRINT]\r\nPRTMARK_FName=WorkMark\r\n[BACKUP]\r\nBackup=FALSE\r\n");
        write(u"Card.vdz"_s, "design 2");
        changeDatabase();
        original[Kind::Design] = bytesOf(db.m_vdz_path);
        original[Kind::ProjectFile] = bytesOf(db.m_projectFilePath);
        original[Kind::Database] = bytesOf(db.m_databasePath);
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database})
            copies[kind] = bytesOf(db.backupPath(kind));
    }
    // Opens the project with a dialog on which choose() picks.
    bool openChoosing(const std::function<void(CBackupDlg &)> &choose)
    {
        db.setBackupChooser([&] {
            CBackupDlg dialog(db);
            choose(dialog);
            ControlIds::find<QPushButton>(&dialog, CBackupDlg::kOkId)->click();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        });
        return db.OpenProjectFile(db.m_projectFilePath, 1);
    }

    std::map<Kind, QByteArray> original;
    std::map<Kind, QByteArray> copies;
};

TEST_F(BackupDialogTest, EachChosenCopyReplacesOnlyItsWorkingFile)
{
    for (const Kind chosen : {Kind::Design, Kind::ProjectFile, Kind::Database}) {
        SCOPED_TRACE(int(chosen));
        uncleanEnd();
        prompts.clear();
        ASSERT_TRUE(openChoosing([&](CBackupDlg &dialog) {
            for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database}) {
                EXPECT_TRUE(dialog.differs(kind));
                EXPECT_TRUE(dialog.currentButton(kind)->isChecked());
                EXPECT_TRUE(dialog.currentButton(kind)->text().startsWith(u"Current Folder: 20"));
                EXPECT_EQ(dialog.backupButton(kind)->text(), u"Backup Folder: 2001-02-03 04:05:06");
            }
            dialog.backupButton(chosen)->setChecked(true);
        }));
        EXPECT_EQ(prompts.keys(), QStringList{kMsgUncleanEnd});
        for (const Kind kind : {Kind::Design, Kind::Database}) {
            SCOPED_TRACE(int(kind));
            EXPECT_EQ(bytesOf(db.workingPath(kind)), kind == chosen ? copies[kind] : original[kind]);
        }
        // The restored project file's values are the project's; a kept one keeps its own.
        EXPECT_EQ(db.m_uid, chosen == Kind::ProjectFile ? u"from copy" : u"working");
        EXPECT_EQ(key(kSectionDb, kKeyUid), db.m_uid);
        EXPECT_EQ(db.m_printMarkFieldName, chosen == Kind::ProjectFile ? u"CopyMark" : u"WorkMark");
        EXPECT_EQ(key(kSectionBackup, kKeyBackup), u"FALSE");
        // The database connection is open again after its copy was taken.
        if (chosen == Kind::Database)
            EXPECT_TRUE(db.cardDatabase().isOpen());
        db.cardDatabase().Close();
    }
}

// A FIFO in the place of a copy after an unclean end: the chooser shows no time for it
// (its time was read by opening it, and the window waited for a writer for good), and
// the open ends with the box of the copy that cannot be made. Run alone in a child: a
// hang fails the test instead of stopping the run.
TEST_F(BackupDialogTest, AFifoAsACopyEndsTheOpenWithItsBox)
{
    if (ChildProcess::ranAloneWithin(60))
        return;
    for (const Kind fifoKind : {Kind::Design, Kind::ProjectFile, Kind::Database}) {
        SCOPED_TRACE(int(fifoKind));
        uncleanEnd();
        const QString copy = db.backupPath(fifoKind);
        ASSERT_TRUE(QFile::remove(copy));
        const FifoGuard fifo(copy);
        ASSERT_TRUE(fifo.made());
        prompts.clear();
        const bool opened = fifo.finishesInTime([&] {
            return openChoosing([&](CBackupDlg &dialog) {
                EXPECT_TRUE(dialog.differs(fifoKind));
                EXPECT_EQ(dialog.backupButton(fifoKind)->text(), u"Backup Folder: "_s);
            });
        });
        EXPECT_FALSE(opened);
        EXPECT_EQ(prompts.keys(), (QStringList{kMsgUncleanEnd, kMsgBackupFailed}));
        EXPECT_TRUE(fifo.stillAFifo());
        for (const Kind kind : {Kind::Design, Kind::Database})
            EXPECT_EQ(bytesOf(db.workingPath(kind)), original[kind]) << int(kind);
        db.cardDatabase().Close();
        ASSERT_TRUE(QFile::remove(copy));
    }
}

TEST_F(BackupDialogTest, EqualFilesShowSameFileAndAreNeverCopied)
{
    uncleanEnd();
    write(u"Card.vdz"_s, copies[Kind::Design]);
    QFile::remove(db.m_databasePath);
    QFile::copy(db.m_backupDatabasePath, db.m_databasePath);
    ASSERT_TRUE(openChoosing([&](CBackupDlg &dialog) {
        for (const Kind kind : {Kind::Design, Kind::Database}) {
            EXPECT_FALSE(dialog.differs(kind));
            EXPECT_EQ(dialog.currentButton(kind)->text(), u"Same File");
            EXPECT_EQ(dialog.backupButton(kind)->text(), u"Same File");
            dialog.backupButton(kind)->setChecked(true);
        }
        EXPECT_TRUE(dialog.differs(Kind::ProjectFile));
    }));
    EXPECT_EQ(copyTime(Kind::Design), kLongAgo);
    EXPECT_EQ(copyTime(Kind::Database), kLongAgo);
    EXPECT_EQ(db.m_uid, u"working");
}

TEST_F(BackupDialogTest, FailedRestoreKeepsTheWorkingFile)
{
    uncleanEnd();
    // A copy that cannot be read: a folder stands where the design's copy was.
    QFile::remove(db.m_backupDesignPath);
    ASSERT_TRUE(QDir().mkpath(db.m_backupDesignPath));
    int errorFlag = 0;
    db.setBackupChooser([&] {
        CBackupDlg dialog(db);
        dialog.backupButton(Kind::Design)->setChecked(true);
        dialog.backupButton(Kind::ProjectFile)->setChecked(true);
        dialog.accept();
    });
    // The design stays; the other chosen copy is still taken. The backup that follows
    // cannot replace the folder: "M0115", and the open fails.
    EXPECT_FALSE(db.OpenProjectFile(db.m_projectFilePath, 1, &errorFlag));
    EXPECT_EQ(errorFlag, 1);
    EXPECT_EQ(prompts.keys(), (QStringList{kMsgUncleanEnd, kMsgRestoreFailed, kMsgBackupFailed}));
    EXPECT_EQ(bytesOf(db.m_vdz_path), original[Kind::Design]);
    EXPECT_EQ(db.m_uid, u"from copy");
}

TEST_F(BackupDialogTest, EscapeDoesNotCloseTheDialog)
{
    uncleanEnd();
    CBackupDlg dialog(db);
    dialog.show();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BackupDialogTest, Screenshots)
{
    uncleanEnd();
    write(u"Card.vdz"_s, copies[Kind::Design]);
    const struct
    {
        const char *shot;
        QString pack;
        QString sameFile;
    } languages[] = {
        {"backup_dialog_eng", QString(), u"Same File"_s},
        {"backup_dialog_jpn", TestPaths::japanesePack(), u"同じファイル"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CBackupDlg dialog(db);
        dialog.adjustSize();
        EXPECT_EQ(dialog.currentButton(Kind::Design)->text(), language.sameFile);
        const QImage shot = WidgetShot::save(&dialog, QString::fromLatin1(language.shot));
        EXPECT_FALSE(shot.isNull());
        // Every caption fits its button.
        for (const Kind kind : {Kind::Design, Kind::ProjectFile, Kind::Database}) {
            QRadioButton *button = dialog.backupButton(kind);
            EXPECT_GE(button->width(), button->sizeHint().width());
        }
    }
}

} // namespace
