// Record insertion, single-cell edits and BLOB cells.

#include "SqliteFixture.h"

#include "FakeProjectPaths.h"

#include "foundation/ProjectPaths.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/sqlite/SqliteServices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <limits>
#include <mutex>

namespace {

using RecordsTest = SqliteTest;

// Stores rows and single cells through SQLiteWrapper and reads them back by SQL, as saved files
// and as grid pictures, to pin down what texts, keys and image files become in the database. Most
// tests open table T with openCardTable, fill it with insertRows, one list of values per column in
// the order INDEX_, PRTMARK, PRTINFO, Name, Photo, and then address cells by key. Prompts, log
// lines and the paths offered for removal are collected on the side and checked as well. Later
// tests turn to what a connection keeps between calls, and to reading on a second connection while
// the statement lock is held.
const QList<ColumnDefinition> kFields = {{QStringLiteral("Name"), QStringLiteral("TEXT")},
                                         {QStringLiteral("Photo"), QStringLiteral("BLOB")}};

// resize() sets the length without the test writing any data, so a file of exactly the size limit
// is made without a buffer of that size. An empty result means failure, and the caller has to
// check it, since an empty path inserts as a missing image.
QString makeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return QString();
    return path;
}

// Two calls with the same size must give the same bytes: several tests call this again for the
// expected content instead of keeping the first array. The width serves as a mark that tells one
// record's picture from another's.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The INDEX_ list sets the number of rows, and shorter lists are filled up. Key texts are read as
// leading numbers: " -2x" becomes -2 and "" becomes 0, so the rows sort as -2, 0, 1, and only the
// row with key 1 has a mark, a name and a photo.
TEST_F(RecordsTest, InsertFillsShortColumns)
{
    SQLiteWrapper db;
    openCardTable(db, kFields);
    const QString photo = m_folder.write(QStringLiteral("photo.png"), pngBytes(4, 4));
    // INDEX_ holds three values; the other columns fewer.
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1"), QStringLiteral(" -2x"), QStringLiteral("")}, {QStringLiteral("*")}, {},
                                {QStringLiteral("O'Brien")}, {photo}}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT INDEX_ || '|' || PRTMARK || '|' || PRTINFO || '|' || Name || '|' || typeof(Photo) "
                                        "FROM T ORDER BY INDEX_")),
              (QStringList{QStringLiteral("-2||||text"), QStringLiteral("0||||text"), QStringLiteral("1|*||O'Brien|blob")}))
        << "missing texts are empty, missing integers 0, missing images empty texts";
    EXPECT_EQ(m_tempDeletes, QStringList{photo}) << "an image path is offered for temporary-file removal";
    // The path is only recorded in this test, not deleted, so the file is still there.
    EXPECT_TRUE(QFile::exists(photo));
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

// Names a given folder as the open project's, so that the removal of temporary images has a
// project to work in. SetProjectPaths takes its address, so it has to outlive that use.
class FolderProject : public ProjectPaths
{
public:
    explicit FolderProject(QString folder) : m_folder(std::move(folder)) {}
    QString projectFolder() const override { return m_folder; }
    int projectKind() const override { return 2; }

private:
    QString m_folder;
};

// Both pictures lie in the same ImageTmp folder and are inserted by the same call, yet only
// resizeImg_1_2_3.png goes. Being in the folder is therefore not enough; the file's name decides
// as well.
TEST_F(RecordsTest, InsertRemovesOnlyAutomaticTemporaryImages)
{
    SqliteServices::setTempImageDeleterForTests({}); // the program's own guarded removal
    const FolderProject project(m_folder.path() + QLatin1Char('/'));
    Utils::SetProjectPaths(&project);
    const QString temporary = m_folder.write(QStringLiteral("ImageTmp/resizeImg_1_2_3.png"), pngBytes(4, 4));
    const QString own = m_folder.write(QStringLiteral("ImageTmp/photo.png"), pngBytes(4, 4));

    SQLiteWrapper db;
    openCardTable(db, kFields);
    EXPECT_TRUE(insertRows(db, {{QStringLiteral("1"), QStringLiteral("2")}, {}, {}, {}, {temporary, own}}));
    EXPECT_FALSE(QFile::exists(temporary)) << "an automatic temporary image goes once it is stored";
    EXPECT_TRUE(QFile::exists(own)) << "the operator's own picture stays";
    // Both cells hold a whole picture, so the removed file was read before it went.
    EXPECT_EQ(column(db, QStringLiteral("SELECT length(Photo) FROM T ORDER BY INDEX_")),
              (QStringList{QString::number(pngBytes(4, 4).size()), QString::number(pngBytes(4, 4).size())}));
    // The project object lives in this function, so its address must be taken back before the end.
    // An ASSERT in the lines above would return early and skip this.
    Utils::SetProjectPaths(nullptr);
}

