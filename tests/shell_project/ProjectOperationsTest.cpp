// The project life cycle on real files: creating folders, opening designs and projects,
// saving and discarding, closing and the ribbon's tab switch.

#include "ProjectFixture.h"

#include "shell/project/SdkDesignRefresh.h"
#include "tests/printer/SimProgramFolder.h"
#include "tests/common/TestCardDesign.h"

#include "foundation/texts/SystemReason.h"
#include "foundation/ProgramLog.h"
#include "foundation/TempImages.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "database/PrintedSinceBackup.h"
#include "platform/win/IniFile.h"
#include "printer/EmptyDevice.h"
#include "printer/SdkDesignFields.h"
#include "shell/project/ProgramProjectParts.h"
#include "shell/ui/FrameCardPreview.h"
#include <QApplication>
#include "document/designfile/DesignFile.h"
#include "shell/workspace/PreviewFit.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "foundation/texts/LanguagePack.h"
#include "WidgetShot.h"

#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include "shell/project/ProgramFieldProject.h"

#include "FakeDesignFileHost.h"
#include "FileSizeLimit.h"
#include "ProgramTexts.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <cstring>
#include <QImage>

namespace {

using Kind = CDocDevManager::Kind;

struct FolderCase
{
    const char *what;
    QString name;
    bool emptyLocation;
    bool folderExists;
    QString expectedKey; // empty: created
};

} // namespace

