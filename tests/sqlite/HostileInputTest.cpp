// Names, texts, paths and files from outside that must not change what the wrapper's
// SQL does or hang, exhaust or mislead it.

#include "SqliteFixture.h"

#include "ChildProcess.h"
#include "FifoGuard.h"

#include <QFile>

#include <sqlite3.h>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using HostileInputTest = SqliteTest;

// Hands SQLiteWrapper identifiers, SQL texts, bound values, paths and files that SQLite or the
// file system could take for something else, and checks both the answer and what is left
// afterwards. Names, SQL and database paths that cannot be carried over whole are refused, while
// bound values are stored, with U+FFFD in place of an unpaired surrogate. Several tests run a
// table of cases, traced by name, against the database at dbPath(). A refusal is judged by the
// false result together with the unchanged rows, files, prompts or log lines, since a false result
// alone would not show that nothing was written.
const QChar kHigh(0xD800);
// UTF-16 writes a character above U+FFFF as a high surrogate followed by a low one. Either half
// alone, or the two in reverse order, stands for no character and has no valid UTF-8 form.
const QChar kLow(0xDC00);
// A QString carries its length, so it can hold this character in the middle, while a reader of C
// strings ends there.
const QChar kNul(0);
// insertRows takes one list of values per column. With these fields the positions are 0 INDEX_, 1
// PRTMARK, 2 PRTINFO, 3 Name and 4 Photo; a Photo value is the path of a file whose bytes are
// stored.
const QList<ColumnDefinition> kFields = {{QStringLiteral("Name"), QStringLiteral("TEXT")},
                                         {QStringLiteral("Photo"), QStringLiteral("BLOB")}};

// Sorted by name, so that two calls can be compared as lists. sqlite_master also lists the tables
// SQLite makes for itself, such as sqlite_sequence, and one test below relies on seeing it.
QStringList tables(SQLiteWrapper &db)
{
    QStringList names;
    db.PrepareQueryGetStrArray_1(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
                                 names);
    return names;
}

TEST_F(HostileInputTest, NamesThatSQLiteWouldMisreadAreRefused)
{
    // Quoted, each name's '"' is doubled; a lone high surrogate swallows the first
    // quote of the pair, and the second then ends the name, so the rest ran as SQL.
    // SQLite cuts a name at U+0000.
    const struct {
        const char *name;
        // The last case would be cut to "Keep", a table that exists, so a shortened name would
        // reach real rows instead of failing as unknown.
        QString identifier;
    } cases[] = {
        {"lone high surrogate before a quote", u"Evil"_s + kHigh + u"\" (x); --"_s},
        {"lone low surrogate before a quote", u"Evil"_s + kLow + u"\" (x); --"_s},
        {"lone high surrogate at the end", u"Evil"_s + kHigh},
        {"lone low surrogate at the end", u"Evil"_s + kLow},
        {"reversed pair", u"Evil"_s + kLow + kHigh},
        {"U+0000 inside", u"Keep"_s + kNul + u"x"_s},
    };
    SQLiteWrapper db;
    openCardTable(db, kFields);
    // Creating Keep also makes it the current table, which the tableName() check in the loop
    // depends on.
    ASSERT_TRUE(db.CreateTable(QStringLiteral("Keep"), {{QStringLiteral("k"), QStringLiteral("TEXT")}}));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO Keep VALUES ('kept')")));
    // Taken once both tables exist, so it holds Keep and T. The same list is the measure for every
    // case, because no case may leave a trace for the next.
    const QStringList before = tables(db);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case; otherwise the report of the first refusal would satisfy the check
        // for the later ones.
        m_prompt.clear();
        EXPECT_FALSE(db.CreateTable(c.identifier, {{QStringLiteral("k"), QStringLiteral("TEXT")}}));
        EXPECT_FALSE(db.RenameTable(QStringLiteral("Keep"), c.identifier));
        // Here the identifier is a column's name and not a table's, as in UpdateRecord below:
        // column names need the same refusal.
        EXPECT_FALSE(db.EditTextForIdx(c.identifier, 1, QStringLiteral("v")));
        EXPECT_FALSE(db.UpdateRecord({{c.identifier, QStringLiteral("v")}}, SqlCondition()));
        EXPECT_EQ(tables(db), before) << "no table made, renamed or dropped";
        EXPECT_EQ(column(db, QStringLiteral("SELECT k FROM Keep")), QStringList{QStringLiteral("kept")});
        EXPECT_EQ(db.tableName(), QStringLiteral("Keep")) << "the current table stays";
        EXPECT_FALSE(m_prompt.keys().isEmpty()) << "the refusal is reported";
    }
    // The count runs over all cases and calls together, so only its presence is asked for.
    EXPECT_GE(logCount(QStringLiteral("SQL text holding U+0000 or an unpaired surrogate is refused")), 1);
}