// A row whose key is taken is refused: the record that holds the key keeps every value
// (an insert that replaced it lost a record without a word).
TEST_F(RecordsTest, InsertWithoutRowsAndOnATakenKey)
{
    SQLiteWrapper db;
    openCardTable(db, kFields);
    // No lists at all is a success that stores nothing, so a caller with nothing to insert needs
    // no check of its own.
    EXPECT_TRUE(insertRows(db, {}));
    EXPECT_EQ(db.GetRecordCount(), 0);
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("5")}, {QStringLiteral("*")}, {QStringLiteral("info")}, {QStringLiteral("old")}}));
    EXPECT_FALSE(insertRows(db, {{QStringLiteral("5")}, {}, {}, {QStringLiteral("new")}}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT INDEX_ || PRTMARK || PRTINFO || Name FROM T")),
              QStringList{QStringLiteral("5*infoold")})
        << "the record that holds the key stays whole";
    EXPECT_TRUE(insertRows(db, {{QStringLiteral("6")}, {}, {}, {QStringLiteral("next")}})) << "the connection goes on";
}

// Card keys are 64-bit: records whose keys share their low 32 bits (5, 2^32 + 5 and
// -2^32 + 5), the highest and lowest keys and key 0 are each stored whole and reached
// on their own by every cell operation (a key cut to 32 bits wrote one person's photo
// and name into another's record).
TEST_F(RecordsTest, EveryCellOperationReachesItsOwnKey)
{
    constexpr qint64 kHigh = qint64(1) << 32;
    // In ascending order, so ORDER BY INDEX_ can be compared with the key texts as they stand.
    // -2^32 + 5 is -4294967291 and 2^32 + 5 is 4294967301, and both cut to 5. The lowest key would
    // cut to 0, which is also a key here, and the highest to -1.
    const QList<qint64> keys = {std::numeric_limits<qint64>::min(), -kHigh + 5, 0, 5, kHigh + 5,
                                std::numeric_limits<qint64>::max()};
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, kFields);
    QStringList keyTexts, names;
    for (qint64 key : keys) {
        keyTexts.append(QString::number(key));
        names.append(QStringLiteral("N%1").arg(key));
    }
    ASSERT_TRUE(insertRows(db, {keyTexts, {}, {}, names}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT INDEX_ FROM T ORDER BY INDEX_")), keyTexts)
        << "an INTEGER value of 19 digits is stored whole";
    qint64 largest = 0;
    ASSERT_TRUE(db.PrepareQueryGetInt(QStringLiteral("SELECT max(INDEX_) FROM T"), largest));
    EXPECT_EQ(largest, std::numeric_limits<qint64>::max());

    // Each record gets a picture of its own width and a name of its own.
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(qPrintable(keyTexts[i]));
        // Widths run from 10 to 15, one per key. The height is 80, the height of the grid's
        // thumbnail, so the picture is not scaled and its width can be compared exactly below.
        const QString source = m_folder.write(QStringLiteral("in%1.png").arg(i), pngBytes(10 + i, 80));
        // The Photo edit takes the path of a file to store, the Name edit the text itself.
        ASSERT_TRUE(db.EditDataForIdx(QStringLiteral("Photo"), 11, keys[i], source));
        ASSERT_TRUE(db.EditDataForIdx(QStringLiteral("Name"), 10, keys[i], QStringLiteral("Edited %1").arg(keys[i])));
    }
    // Reading starts only after every record has been edited. An edit that landed on another key
    // would otherwise be hidden by that record's own later edit.
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(qPrintable(keyTexts[i]));
        QString name;
        ASSERT_TRUE(db.PrepareQueryGeString(QStringLiteral("SELECT Name FROM T WHERE INDEX_ = ?"), name, {keys[i]}));
        EXPECT_EQ(name, QStringLiteral("Edited %1").arg(keys[i]));
        const QString target = m_folder.file(QStringLiteral("out%1.png").arg(i));
        // SaveBlobDataInTable and LoadBlobData look the key up separately, so both are checked for
        // every record.
        qint64 bytes = 0;
        ASSERT_TRUE(db.SaveBlobDataInTable(target, QStringLiteral("Photo"), keys[i], &bytes));
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), pngBytes(10 + i, 80)) << "the record's own picture";
        CellPictureRecorder cell;
        EXPECT_TRUE(db.LoadBlobData(cell, QStringLiteral("Photo"), keys[i]));
        EXPECT_EQ(cell.picture.width(), 10 + i) << "the grid shows the record's own picture";
    }
    EXPECT_EQ(db.GetRecordCount(), keys.size());
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

