// The project's paths and its vdq file: table names, what an open reads and writes
// back, what a save keeps of a file written elsewhere, and files the open must refuse.

#include "ProjectFixture.h"

#include "database/DatabaseConstants.h"
#include "database/ProjectFile.h"

#include "foundation/RegistryStore.h"
#include "foundation/texts/TextTables.h"

#include "platform/win/AnsiCodePage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace DatabaseConstants;
using namespace Qt::StringLiterals;

class ProjectFileTest : public ProjectFixture
{
};

TEST_F(ProjectFileTest, TableNameKeepsOnlyLettersUnderscoreAndHangul)
{
    const struct
    {
        const char *what;
        QString project;
        QString table;
    } cases[] = {
        {"blanks and digits dropped", u"My Card 2"_s, u"MyCard_tbl"_s},
        {"digits only", u"2024"_s, u"_tbl"_s},
        {"Hangul syllables kept", u"사원 카드"_s, u"사원카드_tbl"_s},
        {"quotes and statement separators dropped", u"a\"b';DROP--x"_s, u"abDROPx_tbl"_s},
        {"other scripts dropped", u"Карта_Ω"_s, u"__tbl"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CVantaDB::tableNameFor(c.project), c.table);
        open(c.project);
        EXPECT_EQ(db.m_tableName, c.table);
        // SetDefaultTableName filters alike and writes the name into the project file.
        db.m_tableName.clear();
        EXPECT_TRUE(db.SetDefaultTableName());
        EXPECT_EQ(db.m_tableName, c.table);
        EXPECT_EQ(key(kSectionDb, kKeyTableName), c.table);
    }
}

TEST_F(ProjectFileTest, PathsAreDerivedFromFolderAndName)
{
    open(u"Staff"_s);
    const QString f = folder.path() + u"/"_s;
    EXPECT_EQ(db.m_projectFilePath, f + u"Staff.vdq"_s);
    EXPECT_EQ(db.m_vdz_path, f + u"Staff.vdz"_s);
    EXPECT_EQ(db.m_databasePath, f + u"Staff.db"_s);
    EXPECT_EQ(db.m_backupDatabasePath, f + u"Backup/Staff.db"_s);
    EXPECT_EQ(db.m_backupProjectFilePath, f + u"Backup/Staff.vdq"_s);
    EXPECT_TRUE(QFileInfo(f + u"ImageTmp"_s).isDir());
    EXPECT_EQ(db.projectFolder(), f);
}

TEST_F(ProjectFileTest, OpenWritesBackAndSecuresTheProject)
{
    writeWorkingFiles("[DB]\r\nUID=42\r\nPWD=TRUE\r\n[PRINT]\r\nPRTMARK_FName=Mark\r\nprtinfo_fname=Info\r\n"
                      "[camsnap]\r\nName=Cam Plugin\r\n[BACKUP]\r\nBackup=TRUE\r\n");
    neighbours.captureName = u"stale"_s;

    int errorFlag = -1;
    ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1, &errorFlag)) << prompts.keys().join(u' ').toStdString();
    EXPECT_EQ(errorFlag, 0);
    EXPECT_TRUE(prompts.keys().isEmpty());
    EXPECT_EQ(db.m_uid, u"42");
    EXPECT_EQ(db.m_printMarkFieldName, u"Mark");
    EXPECT_EQ(db.m_printInfoFieldName, u"Info");
    EXPECT_EQ(db.projectKind(), 2);
    // PWD=TRUE is read but the project is saved with FALSE; Backup says the project is open.
    EXPECT_EQ(key(kSectionDb, kKeyPwd), u"FALSE");
    EXPECT_EQ(key(kSectionBackup, kKeyBackup), u"FALSE");
    // An empty capture plug-in name becomes the default, in the plug-in manager and the file.
    EXPECT_EQ(neighbours.captureName, u"Cam Plugin");
    EXPECT_EQ(key(kSectionCamsnap, kKeyCaptureName), u"Cam Plugin");
    write(u"Card.vdq"_s, "[DB]\r\nUID=42\r\n[BACKUP]\r\nBackup=TRUE\r\n");
    ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1)) << prompts.keys().join(u' ').toStdString();
    EXPECT_EQ(neighbours.captureName, kDefaultCapturePlugin);
    EXPECT_EQ(key(kSectionCamsnap, kKeyCaptureName), kDefaultCapturePlugin);
    EXPECT_EQ(key(kSectionDb, kKeyPwd), u"FALSE");
    // The profile is read (and migrated) before the save writes the default profile.
    EXPECT_EQ(neighbours.calls.mid(neighbours.calls.indexOf(u"readPluginProfile 1 1"_s), 2),
              (QStringList{u"readPluginProfile 1 1"_s, u"writeDefaultProfile"_s}));
    // The working files now have their copies.
    EXPECT_TRUE(QFileInfo::exists(db.m_backupProjectFilePath));
    EXPECT_TRUE(QFileInfo::exists(db.m_backupDesignPath));
}

