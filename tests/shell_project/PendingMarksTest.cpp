// The cards printed since the last save, whatever ends a discard: marks that cannot be
// set again are told once and stop nothing, wait beside the project and are set (or
// their cards named) at the next open; a discard cut short anywhere is finished at the
// next open, never leaving a mix of the two sets. And card tables whose keys would print
// one person's card for another are refused at open.

#include "ProjectFixture.h"

#include "database/PrintedSinceBackup.h"

#include "foundation/OffGuiThread.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"

#include "platform/win/IniFile.h"

#include "ChildProcess.h"
#include "PrintedMarksRefused.h"
#include "ProgramTexts.h"
#include "TestPaths.h"
#include "WidgetShot.h"

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>

#include <csignal>
#include <optional>

namespace {

using namespace Qt::StringLiterals;
using Step = CVantaDB::DiscardStep;
using FileKind = CVantaDB::ProjectFileKind;

// INDEX_ -> (PRTMARK, PRTINFO) of a card database's table.
QMap<qint64, QStringList> recordsIn(SQLiteWrapper &database, const QString &table)
{
    QMap<qint64, QStringList> records;
    database.ExcuseQuery(u"SELECT INDEX_, coalesce(PRTMARK, ''), PRTINFO FROM %1"_s.arg(SqlText::quoteIdentifier(table)),
                         [&](const QStringList &, const QStringList &row) { records[row.value(0).toLongLong()] = row.mid(1); });
    return records;
}

QMap<qint64, QStringList> backupRecords()
{
    SQLiteWrapper backup;
    if (!backup.Open(theVantaDB.m_backupDatabasePath, theVantaDB.m_tableName))
        return {};
    const QMap<qint64, QStringList> records = recordsIn(backup, theVantaDB.m_tableName);
    backup.Close();
    return records;
}

bool run(const QString &sql)
{
    return theVantaDB.cardDatabase().PrepareQuery(sql.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)));
}

QString backupKey()
{
    return IniFile(theVantaDB.m_projectFilePath).getString(u"BACKUP"_s, u"Backup"_s, {}, 100);
}

const QMap<qint64, QStringList> kSavedAndAdaPrinted{
    {1, {u"*"_s, u"Ada"_s}}, {2, {QString(), u"Bob"_s}}, {3, {QString(), u"Cy"_s}}};

class PendingMarks : public ProjectFixture
{
protected:
    // A project saved with Ada, Bob and Cy; then the session: Ada printed, Bob renamed,
    // Dee added, a rectangle drawn and saved into the design.
    QString projectWithASession(const QString &name)
    {
        const QString vdq = makeProject(name);
        EXPECT_EQ(ops.OpenProject(vdq), 1);
        EXPECT_TRUE(run(u"INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO) VALUES (1, '', 'Ada'), (2, '', 'Bob'), (3, '', 'Cy')"_s));
        EXPECT_TRUE(ops.saveProjectFiles());
        savedDesign = bytes(theVantaDB.m_vdz_path);
        EXPECT_TRUE(run(u"UPDATE %1 SET PRTMARK = '*' WHERE INDEX_ = 1"_s));
        theVantaDB.printedSinceBackup().printed(1, PrintedSinceBackup::Values{{u"PRTINFO"_s, false, u"Ada"_s, {}}});
        EXPECT_TRUE(run(u"UPDATE %1 SET PRTINFO = 'Bo' WHERE INDEX_ = 2"_s));
        EXPECT_TRUE(run(u"INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO) VALUES (4, '', 'Dee')"_s));
        addRectangle();
        EXPECT_TRUE(ops.saveDesign());
        model.SetModifiedFlag(true);
        prompt.clear();
        return vdq;
    }
    // The Backup copy refuses every printed mark: the discard copies that back with the
    // records, and the re-marking's write fails there.
    static bool refuseMarksInBackup()
    {
        return refusePrintedMarks(theVantaDB.m_backupDatabasePath, theVantaDB.m_tableName, u"marks refused here"_s);
    }

    QByteArray savedDesign;
};

} // namespace