TEST_F(ProjectFixture, CreateProjectFolderRefusesBadNamesAndPlacesAndMakesTheFolders)
{
    const QString longName(252, u'a');
    const QList<FolderCase> cases{
        {"empty name", QString(), false, false, QStringLiteral("M0031")},
        {"blank in name", QStringLiteral("my card"), false, false, QStringLiteral("M0030")},
        {"two components", QStringLiteral("a/b"), false, false, QStringLiteral("M0030")},
        {"parent folder", QStringLiteral(".."), false, false, QStringLiteral("M0030")},
        {"reserved column name", QStringLiteral("PRTMARK"), false, false, QStringLiteral("M0030")},
        {"project file name over 255 bytes", longName, false, false, QStringLiteral("M0030")},
        {"no location", QStringLiteral("Staff"), true, false, QStringLiteral("M0029")},
        {"folder exists", QStringLiteral("Staff"), false, true, QStringLiteral("M0028")},
        {"Hangul name", QStringLiteral("사원증"), false, false, QString()},
        {"longest name that fits", QString(251, u'b'), false, false, QString()},
    };
    for (const FolderCase &row : cases) {
        SCOPED_TRACE(row.what);
        TempFolder place;
        if (row.folderExists)
            ASSERT_TRUE(QDir().mkpath(place.file(row.name)));
        const QStringList before = QDir(place.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        prompt.clear();
        int errorFlag = -1;
        const bool created = ops.CreateProjectFolder(row.name, row.emptyLocation ? QString() : place.path(), &errorFlag);
        if (row.expectedKey.isEmpty()) {
            EXPECT_TRUE(created) << prompt.keys().join(u',').toStdString();
            EXPECT_EQ(errorFlag, 0);
            const QString project = place.file(row.name);
            EXPECT_TRUE(QFileInfo(project + QStringLiteral("/Backup")).isDir());
            EXPECT_TRUE(QFileInfo(project + QStringLiteral("/ImageTmp")).isDir());
            EXPECT_EQ(theVantaDB.m_projectFilePath, project + u'/' + row.name + QStringLiteral(".vdq"));
        } else {
            EXPECT_FALSE(created);
            EXPECT_EQ(errorFlag, 1);
            EXPECT_EQ(prompt.keys(), QStringList{row.expectedKey});
            // Nothing made, nothing left behind.
            EXPECT_EQ(QDir(place.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
            if (row.folderExists)
                EXPECT_TRUE(QDir(place.file(row.name)).isEmpty());
        }
    }
}

TEST_F(ProjectFixture, OpeningDecidesDesignOrProjectAndFinishesTheOpening)
{
    struct Case
    {
        const char *what;
        QString relative; // what is opened
        bool makeProject;
        int kind;
        QString title;
    };
    const QList<Case> cases{
        {"lone design", QStringLiteral("alone/Card.vdz"), false, Kind::DesignOnly, QStringLiteral("Card.vdz")},
        {"design in capitals", QStringLiteral("alone/CARD.VDZ"), false, Kind::DesignOnly, QStringLiteral("CARD.vdz")},
        {"design in a folder named like a design", QStringLiteral("x.vdz.old/P.vdz"), false, Kind::DesignOnly,
         QStringLiteral("P.vdz")},
        {"design beside its project", QStringLiteral("Staff/Staff.vdz"), true, Kind::Project,
         QStringLiteral("Staff.vdq")},
        {"project file", QStringLiteral("Staff/Staff.vdq"), true, Kind::Project, QStringLiteral("Staff.vdq")},
        {"project file in capitals", QStringLiteral("Caps/Caps.VDQ"), true, Kind::Project, QStringLiteral("Caps.vdq")},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        ops.CloseProject();
        if (row.makeProject) {
            const QString name = row.relative.section(u'/', 0, 0);
            const QString made = folder.file(name + u'/' + name + QStringLiteral(".vdq"));
            if (!QFileInfo::exists(folder.file(row.relative))) {
                makeProject(name);
                // The project file renamed to the capitals the row opens.
                if (!ProjectOperations::isDesignPath(row.relative) && made != folder.file(row.relative))
                    ASSERT_TRUE(QFile::rename(made, folder.file(row.relative)));
            }
        } else {
            writeDesign(row.relative);
        }
        prompt.clear();
        frame.recent.clear();
        ASSERT_EQ(ops.OpenProject(folder.file(row.relative)), 1) << prompt.keys().join(u',').toStdString();
        EXPECT_FALSE(BusyState::instance().isBusy());
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(g_docDevManager.ProjectKind, row.kind);
        EXPECT_EQ(frame.title, row.title);
        // A project's card database is loaded at once: without bindings only Manage
        // Database comes on.
        EXPECT_EQ(frame.ribbonState, row.kind == Kind::Project ? 2 : 4);
        EXPECT_EQ(rectangles(), 1);
        EXPECT_EQ(theVantaDB.m_modified, 1);
        EXPECT_EQ(frame.recent.size(), row.kind == Kind::Project ? 1 : 0);
        if (row.kind == Kind::Project) {
            EXPECT_TRUE(QFileInfo::exists(theVantaDB.m_databasePath));
            EXPECT_TRUE(theVantaDB.cardDatabase().isOpen());
        }
    }
}

TEST_F(ProjectFixture, ALoneDesignWithFieldsIsUnboundOnDiskOnlyWhenTheOperatorAgrees)
{
    for (const PromptButton answer : {PromptButton::Ok, PromptButton::Cancel}) {
        SCOPED_TRACE(answer == PromptButton::Ok ? "OK" : "Cancel");
        ops.CloseProject();
        const QString path = writeDesign(QStringLiteral("fields/Badge.vdz"), true);
        prompt.clear();
        prompt.setAnswer(answer);
        ASSERT_EQ(ops.OpenProject(path), 1);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0095")});
        EXPECT_EQ(DesignState::current().FieldList.empty(), answer == PromptButton::Ok);
        // What is shown is what the file holds now.
        ops.CloseProject();
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(DesignState::current().FieldList.empty(), answer == PromptButton::Ok);
    }
}

TEST_F(ProjectFixture, ABadTargetLeavesTheOpenProjectAsItWas)
{
    const QString vdq = makeProject();
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    const QByteArray design = bytes(theVantaDB.m_vdz_path);
    const QByteArray projectFile = bytes(vdq);
    const QString damaged = folder.write(QStringLiteral("bad/Broken.vdz"), QByteArray("not a design at all"));
    folder.write(QStringLiteral("nodesign/Lost.vdq"), QByteArray("[PROJECT]\r\n"));
    struct Case
    {
        const char *what;
        QString path;
        QString key;
    };
    const QList<Case> cases{
        {"missing design", folder.file(QStringLiteral("none/Gone.vdz")), QStringLiteral("M0055")},
        {"missing project file", folder.file(QStringLiteral("none/Gone.vdq")), QStringLiteral("M0109")},
        {"project without its design", folder.file(QStringLiteral("nodesign/Lost.vdq")), QStringLiteral("M0055")},
        {"damaged design", damaged, QStringLiteral("1269")},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        prompt.clear();
        EXPECT_EQ(ops.OpenProject(row.path), 0);
        EXPECT_EQ(prompt.keys(), QStringList{row.key});
        EXPECT_FALSE(BusyState::instance().isBusy());
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(g_docDevManager.ProjectKind, Kind::Project);
        EXPECT_EQ(theVantaDB.m_projectFilePath, vdq);
        EXPECT_EQ(rectangles(), 1);
        EXPECT_EQ(bytes(theVantaDB.m_vdz_path), design);
        EXPECT_EQ(bytes(vdq), projectFile);
    }
}

TEST_F(ProjectFixture, AStrayFirstTableTakesTheProjectsTableName)
{
    const QString vdq = makeProject();
    const QString database = QFileInfo(vdq).path() + QStringLiteral("/Staff.db");
    {
        SQLiteWrapper wrapper;
        ASSERT_TRUE(QFile::remove(database));
        ASSERT_TRUE(wrapper.Open(database, QStringLiteral("people")));
        ASSERT_TRUE(wrapper.PrepareQuery(QStringLiteral("CREATE TABLE people (INDEX_ INTEGER PRIMARY KEY)")));
        wrapper.Close();
    }
    // The backups hold the old database: a restore is not what is tested here.
    theVantaDB.BackupProjectFiles();
    ASSERT_EQ(ops.OpenProject(vdq), 1) << prompt.keys().join(u',').toStdString();
    EXPECT_TRUE(theVantaDB.CheckTableName(QStringLiteral("Staff_tbl")));
}

// A stray table that cannot take the project's table name (a view in the file names a
// table that is not there, so SQLite refuses the rename) stops the open with its
// message; no empty card table is made beside it and its records stay.
TEST_F(ProjectFixture, AStrayTableThatCannotBeRenamedStopsTheOpen)
{
    const QString vdq = makeProject();
    const QString database = QFileInfo(vdq).path() + QStringLiteral("/Staff.db");
    const auto tables = [&database] {
        SQLiteWrapper wrapper;
        QStringList names;
        EXPECT_TRUE(wrapper.Open(database, QStringLiteral("people")));
        EXPECT_TRUE(wrapper.SelectRows(
            QStringLiteral("SELECT name || ':' || (SELECT COUNT(*) FROM people) FROM sqlite_master WHERE type = 'table'"),
            {}, [&names](const QVariantList &row) { names << row.value(0).toString(); }));
        wrapper.Close();
        return names;
    };
    {
        SQLiteWrapper wrapper;
        ASSERT_TRUE(QFile::remove(database));
        ASSERT_TRUE(wrapper.Open(database, QStringLiteral("people")));
        for (const char *sql : {"CREATE TABLE people (INDEX_ INTEGER PRIMARY KEY, Name TEXT)",
                                "INSERT INTO people VALUES (1, 'Ann'), (2, 'Bob')",
                                "CREATE VIEW lost AS SELECT * FROM gone"})
            ASSERT_TRUE(wrapper.PrepareQuery(QString::fromLatin1(sql))) << sql;
        wrapper.Close();
    }
    theVantaDB.BackupProjectFiles();
    EXPECT_EQ(ops.OpenProject(vdq), 0);
    EXPECT_TRUE(prompt.keys().contains(QStringLiteral("M0127"))) << prompt.keys().join(u',').toStdString();
    theVantaDB.ClearProject();
    EXPECT_EQ(tables(), QStringList{QStringLiteral("people:2")});
}

// The project's database check on a card database that cannot be opened (a folder where
// the file belongs): the database's own box says so, then the project's box says the
// project did not open; the folder is left as it is.
TEST_F(ProjectFixture, ACardDatabaseThatCannotBeOpenedFailsTheCheckWithBothBoxes)
{
    const QString vdq = makeProject();
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    const QString database = theVantaDB.m_databasePath;
    theVantaDB.cardDatabase().Close();
    ASSERT_TRUE(QFile::remove(database));
    ASSERT_TRUE(QDir().mkpath(database + QStringLiteral("/kept")));
    prompt.clear();
    int failed = 0;
    EXPECT_EQ(ops.CheckDBFile(&failed), 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(prompt.keys(), (QStringList{QStringLiteral("M0033"), QStringLiteral("M0109")}));
    EXPECT_TRUE(QFileInfo(database + QStringLiteral("/kept")).isDir());
    theVantaDB.ClearProject();
}

namespace {

void addRectangle()
{
    DesignState::current().LayerObjectLists[0][0].push_back(CreateCardObject(
        0, 1, 0, ObjectType::Rectangle, RECT{500, 100, 600, 300}, LineSettings{255, 0}, FillSettings{1, 0, 0}));
}

} // namespace

TEST_F(ProjectFixture, SavingAsksOnlyWhenSomethingChangedAndDiscardingRestoresTheBackups)
{
    struct Case
    {
        const char *what;
        bool edit;
        bool moveWindow;
        bool dropBackups;
        bool breakDesignBackup;
        PromptButton answer;
        QStringList keys;
        int result;
        int rectanglesAfter; // in the design file afterwards
    };
    const QList<Case> cases{
        {"unchanged after a save", false, false, false, false, PromptButton::Ok, {}, 1, 1},
        {"window moved", false, true, false, false, PromptButton::Ok, {QStringLiteral("M0045")}, 1, 1},
        {"edit saved", true, false, false, false, PromptButton::Ok, {QStringLiteral("M0045")}, 1, 2},
        {"edit discarded", true, false, false, false, PromptButton::Cancel, {QStringLiteral("M0045")}, 1, 1},
        // Without backups the project is saved first: it ends as saved, and the question
        // says so.
        {"edit discarded without backups", true, false, true, false, PromptButton::Cancel,
         {QStringLiteral("SAVE_QUESTION_NO_BACKUP")}, 1, 2},
        {"restore copy fails", true, false, false, true, PromptButton::Cancel,
         {QStringLiteral("M0045"), QStringLiteral("M0124")}, 0, 1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        TempFolder place;
        ops.CloseProject();
        theVantaDB.ClearProject();
        ASSERT_TRUE(ops.CreateProjectFolder(QStringLiteral("Desk"), place.path()));
        g_docDevManager.ProjectKind = Kind::Project;
        ASSERT_TRUE(ops.FinishNewProject(writeDesign(QStringLiteral("desk-source.vdz"))));
        // As after a save: nothing pending.
        ASSERT_EQ(ops.SaveTempVDQ(), 1);
        ASSERT_TRUE(theVantaDB.BackupProjectFiles());
        if (row.edit) {
            addRectangle();
            model.SetModifiedFlag(true);
        }
        if (row.moveWindow) {
            frame.maximised = false;
            frame.rect = QRect(40, 40, 700, 500);
        }
        if (row.dropBackups)
            ASSERT_TRUE(QDir(theVantaDB.m_backupFolder).removeRecursively() && QDir().mkpath(theVantaDB.m_backupFolder));
        if (row.breakDesignBackup) {
            // A folder where the design's copy should be: no copy can be read from it.
            ASSERT_TRUE(QFile::remove(theVantaDB.m_backupDesignPath));
            ASSERT_TRUE(QDir().mkpath(theVantaDB.m_backupDesignPath + QStringLiteral("/x")));
        }
        const QByteArray designBefore = bytes(theVantaDB.m_vdz_path);
        prompt.clear();
        prompt.setAnswer(row.answer);
        EXPECT_EQ(ops.SaveProject(), row.result);
        EXPECT_EQ(prompt.keys(), row.keys);
        EXPECT_FALSE(BusyState::instance().isBusy());
        if (row.breakDesignBackup)
            EXPECT_EQ(bytes(theVantaDB.m_vdz_path), designBefore);
        if (row.moveWindow) {
            EXPECT_EQ(frame.storedRect, frame.rect);
            EXPECT_FALSE(frame.storedMaximised);
        }
        const QString path = theVantaDB.m_vdz_path;
        ops.CloseProject();
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(rectangles(), row.rectanglesAfter);
        frame.maximised = frame.storedMaximised = true;
        frame.rect = frame.storedRect = QRect(10, 10, 800, 600);
    }
}

namespace {

// INDEX_ -> (PRTMARK, PRTINFO) of the open project's card table.
QMap<qint64, QStringList> cardRecords()
{
    QMap<qint64, QStringList> records;
    theVantaDB.cardDatabase().ExcuseQuery(
        QStringLiteral("SELECT INDEX_, PRTMARK, PRTINFO FROM %1").arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)),
        [&](const QStringList &, const QStringList &row) { records[row.value(0).toLongLong()] = row.mid(1); });
    return records;
}

PrintedSinceBackup::Values printedInfo(const QString &text)
{
    return {{QStringLiteral("PRTINFO"), false, text, {}}};
}

} // namespace

// A discard copies the Backup copy back over the card database; a card printed since
// keeps its mark on the record its key held before the print, whatever the session
// changed in it. Hand marks, changed values and records added since go with the rest of
// the session; the box names the record marked on other values and the card no record
// carries; a save makes the list of printed cards start again.
TEST_F(ProjectFixture, ADiscardKeepsTheMarksOfCardsPrintedSinceTheBackup)
{
    ASSERT_EQ(ops.OpenProject(makeProject()), 1);
    PrintedSinceBackup &printed = theVantaDB.printedSinceBackup();
    const QString table = SqlText::quoteIdentifier(theVantaDB.m_tableName);
    const auto write = [&](const char *sql) {
        return theVantaDB.cardDatabase().PrepareQuery(QString::fromLatin1(sql).arg(table));
    };
    ASSERT_TRUE(write("INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO) VALUES "
                      "(1, '', 'Ada'), (2, '', 'Bob'), (3, '', 'Cy'), (4, '', 'Dee')"));
    // Printed before the save: the save's Backup copy holds that mark itself.
    printed.printed(4, printedInfo(QStringLiteral("Dee")));
    ASSERT_TRUE(ops.saveProjectFiles());
    EXPECT_TRUE(printed.isEmpty());

    // The session: Ada printed; Bob renamed and printed so; Fay added and printed; Cy
    // printed but failed at the printer; Dee marked by hand.
    ASSERT_TRUE(write("UPDATE %1 SET PRTMARK = '*' WHERE INDEX_ IN (1, 2, 4)"));
    ASSERT_TRUE(write("UPDATE %1 SET PRTINFO = 'Bo' WHERE INDEX_ = 2"));
    ASSERT_TRUE(write("INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO) VALUES (6, '*', 'Fay')"));
    printed.printed(1, printedInfo(QStringLiteral("Ada")));
    printed.printed(2, printedInfo(QStringLiteral("Bo")));
    printed.printed(6, printedInfo(QStringLiteral("Fay")));
    printed.printed(3, printedInfo(QStringLiteral("Cy")));
    printed.unprinted(3);
    const QStringList told{QStringLiteral("M0045"), QStringLiteral("DISCARD_PRINTED_REPORT")};
    const auto expectNamed = [&] {
        const QString text = Utils::PromptText(prompt.requests().last());
        for (const QString &name : {QStringLiteral("Bo"), QStringLiteral("Fay")})
            EXPECT_TRUE(text.contains(name)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Ada"))) << text.toStdString();
    };
    model.SetModifiedFlag(true);
    prompt.clear();
    prompt.setAnswer(PromptButton::Cancel);
    EXPECT_EQ(ops.SaveProject(), 1);
    EXPECT_EQ(prompt.keys(), told);
    expectNamed();
    const QMap<qint64, QStringList> expected{{1, {QStringLiteral("*"), QStringLiteral("Ada")}},
                                             {2, {QStringLiteral("*"), QStringLiteral("Bob")}},
                                             {3, {QString(), QStringLiteral("Cy")}},
                                             {4, {QString(), QStringLiteral("Dee")}}};
    EXPECT_EQ(cardRecords(), expected);

    // Ada's mark cleared by hand: a second discard in the session marks her again. The
    // box in each language, as the operator reads it.
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &language) {
        ASSERT_TRUE(write("UPDATE %1 SET PRTMARK = '' WHERE INDEX_ = 1"));
        model.SetModifiedFlag(true);
        prompt.clear();
        EXPECT_EQ(ops.SaveProject(), 1);
        EXPECT_EQ(prompt.keys(), told);
        EXPECT_EQ(cardRecords(), expected);
        expectNamed();
        const QString text = Utils::PromptText(prompt.requests().last());
        EXPECT_TRUE(text.contains(language == u"jpn" ? QStringLiteral("印刷済み") : QStringLiteral("Marked printed again")))
            << text.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Info, text);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), QStringLiteral("discard_printed_report_") + language);
    });

    // A Backup copy whose card table cannot be read: the files are restored, the marks
    // are not, and the box says so with the reason, not that the files were not restored.
    // The discard is done all the same: what asked for it goes on.
    SQLiteWrapper backup;
    ASSERT_TRUE(backup.Open(theVantaDB.m_backupDatabasePath, theVantaDB.m_tableName));
    ASSERT_TRUE(backup.RenameTable(theVantaDB.m_tableName, QStringLiteral("elsewhere")));
    backup.Close();
    model.SetModifiedFlag(true);
    prompt.clear();
    EXPECT_EQ(ops.SaveProject(), 1);
    EXPECT_EQ(prompt.keys(), (QStringList{QStringLiteral("M0045"), QStringLiteral("DISCARD_MARKS_NOT_SET")}));
    EXPECT_FALSE(prompt.requests().last().arguments.isEmpty()) << "no reason given";
    const PromptRequest notSet = prompt.requests().last();
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &language) {
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, Utils::PromptText(notSet));
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), QStringLiteral("discard_marks_not_set_") + language);
    });
    EXPECT_TRUE(theVantaDB.marksPending());
    EXPECT_FALSE(printed.isEmpty()) << "the list went with the failed re-marking";
    EXPECT_TRUE(QFileInfo::exists(theVantaDB.pendingMarksPath())) << "the list lives only in memory";
    EXPECT_EQ(IniFile(theVantaDB.m_projectFilePath).getString(QStringLiteral("BACKUP"), QStringLiteral("Backup"), {}, 100),
              QStringLiteral("FALSE"))
        << "the project file says the set is whole without its marks";
    EXPECT_FALSE(BusyState::instance().isBusy());
    ops.CloseProject();
    EXPECT_TRUE(printed.isEmpty()) << "the list outlived its project";
}