TEST_F(ProjectFileTest, MissingProjectFileIsCreatedWithDefaults)
{
    write(u"Card.vdz"_s, "design");
    ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1));
    EXPECT_EQ(key(kSectionVdz, kKeyVdzName), u"Card.vdz");
    EXPECT_EQ(key(kSectionDb, kKeyTableName), u"Card_tbl");
    EXPECT_EQ(key(kSectionDb, kKeyPwd), u"FALSE");
    EXPECT_EQ(key(kSectionBackup, kKeyBackup), u"FALSE");
    EXPECT_EQ(key(kSectionCamsnap, kKeyCaptureName), kDefaultCapturePlugin);
}

TEST_F(ProjectFileTest, SaveKeepsWhatItDoesNotWriteInTheFilesEncoding)
{
    const QString text = u"; written by an older version\r\n"
                         "[Custom]\r\nAlpha=1\r\nbeta = two\r\n"
                         "[db]\r\nuid=카드 42\r\nExtra=keep\r\n"
                         "[ICEncoding]\r\nSetup=TRUE\r\n"
                         "[BIND]\r\nVDZ_Fields=이름|Photo\r\n"_s;
    const struct
    {
        const char *what;
        QByteArray bytes;
        IniFile::Encoding encoding;
        QByteArray head; // the comment line as stored
    } cases[] = {
        {"UTF-16 with its mark", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2),
         IniFile::Encoding::Utf16LeBom, QByteArray("\xFF\xFE;\0 \0w\0", 8)},
        {"UTF-8 without a mark", text.toUtf8(), IniFile::Encoding::Utf8, "; written by an older version\r\n[Custom]"},
        {"code page 949", AnsiCodePage::fromUnicode(text, 949), IniFile::Encoding::Ansi,
         "; written by an older version\r\n[Custom]"},
    };
    writeWorkingFiles();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path(u"Backup"_s)).removeRecursively();
        write(u"Card.vdq"_s, c.bytes);
        ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1));
        db.m_backupState = 1;
        ASSERT_TRUE(db.SaveProjectFile());

        const IniFile file(db.m_projectFilePath);
        EXPECT_EQ(file.encoding(), c.encoding);
        EXPECT_EQ(db.m_uid, u"카드 42");
        EXPECT_EQ(db.m_vdzFields, u"이름|Photo");
        EXPECT_EQ(key(u"DB"_s, u"UID"_s), u"카드 42");
        EXPECT_EQ(key(u"Custom"_s, u"beta"_s), u"two");
        EXPECT_EQ(key(u"BACKUP"_s, u"Backup"_s), u"TRUE");
        // Lines the program does not write keep their place and their bytes.
        const QStringList sections = file.sectionNames();
        EXPECT_EQ(sections.mid(0, 4), (QStringList{u"Custom"_s, u"db"_s, u"ICEncoding"_s, u"BIND"_s}));
        EXPECT_EQ(file.keyNames(u"Custom"_s), (QStringList{u"Alpha"_s, u"beta"_s}));
        EXPECT_EQ(file.keyNames(u"DB"_s).mid(0, 2), (QStringList{u"uid"_s, u"Extra"_s}));
        EXPECT_TRUE(bytesOf(db.m_projectFilePath).startsWith(c.head));
    }
}