// The re-marking's write fails (a trigger in the Backup copy refuses it): the discard at
// File → Exit tells it once with the reason and the program closes, whichever answer
// the close's question got; a save that goes ahead keeps the list. The project file
// says the set is not whole, and the list waits beside the project: the next open names
// the printed card while the marks still cannot be set, and sets them once they can.
TEST_F(PendingMarks, MarksThatCannotBeSetAreToldOnceAndNeverKeepTheProgramOpen)
{
    const struct
    {
        const char *what;
        bool discardInSession;      // Save Project, Cancel, before the close
        PromptButton atClose;        // the answer at the close's question
        QStringList toldInSession;   // at the Save Project
        QStringList toldAtClose;
    } cases[] = {
        {"File → Exit, Cancel", false, PromptButton::Cancel, {}, {u"M0045"_s, u"DISCARD_MARKS_NOT_SET"_s}},
        {"Save Project, Cancel, then File → Exit, OK", true, PromptButton::Ok,
         {u"M0045"_s, u"DISCARD_MARKS_NOT_SET"_s}, {u"M0045"_s}},
        {"Save Project, Cancel, then File → Exit, Cancel", true, PromptButton::Cancel,
         {u"M0045"_s, u"DISCARD_MARKS_NOT_SET"_s}, {u"M0045"_s}},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString vdq = projectWithASession(u"Desk%1"_s.arg(++round));
        ASSERT_TRUE(refuseMarksInBackup());
        if (c.discardInSession) {
            prompt.setAnswer(PromptButton::Cancel);
            EXPECT_EQ(ops.SaveProject(), 1);
            EXPECT_EQ(prompt.keys(), c.toldInSession);
            const QString text = Utils::PromptText(prompt.requests().last());
            EXPECT_TRUE(text.contains(u"marks refused here"_s)) << "the reason is not told: " << text.toStdString();
            model.SetModifiedFlag(true);
            prompt.clear();
        }
        prompt.setAnswer(c.atClose);
        EXPECT_TRUE(ops.prepareClose()) << "the close was stopped";
        EXPECT_EQ(prompt.keys(), c.toldAtClose);
        EXPECT_FALSE(BusyState::instance().isBusy());
        EXPECT_TRUE(QFileInfo::exists(theVantaDB.pendingMarksPath())) << "the list did not outlive the program";
        if (c.atClose == PromptButton::Cancel)
            EXPECT_EQ(backupKey(), u"FALSE"_s) << "the project file calls the set whole without its marks";
        ops.CloseProject();

        // The next open: the marks still cannot be set, the card is named.
        prompt.clear();
        ASSERT_EQ(ops.OpenProject(vdq), 1);
        ASSERT_FALSE(prompt.keys().isEmpty());
        EXPECT_EQ(prompt.keys().last(), u"PENDING_MARKS_NOT_SET_AT_OPEN"_s);
        const QString named = Utils::PromptText(prompt.requests().last());
        EXPECT_TRUE(named.contains(u"Ada"_s)) << named.toStdString();
        EXPECT_TRUE(named.contains(u"marks refused here"_s)) << named.toStdString();
        EXPECT_TRUE(QFileInfo::exists(theVantaDB.pendingMarksPath()));

        // The trigger gone, the open after sets the mark, into the Backup copy too.
        ASSERT_TRUE(run(u"DROP TRIGGER no_marks"_s));
        ops.CloseProject();
        prompt.clear();
        ASSERT_EQ(ops.OpenProject(vdq), 1);
        EXPECT_EQ(prompt.keys().value(prompt.keys().size() - 1), u"PENDING_MARKS_SET_AT_OPEN"_s)
            << prompt.keys().join(u' ').toStdString();
        EXPECT_EQ(recordsIn(theVantaDB.cardDatabase(), theVantaDB.m_tableName).value(1).value(0), u"*"_s);
        EXPECT_EQ(backupRecords().value(1).value(0), u"*"_s) << "the Backup copy lacks the mark";
        EXPECT_FALSE(QFileInfo::exists(theVantaDB.pendingMarksPath()));
        ops.CloseProject();
    }
}

