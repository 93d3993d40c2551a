// The card table: column kinds, creating the table, finding it under another name,
// giving a field a new kind, and replacing a corrupted database without losing the
// damaged file.

#include "ProjectFixture.h"

#include "database/DatabaseConstants.h"

#include "foundation/sqlite/DatabaseManagerHooks.h"
#include "foundation/texts/BusyState.h"

#include <QDir>

#include <sqlite3.h>

namespace {

using namespace DatabaseConstants;
using namespace Qt::StringLiterals;

class CardTableTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(db.OpenDatabase());
    }
    // "name type" of every column of the card table, in order.
    QStringList columns()
    {
        QStringList list;
        db.cardDatabase().PrepareQueryGetStrArray_2(u"SELECT cid, name, type FROM pragma_table_info(?)"_s, list,
                                                    {db.cardDatabase().tableName()});
        return list;
    }
    QStringList column(const QString &name)
    {
        QStringList values;
        db.cardDatabase().PrepareQueryGetStrArray_1(
            u"SELECT %1 FROM %2 ORDER BY INDEX_"_s.arg(SqlText::quoteIdentifier(name),
                                                     SqlText::quoteIdentifier(db.cardDatabase().tableName())),
            values);
        return values;
    }
    void run(const QString &sql) { ASSERT_TRUE(db.cardDatabase().PrepareQuery(sql)) << sql.toStdString(); }
};

TEST_F(CardTableTest, ColumnKindsFollowTheDeclaredTypesAffinity)
{
    const struct
    {
        QString name, type;
        short kind;
    } cases[] = {
        {u"INDEX_"_s, u"INTEGER"_s, 4},   {u"Name"_s, u"TEXT"_s, 10},      {u"Name"_s, u"VARCHAR(50)"_s, 10},
        {u"Age"_s, u"integer"_s, 10},     {u"Score"_s, u"REAL"_s, 10},     {u"Photo"_s, u"BLOB"_s, 11},
        {u"Photo"_s, u"blob"_s, 11},      {u"Any"_s, QString(), 11},       {u"Note"_s, u"Text"_s, 10},
        {u"index_"_s, u"integer"_s, 4},   {u"Index_"_s, u"INT"_s, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.name + u' ' + c.type).toStdString());
        EXPECT_EQ(CVantaDB::kindOfColumn(c.name, c.type), c.kind);
    }
}

TEST_F(CardTableTest, CreateCardTableAddsTheNamedDesignFields)
{
    db.m_designFields = {{u"FIRST NAME"_s, 32}, {u"a\"b"_s, 32}, {u"x]y"_s, 64}, {u"O'Brien"_s, 32},
                         {u"사진"_s, 16},       {u"Unlisted"_s, 32}};
    ASSERT_TRUE(db.CreateCardTable(u"FIRST NAME|Nobody|a\"b|x]y|O'Brien|사진"_s));
    EXPECT_EQ(columns(), (QStringList{u"INDEX_ INTEGER"_s, u"PRTMARK TEXT"_s, u"PRTINFO TEXT"_s, u"FIRST NAME TEXT"_s,
                                      u"a\"b TEXT"_s, u"x]y TEXT"_s, u"O'Brien TEXT"_s, u"사진 BLOB"_s,
                                      u"사진_CONFIG TEXT"_s}));
    EXPECT_EQ(key(kSectionBind, kKeyVdzFields), u"FIRST NAME|Nobody|a\"b|x]y|O'Brien|사진");
    ASSERT_TRUE(db.CheckDBFieldInfo());
    EXPECT_EQ(db.m_tableFields.size(), 9);
    EXPECT_EQ(db.m_tableFields[7].kind, 11);
}

TEST_F(CardTableTest, EmptyFieldListGivesTheFixedColumnsOnly)
{
    ASSERT_TRUE(db.CreateCardTable(QString()));
    EXPECT_EQ(columns(), (QStringList{u"INDEX_ INTEGER"_s, u"PRTMARK TEXT"_s, u"PRTINFO TEXT"_s}));
    EXPECT_EQ(key(kSectionBind, kKeyTblFields), QString());
    // A second create fails and changes nothing.
    EXPECT_FALSE(db.CreateCardTable(QString()));
    EXPECT_EQ(columns().size(), 3);
}

