// The Excel import's worker on a real card database: the field map made from the
// matching grid (columns, concatenations, the printed mark found by name, the picture's
// settings column), the kind check that refuses a run, and the records it writes.

#include "ImportFixture.h"

#include "FakeProjectPaths.h"
#include "GridTextTable.h"
#include "PictureBytes.h"

#include "import/ExcelImport.h"
#include "import/ImageFieldLookup.h"

#include <QDir>

namespace {

using GridText = GridTextTable;

// Sixty characters, past the 49 that RowsBecomeRecords names in its message. The same constant
// names the table's column and the matching grid's row, so the two can't drift apart.
const QString kLongField = QString(60, u'L');

// Holds one good matching grid and one good sheet, with row 0 as the headers in both. A test
// changes a single cell or callback and runs the import again, so a refusal can be put down to
// that one change.
class ExcelImportTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(m_folder.file(QStringLiteral("ImageTmp"))));
        // Only ann.png is written. The sheet's second data row names missing.png, which has to
        // stay absent because RowsBecomeRecords counts on exactly one problem.
        m_folder.write(QStringLiteral("pics/ann.png"), pngBytes(8, 8));
        ASSERT_TRUE(m_db.Open(dbPath(), QString()));
        // The tests also query INDEX_ and PRTMARK, which are not in the list added here, so they
        // have to come from cardTableFixedColumns(). Photo_CONFIG is Photo's name plus the suffix,
        // and that pairing is what the settings check relies on.
        ASSERT_TRUE(m_db.CreateTable(QStringLiteral("T"),
                                     SQLiteWrapper::cardTableFixedColumns()
                                         + QList<ColumnDefinition>{{QStringLiteral("First"), QStringLiteral("TEXT")},
                                                                   {QStringLiteral("Full"), QStringLiteral("TEXT")},
                                                                   {kLongField, QStringLiteral("TEXT")},
                                                                   {QStringLiteral("Photo"), QStringLiteral("BLOB")},
                                                                   {QStringLiteral("Photo_CONFIG"), QStringLiteral("TEXT")}}));
        // No workbook is written at this path, since the cell texts come from m_source. The path
        // matters for its folder: the bare name ann.png in the sheet lies beside it.
        m_lookup.openSource(m_folder.file(QStringLiteral("pics/staff.xlsx")));
        // The matching grid as the dialog builds it: field, kind, bound source.
        m_match.cells = {
            {QString(), QStringLiteral("DB Fields"), QStringLiteral("Type"), QStringLiteral("Matched Fields")},
            {QString(), QStringLiteral("First"), QStringLiteral("String"), QStringLiteral("First")},
            {QString(), QStringLiteral("Full"), QStringLiteral("String"), QStringLiteral("=CON(First, Last)")},
            {QString(), kLongField, QStringLiteral("String"), QStringLiteral("Long")},
            {QString(), QStringLiteral("Photo"), QStringLiteral("Image"), QStringLiteral("Pic")},
            {QString(), QStringLiteral("PRTMARK"), QStringLiteral("String"), QString()},
            {QString(), QStringLiteral("PRTINFO"), QStringLiteral("LString"), QString()},
            {QString(), QStringLiteral("Photo_CONFIG"), QStringLiteral("String"), QString()},
        };
        // The second data row is the sparse one: no last name, an apostrophe before the picture's
        // name, no settings and no mark. The sheet says Pic_CONFIG while the table says
        // Photo_CONFIG, and the matching grid leaves that field unbound, so "cfg-a" can only
        // arrive by way of the Photo to Pic binding.
        m_source.cells = {
            {QString(), QStringLiteral("First"), QStringLiteral("Last"), QStringLiteral("Long"), QStringLiteral("Pic"),
             QStringLiteral("Pic_CONFIG"), QStringLiteral("PRTMARK")},
            {QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("long 1"),
             QStringLiteral("ann.png"), QStringLiteral("cfg-a"), QStringLiteral("*")},
            {QStringLiteral("2"), QStringLiteral("Bo"), QString(), QStringLiteral("long 2"),
             QStringLiteral("'missing.png"), QString(), QString()},
        };
    }

    // Takes grid rows, so 1 is the first data row below the headers. The result is
    // ImportFromExcel's own, and the counts land in m_committed.
    bool runImport(const std::vector<int> &rows)
    {
        // The snapshot is taken anew on each call, so a test has to edit m_match or m_source
        // before calling, not after.
        ImportSnapshot snapshot(&m_match, &m_source);
        snapshot.CaptureImportSnapshot();
        // The first callback reports success here; TableFieldsUnreadableFailsTheRun passes one
        // that returns false, and that alone fails the run. The last one does nothing.
        ExcelImportRun run{m_db, m_state, m_errors, m_lookup, [] { return true; }, [] {}};
        return ImportFromExcel(snapshot, m_source.columnCount(), rows, run, m_committed);
    }
    // The text goes into the SELECT unescaped, so it may be an SQL expression. Several columns are
    // joined into one with || because the result is a flat list with one text per record.
    QStringList records(const QString &columns) const
    {
        return column(QStringLiteral("SELECT %1 FROM T ORDER BY INDEX_").arg(columns));
    }

    // Members are destroyed in reverse order, so the fake project paths, declared first, outlast
    // the database and the lookup below.
    FakeProjectPaths m_project{m_folder.path()};
    SQLiteWrapper m_db{SQLiteWrapper::Role::CardDatabase};
    ImageFieldLookup m_lookup{m_folder.path()};
    ImportRunState m_state;
    ImportErrorLog m_errors;
    ImportCommitted m_committed;
    GridText m_match;
    GridText m_source;
};