// The limit is inclusive: a file of kBlobSizeLimit bytes is stored, and one byte more fails the
// insert and leaves no row. The empty file marks the lower end.
TEST_F(RecordsTest, ImageSizeLimitAndEmptyFile)
{
    struct Case
    {
        const char *name;
        qint64 size;
        bool stored;
        // Null where nothing is stored; it is read only when the row went in.
        const char *storedType;
    };
    const QList<Case> cases = {
        {"exactly the limit", SQLiteWrapper::kBlobSizeLimit, true, "blob"},
        {"one byte over the limit", SQLiteWrapper::kBlobSizeLimit + 1, false, nullptr},
        {"an empty file is an empty BLOB, not NULL", 0, true, "blob"},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SQLiteWrapper db;
        // The wrapper opens the file only in openCardTable, so removing it here gives each case a
        // new database with no rows.
        QFile::remove(dbPath());
        openCardTable(db, kFields);
        const QString path = makeFile(m_folder.file(QStringLiteral("image%1.bin").arg(++index)), c.size);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(insertRows(db, {{QStringLiteral("1")}, {}, {}, {}, {path}}), c.stored);
        if (c.stored) {
            // For the empty file this gives "blob 0". Had the cell been NULL, the whole
            // concatenation would be NULL and not match.
            EXPECT_EQ(column(db, QStringLiteral("SELECT typeof(Photo) || ' ' || length(Photo) FROM T")),
                      QStringList{QStringLiteral("%1 %2").arg(QLatin1String(c.storedType)).arg(c.size)});
        } else {
            EXPECT_EQ(db.GetRecordCount(), 0);
            EXPECT_EQ(logCount(QStringLiteral("[BindBlobFile] BLOB FILE TOO LARGE = %1").arg(c.size)), 1);
        }
        // Removed at once, so the files at the size limit do not pile up over the cases.
        QFile::remove(path);
    }
}

// Rows are written one after another. The first has an empty path, which counts as no image, and
// is stored; the second names a file that is not there and ends the insert with false, leaving one
// record.
TEST_F(RecordsTest, MissingImageFileFailsTheInsert)
{
    SQLiteWrapper db;
    openCardTable(db, kFields);
    EXPECT_FALSE(insertRows(db, {{QStringLiteral("1"), QStringLiteral("2")}, {}, {},
                                 {}, {QString(), m_folder.file(QStringLiteral("missing.png"))}}));
    EXPECT_EQ(db.GetRecordCount(), 1) << "rows before the failing one stay; imports wrap it in a transaction";
}

