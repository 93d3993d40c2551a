// Tables, columns, the record buffer, the index list and the record window.

#include "SqliteFixture.h"

#include "foundation/ProgramLog.h"

#include <QFile>

#include <atomic>
#include <thread>

namespace {

using TablesTest = SqliteTest;

const ColumnDefinition kTextA{QStringLiteral("A"), QStringLiteral("TEXT")};
const ColumnDefinition kImageB{QStringLiteral("B"), QStringLiteral("BLOB")};

// Both ends are included, and a start above the end gives an empty list: numbers(1, 0) is what the
// empty-table case below relies on.
QStringList numbers(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QString::number(i));
    return list;
}

TEST_F(TablesTest, CreateAddAndReadColumns)
{
    SQLiteWrapper db;
    openCardTable(db, {kTextA});
    EXPECT_EQ(db.tableName(), QStringLiteral("T"));
    ASSERT_TRUE(db.GetTableInfo());
    QStringList names;
    for (const RecordColumn &c : db.columnList())
        names.append(c.name + QLatin1Char(' ') + c.declaredType);
    // The three fixed columns come before the fields, so the first field sits at position 3 in the
    // record buffer and in the lists passed to insertRows.
    EXPECT_EQ(names, (QStringList{QStringLiteral("INDEX_ INTEGER"), QStringLiteral("PRTMARK TEXT"), QStringLiteral("PRTINFO TEXT"),
                                  QStringLiteral("A TEXT")}));

    // An exact duplicate is refused silently, while the same name with another type also raises a
    // prompt. The prompt list is checked after each call to keep the two cases apart.
    EXPECT_FALSE(db.AddColumn(QStringLiteral("A"), QStringLiteral("TEXT"))) << "the same column exists";
    EXPECT_TRUE(m_prompt.keys().isEmpty());
    EXPECT_FALSE(db.AddColumn(QStringLiteral("A"), QStringLiteral("BLOB"))) << "duplicate name of another type";
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
    m_prompt.clear();
    EXPECT_FALSE(db.AddColumn(QStringLiteral("C"), QStringLiteral("TEXT; DROP TABLE T"))) << "a type is a type";
    EXPECT_TRUE(db.AddColumn(QStringLiteral("Photo_Delete"), QStringLiteral("BLOB")));
    ASSERT_TRUE(db.InitRecordBuffer());
    const QList<RecordColumn> buffer = db.recordBuffer();
    // Three fixed columns plus A and Photo_Delete make 5. The added column is last and comes back
    // hidden, while INDEX_ at the front does not.
    ASSERT_EQ(buffer.size(), 5);
    EXPECT_EQ(buffer.last().hidden, 1);
    EXPECT_EQ(buffer.first().hidden, 0);

    // Both the name the wrapper holds and the one it looks up through GetTableName have to follow
    // the rename.
    EXPECT_TRUE(db.RenameTable(QStringLiteral("T"), QStringLiteral("U")));
    EXPECT_EQ(db.tableName(), QStringLiteral("U"));
    QString first;
    EXPECT_TRUE(db.GetTableName(first));
    EXPECT_EQ(first, QStringLiteral("U"));
}

TEST_F(TablesTest, GetTableNameWithoutTables)
{
    SQLiteWrapper db;
    // Opening with a table name does not create that table, so the file still has none.
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    QString name;
    EXPECT_FALSE(db.GetTableName(name));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(db.GetRecordCount(), 0) << "a missing table counts as 0";
}