// Run whole, the DELETE would match no row, since no k is 'none'; cut, it would take both. The
// rows left at the end therefore rule out the cut, and only the false result shows that the text
// was refused and not run whole.
TEST_F(HostileInputTest, SqlTextWithUPlus0000IsRefusedNotCut)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QString()));
    ASSERT_TRUE(db.CreateTable(QStringLiteral("Keep"), {{QStringLiteral("k"), QStringLiteral("TEXT")}}));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO Keep VALUES ('a'), ('b')")));
    // Cut at U+0000, this would delete every row.
    EXPECT_FALSE(db.PrepareQuery(QStringLiteral("DELETE FROM Keep") + kNul + QStringLiteral(" WHERE k = 'none'")));
    QStringList rows;
    // Whole, this query gives no rows, and cut it gives two, but both would succeed. The false
    // result is what tells a refusal from either.
    EXPECT_FALSE(db.PrepareQueryGetStrArray_1(QStringLiteral("SELECT k FROM Keep") + kNul + QStringLiteral(" LIMIT 0"),
                                              rows));
    EXPECT_EQ(column(db, QStringLiteral("SELECT k FROM Keep ORDER BY k")), (QStringList{u"a"_s, u"b"_s}));
}

// Values are treated differently from names and SQL: an unpaired half becomes U+FFFD and the text
// is stored. For a, D800, b the column must hold a, FFFD, b; a conversion that took the b for the
// missing second half would lose it.
TEST_F(HostileInputTest, BoundTextsKeepTheCharacterAfterALoneSurrogate)
{
    const struct {
        const char *name;
        QString value;
        QString stored;
    } cases[] = {
        {"lone high before a letter", u"a"_s + kHigh + u"b"_s, u"a\uFFFDb"_s},
        {"lone high before a quote", u"a"_s + kHigh + u"'"_s, u"a\uFFFD'"_s},
        {"lone low", u"a"_s + kLow + u"b"_s, u"a\uFFFDb"_s},
        {"lone high at the end", u"ab"_s + kHigh, u"ab\uFFFD"_s},
        {"a real pair stays", u"a\U0001F600b"_s, u"a\U0001F600b"_s},
    };
    SQLiteWrapper db;
    openCardTable(db, kFields);
    // One row with key 1 is enough: each case overwrites its Name in place, so the column query
    // gives exactly one text.
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1")}, {}, {}, {QStringLiteral("x")}}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.EditTextForIdx(QStringLiteral("Name"), 1, c.value));
        EXPECT_EQ(column(db, QStringLiteral("SELECT Name FROM T")), QStringList{c.stored});
        QString found;
        // The raw value is bound here, not the expected stored one. The row is found only if
        // writing and searching replace the surrogate alike.
        EXPECT_TRUE(db.PrepareQueryGeString(QStringLiteral("SELECT INDEX_ FROM T WHERE Name = ?"), found, {c.value}));
        EXPECT_EQ(found, QStringLiteral("1")) << "a search binds the value the same way";
    }
}

