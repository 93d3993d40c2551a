// A saved project whose card database was damaged while the program was not running,
// opened from the File tab and from the command line. The open copied the damaged file
// over the Backup copy, which held the last good records: a damaged table page, an empty
// (0-byte) file and a truncated one each cost the records. The Backup copy now stays byte
// for byte as it was, through the open, a rebuild and the end of the program.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "database/CVantaDB.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "printer/CDocDevManager.h"
#include "shell/ui/CMainFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The page size and the root page of a table or index of the card database.
struct Layout
{
    int pageSize = 0;
    int root = 0;
};

Layout layoutOf(const QString &database, const QString &name)
{
    Layout layout;
    SQLiteWrapper cards;
    EXPECT_TRUE(cards.OpenReadOnly(database, QString()));
    EXPECT_TRUE(cards.PrepareQueryGetInt(u"PRAGMA page_size;"_s, layout.pageSize));
    EXPECT_TRUE(cards.PrepareQueryGetInt(u"SELECT rootpage FROM sqlite_master WHERE name = ?;"_s, layout.root, {name}));
    cards.Close();
    return layout;
}

// The b-tree page's kind byte made one SQLite knows no page by.
bool spoilPage(const QString &database, int page, int pageSize)
{
    QFile file(database);
    if (page < 2 || !file.open(QIODevice::ReadWrite) || !file.seek(qint64(page - 1) * pageSize))
        return false;
    return file.write("\xEE", 1) == 1;
}

bool runSql(const QString &database, const QString &table, const QString &sql)
{
    SQLiteWrapper cards;
    const bool ok = cards.Open(database, table) && cards.PrepareQuery(sql);
    cards.Close();
    return ok;
}

enum class Outcome {
    Rebuilt,              // M0119, then the rebuild and its box naming where the records are
    DamageOutsideRecords, // the project opens with its records; one box says the copy was kept
    RefusedAsEmpty,       // nothing opens; the box names the Backup copy
    RefusedAsDamaged,     // nothing opens; one box names the file as damaged
    GivenTable,           // an empty file without a Backup copy: the project opens
};

struct Damage
{
    const char *name;
    // Damages the card database of the saved project; false when it could not.
    std::function<bool(const QString &database, const QString &table, const QString &backup)> apply;
    Outcome outcome;
};

const Damage kDamages[] = {
    {"a damaged page of the card table",
     [](const QString &database, const QString &table, const QString &) {
         const Layout layout = layoutOf(database, table);
         return layout.root > 1 && spoilPage(database, layout.root, layout.pageSize);
     },
     Outcome::Rebuilt},
    {"a damaged page of an index the records do not need",
     [](const QString &database, const QString &table, const QString &) {
         if (!runSql(database, table, u"CREATE INDEX by_name ON %1 (NAME);"_s.arg(SqlText::quoteIdentifier(table))))
             return false;
         const Layout layout = layoutOf(database, u"by_name"_s);
         return layout.root > 1 && spoilPage(database, layout.root, layout.pageSize);
     },
     Outcome::DamageOutsideRecords},
    {"the card database cut short by its last page",
     [](const QString &database, const QString &table, const QString &) {
         const Layout layout = layoutOf(database, table);
         const qint64 pages = QFileInfo(database).size() / layout.pageSize;
         return pages >= 2 && QFile::resize(database, (pages - 1) * layout.pageSize);
     },
     // Its schema cannot be read, so neither can the columns a rebuild takes: M0119 promised
     // a rebuild that never came.
     Outcome::RefusedAsDamaged},
    {"an empty card database whose Backup copy holds the records",
     [](const QString &database, const QString &, const QString &) { return QFile::resize(database, 0); },
     Outcome::RefusedAsEmpty},
    {"an empty card database without a Backup copy",
     [](const QString &database, const QString &, const QString &backup) {
         return QFile::remove(backup) && QFile::resize(database, 0);
     },
     Outcome::GivenTable},
};

enum class Way { FileOpen, CommandLine };

// A project of `people` people saved and the program ended, with the paths of its files.
struct Saved
{
    QString project, folder, database, backup, table;
};

Saved savedProject(AssembledProgram &run, int people, const QString &name)
{
    const QString project = Steps::savedProject(run, people, name);
    if (project.isEmpty())
        return {};
    const QString folder = QFileInfo(project).path() + u'/';
    return {project, folder, folder + name + u".db"_s, folder + u"Backup/"_s + name + u".db"_s,
            CVantaDB::tableNameFor(name)};
}