// Marks a discard could not set again (the disk filled up once the files were back)
// wait for the next save, which sets them before its Backup copy is made.
TEST_F(ProjectFixture, MarksADiscardCouldNotSetAreSetAtTheNextSave)
{
    ASSERT_EQ(ops.OpenProject(makeProject()), 1);
    PrintedSinceBackup &printed = theVantaDB.printedSinceBackup();
    const QString table = SqlText::quoteIdentifier(theVantaDB.m_tableName);
    const auto write = [&](const char *sql) {
        return theVantaDB.cardDatabase().PrepareQuery(QString::fromLatin1(sql).arg(table));
    };
    ASSERT_TRUE(write("INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO) VALUES (1, '', 'Ada'), (2, '', 'Bob')"));
    ASSERT_TRUE(ops.saveProjectFiles());
    ASSERT_TRUE(write("UPDATE %1 SET PRTMARK = '*' WHERE INDEX_ = 1"));
    printed.printed(1, printedInfo(QStringLiteral("Ada")));

    std::optional<FileSizeLimit> full;
    theVantaDB.setRestoreRenameHook([&](CVantaDB::ProjectFileKind kind) {
        if (kind == CVantaDB::ProjectFileKind::ProjectFile)
            full.emplace(512);
        return true;
    });
    model.SetModifiedFlag(true);
    prompt.clear();
    prompt.setAnswer(PromptButton::Cancel);
    const int discarded = ops.SaveProject();
    full.reset();
    theVantaDB.setRestoreRenameHook(nullptr);
    EXPECT_EQ(discarded, 1);
    EXPECT_EQ(prompt.keys(), (QStringList{QStringLiteral("M0045"), QStringLiteral("DISCARD_MARKS_NOT_SET")}));
    EXPECT_TRUE(theVantaDB.marksPending());
    EXPECT_EQ(cardRecords().value(1).value(0), QString()) << "the restored record is marked";
    EXPECT_FALSE(BusyState::instance().isBusy());

    prompt.clear();
    prompt.setAnswer(PromptButton::Ok);
    model.SetModifiedFlag(true);
    EXPECT_EQ(ops.SaveProject(), 1);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
    EXPECT_FALSE(theVantaDB.marksPending());
    const QMap<qint64, QStringList> expected{{1, {QStringLiteral("*"), QStringLiteral("Ada")}},
                                             {2, {QString(), QStringLiteral("Bob")}}};
    EXPECT_EQ(cardRecords(), expected);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(bytes(theVantaDB.m_backupDatabasePath), bytes(theVantaDB.m_databasePath)) << "the Backup copy lacks the mark";
    EXPECT_FALSE(QFileInfo::exists(theVantaDB.pendingMarksPath())) << "the marks are set, their list is left";
}

// A full disk at a discard's copies leaves the working set as it was, never the Backup
// project file and design beside the session's database, and M0124 names the file and
// the system's words. With room again the discard goes through.
TEST_F(ProjectFixture, AFullDiskAtADiscardLeavesTheWorkingSetWhole)
{
    ASSERT_EQ(ops.OpenProject(makeProject()), 1);
    const QString table = SqlText::quoteIdentifier(theVantaDB.m_tableName);
    // A card database larger than the project file and the design.
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(
        QStringLiteral("INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO) VALUES (1, '', printf('%.*c', 200000, 'x'))").arg(table)));
    ASSERT_TRUE(ops.saveProjectFiles());
    // The session: a record changed, a rectangle drawn and saved.
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(QStringLiteral("UPDATE %1 SET PRTINFO = 'session'").arg(table)));
    addRectangle();
    ASSERT_TRUE(ops.saveDesign());
    const QStringList working{theVantaDB.m_projectFilePath, theVantaDB.m_vdz_path, theVantaDB.m_databasePath};
    QList<QByteArray> session;
    for (const QString &path : working)
        session << bytes(path);
    const qint64 limit = std::max(QFileInfo(theVantaDB.m_backupProjectFilePath).size(),
                                  QFileInfo(theVantaDB.m_backupDesignPath).size())
                         + 4096;
    ASSERT_GT(QFileInfo(theVantaDB.m_backupDatabasePath).size(), limit);

    prompt.clear();
    prompt.setAnswer(PromptButton::Cancel);
    int discarded = 1;
    {
        const FileSizeLimit full(limit);
        ASSERT_TRUE(full.ok());
        discarded = ops.SaveProject();
    }
    EXPECT_EQ(discarded, 0);
    ASSERT_EQ(prompt.keys(), (QStringList{QStringLiteral("M0045"), QStringLiteral("M0124")}));
    const QString text = Utils::PromptText(prompt.requests().last());
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(theVantaDB.m_databasePath))) << text.toStdString();
    EXPECT_TRUE(text.contains(Utils::SystemReason(EFBIG))) << text.toStdString();
    for (qsizetype i = 0; i < working.size(); ++i)
        EXPECT_EQ(bytes(working[i]), session[i]) << working[i].toStdString() << " is not the session's any more";
    EXPECT_FALSE(BusyState::instance().isBusy());

    prompt.clear();
    model.SetModifiedFlag(true);
    EXPECT_EQ(ops.SaveProject(), 1);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
    EXPECT_EQ(bytes(theVantaDB.m_vdz_path), bytes(theVantaDB.m_backupDesignPath));
    EXPECT_EQ(rectangles(), 1);
    QString info;
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQueryGeString(QStringLiteral("SELECT PRTINFO FROM %1").arg(table), info));
    EXPECT_EQ(info.size(), 200000);
}

TEST_F(ProjectFixture, ALoneDesignSavesAndDiscardsTheDesignAlone)
{
    for (const PromptButton answer : {PromptButton::Ok, PromptButton::Cancel}) {
        SCOPED_TRACE(answer == PromptButton::Ok ? "OK" : "Cancel");
        ops.CloseProject();
        const QString path = writeDesign(QStringLiteral("lone/Tag.vdz"));
        ASSERT_EQ(ops.OpenProject(path), 1);
        addRectangle();
        model.SetModifiedFlag(true);
        prompt.clear();
        prompt.setAnswer(answer);
        EXPECT_EQ(ops.SaveProject(), 1);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
        // A discard shows the design as its file holds it again.
        EXPECT_EQ(rectangles(), 2 - (answer == PromptButton::Cancel ? 1 : 0));
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("lone/Tag.vdq"))));
        ops.CloseProject();
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(rectangles(), answer == PromptButton::Ok ? 2 : 1);
    }
}