// The discard run in a child process that is killed at each of its steps, from the list
// kept before anything changes to the project file written after the marks. The next
// open leaves the working files and Backup one whole set, the last save's, never a mix;
// the printed card carries its mark in both; one box tells what was done, and the list
// is gone.
TEST_F(PendingMarks, AKillAnywhereInADiscardLeavesOneWholeSetWithEveryMark)
{
    const struct
    {
        const char *what;
        std::optional<Step> step;
        std::optional<FileKind> renamed;
        QStringList told;
    } points[] = {
        {"the list kept, nothing changed yet", Step::ListKept, {}, {u"DISCARD_FINISHED_AT_OPEN"_s}},
        {"the design renamed", {}, FileKind::Design, {u"DISCARD_FINISHED_AT_OPEN"_s}},
        {"the card database renamed", {}, FileKind::Database, {u"DISCARD_FINISHED_AT_OPEN"_s}},
        {"the project file renamed", {}, FileKind::ProjectFile, {u"DISCARD_FINISHED_AT_OPEN"_s}},
        // The set is whole, the project file still says it is not: the Part's question.
        {"the marks set", Step::MarksSet, {}, {u"M0120"_s, u"PENDING_MARKS_SET_AT_OPEN"_s}},
        {"the project file written", Step::ProjectFileWritten, {}, {u"PENDING_MARKS_SET_AT_OPEN"_s}},
    };
    int round = 0;
    for (const auto &point : points) {
        SCOPED_TRACE(point.what);
        const QString vdq = projectWithASession(u"Kill%1"_s.arg(++round));
        prompt.setAnswer(PromptButton::Cancel);
        const bool killed = ChildProcess::endsKilled([&] {
            // The child has none of the parent's worker threads.
            OffGuiThread::InlineForTests inlineWork;
            theVantaDB.setDiscardStepHook([&](Step step) {
                if (point.step == step)
                    ::raise(SIGKILL);
            });
            theVantaDB.setRestoreRenameHook([&](FileKind kind) {
                if (point.renamed == kind)
                    ::raise(SIGKILL);
                return true;
            });
            ops.SaveProject();
        });
        ASSERT_TRUE(killed) << "the discard was not killed there";

        // The next run of the program knows only what is on disk.
        ops.CloseProject();
        prompt.clear();
        ASSERT_EQ(ops.OpenProject(vdq), 1);
        EXPECT_EQ(prompt.keys(), point.told);
        EXPECT_EQ(bytes(theVantaDB.m_vdz_path), savedDesign) << "the session's design is the working one";
        EXPECT_EQ(bytes(theVantaDB.m_backupDesignPath), savedDesign) << "Backup took the session's design";
        EXPECT_EQ(recordsIn(theVantaDB.cardDatabase(), theVantaDB.m_tableName), kSavedAndAdaPrinted);
        EXPECT_EQ(backupRecords(), kSavedAndAdaPrinted) << "Backup took other records";
        EXPECT_FALSE(QFileInfo::exists(theVantaDB.pendingMarksPath())) << "the list is left";
        const QStringList left = QDir(QFileInfo(vdq).path()).entryList({u"*.tmp"_s}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        ops.CloseProject();
    }
}

// A discard cut short whose Backup copy of the design is lost since: the open cannot
// finish it and refuses, its box naming the missing copy, the list file and the two
// ways out by hand. The list removed by hand, the project opens with its working files,
// and the temporaries killed writes of the lists left are gone.
TEST_F(PendingMarks, ADiscardThatCannotBeFinishedSaysWhatIsMissingAndWhatToDo)
{
    const QString vdq = projectWithASession(u"Lost"_s);
    prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(ChildProcess::endsKilled([&] {
        OffGuiThread::InlineForTests inlineWork;
        theVantaDB.setDiscardStepHook([](Step step) {
            if (step == Step::ListKept)
                ::raise(SIGKILL);
        });
        ops.SaveProject();
    }));
    ops.CloseProject();
    const QString list = QFileInfo(vdq).path() + u"/.Lost.marks"_s;
    const QString lostCopy = QFileInfo(vdq).path() + u"/Backup/Lost.vdz"_s;
    ASSERT_TRUE(QFileInfo::exists(list));
    ASSERT_TRUE(QFile::remove(lostCopy));

    prompt.clear();
    EXPECT_NE(ops.OpenProject(vdq), 1);
    ASSERT_EQ(prompt.keys(), QStringList{u"DISCARD_NOT_FINISHED_AT_OPEN"_s});
    const QString told = Utils::PromptText(prompt.requests().first());
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(lostCopy))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(list))) << told.toStdString();
    EXPECT_TRUE(QFileInfo::exists(list)) << "the refused open changed the list";

    ASSERT_TRUE(QFile::remove(list));
    // What killed writes of the lists left: the printed cards' names inside.
    const QStringList temporaries = {QFileInfo(vdq).path() + u"/..Lost.marks.4242.0.tmp"_s,
                                     QFileInfo(vdq).path() + u"/..Lost.cards.4242.1.tmp"_s};
    for (const QString &temporary : temporaries) {
        QFile planted(temporary);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("{\"printed\":\"Ada\"}");
    }
    ops.CloseProject();
    prompt.clear();
    EXPECT_EQ(ops.OpenProject(vdq), 1);
    EXPECT_FALSE(prompt.keys().contains(u"DISCARD_NOT_FINISHED_AT_OPEN"_s));
    for (const QString &temporary : temporaries)
        EXPECT_FALSE(QFileInfo::exists(temporary)) << temporary.toStdString() << " was left";
    ops.CloseProject();
}