// SQLite itself supplies the expected value: each text is also bound with sqlite3_bind_text16 into
// a second table, and the two cells are compared by type and bytes. No expected bytes need to be
// written down for the odd characters.
TEST_F(HostileInputTest, BoundTextsAreStoredByteForByteAsSQLiteStoresUtf16)
{
    // Texts are handed to SQLite as UTF-8; what lands in the file must be what SQLite
    // made of the same text given as UTF-16, marks and odd characters included.
    const QString longText = QString(40000, u'\uD55C') + u"x"_s; // above the kept buffer
    const struct {
        const char *name;
        QString value;
    } cases[] = {
        {"plain", u"Holder, 17"_s},
        {"empty", u""_s},
        {"null", QString()},
        {"quotes and blanks", u" \"a\"\"b\" '  "_s},
        {"line breaks", u"a\r\nb\n"_s},
        {"Korean and Japanese", u"\uD55C\uAE00 \u65E5\u672C"_s},
        {"a pair", u"a\U0001F600b"_s},
        {"U+0000 inside", u"a"_s + kNul + u"b"_s},
        {"leading U+FEFF", u"\uFEFFabc"_s},
        {"leading U+FFFE", u"\uFFFEabc"_s},
        {"U+FEFF inside", u"a\uFEFFb"_s},
        {"long", longText},
    };
    SQLiteWrapper db;
    openCardTable(db, kFields);
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1")}, {}, {}, {QStringLiteral("x")}}));
    // The column is declared TEXT like Name, so type affinity treats both cells alike.
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE Utf16 (v TEXT)")));
    const auto hexOf = [&](const QString &sql) {
        QString hex;
        EXPECT_TRUE(db.PrepareQueryGeString(sql, hex));
        return hex;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.EditTextForIdx(QStringLiteral("Name"), 1, c.value));
        // Leaves only the present case's text in the reference table, so its query has one row to
        // give.
        ASSERT_TRUE(db.PrepareQuery(QStringLiteral("DELETE FROM Utf16")));
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "INSERT INTO Utf16 VALUES (?)", -1, &statement, nullptr), SQLITE_OK);
        // The length is given in bytes, two per UTF-16 unit, so a, U+0000, b is passed as 6 bytes
        // and does not end at the zero. A null pointer would bind NULL; a null QString must be
        // stored as an empty text, so the reference gets a pointer to one.
        sqlite3_bind_text16(statement, 1, c.value.isNull() ? static_cast<const void *>(u"") : c.value.utf16(), int(c.value.size() * 2),
                            SQLITE_TRANSIENT);
        // A failed step does not leave the test here, so the statement is still finalized and does
        // not stay behind on the wrapper's connection.
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        // hex() gives an empty text for NULL and for '' alike, so typeof() goes in front to tell
        // them apart. The bytes also show what follows a U+0000, which reading the cell as text
        // could hide.
        EXPECT_EQ(hexOf(QStringLiteral("SELECT typeof(Name) || ':' || hex(Name) FROM T")),
                  hexOf(QStringLiteral("SELECT typeof(v) || ':' || hex(v) FROM Utf16")));
        QString found;
        EXPECT_TRUE(db.PrepareQueryGeString(QStringLiteral("SELECT INDEX_ FROM T WHERE Name = ?"), found, {c.value}));
        EXPECT_EQ(found, QStringLiteral("1")) << "a search binds the value the same way";
    }
}

// The test never makes cut.db itself, so finding it would mean that a path was shortened to it.
// Read as a C string, the first path ends just before ".other".
TEST_F(HostileInputTest, DatabasePathWithUPlus0000IsRefused)
{
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"U+0000 before a suffix", dbPath(QStringLiteral("cut.db")) + kNul + QStringLiteral(".other")},
        {"lone surrogate", dbPath(QStringLiteral("cut.db")) + kHigh},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new wrapper for each case, so isOpen() speaks of this one attempt.
        SQLiteWrapper db;
        EXPECT_FALSE(db.Open(c.path, QStringLiteral("T")));
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(QFile::exists(dbPath(QStringLiteral("cut.db")))) << "the shorter path is not opened instead";
    }
}