namespace {

class ScriptedPrinting : public PrintingJobs
{
public:
    bool hasPrintingJob() const override { return printing; }
    bool hasCardInRun() const override { return printing || queued; }
    void projectClosing() override { ++closings; }
    bool printing = false;
    bool queued = false;
    int closings = 0;
};

} // namespace

TEST_F(ProjectFixture, ClosingIsRefusedWhileARunHasACardOrWhenAnUnsavedDesignFindsNoProject)
{
    ScriptedPrinting printing;
    ProjectParts parts = ops.parts();
    parts.printing = &printing;
    ops.setParts(parts);
    struct Case
    {
        const char *what;
        bool printingJob;
        bool cardInRun; // sent to the printer or queued, none printing
        bool modified;
        PromptButton answer;
        bool newProjectMade;
        bool closes;
        QStringList keys;
    };
    const QList<Case> cases{
        {"a card printing", true, false, false, PromptButton::Ok, false, false, {QStringLiteral("M0046")}},
        {"a card sent, none printing", false, true, false, PromptButton::Ok, false, false, {QStringLiteral("M0046")}},
        {"a card sent, unsaved design: asked first", false, true, true, PromptButton::Ok, true, false,
         {QStringLiteral("M0046")}},
        {"no job printing", false, false, false, PromptButton::Ok, false, true, {}},
        // The new project holds the design: no second question.
        {"unsaved design, project made", false, false, true, PromptButton::Ok, true, true, {QStringLiteral("M0045")}},
        {"unsaved design, New Project cancelled", false, false, true, PromptButton::Ok, false, false,
         {QStringLiteral("M0045")}},
        {"unsaved design dropped", false, false, true, PromptButton::Cancel, false, true, {QStringLiteral("M0045")}},
        {"the question closed by Escape", false, false, true, PromptButton::Dismissed, false, false,
         {QStringLiteral("M0045")}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        ops.CloseProject();
        printing.printing = row.printingJob;
        printing.queued = row.cardInRun;
        model.SetModifiedFlag(row.modified);
        frame.newProject = [this, &row] {
            if (!row.newProjectMade)
                return false;
            // As a finished New Project leaves it: open, flagged as just opened.
            model.SetModifiedFlag(false);
            g_docDevManager.m_open_state = CDocDevManager::Open;
            theVantaDB.m_modified = 1;
            return true;
        };
        prompt.clear();
        prompt.setAnswer(row.answer);
        EXPECT_EQ(ops.prepareClose(), row.closes);
        EXPECT_EQ(prompt.keys(), row.keys);
    }
}

// The save question closed by Escape or its close button: nothing is saved, nothing
// restored, and what asked (close, open, new project) stops; a project and a lone
// design alike.
TEST_F(ProjectFixture, ADismissedSaveQuestionChangesNothing)
{
    for (const bool lone : {false, true}) {
        SCOPED_TRACE(lone ? "a lone design" : "a project");
        ops.CloseProject();
        const QString path = lone ? writeDesign(QStringLiteral("still/Tag.vdz")) : makeProject(QStringLiteral("Still"));
        ASSERT_EQ(ops.OpenProject(path), 1);
        addRectangle();
        model.SetModifiedFlag(true);
        const QByteArray before = bytes(theVantaDB.m_vdz_path);
        prompt.clear();
        prompt.setAnswer(PromptButton::Dismissed);
        EXPECT_EQ(ops.SaveProject(), 0);
        EXPECT_FALSE(ops.prepareClose());
        const QString other = writeDesign(QStringLiteral("other/Else.vdz"));
        EXPECT_EQ(ops.OpenProject(other), 0);
        EXPECT_EQ(prompt.keys(), QStringList(3, QStringLiteral("M0045")));
        EXPECT_EQ(rectangles(), 2) << "the drawing was restored";
        EXPECT_TRUE(model.isModified());
        EXPECT_EQ(bytes(theVantaDB.m_vdz_path), before) << "the design was saved";
        EXPECT_EQ(theVantaDB.m_vdz_path, lone ? path : ProjectOperations::designPathOf(path));
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_FALSE(BusyState::instance().isBusy());
    }
}

// A print run with a card to go (queued, sent or printing) keeps the project open: an
// open is refused with M0046 before anything is asked or read, and a discard is refused
// after its question; a save goes on. A close records the run's results into the
// closing project first.
TEST_F(ProjectFixture, APrintRunRefusesAnOpenAndADiscard)
{
    ScriptedPrinting printing;
    ProjectParts parts = ops.parts();
    parts.printing = &printing;
    ops.setParts(parts);
    const QString vdq = makeProject(QStringLiteral("Running"));
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    const QString other = writeDesign(QStringLiteral("other/Else.vdz"));
    for (const bool sent : {true, false}) {
        SCOPED_TRACE(sent ? "a card at the printer" : "a card queued");
        printing.printing = sent;
        printing.queued = !sent;
        model.SetModifiedFlag(true);
        prompt.clear();
        prompt.setAnswer(PromptButton::Ok);
        EXPECT_EQ(ops.OpenProject(other), 0);
        EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0046")});
        EXPECT_EQ(theVantaDB.m_projectFilePath, vdq);
        prompt.clear();
        prompt.setAnswer(PromptButton::Cancel);
        EXPECT_EQ(ops.SaveProject(), 0);
        EXPECT_EQ(prompt.keys(), (QStringList{QStringLiteral("M0045"), QStringLiteral("M0046")}));
        EXPECT_TRUE(model.isModified()) << "the refused discard restored the design";
        EXPECT_FALSE(BusyState::instance().isBusy());
    }
    prompt.clear();
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_EQ(ops.SaveProject(), 1) << "a save goes on while a card prints";
    printing.printing = printing.queued = false;
    const int closings = printing.closings;
    ops.CloseProject();
    EXPECT_EQ(printing.closings, closings + 1);
}

TEST_F(ProjectFixture, ClosingAProjectEmptiesItsImageTmpButNotWhatLinksPointAt)
{
    const QString vdq = makeProject();
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    const QString imageTmp = theVantaDB.m_projectFolder + QStringLiteral("ImageTmp");
    const QString outside = folder.write(QStringLiteral("keep/photo.png"), QByteArray("picture"));
    folder.write(QStringLiteral("Staff/ImageTmp/tmp1.png"), QByteArray("t"));
    ASSERT_TRUE(QFile::link(outside, imageTmp + QStringLiteral("/link.png")));
    prompt.setAnswer(PromptButton::Ok);
    EXPECT_TRUE(ops.prepareClose());
    EXPECT_FALSE(QFileInfo::exists(imageTmp));
    EXPECT_EQ(bytes(outside), QByteArray("picture"));

    // A folder inside ImageTmp cannot be removed as a file: logged, the close goes on.
    ops.CloseProject();
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    ASSERT_TRUE(QDir().mkpath(imageTmp + QStringLiteral("/sub")));
    EXPECT_TRUE(ops.prepareClose());
    EXPECT_TRUE(QFileInfo::exists(imageTmp + QStringLiteral("/sub")));
}

// A project received with one of its generated folders as a link, to a folder of
// someone's files or to the folder that holds the project ("ImageTmp -> .."): it is not
// opened, and says why. Put in place while the project is open, the link names nothing
// the program's own writes, deletes, save and close change; the project's files stay.
TEST_F(ProjectFixture, GeneratedFoldersThatAreLinksKeepWhatTheyName)
{
    const struct
    {
        const char *folder;
        bool toParent;
    } cases[] = {
        {"ImageTmp", false}, {"ImageTmp", true},  {"Backup", false},
        {"Preview", false},  {"PrintLog", false}, {"CaptureFiles", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("P%1").arg(n++);
        SCOPED_TRACE(std::string(c.folder) + (c.toParent ? " -> .." : " -> elsewhere"));
        const QString vdq = makeProject(name);
        const QString project = QFileInfo(vdq).absolutePath() + u'/';
        // Files with the names the program gives its own in that folder; ".." from
        // inside the project is the folder that holds it.
        TempFolder elsewhere;
        const QString victims = (c.toParent ? folder.path() : elsewhere.path()) + u'/';
        const QStringList names{QStringLiteral("keep.txt"), QStringLiteral("resizeImg_1_1_1.png"),
                                QStringLiteral("PRT_img_temp_1.png"), QStringLiteral("index_1_p1front.bmp"),
                                QStringLiteral("tempImg_1_1_1.png"), name + QStringLiteral(".vdz"),
                                name + QStringLiteral(".vdq"), name + QStringLiteral(".db")};
        QHash<QString, QByteArray> before;
        for (const QString &file : names) {
            QFile out(victims + file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("someone's " + file.toUtf8());
            out.close();
            before.insert(file, bytes(victims + file));
        }
        const QString link = project + QString::fromLatin1(c.folder);
        const auto placeLink = [&] {
            ASSERT_TRUE(QDir(link).removeRecursively());
            ASSERT_TRUE(QFile::link(c.toParent ? QStringLiteral("..") : elsewhere.path(), link));
        };
        ASSERT_NO_FATAL_FAILURE(placeLink());

        // Received so: not opened, with the folder named.
        EXPECT_EQ(ops.OpenProject(vdq), 0);
        ASSERT_EQ(prompt.keys(), QStringList{QStringLiteral("PROJECT_FOLDER_IS_LINK")});
        EXPECT_EQ(QDir::cleanPath(prompt.requests().first().arguments.value(0)), QDir::cleanPath(link));
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::NothingOpen);

        // Opened with its own folder, then the link put in its place.
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_EQ(ops.OpenProject(vdq), 1) << prompt.keys().join(u',').toStdString();
        ASSERT_NO_FATAL_FAILURE(placeLink());
        const QString inside = link + u'/';
        QFile file;
        EXPECT_FALSE(Utils::OpenProjectFileForWrite(file, inside + QStringLiteral("tempImg_1_1_1.png")));
        EXPECT_FALSE(Utils::CopyIntoProjectFile(vdq, inside + QStringLiteral("resizeImg_1_1_1.png")));
        EXPECT_FALSE(Utils::DeleteAutoTempImageFile(inside + QStringLiteral("resizeImg_1_1_1.png")));
        EXPECT_FALSE(Utils::DeletePrintTempImageFile(inside + QStringLiteral("PRT_img_temp_1.png")));
        EXPECT_FALSE(Utils::RemoveProjectFile(inside + QStringLiteral("keep.txt")));
        EXPECT_FALSE(Utils::MakeProjectFolder(inside + QStringLiteral("made")));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        EXPECT_FALSE(theVantaDB.SaveBitmap(inside + QStringLiteral("index_1_p1front.bmp"), picture));
        Utils::PrintLogBlock({QStringLiteral("[Value] someone")});
        prompt.setAnswer(PromptButton::Ok);
        theVantaDB.m_modified = 1;
        ops.prepareClose();
        ops.CloseProject();

        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(bytes(victims + it.key()), it.value()) << it.key().toStdString();
        if (!c.toParent) {
            QStringList left = QDir(victims).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            left.sort();
            QStringList expected = names;
            expected.sort();
            EXPECT_EQ(left, expected) << "nothing was added where the link points";
        }
        for (const char *suffix : {".vdq", ".vdz", ".db"})
            EXPECT_TRUE(QFileInfo(project + name + QString::fromLatin1(suffix)).isFile()) << suffix;
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link itself is left as it was";
        prompt.clear();
    }
}

// A project whose design file is a link to someone's design: it is read, but the save
// never writes through the link; it says why and what the link names keeps its bytes.
TEST_F(ProjectFixture, TheDesignIsNeverSavedThroughALink)
{
    const QString vdq = makeProject();
    const QString design = QFileInfo(vdq).absolutePath() + QStringLiteral("/Staff.vdz");
    const QString theirs = folder.file(QStringLiteral("theirs.vdz"));
    ASSERT_TRUE(QFile::rename(design, theirs));
    ASSERT_TRUE(QFile::link(theirs, design));
    const QByteArray before = bytes(theirs);
    ASSERT_EQ(ops.OpenProject(vdq), 1) << prompt.keys().join(u',').toStdString();
    model.SetModifiedFlag(true);
    prompt.clear();
    EXPECT_FALSE(ops.PrepareDatabasePage());
    ASSERT_EQ(prompt.requests().size(), 1);
    const QString text = Utils::PromptText(prompt.requests().first());
    EXPECT_TRUE(text.contains(Utils::SystemReason(ELOOP))) << text.toStdString();
    EXPECT_EQ(bytes(theirs), before);
    EXPECT_TRUE(QFileInfo(design).isSymLink());
}

// A project whose card database is a link to someone's database: it is not written
// through the link; the open fails with the database's message and the file keeps its bytes.
TEST_F(ProjectFixture, TheCardDatabaseIsNeverOpenedThroughALink)
{
    const QString vdq = makeProject();
    const QString database = QFileInfo(vdq).absolutePath() + QStringLiteral("/Staff.db");
    const QString theirs = folder.file(QStringLiteral("theirs.db"));
    ASSERT_TRUE(QFile::rename(database, theirs));
    ASSERT_TRUE(QFile::link(theirs, database));
    const QByteArray before = bytes(theirs);
    EXPECT_EQ(ops.OpenProject(vdq), 0);
    // The database's own box (when the backup reopens it and when the open does), then
    // the project's.
    const QStringList keys = prompt.keys();
    EXPECT_TRUE(keys.contains(QStringLiteral("M0033"))) << keys.join(u',').toStdString();
    for (const QString &key : keys)
        EXPECT_TRUE(key == u"M0033" || key == u"M0109") << key.toStdString();
    EXPECT_EQ(bytes(theirs), before);
    EXPECT_TRUE(QFileInfo(database).isSymLink());
}

// A save that fails for want of space shows the document's own report with its reason,
// and the design file keeps its last saved bytes (a file size limit stands in for a full
// disk).
TEST_F(ProjectFixture, AFailedSaveTellsItsReason)
{
    const QString vdq = makeProject();
    ASSERT_EQ(ops.OpenProject(vdq), 1);
    const QByteArray saved = bytes(theVantaDB.m_vdz_path);
    ASSERT_GT(saved.size(), 64);
    model.SetModifiedFlag(true);
    prompt.clear();

    bool shown = true;
    {
        const FileSizeLimit full(64);
        ASSERT_TRUE(full.ok());
        shown = ops.PrepareDatabasePage();
    }

    EXPECT_FALSE(shown);
    ASSERT_EQ(prompt.requests().size(), 1);
    const QString text = Utils::PromptText(prompt.requests().first());
    EXPECT_TRUE(text.contains(theVantaDB.m_vdz_path)) << text.toStdString();
    EXPECT_TRUE(text.contains(Utils::SystemReason(EFBIG))) << text.toStdString();
    EXPECT_EQ(bytes(theVantaDB.m_vdz_path), saved) << "nothing was lost";
    const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
    box->show();
    QApplication::processEvents();
    WidgetShot::save(box.get(), QStringLiteral("design_not_saved_reason"));
    EXPECT_TRUE(model.isModified()) << "the change is still to be saved";
}

// A disk that fills while a save writes the backup set (here at the database, the last
// copy; a file size limit stands in for the full disk): the box names the copy and the
// system's words, Backup keeps the whole set of the last backup (Cancel at the close
// question restores from it), and a save with room makes the new set.
TEST_F(ProjectFixture, AFullDiskDuringTheBackupKeepsTheOldSetAndSaysWhy)
{
    const QString vdq = makeProject();
    ASSERT_EQ(ops.OpenProject(vdq), 1) << prompt.keys().join(u',').toStdString();
    // The database outgrows the limit; the project file and the design stay below it.
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(QStringLiteral("CREATE TABLE pad (b BLOB)")));
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(QStringLiteral("INSERT INTO pad VALUES (zeroblob(300000))")));
    constexpr qint64 kLimit = 200000;
    ASSERT_GT(QFileInfo(theVantaDB.m_databasePath).size(), kLimit);
    const QString backup = theVantaDB.m_backupFolder;
    const QStringList copies = {theVantaDB.m_backupProjectFilePath, theVantaDB.m_backupDesignPath,
                                theVantaDB.m_backupDatabasePath};
    QList<QByteArray> oldSet;
    for (const QString &copy : copies)
        oldSet << bytes(copy);
    addRectangle();
    model.SetModifiedFlag(true);
    prompt.clear();
    prompt.setAnswer(PromptButton::Ok);
    int saved = 1;
    {
        const FileSizeLimit full(kLimit);
        ASSERT_TRUE(full.ok());
        saved = ops.SaveProject();
    }
    EXPECT_EQ(saved, 0);
    ASSERT_EQ(prompt.keys(), (QStringList{QStringLiteral("M0045"), QStringLiteral("M0115")}));
    const QString text = Utils::PromptText(prompt.requests().last());
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(theVantaDB.m_backupDatabasePath))) << text.toStdString();
    EXPECT_TRUE(text.contains(Utils::SystemReason(EFBIG))) << text.toStdString();
    for (qsizetype i = 0; i < copies.size(); ++i)
        EXPECT_EQ(bytes(copies[i]), oldSet[i]) << copies[i].toStdString();
    EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary is left";
    EXPECT_TRUE(theVantaDB.cardDatabase().isOpen());
    const PromptRequest shown = prompt.requests().last();
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &language) {
        const std::unique_ptr<QMessageBox> box =
            MessageBoxPrompt::createBox(PromptKind::Error, Utils::PromptText(shown));
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), QStringLiteral("backup_not_made_reason_") + language);
    });

    prompt.clear();
    EXPECT_EQ(ops.SaveProject(), 1);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0045")});
    EXPECT_EQ(bytes(theVantaDB.m_backupDatabasePath), bytes(theVantaDB.m_databasePath));
    EXPECT_EQ(bytes(theVantaDB.m_backupDesignPath), bytes(theVantaDB.m_vdz_path));
    EXPECT_EQ(bytes(theVantaDB.m_backupProjectFilePath), bytes(theVantaDB.m_projectFilePath));
}