TEST_F(TablesTest, UpdateAndDeleteTakeNamesAndValuesApart)
{
    SQLiteWrapper db;
    openCardTable(db, {kTextA});
    // Values are given per column: INDEX_ gets 1 to 4, the two print columns get nothing, and A
    // gets four texts. Cells without a value are read back as empty strings.
    ASSERT_TRUE(insertRows(db, {numbers(1, 4), {}, {}, {QStringLiteral("O'Brien"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}}));
    EXPECT_EQ(db.GetRecordCount(), 4);

    // An update without values and a delete without a condition are both refused, and without a
    // prompt. An update without a condition is allowed, as the end of this test shows, so the two
    // calls treat an empty condition differently.
    EXPECT_FALSE(db.UpdateRecord({}, SqlCondition::indexIn({1})));
    EXPECT_FALSE(db.DeleteRecord(SqlCondition()));
    EXPECT_TRUE(m_prompt.keys().isEmpty());

    EXPECT_TRUE(db.UpdateRecord({{QStringLiteral("PRTMARK"), QStringLiteral("*")}}, SqlCondition::indexIn({2, 3})));
    EXPECT_EQ(column(db, QStringLiteral("SELECT PRTMARK FROM T ORDER BY INDEX_")),
              (QStringList{QString(), QStringLiteral("*"), QStringLiteral("*"), QString()}));

    // The whole text is compared as one value, so no row matches and the delete still returns
    // true. Were it pasted into the SQL, the OR part would match all four rows.
    SqlCondition hostile;
    hostile.add(QStringLiteral("A"), SqlOperator::Equal, QStringLiteral("x' OR '1'='1"));
    EXPECT_TRUE(db.DeleteRecord(hostile));
    EXPECT_EQ(db.GetRecordCount(), 4) << "a quote in a value is data";

    SqlCondition byName;
    // The parser ignores blanks around the operator and returns an optional, which is dereferenced
    // here because "=" is on its list.
    byName.add(QStringLiteral("A"), *parseSqlOperator(QStringLiteral(" = ")), QStringLiteral("O'Brien"));
    EXPECT_TRUE(db.DeleteRecord(byName));
    EXPECT_EQ(column(db, QStringLiteral("SELECT A FROM T ORDER BY INDEX_")), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));

    EXPECT_TRUE(db.UpdateRecord({{QStringLiteral("PRTMARK"), QString()}}, SqlCondition())) << "no condition: every row";
    // Comparing with '' counts only empty text, not NULL. The result 3 therefore shows that a null
    // QString is stored as an empty string, which the "not printed" filter also depends on.
    EXPECT_EQ(column(db, QStringLiteral("SELECT COUNT(*) FROM T WHERE PRTMARK = ''")), QStringList{QStringLiteral("3")});
}

TEST(SqlOperatorParse, FixedList)
{
    EXPECT_EQ(parseSqlOperator(QStringLiteral("<>")), SqlOperator::NotEqual);
    EXPECT_EQ(parseSqlOperator(QStringLiteral("!=")), SqlOperator::NotEqual);
    // Letter case and the number of blanks between words do not matter.
    EXPECT_EQ(parseSqlOperator(QStringLiteral("not   like")), SqlOperator::NotLike);
    EXPECT_EQ(parseSqlOperator(QStringLiteral(">=")), SqlOperator::GreaterOrEqual);
    // The entire text has to be an operator; a valid start followed by more SQL gives no result.
    EXPECT_FALSE(parseSqlOperator(QStringLiteral("= 1 OR 1")));
    EXPECT_FALSE(parseSqlOperator(QStringLiteral("GLOB")));
    // A double quote inside a name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    EXPECT_EQ(SqlText::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST_F(TablesTest, HostileTableAndColumnNames)
{
    const QString table = QStringLiteral("Card\"; DROP TABLE Keep; --");
    const QString field = QStringLiteral("Name' ) ; x\"y");
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QString()));
    // Created first, so GetTableName is expected to return Keep further down, while tableName()
    // still gives the card table. Its survival also shows that no text from the names or values
    // ran as SQL.
    ASSERT_TRUE(db.CreateTable(QStringLiteral("Keep"), {{QStringLiteral("k"), QStringLiteral("TEXT")}}));
    openCardTable(db, {{field, QStringLiteral("TEXT")}}, table);
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1")}, {}, {}, {QStringLiteral("O'Brien")}}));
    EXPECT_TRUE(db.EditTextForIdx(field, 1, QStringLiteral("Robert'); DROP TABLE Keep;--")));
    // The row handler fills the buffer's columns, so the buffer has to be set up again before the
    // query runs.
    ASSERT_TRUE(db.InitRecordBuffer());
    EXPECT_TRUE(db.ExcuseQuery(QStringLiteral("SELECT * FROM %1").arg(SqlText::quoteIdentifier(table)), db.recordRowHandler()));
    EXPECT_EQ(db.recordBuffer().value(3).values, QStringList{QStringLiteral("Robert'); DROP TABLE Keep;--")});
    QString name;
    EXPECT_TRUE(db.GetTableName(name));
    EXPECT_EQ(name, QStringLiteral("Keep")) << "the other table is still there";
    // The only field is about to go, so the manager has none left to list. The drop must still
    // succeed and keep the table's unusual name.
    m_manager.columns = {};
    EXPECT_TRUE(db.DropColumn(field));
    EXPECT_EQ(db.tableName(), table);
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

