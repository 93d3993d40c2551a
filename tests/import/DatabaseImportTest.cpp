// The database import on temporary SQLite files: the read-only source, its tables, the
// matching rules and the run that numbers on from the card table.

#include "ImportFixture.h"
#include "TableGrid.h"

#include "FakeProjectPaths.h"

#include "import/DatabaseImportRun.h"
#include "import/DatabaseImportSource.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>

namespace {

// The tests compare this hash before and after to show that a source file keeps its bytes. A file
// that cannot be opened gives an empty array, which equals no real hash.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs statements on a new file through a connection of its own.
void makeDatabase(const QString &path, const char *sql)
{
    // sqlite3_open also accepts a file that already exists, and the statements then add to it.
    // Some tests use this to put another table beside "people".
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(result, SQLITE_OK) << (error ? error : "");
    // The message was allocated by SQLite and has to go back through sqlite3_free, which accepts a
    // null pointer when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace

class DatabaseImportTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        m_sourcePath = m_folder.file(QStringLiteral("other.db"));
        // The keys 7 and 3 are neither ascending nor starting at 1, so a key carried over or a
        // changed row order would show. Kim has a picture of four bytes and Lee an empty one, and
        // both carry a print mark. The second table has quotes, a semicolon and SQL words in its
        // name; inside a quoted SQL name each quote is written twice.
        makeDatabase(m_sourcePath,
                     "CREATE TABLE people (INDEX_ INTEGER, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, Photo BLOB,"
                     " Photo_CONFIG TEXT, Age INTEGER);"
                     "INSERT INTO people VALUES (7, '1', 'printed once', 'Kim', x'89504E47', 'cfg', 30);"
                     "INSERT INTO people VALUES (3, '1', 'printed twice', 'Lee', x'', 'cfg', 41);"
                     "CREATE TABLE \"odd \"\"name\"\"; DROP TABLE people\" (INDEX_ INTEGER, \"Na;me\" TEXT);"
                     "INSERT INTO \"odd \"\"name\"\"; DROP TABLE people\" VALUES (1, 'Park');");
    }

    // The source grid of the loaded table, as the dialog fills it.
    TableGrid sourceGrid(const DatabaseImportSource &source) const
    {
        // Grid row 0 holds the column names and grid column 0 the row numbers, so record r and
        // column c of the source appear at r + 1 and c + 1.
        QList<QStringList> rows;
        QStringList header{QString()};
        for (const RecordColumn &column : source.columns())
            header.append(column.name);
        rows.append(header);
        for (int r = 0; r < source.rowCount(); ++r) {
            QStringList row{QString::number(r + 1)};
            for (int c = 0; c < source.columns().size(); ++c)
                row.append(source.gridText(r, c));
            rows.append(row);
        }
        return TableGrid(rows);
    }

    // Goes through the whole import as one call: match grid, source grid, snapshot, mapping, run.
    // It returns false both when the mapping is refused and when the run fails; only the first
    // goes through refused. The row numbers are grid rows, so 1 is the first record.
    bool runImport(DatabaseImportSource &source, SQLiteWrapper &card, const TextRows &matches,
                   std::vector<int> rows, QString *refused = nullptr)
    {
        QList<QStringList> matchRows{texts({"", "DB Fields", "Type", "DB File Fields"})};
        for (const QStringList &m : rowsOf(matches))
            matchRows.append(QStringList{QString()} + m);
        const TableGrid match(matchRows);
        const TableGrid grid = sourceGrid(source);
        // The snapshot gets pointers to both grids, so they are locals that live until the
        // function returns.
        ImportSnapshot snapshot(&match, &grid);
        EXPECT_TRUE(snapshot.CaptureImportSnapshot());
        DatabaseImportRun run(snapshot, source, m_state, m_errors);
        // Stands in for the real scaling with a plain copy, so the imported bytes can be compared
        // with the source and need not be a readable picture. The counter gives each copy a name
        // of its own, also across several runs in one test, because QFile::copy does not
        // overwrite. A failed copy is reported as an empty path.
        run.setResizer([this](const QString &path) {
            const QString copy = m_folder.file(QStringLiteral("ImageTmp/resizeImg_%1.png").arg(++m_copies));
            return QFile::copy(path, copy) ? copy : QString();
        });
        // The mapping is checked before run() sees the card table, so a refused match cannot leave
        // records behind.
        if (!run.buildMapping(refused))
            return false;
        return run.run(card, rows);
    }