// A card table made elsewhere with INDEX_ as a plain column: a key held twice, an empty
// key or one that is not a whole number is refused at open, the box naming the table
// and the reason, and nothing stays open to print from; unique whole keys open, whether
// or not the table declares them its key.
TEST_F(PendingMarks, CardTablesWhoseKeysAreNotUniqueWholeNumbersAreRefusedAtOpen)
{
    const struct
    {
        const char *what;
        const char *column;
        const char *values;
        QString reason; // empty: opens
        QStringList after = {}; // statements run on the table (%1; %2 its name in lower case) once it is made
    } cases[] = {
        {"key 5 twice", "INDEX_ INTEGER", "(5, 'Alice'), (5, 'Bob'), (6, 'Cy')", u"the key 5 is held by 2 records"_s},
        {"an empty key", "INDEX_ INTEGER", "(NULL, 'Alice'), (6, 'Cy')", u"cannot be used: no key in 1 of its records.\r\n"_s},
        {"an empty text as key", "INDEX_ INTEGER", "('', 'Alice'), (6, 'Cy')", u"cannot be used: no key in 1 of its records.\r\n"_s},
        {"a text key", "INDEX_ INTEGER", "('A5', 'Alice'), (6, 'Cy')", u"(such as A5)"_s},
        {"a fraction", "INDEX_ INTEGER", "(5.5, 'Alice'), (6, 'Cy')", u"(such as 5.5)"_s},
        {"a key without a type", "INDEX_", "('x', 'Alice'), (6, 'Cy')", u"(such as x)"_s},
        {"unique keys, not declared the key", "INDEX_ INTEGER", "(5, 'Alice'), (7, 'Bob'), ('8', 'Cy')", QString()},
        {"the declared key", "INDEX_ INTEGER PRIMARY KEY", "(5, 'Alice'), (7, 'Bob')", QString()},
        // SQLite finds the key column in any case, and the words of a lookup's plan come
        // from names the table's maker chose.
        {"key 5 twice under index_", "index_ INTEGER", "(5, 'Alice'), (5, 'Bob')", u"the key 5 is held by 2 records"_s},
        {"key 5 twice under Index_", "Index_ INTEGER", "(5, 'Alice'), (5, 'Bob')", u"the key 5 is held by 2 records"_s},
        {"an index named as the row id's plan",
         "INDEX_ INTEGER",
         "(5, 'Alice'), (5, 'Bob')",
         u"the key 5 is held by 2 records"_s,
         {u"CREATE INDEX \"USING INTEGER PRIMARY KEY\" ON %1 (INDEX_)"_s}},
        {"unique keys under index_", "index_ INTEGER", "(5, 'Alice'), (7, 'Bob')", QString()},
        {"the declared key as Index_", "Index_ integer primary key", "(5, 'Alice'), (7, 'Bob')", QString()},
        {"the table's name in another case", "INDEX_ INTEGER PRIMARY KEY", "(5, 'Alice'), (7, 'Bob')", QString(),
         {u"ALTER TABLE %1 RENAME TO lower_case_tbl"_s, u"ALTER TABLE lower_case_tbl RENAME TO \"%2\""_s}},
        {"a view in the table's place", "INDEX_ INTEGER PRIMARY KEY", "(5, 'Alice'), (7, 'Bob')",
         u"it is a view, not a table"_s,
         {u"ALTER TABLE %1 RENAME TO records_tbl"_s, u"CREATE VIEW %1 AS SELECT * FROM records_tbl"_s}},
    };
    // The working card database and its Backup copy replaced by the table made elsewhere.
    const auto tableMadeElsewhere = [](const QString &vdq, const char *column, const char *values,
                                       const QStringList &after = {}) {
        const QString table = CVantaDB::tableNameFor(QFileInfo(vdq).completeBaseName());
        const QString database = QFileInfo(vdq).path() + u'/' + QFileInfo(vdq).completeBaseName() + u".db"_s;
        for (const QString &file : {database, QFileInfo(vdq).path() + u"/Backup/"_s + QFileInfo(database).fileName()}) {
            ASSERT_TRUE(QFile::remove(file));
            SQLiteWrapper made;
            ASSERT_TRUE(made.Open(file, table));
            ASSERT_TRUE(made.PrepareQuery(
                u"CREATE TABLE %1 (%2, PRTMARK TEXT, PRTINFO TEXT)"_s.arg(table, QString::fromLatin1(column))));
            ASSERT_TRUE(
                made.PrepareQuery(u"INSERT INTO %1 (INDEX_, PRTINFO) VALUES %2"_s.arg(table, QString::fromLatin1(values))));
            for (const QString &sql : after)
                ASSERT_TRUE(made.PrepareQuery(QString(sql).replace(u"%1"_s, table).replace(u"%2"_s, table.toLower())))
                    << sql.toStdString();
            made.Close();
        }
    };
    {
        const ProgramTexts texts(0);
        ASSERT_TRUE(texts.loaded());
        int round = 0;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            const QString vdq = makeProject(u"Keys%1"_s.arg(++round));
            const QString table = CVantaDB::tableNameFor(QFileInfo(vdq).completeBaseName());
            tableMadeElsewhere(vdq, c.column, c.values, c.after);
            prompt.clear();
            const int opened = ops.OpenProject(vdq);
            if (c.reason.isEmpty()) {
                EXPECT_EQ(opened, 1);
                EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u' ').toStdString();
                EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
            } else {
                EXPECT_EQ(opened, 0);
                ASSERT_EQ(prompt.keys(), QStringList{u"CARD_TABLE_KEYS_REFUSED"_s});
                const QString text = Utils::PromptText(prompt.requests().last());
                EXPECT_TRUE(text.contains(table)) << text.toStdString();
                EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
                EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::NothingOpen);
                EXPECT_FALSE(theVantaDB.cardDatabase().isOpen()) << "the refused table can still be read";
            }
            ops.CloseProject();
        }
    }

    // The box as the operator reads it, in each language.
    const QString vdq = makeProject(u"Twice"_s);
    tableMadeElsewhere(vdq, "INDEX_ INTEGER", "(5, 'Alice'), (5, 'Bob')");
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &language) {
        prompt.clear();
        EXPECT_EQ(ops.OpenProject(vdq), 0);
        // The refused open before this one left the project as it was: no question about
        // an unclean end comes first.
        ASSERT_EQ(prompt.keys(), QStringList{u"CARD_TABLE_KEYS_REFUSED"_s});
        const QString text = Utils::PromptText(prompt.requests().last());
        EXPECT_TRUE(text.contains(u"Twice_tbl"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(language == u"jpn" ? u"キー 5 を 2 件"_s : u"the key 5 is held by 2 records"_s))
            << text.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), u"card_keys_refused_"_s + language);
    });
}