void openDamaged(const Damage &damage, Way way)
{
    AssembledProgram run;
    // Enough people for the card table to span pages of its own.
    const auto [project, folder, database, backup, table] = savedProject(run, 120, u"Staff"_s);
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(damage.apply(database, table, backup));
    const QByteArray backupBefore = bytesOf(backup);
    const QByteArray databaseBefore = bytesOf(database);
    const QString kept = folder + u"Staff_corrupted.db"_s;

    run.prompt.clear();
    // The question at the close discards: the Backup copy is what the working files go
    // back to, and it is not written.
    run.prompt.setAnswer(PromptButton::Cancel);
    if (way == Way::FileOpen) {
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(Steps::openFile(run, project));
    } else {
        const bool wentOn = run.start({project});
        EXPECT_EQ(wentOn, damage.outcome != Outcome::RefusedAsEmpty && damage.outcome != Outcome::RefusedAsDamaged);
        if (!wentOn)
            run.end();
    }
    const QStringList keys = run.prompt.keys();
    if (damage.outcome != Outcome::GivenTable) {
        EXPECT_EQ(bytesOf(backup), backupBefore) << "the open wrote over the Backup copy";
    }

    switch (damage.outcome) {
    case Outcome::Rebuilt: {
        ASSERT_EQ(keys, (QStringList{u"M0119"_s, u"M0121"_s}));
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(bytesOf(kept), databaseBefore) << "the damaged file was not kept as it was";
        const QString said = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(backup))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(kept))) << said.toStdString();
        break;
    }
    case Outcome::DamageOutsideRecords: {
        ASSERT_EQ(keys, QStringList{u"DATABASE_DAMAGE_OUTSIDE_RECORDS"_s});
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(Steps::printedMarksByName().size(), 120) << "the records were not shown";
        const QString said = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(database))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(backup))) << said.toStdString();
        break;
    }
    case Outcome::RefusedAsEmpty: {
        ASSERT_EQ(keys, QStringList{u"CARD_DATABASE_EMPTY"_s});
        EXPECT_NE(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(QFileInfo(database).size(), 0) << "the empty card database was given a table";
        const QString said = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(backup))) << said.toStdString();
        break;
    }
    case Outcome::RefusedAsDamaged: {
        ASSERT_EQ(keys, QStringList{u"CARD_DATABASE_UNUSABLE"_s});
        EXPECT_NE(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(bytesOf(database), databaseBefore);
        const QString said = Utils::PromptText(run.prompt.requests().last());
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(database))) << said.toStdString();
        EXPECT_TRUE(said.contains(Utils::PromptText({PromptKind::Error, u"DATABASE_REASON_DAMAGED"_s, {}})))
            << said.toStdString();
        break;
    }
    case Outcome::GivenTable:
        EXPECT_EQ(keys, QStringList());
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_GT(QFileInfo(database).size(), 0) << "the empty card database got no card table";
        break;
    }
    if (run.running()) {
        run.frame().close();
        run.end();
    }
    if (damage.outcome != Outcome::GivenTable) {
        EXPECT_EQ(bytesOf(backup), backupBefore) << "the Backup copy changed by the end of the program";
    }
}

} // namespace

TEST(DamagedCardDatabaseJourney, FromTheFileTab)
{
    for (const Damage &damage : kDamages) {
        SCOPED_TRACE(damage.name);
        openDamaged(damage, Way::FileOpen);
    }
}

TEST(DamagedCardDatabaseJourney, FromTheCommandLine)
{
    for (const Damage &damage : kDamages) {
        SCOPED_TRACE(damage.name);
        openDamaged(damage, Way::CommandLine);
    }
}