TEST_F(ExcelImportTest, RowsBecomeRecords)
{
    ASSERT_TRUE(runImport({1, 2}));
    EXPECT_EQ(m_committed.records, 2);
    EXPECT_EQ(records(QStringLiteral("First || '|' || Full")),
              (QStringList{QStringLiteral("Ann|Ann Lee"), QStringLiteral("Bo|Bo")}))
        << "=CON joins with one blank; an empty piece leaves the first cell alone";
    // SQLite reads a double-quoted name that matches no column as a plain string. Were the column
    // missing, the query could return the sixty letters themselves, which the comparison with
    // "long 1" would still catch.
    EXPECT_EQ(records(QStringLiteral("\"%1\"").arg(kLongField)),
              (QStringList{QStringLiteral("long 1"), QStringLiteral("long 2")}))
        << "a field name longer than 49 characters is filled";
    // typeof tells stored picture bytes from a path stored as text. The ifnull around Photo_CONFIG
    // is needed because joining NULL with || makes the whole text NULL, and the second record
    // would lose its "0|".
    EXPECT_EQ(records(QStringLiteral("ifnull(typeof(Photo) = 'blob' AND length(Photo) > 0, 0) || '|' || ifnull(Photo_CONFIG, '')")),
              (QStringList{QStringLiteral("1|cfg-a"), QStringLiteral("0|")}))
        << "the picture's settings column travels with it";
    EXPECT_EQ(records(QStringLiteral("ifnull(PRTMARK, '')")), (QStringList{QStringLiteral("*"), QString()}))
        << "the printed mark comes from a sheet column of its name";
    ASSERT_EQ(m_errors.count(), 1) << "the missing picture is the one problem";
    // The row is the grid's row number and the field is the table's name, Photo, not the sheet's
    // header Pic. The record itself was still written, as the count of 2 above shows.
    EXPECT_EQ(m_errors.entries().front().row, 2);
    EXPECT_EQ(m_errors.entries().front().field, QStringLiteral("Photo"));
    EXPECT_EQ(m_errors.entries().front().reason, ImportReason::ImageNotFound);
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

TEST_F(ExcelImportTest, KindMismatchRefusesTheRunBeforeAnyRecord)
{
    // matchRow is a row of m_match: 1 is First, 4 is Photo and 6 is PRTINFO, the LString field.
    // The kind shows in the first data row: "ann.png" is a picture name and "Ann" is not.
    const struct
    {
        const char *what;
        int matchRow;
        QString bound;
        QStringList keys;
    } cases[] = {
        {"a text field bound to a picture column", 1, QStringLiteral("Pic"), {QStringLiteral("M0008")}},
        {"a picture field bound to a text column", 4, QStringLiteral("First"), {QStringLiteral("M0008")}},
        {"a long-text field accepts no column", 6, QStringLiteral("Long"), {QStringLiteral("M0008")}},
        {"a text field bound to a name only a _CONFIG column holds", 1, QStringLiteral("Pic"),
         {QStringLiteral("M0008")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded keys add up over calls, so without this the second case would see two M0008
        // entries instead of one.
        m_prompt.clear();
        const QString kept = m_match.cells[c.matchRow][3];
        m_match.cells[c.matchRow][3] = c.bound;
        // The description also selects the setup: only the last case contains "_CONFIG". Renaming
        // the header leaves Pic_CONFIG as the one header that begins with "Pic", so rewording that
        // description would change what is tested.
        if (QByteArray(c.what).contains("_CONFIG"))
            m_source.cells[0][4] = QStringLiteral("Picture");
        // EXPECT rather than ASSERT lets a failing case reach the lines that put the grids back,
        // so the next case starts from the good ones.
        EXPECT_FALSE(runImport({1, 2}));
        EXPECT_EQ(m_prompt.keys(), c.keys);
        EXPECT_EQ(records(QStringLiteral("count(*)")), QStringList{QStringLiteral("0")});
        m_match.cells[c.matchRow][3] = kept;
        m_source.cells[0][4] = QStringLiteral("Pic");
    }
}

TEST_F(ExcelImportTest, SourceKindRules)
{
    GridText noData;
    // A sheet with nothing but its header row has no value to judge a kind by, and it is refused
    // with M0007 rather than the M0008 of a mismatch.
    noData.cells = {m_source.cells[0]};
    EXPECT_FALSE(CheckSourceKind(noData, QStringLiteral("String"), QStringLiteral("First")));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0007")});
    m_source.cells[1][2].clear();
    EXPECT_TRUE(CheckSourceKind(m_source, QStringLiteral("Image"), QStringLiteral("Last")))
        << "an empty first value suits any field";
    // A name that no header holds passes this check, unlike "Pic" with only Pic_CONFIG present,
    // which the run above refuses.
    EXPECT_TRUE(CheckSourceKind(m_source, QStringLiteral("String"), QStringLiteral("Nowhere")));
    EXPECT_EQ(FindSourceColumn(m_source, QStringLiteral("pic")), -1) << "headers compare with case";
}

TEST_F(ExcelImportTest, TableFieldsUnreadableFailsTheRun)
{
    ImportSnapshot snapshot(&m_match, &m_source);
    snapshot.CaptureImportSnapshot();
    // The grids are the good ones that RowsBecomeRecords imports, so the first callback's false is
    // the only reason for the run to fail, and it has to do so before a record is written.
    ExcelImportRun run{m_db, m_state, m_errors, m_lookup, [] { return false; }, [] {}};
    EXPECT_FALSE(ImportFromExcel(snapshot, m_source.columnCount(), {1, 2}, run, m_committed));
    EXPECT_EQ(records(QStringLiteral("count(*)")), QStringList{QStringLiteral("0")});
}

} // namespace
