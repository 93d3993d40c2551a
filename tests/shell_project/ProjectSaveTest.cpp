// Saving and discarding on real files: the question asked only when something changed,
// the Backup copies a discard restores, the printed marks it keeps, and what a full disk
// or a refused write leaves.

#include "ProjectFixture.h"

#include "foundation/texts/SystemReason.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "database/PrintedSinceBackup.h"
#include "platform/win/IniFile.h"
#include <QApplication>
#include "WidgetShot.h"

#include <QMessageBox>

#include "FileSizeLimit.h"
#include "ProgramTexts.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

using Kind = CDocDevManager::Kind;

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
// keeps its mark where the restored record holds what it was printed with. Hand marks,
// changed values and records added since go with the rest of the session; the box names
// the card printed on values the record no longer holds and the card no record carries;
// a save makes the list of printed cards start again.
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
                                             {2, {QString(), QStringLiteral("Bob")}},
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
        EXPECT_TRUE(text.contains(language == u"jpn" ? QStringLiteral("別の人のカード") : QStringLiteral("another person's")))
            << text.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Info, text);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), QStringLiteral("discard_printed_report_") + language);
    });

    // A Backup copy whose card table refuses the marks: the files are restored, the marks
    // are not, and the box says so with the reason, not that the files were not restored.
    // The discard is done all the same: what asked for it goes on.
    SQLiteWrapper backup;
    ASSERT_TRUE(backup.Open(theVantaDB.m_backupDatabasePath, theVantaDB.m_tableName));
    ASSERT_TRUE(backup.PrepareQuery(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON \"%1\" "
                                                   "BEGIN SELECT RAISE(ABORT, 'marks refused'); END")
                                        .arg(theVantaDB.m_tableName)));
    backup.Close();
    model.SetModifiedFlag(true);
    prompt.clear();
    EXPECT_EQ(ops.SaveProject(), 1);
    EXPECT_EQ(prompt.keys(), (QStringList{QStringLiteral("M0045"), QStringLiteral("DISCARD_MARKS_NOT_SET")}));
    EXPECT_FALSE(prompt.requests().last().arguments.isEmpty()) << "no reason given";
    const PromptRequest notSet = prompt.requests().last();
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &language) {
        // The database's words are a sentence of the box's own, not a last line after it.
        const QString said = Utils::PromptText(notSet);
        const qsizetype reason = said.indexOf(QStringLiteral("marks refused"));
        ASSERT_GE(reason, 0) << said.toStdString();
        EXPECT_FALSE(said.mid(0, reason).endsWith(QStringLiteral("\r\n"))) << said.toStdString();
        const QString after = said.mid(reason + 13);
        EXPECT_TRUE(after.startsWith(u'.') || after.startsWith(u'\u3002')) << said.toStdString();
        EXPECT_GT(after.trimmed().size(), 1) << said.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, said);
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
    // A design its file already holds is not written at all.
    addRectangle();
    model.SetModifiedFlag(true);
    prompt.clear();
    EXPECT_FALSE(ops.PrepareDatabasePage());
    ASSERT_EQ(prompt.requests().size(), 1);
    const QString text = Utils::PromptText(prompt.requests().first());
    EXPECT_TRUE(text.contains(Utils::SystemReason(ELOOP))) << text.toStdString();
    EXPECT_EQ(bytes(theirs), before);
    EXPECT_TRUE(QFileInfo(design).isSymLink());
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
    addRectangle();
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