TEST_F(TablesTest, DropColumnKeepsOtherFieldsAndRows)
{
    SQLiteWrapper db;
    openCardTable(db, {kTextA, kImageB});
    // PRTMARK gets one value for three rows: row 1 is marked and rows 2 and 3 are left empty.
    ASSERT_TRUE(insertRows(db, {numbers(1, 3), {QStringLiteral("*")}, {}, {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")}}));
    ASSERT_TRUE(db.DropColumn(QStringLiteral("B")));
    EXPECT_EQ(db.tableName(), QStringLiteral("T"));
    QStringList info;
    ASSERT_TRUE(db.PrepareQueryGetStrArray_2(QStringLiteral("PRAGMA table_info(T)"), info));
    EXPECT_EQ(info, (QStringList{QStringLiteral("INDEX_ INTEGER"), QStringLiteral("PRTMARK TEXT"), QStringLiteral("PRTINFO TEXT"),
                                 QStringLiteral("A TEXT")}));
    // In SQL, joining with NULL gives NULL. Reading "2a2" for row 2 thus proves that its empty
    // mark was copied as empty text, and "1*a1" that the mark of row 1 survived.
    EXPECT_EQ(column(db, QStringLiteral("SELECT INDEX_ || PRTMARK || A FROM T ORDER BY INDEX_")),
              (QStringList{QStringLiteral("1*a1"), QStringLiteral("2a2"), QStringLiteral("3a3")}));

    // The manager's list has to follow the table: B is gone, and a list that still named it would
    // ask the copy for a column that does not exist.
    m_manager.columns = {{QStringLiteral("A"), TableColumnEntry::Text}};
    ASSERT_TRUE(db.DropColumn(QStringLiteral("A")));
    EXPECT_EQ(db.GetRecordCount(), 0) << "a card table without fields keeps no rows";
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

TEST_F(TablesTest, DropColumnReplacesAStaleTemporaryTable)
{
    SQLiteWrapper db;
    openCardTable(db, {kTextA, kImageB});
    ASSERT_TRUE(insertRows(db, {numbers(1, 2), {}, {}, {QStringLiteral("a1"), QStringLiteral("a2")}}));
    // Takes the name the rebuild uses for its own temporary table. The drop has to replace this
    // leftover, and afterwards T must be the only table in the file.
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T_tmp_tbl (junk TEXT);")));
    EXPECT_TRUE(db.DropColumn(QStringLiteral("B")));
    EXPECT_EQ(column(db, QStringLiteral("SELECT A FROM T ORDER BY INDEX_")), (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")), QStringList{QStringLiteral("T")});
}

TEST_F(TablesTest, FailedDropColumnChangesNothing)
{
    SQLiteWrapper db;
    openCardTable(db, {kTextA, kImageB});
    ASSERT_TRUE(insertRows(db, {numbers(1, 2), {}, {}, {QStringLiteral("a1"), QStringLiteral("a2")}}));
    // The manager lists a column the table does not have: the copy fails half-way.
    m_manager.columns.append({QStringLiteral("Missing"), TableColumnEntry::Text});
    // Failure has to undo the whole rebuild: all 5 columns (three fixed, A and B), both rows and
    // the table name stay, and the user sees one prompt.
    EXPECT_FALSE(db.DropColumn(QStringLiteral("B")));
    EXPECT_EQ(db.tableName(), QStringLiteral("T"));
    QStringList info;
    ASSERT_TRUE(db.PrepareQueryGetStrArray_2(QStringLiteral("PRAGMA table_info(T)"), info));
    EXPECT_EQ(info.size(), 5) << "the table keeps every column";
    EXPECT_EQ(db.GetRecordCount(), 2);
    EXPECT_EQ(column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")), QStringList{QStringLiteral("T")})
        << "no temporary table is left";
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
}

TEST_F(TablesTest, DropColumnInsideACallersTransaction)
{
    SQLiteWrapper db;
    openCardTable(db, {kTextA, kImageB});
    // SQLite does not allow a BEGIN inside an open transaction, so the drop has to work within the
    // caller's and must not commit it. Otherwise the rollback below could not bring B back.
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(db.DropColumn(QStringLiteral("B")));
    ASSERT_TRUE(db.RollBack());
    QStringList info;
    ASSERT_TRUE(db.PrepareQueryGetStrArray_2(QStringLiteral("PRAGMA table_info(T)"), info));
    EXPECT_EQ(info.size(), 5) << "the caller's rollback undoes the rebuild";
}

// One clamping example: the window asked for and the window expected after loading. Windows count
// from 0 and leave out their end, so {70, 120} covers records 71 to 120.
struct WindowCase
{
    const char *name;
    int records;
    RecordWindow before;
    RecordWindow after;
};

TEST_F(TablesTest, DataSelectClampsTheWindow)
{
    // A window past the end slides back and keeps its width where it can: {100, 150} over 120
    // records moves by 30 to {70, 120}. With 30 records, {10, 60} cannot stay 50 wide, so it
    // starts at 0 and ends at 30.
    const QList<WindowCase> cases = {
        {"30 records", 30, {10, 60}, {0, 30}},
        {"120 records, window past the end", 120, {100, 150}, {70, 120}},
        {"120 records, window inside", 120, {20, 70}, {20, 70}},
        {"empty table", 0, {0, 50}, {0, 0}},
    };
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new file, or rows of the case before would change the counts. The
        // wrapper is declared inside the loop, so the previous one is destroyed before its file is
        // removed.
        QFile::remove(dbPath());
        SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
        openCardTable(db, {kTextA});
        if (c.records > 0) {
            ASSERT_TRUE(insertRows(db, {numbers(1, c.records), {}, {}, numbers(1, c.records)}));
        }
        m_manager.window = c.before;
        ASSERT_TRUE(db.DataSelect());
        EXPECT_EQ(m_manager.window, c.after);
        const QList<RecordColumn> buffer = db.recordBuffer();
        ASSERT_EQ(buffer.size(), 4);
        // The + 1 turns the zero-based window start into an INDEX_ value, which starts at 1 here.
        // For {0, 0} this gives numbers(1, 0), an empty list.
        EXPECT_EQ(buffer.at(3).values, numbers(c.after.begin + 1, c.after.end));
        EXPECT_EQ(buffer.at(0).values.size(), c.after.end - c.after.begin);
        EXPECT_EQ(db.indexList(), numbers(1, c.records)) << "the index list holds every record of the query";
        // An empty table must still give a list, with size 0, and not an optional without a value.
        const std::optional<QList<qint64>> indexes = db.GetIndexArray();
        ASSERT_TRUE(indexes.has_value());
        EXPECT_EQ(indexes->size(), c.records);
    }
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

TEST_F(TablesTest, CountAndWindowUseTheSameFilter)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, {kTextA});
    // 120 records; the first 60 are printed, the filter shows the other 60.
    QStringList marks;
    for (int i = 1; i <= 120; ++i)
        marks.append(i <= 60 ? QStringLiteral("*") : QString());
    ASSERT_TRUE(insertRows(db, {numbers(1, 120), marks, {}, numbers(1, 120)}));
    m_manager.onlyNotPrinted = true;
    // The window ends 30 past the 60 visible records, so it slides back from {40, 90} to {10, 60}.
    // Clamping against all 120 records would have left it unchanged. The visible records start at
    // INDEX_ 61, so position 10 is record 71.
    m_manager.window = {40, 90};
    ASSERT_TRUE(db.DataSelect());
    EXPECT_EQ(m_manager.window, (RecordWindow{10, 60})) << "clamped to the 60 records the filter shows";
    EXPECT_EQ(db.recordBuffer().at(3).values, numbers(71, 120));
    EXPECT_EQ(db.indexList(), numbers(61, 120));
}

TEST_F(TablesTest, DataSelectStopsOnAbort)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, {kTextA});
    ASSERT_TRUE(insertRows(db, {numbers(1, 80), {}, {}, numbers(1, 80)}));
    // Also reaches past the 80 records, so a plain clamp would give {30, 80}. The fallback differs
    // from both, which makes it clear where the final window came from.
    m_manager.window = {60, 110};
    m_manager.fallback = {0, 50};
    m_manager.aborted = true;
    EXPECT_FALSE(db.DataSelect());
    EXPECT_EQ(m_manager.abortCalls, 1);
    EXPECT_EQ(m_manager.window, (RecordWindow{0, 50})) << "the fallback window is restored";
    EXPECT_TRUE(db.recordBuffer().value(3).values.isEmpty());
}

TEST_F(TablesTest, UnknownColumnOfARowIsLoggedAndSkipped)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, {kTextA});
    ASSERT_TRUE(insertRows(db, {numbers(1, 2), {}, {}, {QStringLiteral("a"), QStringLiteral("b")}}));
    ASSERT_TRUE(db.InitRecordBuffer());
    // Cells are matched to buffer columns by name. Extra has no column there, so it is logged once
    // for each of the two rows while the values of A are still stored.
    ASSERT_TRUE(db.ExcuseQuery(QStringLiteral("SELECT A, 'x' AS Extra FROM T ORDER BY INDEX_"), db.recordRowHandler()));
    EXPECT_EQ(db.recordBuffer().at(3).values, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(logCount(QStringLiteral("[GetRecordCallBack] Extra Column Not Exist")), 2);
}

TEST_F(TablesTest, ReadersNeverSeeAHalfLoadedBuffer)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, {kTextA, {QStringLiteral("C"), QStringLiteral("TEXT")}});
    ASSERT_TRUE(insertRows(db, {numbers(1, 200), {}, {}, numbers(1, 200), numbers(1, 200)}));
    db.ClearRecordBuffer(); // the insert left columns of different lengths
    Utils::SetLogSwitch(false);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            // Takes one copy and compares its columns only with each other, so a load that
            // finishes in the meantime cannot cause a false count. An empty buffer skips the inner
            // loop, so first() is not called on it.
            const QList<RecordColumn> buffer = db.recordBuffer();
            for (const RecordColumn &c : buffer) {
                if (c.values.size() != buffer.first().values.size())
                    ++torn;
            }
        }
    });
    // The windows run from {0, 50} to {39, 89}, all inside the 200 records. Every load therefore
    // replaces the buffer with 50 different rows while the reader is copying it.
    for (int i = 0; i < 40; ++i) {
        m_manager.window = {i, i + 50};
        ASSERT_TRUE(db.DataSelect());
    }
    // Must be set before the join, because the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(TablesTest, ClearRecordBufferOffersOnlyImageValuesForRemoval)
{
    SQLiteWrapper db;
    openCardTable(db, {kTextA, kImageB});
    ASSERT_TRUE(db.InitRecordBuffer());
    EXPECT_TRUE(m_tempDeletes.isEmpty());
    // Position 3 is the text field A and position 4 the image field B. Both get a path of the same
    // form, so only the column type can decide which is offered; the empty image cell must be left
    // out too.
    db.editRecordBuffer([](QList<RecordColumn> &buffer) {
        buffer[3].values = QStringList{QStringLiteral("ImageTmp/resizeImg_1.png")};
        buffer[4].values = QStringList{QStringLiteral("ImageTmp/resizeImg_2.png"), QString()};
    });
    // The fixture's deleter returns false for each path, yet the clear still reports success. Its
    // own false means there was nothing to clear, as the second call shows.
    EXPECT_TRUE(db.ClearRecordBuffer());
    EXPECT_EQ(m_tempDeletes, QStringList{QStringLiteral("ImageTmp/resizeImg_2.png")})
        << "a text cell is never taken for a temporary image";
    EXPECT_FALSE(db.ClearRecordBuffer()) << "already empty";
}