TEST_F(RecordsTest, TraceLinesAndKeptJournal)
{
    SQLiteWrapper db;
    openCardTable(db, kFields);
    ASSERT_TRUE(db.InitRecordBuffer());
    // Works on the record buffer directly, as insertRows does not pass the trace number. Only
    // positions 0 and 3, the key and Name, get a value; the other columns are left for
    // InsertRecord to fill.
    db.editRecordBuffer([](QList<RecordColumn> &buffer) {
        buffer[0].values = QStringList{QStringLiteral("1")};
        buffer[3].values = QStringList{QStringLiteral("\u00C9mile")};
    });
    // The 77 comes back as Trace=77 in the prefix, which ties the lines to this one call.
    ASSERT_TRUE(db.InsertRecord(77));
    // The lines follow one row through the insert. The table has 5 columns, and a bindIndex is the
    // columnIndex plus one because SQLite numbers parameters from 1. valueLength counts UTF-16
    // units: the name is 5 long although its first letter takes two bytes in UTF-8.
    const QString prefix = QStringLiteral("[SQLiteWrapper::InsertRecord] [AddCard][AddAndClose][Trace=77] ");
    for (const QString &line : {QStringLiteral("WAIT DB MUTEX :: sqliteColumnCount=5, table=T"), QStringLiteral("DB MUTEX ACQUIRED"),
                                QStringLiteral("COLUMN NORMALIZED WITH EMPTY VALUE :: columnIndex=1, column=PRTMARK"),
                                QStringLiteral("PRAGMA RESULTS :: synchronous=0, journal=0, tempStore=0, cache=0, locking=0"),
                                QStringLiteral("BIND TEXT :: recordIndex=0, columnIndex=3, bindIndex=4, column=Name, declaredType=TEXT, "
                                               "valueLength=5, hasNonAscii=1, result=0"),
                                QStringLiteral("BIND EMPTY BLOB :: recordIndex=0, columnIndex=4, bindIndex=5, column=Photo, result=0"),
                                QStringLiteral("END :: result=1, finalizeResult=0")}) {
        SCOPED_TRACE(qPrintable(line));
        EXPECT_EQ(logCount(prefix + line), 1) << qPrintable(log());
    }
    // The bulk-write settings keep the rollback journal.
    EXPECT_EQ(column(db, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});
    // Shows what the journal is kept for: with journalling off SQLite could not undo the second
    // insert, and the count would not return to 1.
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("2")}, {}, {}, {QStringLiteral("rolled back")}}));
    ASSERT_TRUE(db.RollBack());
    EXPECT_EQ(db.GetRecordCount(), 1);
}