TEST_F(CardTableTest, AdoptedTableKeepsItsColumnsAndValues)
{
    run(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name VARCHAR(50), Age integer)"_s);
    run(u"INSERT INTO Card_tbl VALUES (1, '*', '', 'Ann', 31), (2, NULL, NULL, 'Bo', 40)"_s);
    ASSERT_TRUE(db.CheckDBFieldInfo());
    ASSERT_EQ(db.m_tableFields.size(), 5);
    EXPECT_EQ(db.m_tableFields[3].kind, 10);
    EXPECT_EQ(db.m_tableFields[4].kind, 10);
    EXPECT_EQ(column(u"Name"_s), (QStringList{u"Ann"_s, u"Bo"_s}));
    EXPECT_EQ(column(u"Age"_s), (QStringList{u"31"_s, u"40"_s}));
}

TEST_F(CardTableTest, TableOfHundredFiftyFieldsIsReadWhole)
{
    QStringList names;
    for (int i = 0; i < 150; ++i) {
        names << u"Field %1"_s.arg(i);
        db.m_designFields.append({names.last(), 32});
    }
    ASSERT_TRUE(db.CreateCardTable(names.join(u'|')));
    ASSERT_TRUE(db.CheckDBFieldInfo());
    EXPECT_EQ(db.m_tableFields.size(), 153);
    EXPECT_EQ(db.m_tableFields.last().name, u"Field 149");
}

TEST_F(CardTableTest, TableNameIsFoundOrGivenToTheOnlyTable)
{
    const struct
    {
        const char *what;
        QStringList create;
        QString expected;
        bool found;
        QStringList tablesAfter;
    } cases[] = {
        {"present", {u"CREATE TABLE Card_tbl (a)"_s}, u"Card_tbl"_s, true, {u"Card_tbl"_s}},
        {"only table renamed", {u"CREATE TABLE \"Old; name\" (a)"_s}, u"Card_tbl"_s, true, {u"Card_tbl"_s}},
        {"quote in the name", {u"CREATE TABLE other (a)"_s}, u"it's_tbl"_s, true, {u"it's_tbl"_s}},
        {"no table", {}, u"Card_tbl"_s, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db.cardDatabase().Close();
        QFile::remove(db.m_databasePath);
        ASSERT_TRUE(db.OpenDatabase());
        for (const QString &sql : c.create)
            run(sql);
        EXPECT_EQ(db.CheckTableName(c.expected), c.found);
        QStringList tables;
        db.cardDatabase().PrepareQueryGetStrArray_1(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s, tables);
        EXPECT_EQ(tables, c.tablesAfter);
    }
}

// The keys of a table whose INDEX_ is its row id are whole numbers of their own by
// SQLite's own rule: the open judges them without reading a record (a million records
// took over a second on the GUI thread). A key declared otherwise is still read, the
// row-id look-alikes "INTEGER PRIMARY KEY DESC" and a table without row ids among them,
// and so is one whose lookup plan an index's name imitates.
TEST_F(CardTableTest, KeysThatAreTheRowIdAreJudgedWithoutReadingTheRecords)
{
    const struct
    {
        const char *key;
        bool readsRecords;
        bool refused; // with a text key 'A5' among its records, where the column takes one
        const char *constraint = "";
        const char *tail = "";
        const char *index = nullptr;
    } cases[] = {
        {"INDEX_ INTEGER PRIMARY KEY", false, false},
        {"index_ integer primary key", false, false},
        {"INDEX_ INTEGER", false, false, ", PRIMARY KEY (INDEX_ DESC)"},
        {"INDEX_ INTEGER PRIMARY KEY DESC", true, true},
        {"INDEX_ INT PRIMARY KEY", true, true},
        {"INDEX_ INTEGER UNIQUE", true, true},
        {"Index_ INTEGER", true, true, "", "", "\"USING INTEGER PRIMARY KEY\""},
        {"INDEX_ INTEGER PRIMARY KEY", true, false, "", " WITHOUT ROWID"},
        {"INDEX_ INTEGER", true, true, ", PRIMARY KEY (INDEX_, PRTINFO)"},
    };
    const QString table = SqlText::quoteIdentifier(db.m_tableName);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + c.constraint + c.tail);
        run(u"DROP TABLE IF EXISTS %1"_s.arg(table));
        run(u"CREATE TABLE %1 (%2, PRTMARK TEXT, PRTINFO TEXT%3)%4"_s.arg(table, QString::fromLatin1(c.key),
                                                                       QString::fromLatin1(c.constraint),
                                                                       QString::fromLatin1(c.tail)));
        if (c.index)
            run(u"CREATE INDEX %1 ON %2 (INDEX_)"_s.arg(QString::fromLatin1(c.index), table));
        run(u"INSERT INTO %1 (INDEX_) VALUES (1), (2), (3)"_s.arg(table));
        if (c.refused)
            run(u"INSERT INTO %1 (INDEX_) VALUES ('A5')"_s.arg(table));
        int scans = 0;
        sqlite3_trace_v2(
            db.cardDatabase().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *counter, void *, void *sql) {
                const QByteArray text(static_cast<const char *>(sql));
                // The table's structure is read from the schema, not its records.
                if (!text.contains("pragma_") && !text.contains("PRAGMA ") && !text.contains("sqlite_master"))
                    ++*static_cast<int *>(counter);
                return 0;
            },
            &scans);
        const QString fault = db.cardKeyFault();
        sqlite3_trace_v2(db.cardDatabase().handle(), 0, nullptr, nullptr);
        EXPECT_EQ(scans > 0, c.readsRecords);
        EXPECT_EQ(fault.contains(u"A5"_s), c.refused) << fault.toStdString();
    }
}