TEST_F(ProjectFixture, TheTabSwitchSavesAndChoosesTheWorkspace)
{
    constexpr int kDatabaseTab = 2321;
    constexpr int kOtherDatabaseTab = 2356;
    constexpr int kHomeTab = 2341;
    struct Case
    {
        const char *what;
        QString open; // "", "lone", "project"
        int fromTab;
        int toTab;
        PromptButton answer;
        bool breakDesignPath;
        QStringList keys;
        int workspace;
        int remembered;
        int kindAfter;
        int newProjectRuns;
    };
    const QList<Case> cases{
        {"nothing open to the database", QString(), kHomeTab, kDatabaseTab, PromptButton::Ok, false, {}, 1,
         kDatabaseTab, Kind::Project, 1},
        {"lone design, M0116 OK", QStringLiteral("lone"), kHomeTab, kDatabaseTab, PromptButton::Ok, false,
         {QStringLiteral("M0116")}, 1, kDatabaseTab, Kind::Project, 0},
        {"lone design, M0116 Cancel", QStringLiteral("lone"), kHomeTab, kDatabaseTab, PromptButton::Cancel, false,
         {QStringLiteral("M0116")}, 1, kDatabaseTab, Kind::DesignOnly, 0},
        {"between the database tabs", QStringLiteral("project"), kDatabaseTab, kOtherDatabaseTab, PromptButton::Ok,
         false, {}, 1, kOtherDatabaseTab, Kind::Project, 0},
        {"project to the database", QStringLiteral("project"), kHomeTab, kDatabaseTab, PromptButton::Ok, false, {}, 1,
         kDatabaseTab, Kind::Project, 0},
        {"failed save stays", QStringLiteral("project"), kHomeTab, kDatabaseTab, PromptButton::Ok, true,
         {QStringLiteral("The design could not be saved")}, 2, kHomeTab, Kind::Project, 0},
        {"back to the design", QStringLiteral("project"), kDatabaseTab, 0, PromptButton::Ok, false, {}, 2, kHomeTab,
         Kind::Project, 0},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        TempFolder place;
        ops.CloseProject();
        if (row.open == u"lone") {
            ASSERT_EQ(ops.OpenProject(writeDesign(QStringLiteral("tab/Lone%1.vdz").arg(row.answer == PromptButton::Ok))), 1);
        } else if (row.open == u"project") {
            ASSERT_TRUE(ops.CreateProjectFolder(QStringLiteral("Tab"), place.path()));
            g_docDevManager.ProjectKind = Kind::Project;
            ASSERT_TRUE(ops.FinishNewProject(writeDesign(QStringLiteral("tab-source.vdz"))));
        }
        frame.workspace = row.toTab == 0 ? 1 : 2;
        frame.newProjectRuns = 0;
        frame.newProject = [this] {
            g_docDevManager.m_open_state = CDocDevManager::Open;
            g_docDevManager.ProjectKind = Kind::Project;
            return true;
        };
        theVantaDB.m_activeRibbonTab = row.fromTab;
        model.SetModifiedFlag(true);
        if (row.breakDesignPath) {
            // The design path is taken by a folder: the save cannot replace it.
            ASSERT_TRUE(QFile::remove(theVantaDB.m_vdz_path));
            ASSERT_TRUE(QDir().mkpath(theVantaDB.m_vdz_path + QStringLiteral("/x")));
        }
        prompt.clear();
        prompt.setAnswer(row.answer);
        ops.OnTabChanged(row.toTab);
        QStringList keys;
        // A box that carries the save's own report shows it as its text.
        for (const PromptRequest &request : prompt.requests())
            keys << (request.messageKey.isEmpty() ? request.arguments.value(0) : request.messageKey)
                        .section(QStringLiteral(" to "), 0, 0);
        EXPECT_EQ(keys, row.keys);
        EXPECT_FALSE(BusyState::instance().isBusy());
        EXPECT_EQ(frame.workspace, row.workspace);
        EXPECT_EQ(theVantaDB.m_activeRibbonTab, row.remembered);
        EXPECT_EQ(g_docDevManager.ProjectKind, row.kindAfter);
        EXPECT_EQ(frame.newProjectRuns, row.newProjectRuns);
        if (row.breakDesignPath) {
            EXPECT_EQ(theVantaDB.m_modified, 1) << "cleared although the save failed";
            QDir(theVantaDB.m_vdz_path).removeRecursively();
        }
    }
}