TEST_F(ProjectFileTest, HundredFieldBindingSurvivesOpenAndCopy)
{
    writeWorkingFiles();
    QStringList design, table, widths;
    for (int i = 0; i < 100; ++i) {
        design << QStringLiteral("Design field number %1").arg(i);
        table << QStringLiteral("Column_number_%1").arg(i);
        widths << QString::number(1500 + i);
    }
    const QString bind = u"[BIND]\r\nVDZ_Fields="_s + design.join(u'|') + u"\r\nTBL_Fields="_s + table.join(u'|')
                         + u"\r\nCol_Widths="_s + widths.join(u'|') + u"\r\n"_s;
    ASSERT_GT(design.join(u'|').size(), 2000);
    write(u"Card.vdq"_s, bind.toUtf8());
    QDir(path(u"Backup"_s)).removeRecursively();
    ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1));
    EXPECT_EQ(db.m_vdzFields, design.join(u'|'));
    EXPECT_EQ(key(kSectionBind, kKeyVdzFields), design.join(u'|'));
    EXPECT_EQ(key(kSectionBind, kKeyTblFields), table.join(u'|'));

    // A project made from another one takes its PWD and bindings, whole.
    write(u"Other.vdq"_s, (bind + u"[DB]\r\nPWD=TRUE\r\n"_s).toUtf8());
    db.m_vdzFields.clear();
    write(u"Card.vdq"_s, "[DB]\r\nUID=1\r\n");
    EXPECT_TRUE(db.CopyBindingFromProject(path(u"Other.vdq"_s)));
    EXPECT_EQ(db.m_vdzFields, design.join(u'|'));
    EXPECT_EQ(db.m_colWidths, widths.join(u'|'));
    EXPECT_EQ(key(kSectionBind, kKeyColWidths), widths.join(u'|'));
    EXPECT_EQ(key(kSectionDb, kKeyPwd), u"TRUE");
    // Keys missing in the other file are written empty.
    EXPECT_TRUE(db.CopyBindingFromProject(path(u"Missing.vdq"_s)));
    EXPECT_EQ(key(kSectionBind, kKeyVdzFields), QString());
}

TEST_F(ProjectFileTest, DesignOpenedAloneBacksUpOnlyTheDesign)
{
    write(u"Card.vdz"_s, "design");
    write(u"Card.vdq"_s, "[DB]\r\nUID=7\r\n");
    write(u"Card.db"_s, "db");
    ASSERT_TRUE(db.OpenProjectFile(db.m_vdz_path, 0));
    EXPECT_EQ(db.projectKind(), 1);
    EXPECT_TRUE(QFileInfo::exists(db.m_backupDesignPath));
    EXPECT_FALSE(QFileInfo::exists(db.m_backupProjectFilePath));
    EXPECT_FALSE(QFileInfo::exists(db.m_backupDatabasePath));
    EXPECT_TRUE(db.m_uid.isEmpty());
    EXPECT_EQ(bytesOf(db.m_projectFilePath), "[DB]\r\nUID=7\r\n");
    // Without the design there is nothing to back up: "M0115".
    QFile::remove(db.m_vdz_path);
    int errorFlag = 0;
    EXPECT_FALSE(db.OpenProjectFile(db.m_vdz_path, 0, &errorFlag));
    EXPECT_EQ(errorFlag, 1);
    EXPECT_EQ(prompts.keys(), QStringList{kMsgBackupFailed});
}

TEST_F(ProjectFileTest, DatabaseKindFollowsTheFilesBesideTheProject)
{
    const struct
    {
        const char *what;
        QStringList files;
        int kind;
    } cases[] = {
        {"neither file", {}, 2},
        {".mdb alone", {u"Card.mdb"_s}, 1},
        {".db and .mdb", {u"Card.db"_s, u"Card.mdb"_s}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path(u"Card.db"_s));
        QFile::remove(path(u"Card.mdb"_s));
        QDir(path(u"Backup"_s)).removeRecursively();
        write(u"Card.vdz"_s, "design");
        for (const QString &file : c.files)
            write(file, "x");
        db.OpenProjectFile(db.m_projectFilePath, 1);
        EXPECT_EQ(db.m_databaseKind, c.kind);
    }
}