TEST_F(CardTableTest, RetypeRecreatesOnlyThatFieldEmpty)
{
    run(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name VARCHAR(50), "
        "\"Photo ID\" TEXT, City TEXT)"_s);
    // A temporary table left by an interrupted rebuild does not stand in the way.
    run(u"CREATE TABLE Card_tbl_tmp_tbl (junk TEXT)"_s);
    run(u"INSERT INTO Card_tbl VALUES (1, '*', 'i', 'Ann', 'p1', 'Oslo'), (2, '', '', 'Bo', 'p2', 'Rome')"_s);
    // Text to image: the column comes back as BLOB with its companion, at the end.
    ASSERT_TRUE(db.RetypeColumn(u"Photo ID"_s, u"Photo ID"_s, 11));
    EXPECT_EQ(columns(), (QStringList{u"INDEX_ INTEGER"_s, u"PRTMARK TEXT"_s, u"PRTINFO TEXT"_s, u"Name VARCHAR(50)"_s,
                                      u"City TEXT"_s, u"Photo ID BLOB"_s, u"Photo ID_CONFIG TEXT"_s}));
    EXPECT_EQ(column(u"Name"_s), (QStringList{u"Ann"_s, u"Bo"_s}));
    EXPECT_EQ(column(u"City"_s), (QStringList{u"Oslo"_s, u"Rome"_s}));
    EXPECT_EQ(column(u"PRTMARK"_s), (QStringList{u"*"_s, QString()}));
    EXPECT_EQ(column(u"Photo ID"_s), (QStringList{QString(), QString()}));
    // Image back to text: both columns go, one text column comes.
    ASSERT_TRUE(db.RetypeColumn(u"Photo ID"_s, u"Photo"_s, 10));
    EXPECT_EQ(columns().mid(5), (QStringList{u"Photo TEXT"_s}));
    EXPECT_EQ(db.m_tableFields.last().name, u"Photo");
    // A column that cannot be added leaves the table as it was.
    const QStringList before = columns();
    EXPECT_FALSE(db.RetypeColumn(u"City"_s, u"Name"_s, 10));
    EXPECT_EQ(columns(), before);
    EXPECT_EQ(column(u"City"_s), (QStringList{u"Oslo"_s, u"Rome"_s}));
}

TEST_F(CardTableTest, DroppingAColumnKeepsEveryOtherAsDeclared)
{
    QString create = u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name VARCHAR(50), "
                     "Age integer"_s;
    for (int i = 0; i < 120; ++i)
        create += u", \"F %1\" TEXT"_s.arg(i);
    run(create + u')');
    run(u"INSERT INTO Card_tbl (INDEX_, Name, Age, \"F 119\") VALUES (1, 'Ann', 31, 'last')"_s);
    ASSERT_TRUE(db.CheckDBFieldInfo());
    QStringList expected = columns();
    expected.removeOne(u"F 3 TEXT"_s);
    DatabaseManagerHooks *previous = DatabaseManager::hooks();
    DatabaseManager::installHooks(&db);
    const bool dropped = db.cardDatabase().DropColumn(u"F 3"_s);
    DatabaseManager::installHooks(previous);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(columns(), expected);
    EXPECT_EQ(columns().value(3), u"Name VARCHAR(50)");
    EXPECT_EQ(column(u"Age"_s), QStringList{u"31"_s});
    EXPECT_EQ(column(u"F 119"_s), QStringList{u"last"_s});
}