// Statements of the connection that are still prepared, by their SQL.
QStringList keptStatements(SQLiteWrapper &db)
{
    QStringList texts;
    // Starting from null gives the connection's first statement, and each call the one after it. A
    // statement is listed until it is finalized, so idle ones that were only reset are found too.
    for (sqlite3_stmt *s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        texts.append(QString::fromUtf8(sqlite3_sql(s)));
    return texts;
}

// Callback for sqlite3_trace_v2. For SQLITE_TRACE_STMT the last argument is the statement's SQL
// text, and context is the pointer given at registration, here the test's counter. SQLite asks for
// a return value of 0.
int countPragmas(unsigned, void *context, void *, void *sql)
{
    if (QByteArray(static_cast<const char *>(sql)).startsWith("PRAGMA"))
        ++*static_cast<int *>(context);
    return 0;
}

// The per-row writes keep their statement and the connection's settings between calls,
// and a kept statement never outlives its connection or the columns it names.
TEST_F(RecordsTest, KeptStatementsFollowTheConnectionAndItsColumns)
{
    SQLiteWrapper db;
    openCardTable(db, kFields);
    int pragmas = 0;
    // Registered after openCardTable, so statements run while opening are not counted.
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, countPragmas, &pragmas);
    for (int row = 1; row <= 3; ++row)
        ASSERT_TRUE(insertRows(db, {{QString::number(row)}, {}, {}, {QStringLiteral("n%1").arg(row)}}));
    ASSERT_TRUE(db.EditTextForIdx(QStringLiteral("Name"), 2, QStringLiteral("edited")));
    ASSERT_TRUE(db.EditTextForIdx(QStringLiteral("Name"), 3, QStringLiteral("again")));
    // Five settings (synchronous, journal, temporary store, cache, locking) for three inserts and
    // two edits. Set on each insert, they would come to 15.
    EXPECT_EQ(pragmas, 5) << "the bulk-write settings run once per connection";
    // One INSERT and one UPDATE of Name. The edits of rows 2 and 3 share a statement because the
    // key and the text are bound and not part of the SQL.
    EXPECT_EQ(keptStatements(db).size(), 2) << qPrintable(keptStatements(db).join(u'\n'));

    // A column added (as an import or Manage Database does) drops the kept statements;
    // the next insert names the new column.
    ASSERT_TRUE(db.AddColumn(QStringLiteral("Dept"), QStringLiteral("TEXT")));
    EXPECT_TRUE(keptStatements(db).isEmpty());
    // Six lists now: Dept was added at the end, so its value comes after the empty list for Photo.
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("4")}, {}, {}, {QStringLiteral("n4")}, {}, {QStringLiteral("Sales")}}));
    // The column goes by plain SQL and not by a method made for it, and the next insert must
    // notice all the same. Without Name, Dept moves from position 5 to 4, so the insert below
    // passes five lists.
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("ALTER TABLE T DROP COLUMN Name;")));
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("5")}, {}, {}, {}, {QStringLiteral("Finance")}}));
    // Rows 1 to 3 are older than Dept and hold NULL there. ifnull() shows that as '-', since a
    // NULL would swallow the whole concatenated text.
    EXPECT_EQ(column(db, QStringLiteral("SELECT INDEX_ || ':' || ifnull(Dept, '-') FROM T ORDER BY INDEX_")),
              (QStringList{QStringLiteral("1:-"), QStringLiteral("2:-"), QStringLiteral("3:-"), QStringLiteral("4:Sales"),
                           QStringLiteral("5:Finance")}));

    // The connection closes although statements were kept; a reopened one makes its
    // settings again.
    ASSERT_TRUE(db.Close());
    EXPECT_TRUE(m_prompt.keys().isEmpty());
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("6")}, {}, {}, {}, {QStringLiteral("Design")}}));
    // cache_size belongs to the connection and is not saved in the file. Reading 10000 after the
    // reopening therefore means that the settings ran again.
    EXPECT_EQ(column(db, QStringLiteral("PRAGMA cache_size")), QStringList{QStringLiteral("10000")});
    EXPECT_EQ(db.GetRecordCount(), 6);
    // The kept edit statement went with the old connection, so this one has to be prepared anew.
    EXPECT_TRUE(db.EditTextForIdx(QStringLiteral("Dept"), 6, QStringLiteral("Legal")));
    EXPECT_EQ(column(db, QStringLiteral("SELECT Dept FROM T WHERE INDEX_ = 6")), QStringList{QStringLiteral("Legal")});
}

// A quote in a value must end neither the edit's SQL nor the condition's. The condition hands over
// its values beside its SQL, so the name is bound and the search finds the row by the same text
// that was stored.
TEST_F(RecordsTest, EditTextStoresQuotes)
{
    SQLiteWrapper db;
    openCardTable(db, kFields);
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1")}, {}, {}, {QStringLiteral("x")}}));
    EXPECT_TRUE(db.EditDataForIdx(QStringLiteral("Name"), 10, 1, QStringLiteral("O'Brien")));
    SqlCondition byName;
    byName.add(QStringLiteral("Name"), SqlOperator::Equal, QStringLiteral("O'Brien"));
    QString found;
    EXPECT_TRUE(db.PrepareQueryGeString(QStringLiteral("SELECT INDEX_ FROM T WHERE ") + byName.sql(), found, byName.values()));
    EXPECT_EQ(found, QStringLiteral("1"));
    EXPECT_FALSE(db.EditTextForIdx(QStringLiteral("NoSuchColumn"), 1, QStringLiteral("v")));
    // The list is compared whole: the unknown column gave the one report, and the calls before it
    // gave none.
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
}

// Whether a print result has a record to mark: the empty table, a table with records
// and a table that is gone (the answer is no, with the failure told as for any query).
TEST_F(RecordsTest, HasRecordsAnswersForTheCurrentTable)
{
    SQLiteWrapper db;
    openCardTable(db, kFields);
    EXPECT_FALSE(db.HasRecords());
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("7"), QStringLiteral("9")}, {}, {}, {QStringLiteral("a"), QStringLiteral("b")}}));
    EXPECT_TRUE(db.HasRecords());
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("DELETE FROM T;")));
    EXPECT_FALSE(db.HasRecords());
    // Checked before the table is dropped, because the question put to a missing table is reported
    // as a failure.
    EXPECT_TRUE(m_prompt.keys().isEmpty());
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("DROP TABLE T;")));
    EXPECT_FALSE(db.HasRecords());
}