// The backstage database page shows only once a changed design is saved and the
// fields are read again; with nothing open it shows at once.
TEST_F(ProjectFixture, TheDatabasePageSavesAndReadsTheFieldsFirst)
{
    struct Case
    {
        const char *what;
        bool open;
        bool modified;
        bool breakDesignPath;
        bool check;
        bool refresh;
        bool shows;
        QStringList keys;
    };
    const QList<Case> cases{
        {"nothing open", false, true, false, false, false, true, {}},
        {"unchanged project", true, false, false, false, true, true, {}},
        {"changed project", true, true, false, true, true, true, {}},
        {"fields not read", true, false, false, true, false, false, {}},
        {"design fields not readable", true, true, false, false, true, false, {QStringLiteral("M0034")}},
        {"design not saved", true, true, true, true, true, false, {QStringLiteral("The design could not be saved")}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        TempFolder place;
        ops.CloseProject();
        g_docDevManager.m_open_state = CDocDevManager::NothingOpen;
        if (row.open) {
            ASSERT_TRUE(ops.CreateProjectFolder(QStringLiteral("Page"), place.path()));
            g_docDevManager.ProjectKind = Kind::Project;
            ASSERT_TRUE(ops.FinishNewProject(writeDesign(QStringLiteral("page-source.vdz"))));
        }
        model.SetModifiedFlag(row.modified);
        if (row.breakDesignPath) {
            ASSERT_TRUE(QFile::remove(theVantaDB.m_vdz_path));
            ASSERT_TRUE(QDir().mkpath(theVantaDB.m_vdz_path + QStringLiteral("/x")));
        }
        fields.check = row.check;
        fields.refresh = row.refresh;
        prompt.clear();
        EXPECT_EQ(ops.PrepareDatabasePage(), row.shows);
        QStringList keys;
        // A box that carries the save's own report shows it as its text.
        for (const PromptRequest &request : prompt.requests())
            keys << (request.messageKey.isEmpty() ? request.arguments.value(0) : request.messageKey)
                        .section(QStringLiteral(" to "), 0, 0);
        EXPECT_EQ(keys, row.keys);
        if (row.open && row.shows)
            EXPECT_FALSE(model.isModified()) << "the design was saved";
        if (row.breakDesignPath)
            QDir(theVantaDB.m_vdz_path).removeRecursively();
        fields.check = fields.refresh = true;
    }
}

TEST_F(ProjectFixture, AnOpenedDesignIsOpenedInBothPrinterLibrariesOrTheOpeningFails)
{
    SdkDesignRefresh sdk(theVantaDB, inert);
    ProjectParts parts = ops.parts();
    parts.sdk = &sdk;
    ops.setParts(parts);
    const QString path = writeDesign(QStringLiteral("sdk/Pass.vdz"));
    {
        SimProgramFolder printers(SimProgramFolder::defaultPrinters());
        ASSERT_EQ(ops.OpenProject(path), 1) << prompt.keys().join(u',').toStdString();
        const QString journal = printers.journal();
        EXPECT_TRUE(journal.contains(QStringLiteral("VantaComm_OpenDocument"))) << journal.toStdString();
        EXPECT_TRUE(journal.contains(QStringLiteral("Vanta60_OpenDocument"))) << journal.toStdString();
        ops.CloseProject();
        CloseEmptyDevice();
    }
    // Without the libraries the design cannot be shown as it prints: nothing stays open.
    prompt.clear();
    EXPECT_EQ(ops.OpenProject(path), 0);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0034")});
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::NothingOpen);
    EXPECT_FALSE(BusyState::instance().isBusy());
}

TEST_F(ProjectFixture, ReplacingTheDesignReadsTheChosenFileFirst)
{
    const QString vdq = makeProject();
    const QString damaged = folder.write(QStringLiteral("other/Broken.vdz"), QByteArray("VDZ but not really"));
    const QString three = writeDesign(QStringLiteral("other/Three.vdz"), false, 3);
    struct Case
    {
        const char *what;
        QString chosen;
        bool replaced;
        int rectanglesAfter;
    };
    const QList<Case> cases{
        {"damaged file", damaged, false, 1},
        {"a design", three, true, 3},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(ops.OpenProject(vdq), 1);
        const QByteArray before = bytes(theVantaDB.m_vdz_path);
        EXPECT_EQ(ops.replaceDesign(row.chosen), row.replaced);
        EXPECT_EQ(rectangles(), row.rectanglesAfter);
        EXPECT_EQ(bytes(theVantaDB.m_vdz_path), row.replaced ? bytes(row.chosen) : before);
        prompt.setAnswer(PromptButton::Ok);
        ops.CloseProject();
    }
}

namespace {

class ScriptedDevice : public DesignDeviceEnvironment
{
public:
    void ReCreateMask() override { ++masks; }
    bool SetLaserMode() override { return laser; }
    int masks = 0;
    bool laser = true;
};

} // namespace

TEST_F(ProjectFixture, ALaserDesignOpensOnlyWhenTheViewCanSwitchToTheLaserPrinter)
{
    const QString path = writeDesign(QStringLiteral("laser/Engraved.vdz"), false, 1, true);
    ScriptedDevice device;
    struct Case
    {
        const char *what;
        bool laserMode;
        int opened;
    };
    const QList<Case> cases{
        {"laser printer refused", false, 0},
        {"laser printer taken", true, 1},
    };
    ProjectParts parts = ops.parts();
    parts.device = &device;
    ops.setParts(parts);
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        ops.CloseProject();
        device.laser = row.laserMode;
        prompt.clear();
        EXPECT_EQ(ops.OpenProject(path), row.opened);
        EXPECT_EQ(prompt.keys(), row.opened ? QStringList() : QStringList{QStringLiteral("M0109")});
        EXPECT_EQ(g_docDevManager.m_open_state, row.opened ? CDocDevManager::Open : CDocDevManager::NothingOpen);
    }
}