TEST_F(CardTableTest, ComparisonBindsRetypesAndAddsColumns)
{
    run(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name VARCHAR(50), PHOTO BLOB, "
        "PHOTO_CONFIG TEXT, Note TEXT)"_s);
    run(u"INSERT INTO Card_tbl VALUES (1, '', '', 'Ann', NULL, 'cfg', 'n1')"_s);
    ASSERT_TRUE(db.CheckDBFieldInfo());
    db.m_designFields = {{u"Name"_s, 32}, {u"photo"_s, 16}, {u"Note"_s, 16}, {u"New Field"_s, 32}, {u"Sign"_s, 16}};
    // Two bindings in a row whose fields left the design, then one that stays.
    db.m_bindings = {{u"Gone 1"_s, u"Name"_s, 0, 10, 10, 0},
                     {u"Gone 2"_s, u"Note"_s, 0, 10, 10, 0},
                     {u"Note"_s, u"Note"_s, 0, 10, 10, 0}};
    ASSERT_TRUE(db.CompareFieldInfo());

    QStringList pairs;
    for (const BindingEntry &b : std::as_const(db.m_bindings))
        pairs << u"%1>%2:%3"_s.arg(b.designField, b.tableField).arg(b.columnKind);
    // Note became an image: retyped. Name (VARCHAR) is text already: bound as it is.
    // photo finds PHOTO by its upper-case name. New fields get new columns.
    EXPECT_EQ(pairs, (QStringList{u"Note>Note:11"_s, u"Name>Name:10"_s, u"photo>PHOTO:11"_s, u"New Field>New Field:10"_s,
                                  u"Sign>Sign:11"_s}));
    EXPECT_EQ(columns(), (QStringList{u"INDEX_ INTEGER"_s, u"PRTMARK TEXT"_s, u"PRTINFO TEXT"_s, u"Name VARCHAR(50)"_s,
                                      u"PHOTO BLOB"_s, u"PHOTO_CONFIG TEXT"_s, u"Note BLOB"_s, u"Note_CONFIG TEXT"_s,
                                      u"New Field TEXT"_s, u"Sign BLOB"_s, u"Sign_CONFIG TEXT"_s}));
    // The adopted column and the unchanged image column keep their values.
    EXPECT_EQ(column(u"Name"_s), QStringList{u"Ann"_s});
    EXPECT_EQ(column(u"PHOTO_CONFIG"_s), QStringList{u"cfg"_s});
    EXPECT_EQ(column(u"Note"_s), QStringList{QString()});

    // A second comparison changes nothing.
    const QStringList before = columns();
    ASSERT_TRUE(db.CompareFieldInfo());
    EXPECT_EQ(columns(), before);
    EXPECT_EQ(db.m_bindings.size(), 5);
}

TEST_F(CardTableTest, BadDatabaseFilesAreRefusedAndLeftAlone)
{
    // A file that is not a database: every step fails and its bytes stay.
    db.cardDatabase().Close();
    const QByteArray junk("this is not a database, only text that fills more than one header of bytes.........");
    write(u"Card.db"_s, junk);
    ASSERT_TRUE(db.OpenDatabase());
    EXPECT_FALSE(db.CheckTableName(u"Card_tbl"_s));
    EXPECT_FALSE(db.CreateCardTable(QString()));
    EXPECT_FALSE(db.CheckDBFieldInfo());
    EXPECT_EQ(bytesOf(db.m_databasePath), junk);

    // A database another connection holds locked: the write is retried, then refused
    // with "M0122", and nothing is written.
    db.cardDatabase().Close();
    QFile::remove(db.m_databasePath);
    SQLiteWrapper other;
    ASSERT_TRUE(other.Open(db.m_databasePath, QString()));
    ASSERT_TRUE(other.PrepareQuery(u"CREATE TABLE keep (a)"_s));
    ASSERT_TRUE(other.PrepareQuery(u"BEGIN EXCLUSIVE"_s));
    ASSERT_TRUE(db.OpenDatabase());
    prompts.clear();
    EXPECT_FALSE(db.CreateCardTable(QString()));
    EXPECT_TRUE(prompts.keys().contains(u"M0122"_s)) << prompts.keys().join(u' ').toStdString();
    ASSERT_TRUE(other.PrepareQuery(u"COMMIT"_s));
    QStringList tables;
    other.PrepareQueryGetStrArray_1(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s, tables);
    EXPECT_EQ(tables, QStringList{u"keep"_s});
}