TEST_F(TablesTest, LoadStringTable)
{
    SQLiteWrapper db(SQLiteWrapper::Role::TextDatabase);
    ASSERT_TRUE(db.Open(dbPath(QStringLiteral("VANTA.db")), QStringLiteral("MsgString")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE MsgString (msg_ID TEXT, msgstr_eng TEXT, msgstr_jpn TEXT);")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO MsgString VALUES ('M0001', 'Hello', 'こんにちは')")));
    QList<QStringList> rows;
    const auto handler = [&](const QStringList &, const QStringList &values) { rows.append(values); };
    // With 9 the handler receives msg_ID and the msgstr_jpn text only; msgstr_eng is not passed
    // on.
    EXPECT_TRUE(db.LoadStringTable(QStringLiteral("MsgString"), 9, handler));
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("M0001"), QStringLiteral("こんにちは")}}));
    // Both calls fail, the first although the table exists, the second because ResourceString was
    // not created. Each raises its own prompt, hence two equal keys.
    EXPECT_FALSE(db.LoadStringTable(QStringLiteral("MsgString"), 11, handler));
    EXPECT_FALSE(db.LoadStringTable(QStringLiteral("ResourceString"), 0, handler));
    EXPECT_EQ(m_prompt.keys(), (QStringList{QStringLiteral("M0123"), QStringLiteral("M0123")}));
}

} // namespace