    // The card table T with PRTMARK/PRTINFO, Name and Photo and its _CONFIG column.
    void openCard(SQLiteWrapper &card)
    {
        ASSERT_TRUE(card.Open(dbPath(), QString()));
        // Photo comes with a Photo_CONFIG text column, the same pairing that the "people" table
        // has in the source.
        ASSERT_TRUE(card.CreateTable(QStringLiteral("T"),
                                     SQLiteWrapper::cardTableFixedColumns()
                                         + QList<ColumnDefinition>{{QStringLiteral("Name"), QStringLiteral("TEXT")},
                                                                   {QStringLiteral("Photo"), QStringLiteral("BLOB")},
                                                                   {QStringLiteral("Photo_CONFIG"),
                                                                    QStringLiteral("TEXT")}}));
    }

    TextRows standardMatches() const
    {
        // Each entry is card field, kind and source column. The last three have no source column,
        // yet the numbering test still expects PRTINFO to be filled from the source.
        return {{"Name", "String", "Name"},
                {"Photo", "Image", "Photo"},
                {"PRTMARK", "String", ""},
                {"PRTINFO", "LString", ""},
                {"Photo_CONFIG", "String", ""}};
    }

    // Opens the source file and loads the table.
    void load(const char *table)
    {
        // An ASSERT in a helper ends the helper, not the test. Callers therefore wrap load() in
        // ASSERT_NO_FATAL_FAILURE, so that they do not go on without a table.
        ASSERT_TRUE(m_source.open(m_sourcePath).ok());
        ASSERT_TRUE(m_source.loadTable(QString::fromUtf8(table)).ok());
    }

    QString m_sourcePath;
    // Must stay above m_source, which is constructed with it and is destroyed before it.
    SQLiteWrapper m_second{SQLiteWrapper::Role::SecondDatabase};
    DatabaseImportSource m_source{m_second};
    ImportRunState m_state;
    ImportErrorLog m_errors;
    int m_copies = 0;
};

TEST_F(DatabaseImportTest, NumbersOnFromTheLargestIndexEachTime)
{
    FakeProjectPaths project(m_folder.path());
    const QByteArray before = fileHash(m_sourcePath);
    DatabaseImportSource &source = m_source;
    ASSERT_NO_FATAL_FAILURE(load("people"));
    SQLiteWrapper card(SQLiteWrapper::Role::CardDatabase);
    openCard(card);
    // Sets the largest index to 41. The first run then numbers its two rows 42 and 43, and the
    // second run goes on with 44 and 45.
    ASSERT_TRUE(card.PrepareQuery(QStringLiteral("INSERT INTO T (INDEX_, Name) VALUES (41, 'old');")));

    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(runImport(source, card, standardMatches(), {1, 2}));

    // Source order, never the source's own INDEX_; twice gives duplicates; the print
    // mark never comes along, the print information does; an empty picture is empty.
    EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ || ':' || Name || ':' || ifnull(PRTMARK, '') || ':' || PRTINFO"
                                    " || ':' || ifnull(length(Photo), 0) FROM T WHERE INDEX_ > 41 ORDER BY INDEX_")),
              texts({"42:Kim::printed once:4", "43:Lee::printed twice:0", "44:Kim::printed once:4",
                     "45:Lee::printed twice:0"}));
    EXPECT_EQ(m_errors.count(), 0);
    // The run's temporary pictures are gone, the source's bytes untouched.
    EXPECT_TRUE(QDir(m_folder.file(QStringLiteral("ImageTmp"))).entryList(QDir::Files).isEmpty());
    // The source is closed before the second hash, so anything written on closing would be noticed
    // too.
    source.close();
    EXPECT_EQ(fileHash(m_sourcePath), before);
}