TEST_F(ProjectFileTest, ProjectFileThatIsNotTextIsRefusedAndLeftAlone)
{
    write(u"Card.vdz"_s, "design");
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"binary junk", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"NUL inside a UTF-8 text", QByteArray("[DB]\r\nUID=1\0\r\n", 14)},
        {"UTF-16 of odd length", QByteArray("\xFF\xFE[\0D\0B", 7)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        write(u"Card.vdq"_s, c.bytes);
        int errorFlag = 0;
        EXPECT_FALSE(db.OpenProjectFile(db.m_projectFilePath, 1, &errorFlag));
        EXPECT_EQ(errorFlag, 1);
        EXPECT_EQ(prompts.keys(), QStringList{kMsgProjectFileFailed});
        EXPECT_EQ(bytesOf(db.m_projectFilePath), c.bytes);
    }
    // A project file that cannot be read at all (a folder in its place).
    QFile::remove(db.m_projectFilePath);
    ASSERT_TRUE(QDir().mkpath(db.m_projectFilePath));
    prompts.clear();
    EXPECT_FALSE(db.OpenProjectFile(db.m_projectFilePath, 1));
    EXPECT_EQ(prompts.keys(), QStringList{kMsgProjectFileFailed});
    EXPECT_TRUE(QFileInfo(db.m_projectFilePath).isDir());

    // A file larger than any project file is refused by its size, never read whole.
    ASSERT_TRUE(QDir(db.m_projectFilePath).removeRecursively());
    QFile large(db.m_projectFilePath);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(IniFile::kMaxFileBytes + 1));
    large.close();
    const Status refused = ProjectFile::checkReadable(db.m_projectFilePath);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().contains(u"too large"_s)) << refused.message().toStdString();
    prompts.clear();
    EXPECT_FALSE(db.OpenProjectFile(db.m_projectFilePath, 1));
    EXPECT_EQ(prompts.keys(), QStringList{kMsgProjectFileFailed});
    EXPECT_EQ(QFileInfo(db.m_projectFilePath).size(), IniFile::kMaxFileBytes + 1);
}

TEST_F(ProjectFileTest, OddFilesReadByTheProfileRules)
{
    writeWorkingFiles();
    const QString longUid(400, u'u');
    const QString file = u"[Unknown]\r\nx=1\r\n[dB]\r\nuId=first\r\nUID=second\r\n[PRINT]\r\nPRTMARK_FName="_s + longUid
                         + u"\r\n[DB]\r\nUID=third section\r\n[bind]\r\ncol_widths=  \"10|20\"  \r\n"_s;
    write(u"Card.vdq"_s, file.toUtf8());
    ASSERT_TRUE(db.OpenProjectFile(db.m_projectFilePath, 1));
    // Case-blind names, the first duplicate wins, quotes and blanks trimmed, capacities cut.
    EXPECT_EQ(db.m_uid, u"first");
    EXPECT_EQ(db.m_colWidths, u"10|20");
    EXPECT_EQ(db.m_printMarkFieldName, longUid.left(255));
    EXPECT_EQ(key(u"Unknown"_s, u"x"_s), u"1");
}

TEST_F(ProjectFileTest, ProjectFolderIsRecordedForTheUser)
{
    auto maps = std::make_shared<TextMaps>();
    maps->addUiTextRow({u"str_ID"_s, u"str_eng"_s}, {u"2319"_s, u"Software\\Corvel\\VantaLumidesk\\Options"_s});
    TextTables::instance().publish(maps);
    EXPECT_TRUE(db.StoreProjectFolder());
    EXPECT_EQ(RegistryStore::readString(u"Software\\Corvel\\VantaLumidesk\\Options\\Config"_s, u"VDQPath"_s),
              folder.path() + u'/');
    TextTables::instance().resetForTests();
    // Without the key's text there is nowhere to record it.
    EXPECT_FALSE(db.StoreProjectFolder());
}