TEST_F(RecordsTest, BlobRoundTrip)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, kFields);
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1"), QStringLiteral("2")}, {}, {}, {QStringLiteral("a"), QStringLiteral("b")}}));
    const QByteArray png = pngBytes(160, 120);
    const QString source = m_folder.write(QStringLiteral("in.png"), png);

    // The picture goes to the second of two records, so an edit that ignored the key would not
    // pass for a right one.
    ASSERT_TRUE(db.EditDataForIdx(QStringLiteral("Photo"), 11, 2, source));
    EXPECT_TRUE(m_tempDeletes.contains(source));
    // The edit changes the row in place; an edit that inserted would raise the count to 3.
    EXPECT_EQ(db.GetRecordCount(), 2);

    const QString target = m_folder.file(QStringLiteral("out.png"));
    qint64 bytes = 0;
    ASSERT_TRUE(db.SaveBlobDataInTable(target, QStringLiteral("Photo"), 2, &bytes));
    EXPECT_EQ(bytes, png.size());
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), png) << "the bytes come back unchanged";

    CellPictureRecorder cell;
    EXPECT_TRUE(db.LoadBlobData(cell, QStringLiteral("Photo"), 2));
    // The 160 x 120 picture is brought to a height of 80: 160 x 80 / 120 is 106.67, and the
    // fraction is dropped.
    EXPECT_EQ(cell.picture.height(), 80);
    EXPECT_EQ(cell.picture.width(), 106) << "the grid thumbnail's width is width x 80 / height, truncated";
    EXPECT_EQ(cell.alignment, 4);
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

// A temporary picture in the open project's ImageTmp is never written through a link
// planted as ImageTmp or as the file: the write fails and the target keeps its bytes.
TEST_F(RecordsTest, TemporaryPicturesAreNotWrittenThroughLinks)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, kFields);
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1")}, {}, {}, {QStringLiteral("a")}}));
    ASSERT_TRUE(db.EditDataForIdx(QStringLiteral("Photo"), 11, 1, m_folder.write(QStringLiteral("in.png"), pngBytes(8, 8))));
    // Two ways to the same file. With ImageTmp itself a link, ImageTmp/tempImg_1.png leads into
    // the other folder; with only the file a link, the folder is real and the last step leads out.
    for (const char *link : {"ImageTmp", "ImageTmp/tempImg_1.png"}) {
        SCOPED_TRACE(link);
        TempFolder project;
        TempFolder elsewhere;
        // Named like the picture to be saved, so a write that followed the folder link would land
        // on exactly this file.
        const QString victim = elsewhere.write(QStringLiteral("tempImg_1.png"), "victim");
        const bool folderLink = QByteArray(link) == "ImageTmp";
        if (!folderLink) {
            // A link can only be made inside a folder that exists, so the second case needs a real
            // ImageTmp first.
            ASSERT_TRUE(QDir().mkpath(project.file(QStringLiteral("ImageTmp"))));
        }
        ASSERT_TRUE(QFile::link(folderLink ? elsewhere.path() : victim, project.file(QString::fromLatin1(link))));
        FakeProjectPaths paths(project.path());
        EXPECT_FALSE(db.SaveBlobDataInTable(project.file(QStringLiteral("ImageTmp/tempImg_1.png")),
                                            QStringLiteral("Photo"), 1));
        QFile kept(victim);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("victim"));
        // Hidden files are counted too, so a partly written or temporary file left beside the
        // victim would show as a second entry.
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    // A real ImageTmp folder takes the picture.
    TempFolder project;
    FakeProjectPaths paths(project.path());
    // The same call with no link in the way succeeds, which shows that the refusals above came
    // from the links and not from the cell or the path.
    EXPECT_TRUE(db.SaveBlobDataInTable(project.file(QStringLiteral("ImageTmp/tempImg_1.png")), QStringLiteral("Photo"), 1));
}