TEST_F(CardTableTest, OtherConnectionsStillReadAfterARecordWrite)
{
    ASSERT_TRUE(db.CreateCardTable(QString()));
    db.cardDatabase().InitRecordBuffer();
    db.cardDatabase().editRecordBuffer([](QList<RecordColumn> &buffer) {
        for (RecordColumn &column : buffer)
            column.values = {column.name == u"INDEX_" ? u"1"_s : QString()};
    });
    ASSERT_TRUE(db.cardDatabase().InsertRecord());
    // The import's second connection, or another program, reads the table meanwhile.
    SQLiteWrapper other;
    ASSERT_TRUE(other.Open(db.m_databasePath, u"Card_tbl"_s));
    prompts.clear();
    EXPECT_EQ(other.GetRecordCount(), 1);
    EXPECT_TRUE(prompts.keys().isEmpty()) << prompts.keys().join(u' ').toStdString();
}

class CorruptDatabaseTest : public CardTableTest
{
protected:
    // A card table of many pages, then a page in its middle overwritten.
    void damage()
    {
        db.cardDatabase().Close();
        QFile::remove(db.m_databasePath);
        ASSERT_TRUE(db.OpenDatabase());
        run(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name VARCHAR(50), "
            "\"FIRST NAME\" TEXT, Photo BLOB, Photo_CONFIG TEXT)"_s);
        run(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO Card_tbl (INDEX_, Name) SELECT i, printf('Name %d of the card table', i) FROM n"_s);
        ASSERT_TRUE(db.cardDatabase().Close());
        QFile file(db.m_databasePath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 20 * 4096);
        file.seek(10 * 4096);
        file.write(QByteArray(4096, '\xA5'));
        file.close();
        damaged = bytesOf(db.m_databasePath);
        ASSERT_TRUE(db.OpenDatabase());
    }
    QByteArray damaged;
};

TEST_F(CorruptDatabaseTest, RebuildKeepsEveryDamagedFile)
{
    damage();
    write(u"Card_rebuild_stale.db"_s, "left by an interrupted rebuild");
    ASSERT_TRUE(db.RebuildCorruptedDB());
    EXPECT_FALSE(BusyState::instance().isBusy());
    EXPECT_EQ(bytesOf(path(u"Card_corrupted.db"_s)), damaged);
    EXPECT_FALSE(QFileInfo::exists(path(u"Card_rebuild_stale.db"_s)));
    EXPECT_TRUE(db.cardDatabase().isOpen());
    EXPECT_EQ(columns(), (QStringList{u"INDEX_ INTEGER"_s, u"PRTMARK TEXT"_s, u"PRTINFO TEXT"_s, u"Name VARCHAR(50)"_s,
                                      u"FIRST NAME TEXT"_s, u"Photo BLOB"_s, u"Photo_CONFIG TEXT"_s}));
    EXPECT_EQ(db.cardDatabase().GetRecordCount(), 0);

    // A second damage keeps the first copy and adds a numbered one.
    damage();
    ASSERT_TRUE(db.RebuildCorruptedDB());
    EXPECT_TRUE(QFileInfo::exists(path(u"Card_corrupted.db"_s)));
    EXPECT_EQ(bytesOf(path(u"Card_corrupted_2.db"_s)), damaged);
    const QStringList leftovers = QDir(folder.path()).entryList({u"Card_rebuild_*"_s}, QDir::Files);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u' ').toStdString();
}

TEST_F(CorruptDatabaseTest, StatementThatFindsDamageHasTheManagerRebuild)
{
    damage();
    DatabaseManagerHooks *previous = DatabaseManager::hooks();
    DatabaseManager::installHooks(&db);
    prompts.clear();
    int count = 0;
    db.cardDatabase().PrepareQueryGetInt(u"SELECT COUNT(*) FROM Card_tbl WHERE Name LIKE '%x%'"_s, count);
    DatabaseManager::installHooks(previous);
    EXPECT_EQ(prompts.keys(), (QStringList{u"M0119"_s, u"M0121"_s}));
    EXPECT_EQ(bytesOf(path(u"Card_corrupted.db"_s)), damaged);
    EXPECT_EQ(db.cardDatabase().GetRecordCount(), 0);
}

} // namespace