namespace {

// The project life cycle over the loaded printer libraries: the design reloaded there
// and its fields read from there.
struct LibraryParts
{
    explicit LibraryParts(ProjectOperations &ops) : sdk(theVantaDB, *ops.parts().previews)
    {
        theVantaDB.setPreviewHooks(&sdk);
        theVantaDB.setDesignFieldSdk(&libraryFields);
        ProjectParts parts = ops.parts();
        parts.sdk = &sdk;
        parts.fields = &databaseFields;
        ops.setParts(parts);
    }
    SdkDesignRefresh sdk;
    SdkDesignFields libraryFields;
    DatabaseFieldChecks databaseFields{theVantaDB};
};

} // namespace

TEST_F(ProjectFixture, ALoneDesignsFieldsAreReadFromThePrinterLibrary)
{
    LibraryParts libraries(ops);
    const QString path = writeDesign(QStringLiteral("fields/Member.vdz"), true);
    {
        SimProgramFolder printers(SimProgramFolder::defaultPrinters());
        // Cancel to "M0095": the fields stay and are read.
        prompt.setAnswer(PromptButton::Cancel);
        ASSERT_EQ(ops.OpenProject(path), 1) << prompt.keys().join(u',').toStdString();
        QStringList names;
        for (const DesignFieldEntry &field : theVantaDB.m_designFields)
            names << field.name;
        EXPECT_EQ(names, QStringList{QStringLiteral("Name")});
        ops.CloseProject();
        CloseEmptyDevice();
    }
}

namespace {

QImage renderedFront(SdkDesignFields &library)
{
    QImage page;
    EXPECT_EQ(library.getPreviewBitmap(DesignFieldSdk::Library::VantaComm2, 0, page), 0);
    return page;
}

QPoint centreOf(const RECT &frame)
{
    return QPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

BindingEntry binding(const QString &design, const QString &column, short kind)
{
    BindingEntry entry;
    entry.designField = design;
    entry.tableField = column;
    entry.kind = entry.columnKind = kind;
    return entry;
}

// The test card design opened as a lone design in a folder of its own, with a card
// table "cards" (NAME, PHOTO) filled by the statement and bound to the design's fields.
// With two cards the second card shows NAME on its front and PHOTO on its back too.
void openTestCard(ProjectOperations &ops, const TempFolder &folder, const QString &name, const QString &insert,
                  const SqlValues &values, bool twoCards = false)
{
    const QString path = folder.file(name + QStringLiteral("/Member.vdz"));
    QDir().mkpath(QFileInfo(path).path());
    DesignState state;
    TestCardDesign::build(state);
    if (twoCards) {
        // Two cards are printed by the VANTA-60, whose library holds the record's values.
        state.DocDevModeRecord.setDeviceName(QStringLiteral("Corvel VANTA-60 Card Printer"));
        state.DocDevModeRecord.setI32(DocDevMode::PC2Use, 1);
        state.DocDevModeRecord.setI32(DocDevMode::PC2Side, 2);
        auto &text = static_cast<CGTxt &>(*TestCardDesign::addElement(state, 2, ObjectType::Text, TestCardDesign::NameFrame)->element());
        text.fieldId = 0;
        text.text.clear();
        text.fontSize = 24;
        text.faceName = QStringLiteral("Liberation Sans");
        auto &photo = static_cast<CGImg &>(*TestCardDesign::addElement(state, 3, ObjectType::Image, TestCardDesign::PhotoFrame)->element());
        photo.fieldId = 1;
        photo.zoomMethod = 2;
    }
    FakeDesignFileHost host;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(DesignFile::write(state, host)) > 0);
    file.close();
    ASSERT_EQ(ops.OpenProject(path), 1);
    theVantaDB.m_databasePath = folder.file(name + QStringLiteral("/cards.db"));
    theVantaDB.m_tableName = QStringLiteral("cards");
    ASSERT_TRUE(theVantaDB.OpenDatabase());
    ASSERT_TRUE(theVantaDB.CreateCardTable(QStringLiteral("NAME|PHOTO")));
    ASSERT_TRUE(theVantaDB.cardDatabase().PrepareQuery(insert, values));
    theVantaDB.m_bindings = {binding(QStringLiteral("NAME"), QStringLiteral("NAME"), 10),
                             binding(QStringLiteral("PHOTO"), QStringLiteral("PHOTO"), 11)};
}

} // namespace

TEST_F(ProjectFixture, TheRecordPreviewShowsARecordsValuesOnTheLibrarysDesign)
{
    LibraryParts libraries(ops);
    SdkDesignFields &libraryFields = libraries.libraryFields;
    const QString photo = folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(photo, QColor(0, 0, 255)));
    SimProgramFolder printers(SimProgramFolder::defaultPrinters());
    prompt.setAnswer(PromptButton::Cancel);
    openTestCard(ops, folder, QStringLiteral("preview"),
                 QStringLiteral("INSERT INTO cards (INDEX_, NAME, PHOTO) VALUES (1, '=SEQ(\"No.%04d\", 7, 100, 1)', NULL), "
                                "(2, 'No.0007', NULL), (3, 'WWWW WWWW', ?)"),
                 {bytes(photo)});
    ASSERT_FALSE(HasFatalFailure()) << prompt.keys().join(u',').toStdString();

    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(2, 0), 1);
    const QImage empty = renderedFront(libraryFields);
    ASSERT_FALSE(empty.isNull());
    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(2, 1), 1);
    const QImage sequence = renderedFront(libraryFields);
    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(3, 2), 1);
    const QImage plain = renderedFront(libraryFields);
    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(4, 3), 1);
    const QImage other = renderedFront(libraryFields);
    EXPECT_NE(plain, empty) << "the value did not reach the design";
    EXPECT_EQ(sequence, plain) << "a sequence formula shows its first value";
    EXPECT_EQ(other.pixel(centreOf(TestCardDesign::PhotoFrame)), qRgb(0, 0, 255)) << "the record's picture";
    EXPECT_NE(plain.pixel(centreOf(TestCardDesign::PhotoFrame)), qRgb(0, 0, 255));
    const QDir pictures(theVantaDB.m_projectFolder + QStringLiteral("ImageTmp"));
    EXPECT_TRUE(pictures.isEmpty()) << "temporary pictures are removed";

    // Saving previews renders each record anew and writes the pages the library has.
    const QString preview = theVantaDB.m_projectFolder + QStringLiteral("Preview/");
    EXPECT_EQ(theVantaDB.SavePreviewBitmaps({3, 2}, {5, 6}), 1);
    EXPECT_TRUE(bytes(preview + QStringLiteral("index_4_p1front.bmp")).startsWith("BM"));
    EXPECT_TRUE(QFile::exists(preview + QStringLiteral("index_5_p1back.bmp")));
    EXPECT_FALSE(QFile::exists(preview + QStringLiteral("index_4_p2front.bmp"))) << "one card only";
    EXPECT_EQ(renderedFront(libraryFields), plain) << "the last saved record stays on the design";
    EXPECT_TRUE(pictures.isEmpty());

    // An image field the library does not know ends the preview, leaving no picture.
    theVantaDB.m_bindings.append(binding(QStringLiteral("GONE"), QStringLiteral("PHOTO"), 11));
    EXPECT_EQ(theVantaDB.ApplyRecordToDesign(4, 3), 0);
    EXPECT_TRUE(pictures.isEmpty());
    ops.CloseProject();
    CloseEmptyDevice();
}

// The "Preview / Fields" pane shown with the frame's card previews, which the library's
// design reload fills.
struct ShownPreviews
{
    explicit ShownPreviews(SdkDesignRefresh &sdk) : m_sdk(sdk), m_before(sdk.previews())
    {
        previews.setPane(&pane);
        pane.setPreviewRenderer(&FrameCardPreview::render);
        sdk.setPreviews(previews);
        pane.resize(320, 640);
        pane.show();
    }
    ~ShownPreviews() { m_sdk.setPreviews(m_before); }
    // The colour a preview (0 front, 1 back) shows at the centre of a frame of the page.
    QColor colourAt(int side, int page, const RECT &frame) const
    {
        const QImage shown = pane.shownPreview(side);
        const QImage &picture = previews.page(page);
        const QRect target = PreviewFit::place(PreviewFit::cardArea(shown.size()), picture.size()).target;
        const QPoint centre = centreOf(frame);
        return QColor(shown.pixel(target.left() + centre.x() * target.width() / picture.width(),
                                  target.top() + centre.y() * target.height() / picture.height()));
    }

    CVantaDBPaneDlg pane{theVantaDB, nullptr};
    FrameCardPreview previews{theVantaDB};

private:
    SdkDesignRefresh &m_sdk;
    PreviewImages &m_before;
};