// SQLite reserves names that begin with "sqlite_", underscore included. In a LIKE pattern an
// unescaped underscore matches any character and letter case is ignored, so 'sqlite_%' would also
// take SQLiteCards and sqlite1 for SQLite's own; these cases keep such tables visible to
// GetTableName.
TEST_F(HostileInputTest, TableNamesBeginningWithSQLiteAreTheProjectsOwn)
{
    const struct {
        const char *name;
        QString table;
    } cases[] = {
        {"SQLite and a letter", QStringLiteral("SQLiteCards")},
        {"sqlite and a digit", QStringLiteral("sqlite1")},
        {"SQLite alone", QStringLiteral("SQLite")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the table of the case before would still be in the file, and GetTableName
        // could answer with that one.
        QFile::remove(dbPath());
        SQLiteWrapper db;
        openCardTable(db, kFields, c.table);
        QString found;
        EXPECT_TRUE(db.GetTableName(found));
        EXPECT_EQ(found, c.table);
    }
    // SQLite's own tables ("sqlite_sequence") are still left out.
    QFile::remove(dbPath());
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QString()));
    // AUTOINCREMENT makes SQLite add sqlite_sequence, which stays when Counter is dropped. The
    // database then holds a table but none of the project's, and GetTableName must answer false
    // with an empty name.
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE Counter (id INTEGER PRIMARY KEY AUTOINCREMENT)")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO Counter DEFAULT VALUES")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("DROP TABLE Counter")));
    ASSERT_EQ(tables(db), QStringList{QStringLiteral("sqlite_sequence")});
    QString found;
    EXPECT_FALSE(db.GetTableName(found));
    EXPECT_TRUE(found.isEmpty());
}

// Each path is tried by an insert and by an edit of a stored cell. The type has to decide before
// the content: /dev/null reads as an empty file, and an empty regular file is a valid image cell.
// The /proc file passes as regular but yields bytes although its size is 0, so it fails at the
// read, with a different log line.
TEST_F(HostileInputTest, OnlyRegularFilesBecomeImageCells)
{
    const FifoGuard fifo(m_folder.file(QStringLiteral("pipe")));
    ASSERT_TRUE(fifo.made());
    const struct {
        const char *name;
        QString path;
        const char *logged;
    } cases[] = {
        {"FIFO", fifo.path(), "BLOB FILE NOT A REGULAR FILE"},
        {"device that never ends", QStringLiteral("/dev/zero"), "BLOB FILE NOT A REGULAR FILE"},
        {"device that reads empty", QStringLiteral("/dev/null"), "BLOB FILE NOT A REGULAR FILE"},
        {"folder", m_folder.path(), "BLOB FILE NOT A REGULAR FILE"},
        {"/proc file claiming size 0", QStringLiteral("/proc/self/status"), "BLOB FILE READ FAIL"},
    };
    SQLiteWrapper db;
    openCardTable(db, kFields);
    // The stored cell has known bytes, so an edit that emptied or replaced it before failing would
    // show.
    const QString kept = m_folder.write(QStringLiteral("kept.bin"), "kept bytes");
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1")}, {}, {}, {QStringLiteral("a")}, {kept}}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Four of the cases log the same text, so the growth is compared and not the total: one
        // line from the insert and one from the edit.
        const int before = logCount(QString::fromLatin1(c.logged));
        // Key 2 is free, so the file is the only reason for this insert to fail. The call runs
        // under the guard's time limit, because opening a FIFO that has no writer blocks.
        EXPECT_FALSE(fifo.finishesInTime([&] { return insertRows(db, {{QStringLiteral("2")}, {}, {}, {}, {c.path}}); }));
        EXPECT_FALSE(fifo.finishesInTime([&] { return db.EditDataForIdx(QStringLiteral("Photo"), 11, 1, c.path); }));
        EXPECT_EQ(db.GetRecordCount(), 1) << "no record added";
        EXPECT_EQ(column(db, QStringLiteral("SELECT CAST(Photo AS TEXT) FROM T")), QStringList{QStringLiteral("kept bytes")})
            << "the stored cell is unchanged";
        EXPECT_EQ(logCount(QString::fromLatin1(c.logged)), before + 2) << qPrintable(log());
    }
}