// A source whose keys pass 32 bits or lie below 1 (5 and 2^32 + 5 share their low 32
// bits): each row brings its own picture (such a key once read as "no key" lost every
// picture, and cut to 32 bits it would bring another row's).
TEST_F(DatabaseImportTest, EachSourceKeyBringsItsOwnPicture)
{
    FakeProjectPaths project(m_folder.path());
    // INDEX_ is an INTEGER PRIMARY KEY here, which SQLite uses as the row's own key, so the rows
    // may come back in another order than they were inserted. The result is sorted by Name for
    // that reason.
    makeDatabase(m_sourcePath,
                 "CREATE TABLE far (INDEX_ INTEGER PRIMARY KEY, Name TEXT, Photo BLOB);"
                 "INSERT INTO far VALUES (5, 'Alice', x'0A0A'), (4294967301, 'Bob', x'0B0B0B'), (-3, 'Zed', x'0C');");
    ASSERT_NO_FATAL_FAILURE(load("far"));
    SQLiteWrapper card(SQLiteWrapper::Role::CardDatabase);
    openCard(card);
    ASSERT_TRUE(runImport(m_source, card, {{"Name", "String", "Name"}, {"Photo", "Image", "Photo"}}, {1, 2, 3}));
    EXPECT_EQ(column(QStringLiteral("SELECT Name || ':' || hex(Photo) FROM T ORDER BY Name")),
              texts({"Alice:0A0A", "Bob:0B0B0B", "Zed:0C"}));
    EXPECT_EQ(m_errors.count(), 0);
}

TEST_F(DatabaseImportTest, TableWithoutIndexReportsEveryPicture)
{
    FakeProjectPaths project(m_folder.path());
    // Without an INDEX_ column there is no key by which a picture could be fetched. The record
    // itself is still imported and the run succeeds; the picture becomes one entry in the error
    // log.
    makeDatabase(m_sourcePath, "CREATE TABLE plain (Name TEXT, Photo BLOB); INSERT INTO plain VALUES ('Cho', x'01');");
    DatabaseImportSource &source = m_source;
    ASSERT_NO_FATAL_FAILURE(load("plain"));
    SQLiteWrapper card(SQLiteWrapper::Role::CardDatabase);
    openCard(card);
    ASSERT_TRUE(runImport(source, card, {{"Name", "String", "Name"}, {"Photo", "Image", "Photo"}}, {1}));
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM T")), QStringList{QStringLiteral("Cho")});
    // ASSERT guards the next line, which reads the first entry and needs one to be there.
    ASSERT_EQ(m_errors.count(), 1);
    EXPECT_EQ(m_errors.entries()[0].reason, ImportReason::SourceIndexNotFound);
}

TEST_F(DatabaseImportTest, KindRulesRefuseBeforeAnyRecord)
{
    DatabaseImportSource &source = m_source;
    ASSERT_NO_FATAL_FAILURE(load("people"));
    struct KindCase
    {
        const char *name;
        const char *kind;
        const char *column;
        bool fits;
    };
    // Text and number columns fit a text field, but a picture column fits only an image field, and
    // a text column does not fit that one.
    const QList<KindCase> cases{
        {"text column to text field", "String", "Name", true},
        {"number column to text field", "String", "Age", true},
        {"picture column to image field", "Image", "Photo", true},
        {"picture column to text field", "String", "Photo", false},
        {"text column to image field", "Image", "Name", false},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatabaseImport::CheckSourceKind(source, QString::fromUtf8(c.kind), QString::fromUtf8(c.column)), c.fits);
    }
    // A name whose companion "<name>_CONFIG" is in the source cannot feed a text field.
    makeDatabase(m_folder.file(QStringLiteral("companion.db")), "CREATE TABLE c (Face_CONFIG TEXT);");
    // A wrapper of its own keeps this second source apart from m_source, which still has "people"
    // loaded for the import below.
    SQLiteWrapper third(SQLiteWrapper::Role::SecondDatabase);
    DatabaseImportSource companion(third);
    ASSERT_TRUE(companion.open(m_folder.file(QStringLiteral("companion.db"))).ok());
    ASSERT_TRUE(companion.loadTable(QStringLiteral("c")).ok());
    // The table has no column Face at all; the column Face_CONFIG alone is enough for the refusal.
    EXPECT_FALSE(DatabaseImport::CheckSourceKind(companion, QStringLiteral("String"), QStringLiteral("Face")));

    SQLiteWrapper card(SQLiteWrapper::Role::CardDatabase);
    openCard(card);
    QString refused;
    // Feeds the picture column into a text field. The name reported back is the card field "Name",
    // not the source column "Photo".
    EXPECT_FALSE(runImport(source, card, {{"Name", "String", "Photo"}}, {1, 2}, &refused));
    EXPECT_EQ(refused, QStringLiteral("Name"));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM T")), QStringList{QStringLiteral("0")});
}