// Two kinds of nothing are told apart by the byte count: 0 for a record whose cell is empty, and
// -1 for a key that has no record. Both give false, no file and a cleared picture.
TEST_F(RecordsTest, BlobCellsWithoutAPicture)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, kFields);
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1")}, {}, {}, {QStringLiteral("a")}}));
    const QString target = m_folder.file(QStringLiteral("out.png"));

    struct Case
    {
        const char *name;
        int index;
        qint64 bytes;
        int logLines;
    };
    const QList<Case> cases = {
        {"record without an image", 1, 0, 0},
        {"record that does not exist", 9, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value that neither case expects, so a call that left it untouched would be
        // noticed.
        qint64 bytes = 1234;
        EXPECT_FALSE(db.SaveBlobDataInTable(target, QStringLiteral("Photo"), c.index, &bytes));
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_FALSE(QFile::exists(target)) << "no file is left behind";
        CellPictureRecorder cell;
        EXPECT_FALSE(db.LoadBlobData(cell, QStringLiteral("Photo"), c.index));
        EXPECT_TRUE(cell.picture.isNull()) << "the old picture is cleared";
        EXPECT_EQ(cell.alignment, 4);
    }
    // Counted after both cases: the missing record logs once and the empty cell not at all. 101 is
    // SQLITE_DONE, meaning the query ended without giving a row.
    EXPECT_EQ(logCount(QStringLiteral("DB SaveBlobDataInTable Fail... error = 101 :: ")), 1) << qPrintable(log());
    EXPECT_TRUE(m_prompt.keys().isEmpty());

    // A record that does not exist gets no new row from an image edit.
    const QString source = m_folder.write(QStringLiteral("in.png"), pngBytes(8, 8));
    // An UPDATE that matches no row is no error to SQLite, so the edit answers true. True thus
    // does not tell a caller that a record was changed.
    EXPECT_TRUE(db.EditDataForIdx(QStringLiteral("Photo"), 11, 9, source));
    EXPECT_EQ(db.GetRecordCount(), 1);
}

} // namespace