// The "Preview / Fields" pane shows the pages the simulated printer library renders of
// the open design with the record's values, fitted into its front and back previews;
// the second card's pages of a one-card design stay white, and a library without its
// device leaves no older page behind.
TEST_F(ProjectFixture, TheCardPreviewShowsTheRecordAsTheLibraryRendersIt)
{
    LibraryParts libraries(ops);
    const QString photo = folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(photo, QColor(0, 0, 255)));
    SimProgramFolder printers(SimProgramFolder::defaultPrinters());
    prompt.setAnswer(PromptButton::Cancel);
    openTestCard(ops, folder, QStringLiteral("cardpreview"),
                 QStringLiteral("INSERT INTO cards (INDEX_, NAME, PHOTO) VALUES (1, 'Mina Arden', ?)"), {bytes(photo)});
    ASSERT_FALSE(HasFatalFailure()) << prompt.keys().join(u',').toStdString();

    ShownPreviews shown(libraries.sdk);
    CVantaDBPaneDlg &pane = shown.pane;
    FrameCardPreview &previews = shown.previews;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(2, 1), 1);
    ASSERT_FALSE(previews.page(1).isNull());
    ASSERT_FALSE(previews.page(2).isNull());
    for (int page : {3, 4}) {
        EXPECT_TRUE(previews.LoadPreviewImage(page));
        EXPECT_TRUE(previews.page(page).isNull()) << "a one-card design has no page " << page;
    }
    // The record's picture where the design's photo frame lies, as the preview fits the page.
    EXPECT_EQ(shown.colourAt(0, 1, TestCardDesign::PhotoFrame), QColor(0, 0, 255));
    EXPECT_EQ(shown.colourAt(1, 2, TestCardDesign::BackPhotoFrame), QColor(0, 0, 255));

    const struct {
        const char *shot;
        QString pack;
    } languages[] = {{"card_preview_pane_eng", QString()}, {"card_preview_pane_jpn", TestPaths::japanesePack()}};
    for (const auto &language : languages) {
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CVantaDBPaneDlg translated(theVantaDB, nullptr);
        translated.setPreviewRenderer(&FrameCardPreview::render);
        translated.resize(320, 640);
        translated.show();
        translated.setPreviewImage(0, previews.page(1));
        translated.setPreviewImage(1, previews.page(2));
        WidgetShot::save(&translated, QString::fromLatin1(language.shot));
    }

    // The second card's tab: its white pages, as the operator sees them.
    pane.cardTab()->setCurrentIndex(1);
    EXPECT_EQ(theVantaDB.m_previewCard, 1);
    EXPECT_EQ(QColor(pane.shownPreview(0).pixel(150, 90)), QColor(Qt::white));
    WidgetShot::save(&pane, QStringLiteral("card_preview_pane_page2"));
    pane.cardTab()->setCurrentIndex(0);

    // Without the library's device no page is fetched and none of the old ones stays.
    ops.CloseProject();
    CloseEmptyDevice();
    EXPECT_TRUE(previews.LoadPreviewImage(1));
    EXPECT_TRUE(previews.page(1).isNull());
    EXPECT_EQ(QColor(pane.shownPreview(0).pixel(150, 90)), QColor(Qt::white));
}

namespace {

// The printer library's renders of the card's pages, counted by side.
class CountedLibraryFields : public SdkDesignFields
{
public:
    int getPreviewBitmap(Library library, int side, QImage &page) override
    {
        if (side >= 0 && side < 4)
            ++renders[std::size_t(side)];
        return SdkDesignFields::getPreviewBitmap(library, side, page);
    }
    std::array<int, 4> renders{};
};

} // namespace

// An open puts the design into the printer library more than once (for its fields, then
// with the records) and applies the first record before the card shows: each of the
// card's pages is rendered once, at the end, not at every step.
TEST_F(ProjectFixture, AnOpenRendersEachPageOfTheCardOnce)
{
    // The test card, whose two sides are in use, as the project's design and a lone one.
    const QString project = makeProject();
    const QString projectDesign = QFileInfo(project).path() + QStringLiteral("/Staff.vdz");
    ASSERT_TRUE(QFileInfo::exists(projectDesign));
    ASSERT_TRUE(TestCardDesign::write(projectDesign));
    const QString lone = folder.file(QStringLiteral("lone/Member.vdz"));
    QDir().mkpath(QFileInfo(lone).path());
    ASSERT_TRUE(TestCardDesign::write(lone));
    LibraryParts libraries(ops);
    CountedLibraryFields counted;
    theVantaDB.setDesignFieldSdk(&counted);
    ShownPreviews shown(libraries.sdk);
    const ProjectParts before = ops.parts();
    ProjectParts parts = before;
    parts.previews = &shown.previews;
    ops.setParts(parts);
    SimProgramFolder printers(SimProgramFolder::defaultPrinters());
    prompt.setAnswer(PromptButton::Cancel);
    const struct
    {
        const char *what;
        QString path;
    } opens[] = {{"a project", project}, {"a lone design", lone}};
    for (const auto &open : opens) {
        SCOPED_TRACE(open.what);
        counted.renders = {};
        ASSERT_EQ(ops.OpenProject(open.path), 1) << prompt.keys().join(u',').toStdString();
        EXPECT_EQ(counted.renders[0], 1) << "the front";
        EXPECT_EQ(counted.renders[1], 1) << "the back";
        for (int side = 2; side < 4; ++side)
            EXPECT_EQ(counted.renders[std::size_t(side)], 0) << "a one-card design has no side " << side;
        EXPECT_FALSE(shown.previews.page(1).isNull()) << "the front shows";
        ops.CloseProject();
    }
    CloseEmptyDevice();
    ops.setParts(before);
    theVantaDB.setDesignFieldSdk(&libraries.libraryFields);
}

// A design of two cards in the pane: each card tab shows its own front and back with the
// record's values, as the printer library of the two-card printer renders them.
TEST_F(ProjectFixture, BothCardsOfATwoCardDesignShowTheRecord)
{
    LibraryParts libraries(ops);
    const QString photo = folder.file(QStringLiteral("photo.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(photo, QColor(0, 160, 0)));
    SimProgramFolder printers(SimProgramFolder::defaultPrinters());
    prompt.setAnswer(PromptButton::Cancel);
    openTestCard(ops, folder, QStringLiteral("twocards"),
                 QStringLiteral("INSERT INTO cards (INDEX_, NAME, PHOTO) VALUES (1, 'Jun Okada', ?)"), {bytes(photo)}, true);
    ASSERT_FALSE(HasFatalFailure()) << prompt.keys().join(u',').toStdString();
    ASSERT_EQ(DesignState::current().SideInUse, (std::array<int, 4>{1, 1, 1, 1}));
    // The design's printer, as the design view makes it the document's when it loads.
    theVantaDB.m_documentPrinterName = QStringLiteral("Corvel VANTA-60 Card Printer");

    ShownPreviews shown(libraries.sdk);
    CVantaDBPaneDlg &pane = shown.pane;
    FrameCardPreview &previews = shown.previews;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_EQ(theVantaDB.ApplyRecordToDesign(2, 1), 1);
    for (int page = 1; page <= 4; ++page)
        previews.LoadPreviewImage(page);
    for (int page = 1; page <= 4; ++page)
        EXPECT_FALSE(previews.page(page).isNull()) << page;
    WidgetShot::save(&pane, QStringLiteral("card_preview_two_cards_page1"));
    const QImage cardOneBack = pane.shownPreview(1);
    theVantaDB.m_currentRow = 2; // the record's row is current: its values stay on the design
    pane.cardTab()->setCurrentIndex(1);
    QApplication::processEvents();
    WidgetShot::save(&pane, QStringLiteral("card_preview_two_cards_page2"));
    EXPECT_NE(pane.shownPreview(1), cardOneBack) << "the back preview shows card 2's back";
    // Card 2's back holds the photo where card 1's front has it.
    EXPECT_EQ(shown.colourAt(1, 4, TestCardDesign::PhotoFrame), QColor(0, 160, 0));
    ops.CloseProject();
    CloseEmptyDevice();
}

// The design view's field commands need a project: none open asks for one, a lone
// design becomes one (and the command ends there), a project lets the command go on.
TEST_F(ProjectFixture, FieldCommandsAskForAProjectFirst)
{
    struct Case
    {
        const char *what;
        QString open; // "", "lone", "project"
        bool noProjectOnly;
        PromptButton answer;
        bool goesOn;
        QStringList keys;
        int newProjectRuns;
        int kindAfter;
    };
    const QList<Case> cases{
        {"nothing open", QString(), false, PromptButton::Ok, false, {QStringLiteral("M0098")}, 1, Kind::DesignOnly},
        {"nothing open, menu connect", QString(), true, PromptButton::Ok, false, {QStringLiteral("M0098")}, 1,
         Kind::DesignOnly},
        {"lone design made a project", QStringLiteral("lone"), false, PromptButton::Ok, false,
         {QStringLiteral("M0116")}, 0, Kind::Project},
        {"lone design, M0116 Cancel", QStringLiteral("lone"), false, PromptButton::Cancel, false,
         {QStringLiteral("M0116")}, 0, Kind::DesignOnly},
        {"lone design, no-project case only", QStringLiteral("lone"), true, PromptButton::Ok, true, {}, 0,
         Kind::DesignOnly},
        {"project", QStringLiteral("project"), false, PromptButton::Ok, true, {}, 0, Kind::Project},
    };
    ProgramFieldProject check(ops);
    int n = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        TempFolder place;
        ops.CloseProject();
        g_docDevManager.ProjectKind = Kind::DesignOnly;
        if (row.open == u"lone") {
            ASSERT_EQ(ops.OpenProject(writeDesign(QStringLiteral("field/Lone%1.vdz").arg(++n))), 1);
        } else if (row.open == u"project") {
            ASSERT_TRUE(ops.CreateProjectFolder(QStringLiteral("Fields"), place.path()));
            g_docDevManager.ProjectKind = Kind::Project;
            ASSERT_TRUE(ops.FinishNewProject(writeDesign(QStringLiteral("field-source.vdz"))));
        }
        frame.newProjectRuns = 0;
        prompt.clear();
        prompt.setAnswer(row.answer);
        EXPECT_EQ(check.checkProject(row.noProjectOnly), row.goesOn);
        EXPECT_EQ(prompt.keys(), row.keys);
        EXPECT_EQ(frame.newProjectRuns, row.newProjectRuns);
        EXPECT_EQ(g_docDevManager.ProjectKind, row.kindAfter);
    }
}