TEST_F(ProjectFileTest, ClearProjectForgetsTheProjectAndEmptiesTheViews)
{
    writeWorkingFiles();
    ASSERT_TRUE(db.OpenDatabase());
    db.m_bindings.append({u"Name"_s, u"Name"_s, 1200});
    neighbours.calls.clear();
    neighbours.paneResult = false;
    EXPECT_FALSE(db.ClearProject());
    EXPECT_FALSE(db.cardDatabase().isOpen());
    EXPECT_TRUE(db.m_projectFilePath.isEmpty());
    EXPECT_TRUE(db.m_tableName.isEmpty());
    EXPECT_TRUE(db.m_bindings.isEmpty());
    EXPECT_EQ(db.projectKind(), 0);
    EXPECT_EQ(neighbours.calls,
              (QStringList{u"removeAllPrintDlg"_s, u"clearRecordGrid"_s, u"refreshFieldPane"_s}));
}

TEST_F(ProjectFileTest, OpenDatabaseFailureShowsItsMessage)
{
    ASSERT_TRUE(QDir().mkpath(db.m_databasePath));
    EXPECT_FALSE(db.OpenDatabase());
    EXPECT_EQ(prompts.keys(), QStringList{kMsgOpenDatabaseFailed});
}

// A save replaces the whole file in one step: a process killed at any moment of a save
// leaves the lists of one save, never the fields of one with the columns of another, and
// the sections other parts of the program wrote stay.
TEST_F(ProjectFileTest, SaveKilledAtAnyMomentLeavesOneWholeFile)
{
    struct Lists
    {
        QString fields, columns, widths;
        bool operator==(const Lists &) const = default;
    };
    const Lists saves[2] = {{u"Name|Photo"_s, u"NAME|PHOTO"_s, u"100|120"_s}, {u"Photo|Name"_s, u"PHOTO|NAME"_s, u"120|100"_s}};
    const auto take = [this](const Lists &lists) {
        db.m_vdzFields = lists.fields;
        db.m_tblFields = lists.columns;
        db.m_colWidths = lists.widths;
    };
    writeWorkingFiles("[ICEncoding]\r\nSetup=TRUE\r\nType=Tag reader\r\n[InputRF]\r\nCount=1\r\n");
    db.m_uid = u"u1"_s;
    take(saves[0]);
    ASSERT_TRUE(db.SaveProjectFile());

    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two in turn until killed (or, left alone, for ten seconds).
            QElapsedTimer clock;
            clock.start();
            for (int i = 1; clock.elapsed() < 10000; ++i) {
                take(saves[i % 2]);
                db.SaveProjectFile();
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(1000, 30000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "killed while it was saving";

        const Lists found{key(kSectionBind, kKeyVdzFields), key(kSectionBind, kKeyTblFields),
                          key(kSectionBind, kKeyColWidths)};
        EXPECT_TRUE(found == saves[0] || found == saves[1])
            << found.fields.toStdString() << " / " << found.columns.toStdString() << " / " << found.widths.toStdString();
        EXPECT_EQ(key(kSectionDb, kKeyUid), u"u1");
        EXPECT_EQ(key(u"ICEncoding"_s, u"Type"_s), u"Tag reader");
        EXPECT_EQ(key(u"InputRF"_s, u"Count"_s), u"1");
    }
}

// The project file itself is never written through a link: the save fails and the
// link's target keeps its bytes.
TEST_F(ProjectFileTest, SaveRefusesAProjectFileThatIsALink)
{
    TempFolder elsewhere;
    const QByteArray victimBytes = "[DB]\r\nUID=victim\r\n";
    const QString victim = elsewhere.write(u"victim.ini"_s, victimBytes);
    ASSERT_TRUE(QFile::link(victim, db.m_projectFilePath));
    db.m_uid = u"u1"_s;
    EXPECT_FALSE(db.SaveProjectFile());
    EXPECT_EQ(bytesOf(victim), victimBytes);
    EXPECT_TRUE(QFileInfo(db.m_projectFilePath).isSymLink());
    EXPECT_EQ(QDir(folder.path()).entryList({u".Card*"_s}, QDir::Files | QDir::Hidden), QStringList())
        << "no temporary file left";
}

} // namespace