// What stands in the card database's place and cannot be used: each refused with one box
// naming the file and the reason in the card database's own words. A damaged header or a
// link was told as "could not be read or saved ... read-only or in use"; a FIFO or a
// folder gave two boxes, the first without a reason.
TEST(DamagedCardDatabaseJourney, EachRefusalNamesTheFileAndItsReasonInOneBox)
{
    AssembledProgram run;
    const auto [project, folder, database, backup, table] = savedProject(run, 3, u"Desk"_s);
    ASSERT_FALSE(project.isEmpty());
    const QString elsewhere = run.documents.file(u"elsewhere.db"_s);
    const QString aside = folder + u"Desk.db.aside"_s;
    ASSERT_TRUE(QFile::copy(database, aside));
    SQLiteWrapper holder;
    const struct
    {
        const char *name;
        std::function<bool()> make;
        const char *reason;
    } cases[] = {
        {"a damaged header",
         [&] {
             QFile file(database);
             return file.open(QIODevice::ReadWrite) && file.write("Not a database!!", 16) == 16;
         },
         "DATABASE_REASON_DAMAGED"},
        {"a link to a database elsewhere",
         [&] { return QFile::copy(aside, elsewhere) && QFile::remove(database) && QFile::link(elsewhere, database); },
         "DATABASE_REASON_LINK"},
        {"a FIFO", [&] { return QFile::remove(database) && ::mkfifo(QFile::encodeName(database).constData(), 0644) == 0; },
         "DATABASE_REASON_NOT_FILE"},
        {"a folder", [&] { return QFile::remove(database) && QDir().mkdir(database); }, "DATABASE_REASON_NOT_FILE"},
        {"a database another program holds",
         [&] { return holder.Open(database, table) && holder.PrepareQuery(u"BEGIN EXCLUSIVE;"_s) && holder.PrepareQuery(u"UPDATE %1 SET PRTMARK = PRTMARK;"_s.arg(SqlText::quoteIdentifier(table))); },
         "DATABASE_REASON_IN_USE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(database);
        QDir(database).removeRecursively();
        ASSERT_TRUE(QFile::copy(aside, database));
        ASSERT_TRUE(c.make());
        const QString reason = Utils::PromptText({PromptKind::Error, QString::fromLatin1(c.reason), {}});
        ASSERT_FALSE(reason.isEmpty());
        for (const Way way : {Way::FileOpen, Way::CommandLine}) {
            SCOPED_TRACE(way == Way::FileOpen ? "File -> Open" : "the command line");
            run.prompt.clear();
            if (way == Way::FileOpen) {
                ASSERT_TRUE(run.start());
                ASSERT_TRUE(Steps::openFile(run, project));
            } else {
                EXPECT_FALSE(run.start({project}));
            }
            ASSERT_EQ(run.prompt.keys(), QStringList{u"CARD_DATABASE_UNUSABLE"_s});
            const QString said = Utils::PromptText(run.prompt.requests().last());
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(database))) << said.toStdString();
            EXPECT_TRUE(said.contains(reason)) << said.toStdString();
            EXPECT_NE(g_docDevManager.m_open_state, CDocDevManager::Open);
            if (run.running() && run.frame().isVisible())
                run.frame().close();
            run.end();
        }
        holder.Close();
        QFile::remove(elsewhere);
    }
}

// Damage outside the records that a Save then copied over the Backup copy: the box said
// at every open that the Backup copy "was kept" and that the next Save replaces it, while
// no undamaged copy was left. Now the open says once that none exists, names it again
// only for another damage, and tells anew once the card database was sound in between.
TEST(DamagedCardDatabaseJourney, DamageTheBackupCopyHoldsTooIsToldOnce)
{
    AssembledProgram run;
    const auto [project, folder, database, backup, table] = savedProject(run, 120, u"Staff"_s);
    ASSERT_FALSE(project.isEmpty());
    const QString sound = run.documents.file(u"sound.db"_s);
    ASSERT_TRUE(QFile::copy(database, sound));
    ASSERT_TRUE(kDamages[1].apply(database, table, backup)) << "the index page was not damaged";

    // Opens the project from the File tab and ends the program again, its work saved at
    // the close (the Save copies the card database over the Backup copy); the boxes of the
    // open.
    QString said;
    const auto openAndEnd = [&] {
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        EXPECT_TRUE(run.start());
        EXPECT_TRUE(Steps::openFile(run, project));
        const QStringList keys = run.prompt.keys();
        said = Steps::boxText(run, u"DATABASE_DAMAGE_NO_GOOD_COPY"_s);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(Steps::printedMarksByName().size(), 120) << "the records were not shown";
        run.frame().close();
        run.end();
        return keys;
    };
    const QByteArray goodCopy = bytesOf(backup);
    ASSERT_EQ(openAndEnd(), QStringList{u"DATABASE_DAMAGE_OUTSIDE_RECORDS"_s});
    ASSERT_EQ(bytesOf(backup), bytesOf(database)) << "the Save did not copy the damaged file over the Backup copy";
    ASSERT_NE(bytesOf(backup), goodCopy);

    ASSERT_EQ(openAndEnd(), QStringList{u"DATABASE_DAMAGE_NO_GOOD_COPY"_s});
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(database))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(backup))) << said.toStdString();
    EXPECT_EQ(openAndEnd(), QStringList()) << "the same damage was told again";

    // Without any Backup copy the same damage is still no news.
    const QByteArray damagedCopy = bytesOf(backup);
    ASSERT_TRUE(QFile::remove(backup));
    EXPECT_EQ(openAndEnd(), QStringList());

    // Sound in between, then the same damage again: told anew.
    const QByteArray damaged = bytesOf(database);
    ASSERT_TRUE(QFile::remove(database) && QFile::copy(sound, database));
    EXPECT_EQ(openAndEnd(), QStringList());
    for (const auto &[path, bytes] : {std::pair{database, damaged}, std::pair{backup, damagedCopy}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }
    EXPECT_EQ(openAndEnd(), QStringList{u"DATABASE_DAMAGE_NO_GOOD_COPY"_s});
}