TEST_F(HostileInputTest, HugeCellIsRefusedWithoutReadingIt)
{
    // 419,430,400 bytes, the number that both log lines must carry.
    constexpr qint64 kHuge = 400LL * 1024 * 1024;
    {
        // This wrapper is gone before the child process starts, and the child opens its own: an
        // SQLite connection must not be used across a fork.
        SQLiteWrapper db;
        openCardTable(db, kFields);
        // zeroblob() makes the cell from its length alone, so the test needs no buffer or file of
        // that size.
        ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T (INDEX_, Photo) VALUES (1, zeroblob(?))"), {kHuge}));
    }
    // The child's memory peak starts from what it has when it is forked.
    ChildProcess::expectPasses([&] {
        SQLiteWrapper db;
        ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
        rusage before{};
        getrusage(RUSAGE_SELF, &before);

        CellPictureRecorder cell;
        EXPECT_FALSE(db.LoadBlobData(cell, QStringLiteral("Photo"), 1));
        EXPECT_TRUE(cell.picture.isNull());
        const QString target = m_folder.file(QStringLiteral("out.bin"));
        qint64 bytes = 0;
        EXPECT_FALSE(db.SaveBlobDataInTable(target, QStringLiteral("Photo"), 1, &bytes));
        // The refusal still reports the cell's true size, though nothing was written.
        EXPECT_EQ(bytes, kHuge);
        EXPECT_FALSE(QFile::exists(target));

        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // On Linux ru_maxrss is in KiB, so this gives MiB. It is a peak that never falls, so a
        // buffer already freed would still count; reading the cell whole would add about 400.
        const long grownMiB = (after.ru_maxrss - before.ru_maxrss) / 1024;
        EXPECT_LT(grownMiB, 64) << "the cell was read into memory";
        EXPECT_EQ(logCount(QStringLiteral("BLOB PREVIEW TOO LARGE = %1").arg(kHuge)), 1);
        EXPECT_EQ(logCount(QStringLiteral("BLOB FILE SAVE TOO LARGE = %1").arg(kHuge)), 1);
    });
}

// On Linux an open file lives on after its name is removed or changed. A connection could thus go
// on writing to a file that nobody will find again, so each write must report failure, while
// reading the open file remains possible.
TEST_F(HostileInputTest, WritesToADeletedOrMovedDatabaseFileFail)
{
    const struct {
        const char *name;
        std::function<bool(const QString &)> takeAway;
    } cases[] = {
        {"deleted", [](const QString &path) { return QFile::remove(path); }},
        {"moved", [](const QString &path) { return QFile::rename(path, path + QStringLiteral(".moved")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath());
        // QFile::rename does not overwrite, so a file left under this name would make the move
        // fail.
        QFile::remove(dbPath() + QStringLiteral(".moved"));
        SQLiteWrapper db;
        openCardTable(db, kFields);
        ASSERT_TRUE(insertRows(db, {{QStringLiteral("1")}, {}, {}, {QStringLiteral("a")}}));
        ASSERT_TRUE(c.takeAway(dbPath()));
        m_prompt.clear();

        EXPECT_FALSE(insertRows(db, {{QStringLiteral("2")}, {}, {}, {QStringLiteral("b")}}));
        EXPECT_FALSE(db.EditTextForIdx(QStringLiteral("Name"), 1, QStringLiteral("changed")));
        EXPECT_TRUE(db.BeginTransaction());
        // The result is not checked: whether the failure comes here or later, the commit must not
        // report success.
        db.PrepareQuery(QStringLiteral("UPDATE T SET Name = 'in a transaction'"));
        EXPECT_FALSE(db.CommitTransaction());
        EXPECT_TRUE(m_prompt.keys().contains(QStringLiteral("M0123")));
        QStringList names;
        EXPECT_TRUE(db.PrepareQueryGetStrArray_1(QStringLiteral("SELECT Name FROM T"), names)) << "reads still work";
        EXPECT_FALSE(QFile::exists(dbPath())) << "no new file appears under the old name";
    }
}

} // namespace