TEST_F(DatabaseImportTest, OddNamesAreJustNames)
{
    FakeProjectPaths project(m_folder.path());
    SQLiteWrapper second(SQLiteWrapper::Role::SecondDatabase);
    DatabaseImportSource source(second);
    ASSERT_TRUE(source.open(m_sourcePath).ok());
    // The same name as in the CREATE TABLE statement, here with single quotes as the table list
    // returns it.
    const QString odd = QStringLiteral("odd \"name\"; DROP TABLE people");
    ASSERT_EQ(source.tables(), (QStringList{QStringLiteral("people"), odd}));
    // A second table replaces the first one's columns and rows.
    ASSERT_TRUE(source.loadTable(odd).ok());
    ASSERT_EQ(source.columns().size(), 2);
    EXPECT_EQ(source.columns()[1].name, QStringLiteral("Na;me"));
    EXPECT_EQ(source.rowCount(), 1);
    SQLiteWrapper card(SQLiteWrapper::Role::CardDatabase);
    openCard(card);
    // The semicolon in the source column "Na;me" must not end a statement when the column is read.
    ASSERT_TRUE(runImport(source, card, {{"Name", "String", "Na;me"}}, {1}));
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM T")), QStringList{QStringLiteral("Park")});
    source.close();
    // Opens the file anew, so the answer comes from the database on disk and not from what was
    // loaded before.
    ASSERT_TRUE(source.open(m_sourcePath).ok());
    EXPECT_TRUE(source.loadTable(QStringLiteral("people")).ok()) << "the people table is still there";
}

TEST_F(DatabaseImportTest, CancelKeepsNothingAndRemovesPictures)
{
    FakeProjectPaths project(m_folder.path());
    DatabaseImportSource &source = m_source;
    ASSERT_NO_FATAL_FAILURE(load("people"));
    SQLiteWrapper card(SQLiteWrapper::Role::CardDatabase);
    openCard(card);
    // The request is made before the run starts, so the run has to notice it by itself, return
    // false and leave the card table empty.
    m_state.requestCancel();
    EXPECT_FALSE(runImport(source, card, standardMatches(), {1, 2}));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM T")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(QDir(m_folder.file(QStringLiteral("ImageTmp"))).entryList(QDir::Files).isEmpty());
}

TEST_F(DatabaseImportTest, DamagedSourceIsRefusedUnchanged)
{
    struct DamageCase
    {
        const char *name;
        QByteArray bytes;
    };
    QFile whole(m_sourcePath);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray database = whole.readAll();
    whole.close();
    QByteArray random(8192, '\0');
    // A fixed formula makes bytes that look random but are the same in every run: the first is 13,
    // the second (7919 + 13) & 0xff = 252.
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) & 0xff);
    // An SQLite file begins with a header of 100 bytes, so the second case has a correct start
    // with none of the table data behind it.
    const QList<DamageCase> cases{
        {"random bytes", random},
        {"truncated to its header", database.left(100)},
        {"a text file", "Name,City\nKim,Seoul\n"},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_folder.write(QStringLiteral("damaged.db"), c.bytes);
        SQLiteWrapper second(SQLiteWrapper::Role::SecondDatabase);
        DatabaseImportSource source(second);
        // SQLite may open a file without reading much of it, so damage can show up only when the
        // tables are listed or loaded. The test accepts a refusal at any of these steps. The
        // emptiness check must come before first(), which needs a list with at least one entry.
        const Status opened = source.open(path);
        const bool loaded = opened.ok() && !source.tables().isEmpty()
                            && source.loadTable(source.tables().first()).ok();
        EXPECT_FALSE(loaded);
        source.close();
        EXPECT_EQ(fileHash(path), QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256));
    }
}