namespace {

// The cells of a row read one by one give what the whole row's texts give, and a NULL
// is told apart from an empty text.
TEST_F(RecordsTest, CellsReadOneByOneMatchTheRowsTexts)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(QStringLiteral("cells.db")), QStringLiteral("t")));
    // One cell for each kind of value: whole numbers including the lowest 64-bit one, a fraction,
    // a text beyond ASCII, an empty text, NULL and two BLOBs. The bytes 68 69 read as text are
    // "hi". No table is needed.
    const QString sql = QStringLiteral("SELECT 42, -9223372036854775808, 2.5, 'Åsa', '', NULL, x'6869', x'';");
    QStringList texts;
    ASSERT_TRUE(db.SelectTextRows(sql, {}, [&](const QStringList &row) { texts = row; }));
    const QStringList expected{QStringLiteral("42"), QStringLiteral("-9223372036854775808"), QStringLiteral("2.5"),
                               QStringLiteral("Åsa"), QString(), QString(), QStringLiteral("hi"), QString()};
    EXPECT_EQ(texts, expected);
    // The checks sit inside the callback and would pass unseen if it never ran, so the rows are
    // counted. An ASSERT in there leaves only the callback, not the test.
    int rows = 0;
    ASSERT_TRUE(db.SelectCells(sql, {}, [&](const SqlRowCells &cells) {
        ++rows;
        ASSERT_EQ(cells.count(), int(expected.size()));
        for (int c = 0; c < cells.count(); ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(cells.text(c), expected[c]);
            // A null and an empty QString compare equal, so the text check cannot tell column 4
            // from column 5. Only isNull() can, and it must stay false for the empty text and the
            // empty BLOB.
            EXPECT_EQ(cells.isNull(c), c == 5);
        }
        EXPECT_EQ(cells.toInt64(1), std::numeric_limits<qint64>::min());
    }));
    EXPECT_EQ(rows, 1);
    QString error;
    // A failed query answers false and fills in the error text when the caller asks for it.
    EXPECT_FALSE(db.SelectCells(QStringLiteral("SELECT nothing FROM nowhere;"), {}, [](const SqlRowCells &) {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

// A run's picture writer reads on a read-only connection of its own into one buffer for
// all its pictures: each file and digest are those of the plain read, whatever the cell
// holds (a large picture, then a small one in the same buffer; a text; nothing) and
// while another thread holds the program-wide statement lock.
TEST_F(RecordsTest, PicturesReadOnAConnectionOfTheirOwnIntoOneBuffer)
{
    // Each record is read twice, first plainly for the expected result and then through
    // readOnOwnConnection, and the two are compared field by field.
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db, kFields);
    ASSERT_TRUE(insertRows(db, {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
                                {},
                                {},
                                {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}}));
    ASSERT_TRUE(db.EditDataForIdx(QStringLiteral("Photo"), 11, 1, m_folder.write(QStringLiteral("big.png"), pngBytes(400, 300))));
    ASSERT_TRUE(db.EditDataForIdx(QStringLiteral("Photo"), 11, 2, m_folder.write(QStringLiteral("small.png"), pngBytes(8, 8))));
    {
        // An edit of Photo takes a file path and stores its bytes, so a text gets into the cell
        // only past the wrapper. This connection is closed again before any picture is read.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "UPDATE T SET Photo = 'a text, not bytes' WHERE INDEX_ = 3", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    struct Plain {
        bool written = false;
        qint64 bytes = 0;
        QByteArray digest;
        QByteArray file;
    };
    // A file that is missing reads as empty, so the written flag is compared as well.
    const auto readBack = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    std::vector<Plain> plain;
    for (qint64 record = 1; record <= 4; ++record) {
        Plain p;
        const QString target = m_folder.file(QStringLiteral("plain%1.png").arg(record));
        p.written = db.SaveBlobDataInTable(target, QStringLiteral("Photo"), record, &p.bytes, &p.digest);
        p.file = readBack(target);
        plain.push_back(p);
    }
    // The third cell holds a text and is still written out as a file; only the fourth, which never
    // got a picture, gives none.
    ASSERT_TRUE(plain[0].written && plain[1].written && plain[2].written);
    EXPECT_FALSE(plain[3].written) << "an empty cell gives no picture";

    std::recursive_mutex &programWide = DbLock::mutex();
    // The mutex is recursive, so a read on this thread could take it again and prove nothing. The
    // reads therefore run on another thread while this one keeps the lock.
    programWide.lock();
    // std::launch::async is needed: a deferred task would run only inside get(), on this thread
    // and after the unlock.
    auto reading = std::async(std::launch::async, [&] {
        std::vector<Plain> own;
        // Shared by all four reads. The 400 x 300 picture comes before the 8 x 8 one, so bytes
        // left over from the larger would show in the smaller one's file, length or digest.
        QByteArray buffer;
        const bool ran = db.readOnOwnConnection([&](SQLiteWrapper &reader) {
            for (qint64 record = 1; record <= 4; ++record) {
                Plain p;
                const QString target = m_folder.file(QStringLiteral("own%1.png").arg(record));
                p.written = reader.SaveBlobDataInTable(target, QStringLiteral("Photo"), record, &p.bytes, &p.digest, &buffer);
                p.file = readBack(target);
                own.push_back(p);
            }
        });
        // If the read-only connection could not be used, the empty list fails the size check
        // below.
        return ran ? own : std::vector<Plain>();
    });
    const bool ended = reading.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Unlocked before the ASSERT. The ASSERT may return, and the future's destructor then waits
    // for its thread; if that thread were waiting for this lock, the test would hang.
    programWide.unlock();
    ASSERT_TRUE(ended) << "the reads waited for the program-wide lock";
    const std::vector<Plain> own = reading.get();
    ASSERT_EQ(own.size(), plain.size());
    for (size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(own[i].written, plain[i].written);
        EXPECT_EQ(own[i].bytes, plain[i].bytes);
        EXPECT_EQ(own[i].digest, plain[i].digest);
        EXPECT_EQ(own[i].file, plain[i].file);
    }
    EXPECT_TRUE(m_prompt.keys().isEmpty());

    db.Close();
    // With the database closed there is nothing to read: the call must answer false without
    // running the callback.
    EXPECT_FALSE(db.readOnOwnConnection([](SQLiteWrapper &) { ADD_FAILURE() << "read run on a closed database"; }));
}
