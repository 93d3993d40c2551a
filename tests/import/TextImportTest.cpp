// The text file reader and the text import's rules and run on a real card database.

#include "ImportFixture.h"
#include "TableGrid.h"

#include "AddressSpaceLimit.h"
#include "ChildProcess.h"
#include "FakeProjectPaths.h"
#include "TempFolder.h"

#include "import/ImageFieldLookup.h"
#include "import/TextImportRun.h"
#include "import/TextRecordReader.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <limits>


#include <list>
#include <string>

using namespace Qt::StringLiterals;

namespace {

struct ReaderCase
{
    const char *name;
    QByteArray bytes;
    TextRows rows; // expected; empty with a failure
    bool fails = false;
};

QByteArray longLine()
{
    return "Name\n" + QByteArray(5000, 'x') + "\n";
}

QList<QStringList> allRows(const TextRecords &records)
{
    QList<QStringList> rows;
    for (qsizetype r = 0; r < records.rowCount(); ++r)
        rows.append(records.row(r));
    return rows;
}

} // namespace

TEST(TextRecordReader, ReadsRecordsAndCells)
{
    // "한" in code page 949 is B0 A1 .. use the bytes of "가" (B0 A1).
    const QList<ReaderCase> cases{
        {"utf8 byte-order mark dropped", "\xEF\xBB\xBFName,City\nKim,Seoul\n", {{"Name", "City"}, {"Kim", "Seoul"}}},
        {"code page 949 line among utf8", "Name\n\xEA\xB0\x80\n\xB0\xA1\n", {{"Name"}, {"\uAC00"}, {"\uAC00"}}},
        {"empty cell kept", "A,B,C\nKim,,Seoul", {{"A", "B", "C"}, {"Kim", "", "Seoul"}}},
        {"quoted comma", "A,B\n\"Kim, J\",Seoul\n", {{"A", "B"}, {"Kim, J", "Seoul"}}},
        {"doubled quote", "A\n\"say \"\"hi\"\"\"\n", {{"A"}, {"say \"hi\""}}},
        {"quoted line break", "A,B\n\"two\nlines\",x\n", {{"A", "B"}, {"two\nlines", "x"}}},
        {"CR LF, LF and CR", "A\r\n1\n2\r3\r\n", {{"A"}, {"1"}, {"2"}, {"3"}}},
        {"blanks trimmed outside quotes", " A , B \n 1 ,\" 2 \"\n", {{"A", "B"}, {"1", " 2 "}}},
        {"cells past the header's dropped", "A,B\n1,2,3,\"4,5\"\n6\n", {{"A", "B"}, {"1", "2"}, {"6"}}},
        {"quote inside a value is text", "A\nsay \"x\"\n", {{"A"}, {"say \"x\""}}},
        {"blanks before an opening quote dropped", "A,B\n  \"x y\" ,\t\"z\"\n", {{"A", "B"}, {"x y ", "z"}}},
        {"text after a closing quote joins the value", "A\n\"ab\"cd\n", {{"A"}, {"abcd"}}},
        {"a quote after other text opens nothing", "A,B\nx\"y,\"z\n", {}, true},
        {"a quote after a vertical tab is text", "A\n\v\"x\"\n", {{"A"}, {"\"x\""}}},
        {"empty lines are records of one empty cell", "A\n\n1\r\r\n", {{"A"}, {""}, {"1"}, {""}}},
        {"last line without a line end", "A,B\n1,", {{"A", "B"}, {"1", ""}}},
        {"empty file", "", {}, false},
        {"open quote at the end", "A\n\"never closed\n", {}, true},
        {"utf16 byte-order mark", QByteArray("\xFF\xFE" "A\0", 4), {}, true},
    };
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<TextRecords> read = TextRecordReader::read(c.bytes);
        if (c.fails) {
            EXPECT_FALSE(read.ok());
            EXPECT_FALSE(read.message().isEmpty());
            continue;
        }
        ASSERT_TRUE(read.ok()) << read.message().toStdString();
        EXPECT_EQ(allRows(*read), rowsOf(c.rows));
    }
    // Characters the table above cannot write: U+0000 in a value, a byte-order mark
    // in a later cell (only the file's first one is dropped).
    const Result<TextRecords> odd = TextRecordReader::read(QByteArray("A,B\nx\0y,\xEF\xBB\xBFz\n", 13));
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(allRows(*odd), (QList<QStringList>{{u"A"_s, u"B"_s}, {u"x"_s + QChar(0) + u"y"_s, u"\uFEFFz"_s}}));
    // A line of 5000 bytes is one record, not split into pieces.
    const Result<TextRecords> longOne = TextRecordReader::read(longLine());
    ASSERT_TRUE(longOne.ok());
    ASSERT_EQ(longOne->rowCount(), 2);
    EXPECT_EQ(longOne->cell(1, 0).size(), 5000);
}

namespace {

// A line of `fields` fields, the first of them named, the others "x".
QByteArray fieldsLine(qint64 fields, const QByteArray &first = "x")
{
    QByteArray line = first;
    line.reserve(fields * 2);
    for (qint64 f = 1; f < fields; ++f)
        line += ",x";
    return line;
}

} // namespace

// The header's fields are all counted, but a header wider than an import takes is never
// kept whole and ends the reading: what a wide line costs stays bounded.
TEST(TextRecordReader, HeaderFieldsAreCountedAndAWideHeaderIsNotKept)
{
    constexpr int kMost = TextRecordReader::kMaxHeaderFields;
    const struct
    {
        const char *name;
        QByteArray bytes;
        qint64 fields;
        int cellsKept;
        int rows;
    } cases[] = {
        {"the widest header taken", fieldsLine(kMost) + "\n" + fieldsLine(kMost + 3) + "\n", kMost, kMost, 2},
        {"one field more", fieldsLine(kMost + 1) + "\n1\n", kMost + 1, kMost, 1},
        {"a quoted comma is no field", fieldsLine(kMost, "\"a,b\"") + "\n", kMost, kMost, 1},
        {"a wide header without a line end", fieldsLine(kMost + 10), kMost + 10, kMost, 1},
        {"ten million fields on one line", fieldsLine(10'000'000) + "\n1\n", 10'000'000, kMost, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<TextRecords> read = TextRecordReader::read(c.bytes);
        ASSERT_TRUE(read.ok()) << read.message().toStdString();
        EXPECT_EQ(read->headerFields, c.fields);
        EXPECT_EQ(read->headerTooWide(), c.fields > kMost);
        EXPECT_EQ(read->headerCells(), c.cellsKept);
        ASSERT_EQ(read->rowCount(), c.rows);
        EXPECT_EQ(read->cellCount(c.rows - 1), c.cellsKept) << "a later line keeps the header's cells";
    }
}

TEST(TextRecordReader, UnreadableFileIsAFailure)
{
    const Result<TextRecords> read = TextRecordReader::readFile(QStringLiteral("/nonexistent/folder/records.csv"));
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(read.message().isEmpty());
}

// A file is read in blocks: what spans two blocks (a line end of CR LF, a doubled quote,
// a closing quote before a comma, a byte-order mark of a file shorter than it) reads as
// the same bytes read at once.
TEST(TextRecordReader, AFileReadInBlocksReadsAsItsBytes)
{
    constexpr qsizetype kBlock = TextRecordReader::kReadBlockBytes;
    // Lines that fill the file up to `at` bytes before the first block's end, then the
    // tail: its byte at - 1 is the block's last.
    const auto across = [](qsizetype at, const QByteArray &tail) {
        QByteArray bytes = "Name,City\n";
        while (bytes.size() < kBlock - at - 40)
            bytes += "Kim,Seoul\n";
        bytes += QByteArray(kBlock - at - bytes.size() - 1, 'x') + ",";
        return bytes + tail;
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"CR LF across the blocks", across(2, "y\r\nLee,Busan\r\n")},
        {"a doubled quote across the blocks", across(3, "\"a\"\"b\"\nLee,Busan\n")},
        {"a closing quote at the block's end", across(4, "\"ab\",\nLee,Busan\n")},
        {"a quoted line break across the blocks", across(3, "\"a\nb\"\nLee,Busan")},
        {"CR alone at the block's end", across(1, "\rLee,Busan\r")},
        {"a short file with its byte-order mark", "\xEF\xBB"},
        {"only a byte-order mark", "\xEF\xBB\xBF"},
    };
    TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.write(QStringLiteral("records.csv"), c.bytes);
        const Result<TextRecords> whole = TextRecordReader::read(c.bytes);
        const Result<TextRecords> inBlocks = TextRecordReader::readFile(path);
        ASSERT_TRUE(whole.ok()) << whole.message().toStdString();
        ASSERT_TRUE(inBlocks.ok()) << inBlocks.message().toStdString();
        EXPECT_EQ(allRows(*inBlocks), allRows(*whole));
    }
    // The rows that straddle: the value across the blocks whole, the next line its own.
    const Result<TextRecords> quoted = TextRecordReader::readFile(
        folder.write(QStringLiteral("quoted.csv"), across(3, "\"a\"\"b\"\nLee,Busan\n")));
    ASSERT_TRUE(quoted.ok());
    ASSERT_GE(quoted->rowCount(), 2);
    EXPECT_EQ(quoted->cell(quoted->rowCount() - 2, 1), u"a\"b"_s);
    EXPECT_EQ(quoted->row(quoted->rowCount() - 1), (QStringList{u"Lee"_s, u"Busan"_s}));
}

// A record longer than any card's values (a file of one endless line) is refused with
// the reason, read or not from a file; a wide header of short fields is still only
// counted, however long its line.
TEST(TextRecordReader, ARecordLongerThanAnyCardsValuesIsRefused)
{
    const qsizetype most = TextRecordReader::kMaxRecordBytes;
    TempFolder folder;
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"one value of the most kept", "A\n" + QByteArray(most, 'x') + "\n", false},
        {"one value a byte longer", "A\n" + QByteArray(most + 1, 'x') + "\n", true},
        {"a header line of one endless value", QByteArray(most + 4096, 'x'), true},
        {"a quoted value without end", "A\n\"" + QByteArray(most + 10, 'x'), true},
        {"a wide header of short fields", fieldsLine(most / 2 + 10) + "\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<TextRecords> whole = TextRecordReader::read(c.bytes);
        const Result<TextRecords> file = TextRecordReader::readFile(folder.write(QStringLiteral("long.csv"), c.bytes));
        for (const Result<TextRecords> *read : {&whole, &file}) {
            EXPECT_EQ(read->ok(), !c.refused) << read->message().toStdString();
            if (c.refused)
                EXPECT_TRUE(read->message().contains(u"16 MB"_s)) << read->message().toStdString();
        }
    }
}

// A file of more records than one import takes is read to its end, the lines past the
// most counted and never kept: what such a file costs stays small, whatever its shape,
// and the count tells the operator how much to split off.
TEST(TextRecordReader, RecordsPastTheMostAreCountedNotKept)
{
    constexpr qint64 kMost = TextRecordReader::kMaxRecords;
    const struct
    {
        const char *name;
        QByteArray bytes;
        qint64 records;
    } cases[] = {
        {"the most records", "A\n" + QByteArray("x\n").repeated(kMost), kMost},
        {"one record more", "A\n" + QByteArray("x\n").repeated(kMost + 1), kMost + 1},
        {"empty lines are records too", "A\n" + QByteArray("\n").repeated(kMost + 1), kMost + 1},
        {"a quoted line break ends no record", "A\n" + QByteArray("\"x\ny\"\n").repeated(kMost), kMost},
        {"a last line without its end", "A\n" + QByteArray("x\r\n").repeated(kMost) + "x", kMost + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<TextRecords> read = TextRecordReader::read(c.bytes);
        ASSERT_TRUE(read.ok()) << read.message().toStdString();
        EXPECT_EQ(read->records, c.records);
        EXPECT_EQ(read->tooManyRecords(), c.records > kMost);
        ASSERT_EQ(read->rowCount(), std::min(c.records, kMost) + 1) << "rows kept";
        EXPECT_EQ(read->row(0), QStringList{u"A"_s});
        EXPECT_EQ(read->cellCount(kMost), 1);
    }
}

// Sources of many short lines under an address-space limit, as on an office PC with
// little memory: each line kept as a list of its own took 59 to 86 times the file and
// ended in a bare allocation failure. They are refused with their number of records,
// read in a few dozen MB.
TEST(TextRecordReader, ManyShortLinesUnderAnAddressSpaceLimitAreRefusedWithTheirCount)
{
    TempFolder folder;
    const struct
    {
        const char *name;
        QByteArray line;
        qint64 lines;
    } cases[] = {
        {"ten million one-letter lines", "x\n", 10'485'761},
        {"50 MB of empty lines", "\n", 50LL << 20},
    };
    QStringList paths;
    for (const auto &c : cases) {
        paths.append(folder.path() + u"/%1.csv"_s.arg(paths.size()));
        QFile file(paths.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block = c.line.repeated(1 << 20);
        for (qint64 written = 0; written < c.lines; written += 1 << 20) {
            const qint64 lines = std::min<qint64>(1 << 20, c.lines - written);
            ASSERT_EQ(file.write(block.constData(), lines * c.line.size()), lines * c.line.size());
        }
    }
    ChildProcess::expectPasses([&] {
        ASSERT_TRUE(AddressSpaceLimit::allowMore(192 << 20));
        for (qsizetype i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const Result<TextRecords> read = TextRecordReader::readFile(paths[i]);
            ASSERT_TRUE(read.ok()) << read.message().toStdString();
            EXPECT_TRUE(read->tooManyRecords());
            EXPECT_EQ(read->records, cases[i].lines - 1);
        }
    });
}

TEST(TextImportRules, ConcatFormulaAndKindCheck)
{
    EXPECT_EQ(TextImport::ConcatColumns(QStringLiteral("=CON(First, Last)")),
              (QStringList{QStringLiteral("First"), QStringLiteral("Last")}));
    const TableGrid source(TextRows{{"", "Name", "Photo", "Blank", "Face_CONFIG"},
                            {"1", "Kim", "a.jpg", "", "x"},
                            {"2", "Lee", "b.jpg", "y", "y"}});
    struct KindCase
    {
        const char *name;
        const char *kind;
        const char *column;
        TextImport::KindCheck expected;
    };
    using TextImport::KindCheck;
    const QList<KindCase> cases{
        {"text column to text field", "String", "Name", KindCheck::Fits},
        {"picture name column to text field", "String", "Photo", KindCheck::WrongKind},
        {"picture name column to image field", "Image", "Photo", KindCheck::Fits},
        {"text column to image field", "Image", "Name", KindCheck::WrongKind},
        {"empty first cell fits any kind", "Image", "Blank", KindCheck::Fits},
        {"column with a _CONFIG companion to a text field", "String", "Face", KindCheck::WrongKind},
        {"unknown column to an image field", "Image", "Face", KindCheck::Fits},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextImport::CheckSourceKind(source, QString::fromUtf8(c.kind), QString::fromUtf8(c.column)), c.expected);
    }
    EXPECT_EQ(TextImport::CheckSourceKind(TableGrid(TextRows{{"", "Name"}}), QStringLiteral("String"), QStringLiteral("Name")),
              KindCheck::NoDataRows);
}

class TextImportRunTest : public ImportTest
{
protected:
    // Imports the source grid rows with the matching (field, type, match) rows.
    // existing: records put into the card table first, as (INDEX_, Name).
    bool importRows(const TextRows &source, const TextRows &matches, std::vector<int> rows,
                    QString *refused = nullptr, const QList<std::pair<qint64, QString>> &existing = {})
    {
        QList<QStringList> matchRows{texts({"", "DB Fields", "Type", "Matched Fields", "Text Fields"})};
        for (const QStringList &m : rowsOf(matches))
            matchRows.append(QStringList{QString()} + m);
        m_match = std::make_unique<TableGrid>(matchRows);
        m_source = std::make_unique<TableGrid>(rowsOf(source));
        ImportSnapshot snapshot(m_match.get(), m_source.get());
        EXPECT_TRUE(snapshot.CaptureImportSnapshot());
        ImageFieldLookup images(m_folder.path());
        QDir().mkpath(m_folder.file(QStringLiteral("ImageTmp")));
        images.setResizerForTests([this](const QString &path) {
            const QString copy = m_folder.file(QStringLiteral("ImageTmp/resizeImg_copy.png"));
            QFile::remove(copy);
            return QFile::copy(path, copy) ? copy : QString();
        });
        TextImportRun run(snapshot, m_source->columnCount(), m_state, m_errors, images);
        if (!run.buildMapping(refused))
            return false;
        SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
        openCardTable(db);
        for (const auto &[key, name] : existing)
            EXPECT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T (INDEX_, Name) VALUES (?, ?);"), {key, name}));
        return run.run(db, rows);
    }

    ImportRunState m_state;
    ImportErrorLog m_errors;
    std::unique_ptr<TableGrid> m_match;
    std::unique_ptr<TableGrid> m_source;
};

TEST_F(TextImportRunTest, ConcatenationAndEmptyRows)
{
    FakeProjectPaths project(m_folder.path());
    const TextRows source{{"", "First", "Last"},
                                    {"1", "John", "Smith"},
                                    {"2", "", ""},
                                    {"3", "", "Smith"}};
    ASSERT_TRUE(importRows(source, {{"Name", "String", "=CON(First,Last)"}}, {1, 2, 3}));
    // The all-empty row uses no number; an empty first part leaves no leading blank.
    EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ || ':' || Name FROM T ORDER BY INDEX_")),
              (QStringList{QStringLiteral("1:John Smith"), QStringLiteral("2:Smith")}));
}

TEST_F(TextImportRunTest, SelectionChoosesTheRows)
{
    FakeProjectPaths project(m_folder.path());
    const TextRows source{{"", "Name"}, {"1", "Kim"}, {"2", ""}, {"3", "Lee"}, {"4", "Park"}};
    struct Case
    {
        const char *name;
        std::vector<int> rows;
        QStringList written;
    };
    const Case cases[] = {
        {"chosen rows only", {1, 4}, {QStringLiteral("1:Kim"), QStringLiteral("2:Park")}},
        {"no list takes every row", {}, {QStringLiteral("1:Kim"), QStringLiteral("2:Lee"), QStringLiteral("3:Park")}},
        {"only an empty row writes nothing", {2}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath());
        ASSERT_TRUE(importRows(source, {{"Name", "String", "Name"}}, c.rows));
        EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ || ':' || Name FROM T ORDER BY INDEX_")), c.written);
    }
}

// A text import into a table whose keys pass 32 bits adds its records after the largest
// key and keeps every record that was there (a largest key of 2^31 read as negative
// numbered the import from 1 again and wrote over records 1 to 3); at the highest key
// the import is refused with a message and writes nothing.
TEST_F(TextImportRunTest, ImportKeepsEveryRecordOfATableWithLargeKeys)
{
    FakeProjectPaths project(m_folder.path());
    const TextRows source{{"", "Name"}, {"1", "Kim"}, {"2", "Lee"}};
    const QList<std::pair<qint64, QString>> people = {
        {1, QStringLiteral("Ann")}, {2, QStringLiteral("Ben")}, {3, QStringLiteral("Cal")}};
    struct Case
    {
        const char *name;
        qint64 largest;
        bool imported;
        QStringList added;
    };
    const Case cases[] = {
        {"largest key 2^31", qint64(1) << 31, true, {QStringLiteral("2147483649:Kim"), QStringLiteral("2147483650:Lee")}},
        {"largest key 2^32 + 5", (qint64(1) << 32) + 5, true,
         {QStringLiteral("4294967302:Kim"), QStringLiteral("4294967303:Lee")}},
        {"largest key 2^63 - 1", std::numeric_limits<qint64>::max(), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbPath());
        m_prompt.clear();
        EXPECT_EQ(importRows(source, {{"Name", "String", "Name"}}, {1, 2}, nullptr,
                             people + QList<std::pair<qint64, QString>>{{c.largest, QStringLiteral("Dee")}}),
                  c.imported);
        EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ || ':' || Name FROM T WHERE Name NOT IN ('Kim', 'Lee') ORDER BY INDEX_")),
                  (QStringList{QStringLiteral("1:Ann"), QStringLiteral("2:Ben"), QStringLiteral("3:Cal"),
                               QStringLiteral("%1:Dee").arg(c.largest)}));
        EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ || ':' || Name FROM T WHERE Name IN ('Kim', 'Lee') ORDER BY INDEX_")),
                  c.added);
        EXPECT_EQ(m_prompt.keys(), c.imported ? QStringList() : QStringList{QStringLiteral("CARD_KEYS_EXHAUSTED")});
    }
}

TEST_F(TextImportRunTest, PictureNamesBecomeStoredPictures)
{
    FakeProjectPaths project(m_folder.path());
    m_folder.write(QStringLiteral("a.jpg"), "picture bytes");
    const TextRows source{{"", "Name", "Photo"}, {"1", "Kim", "a.jpg"}, {"2", "Lee", "missing.jpg"}};
    ASSERT_TRUE(importRows(source, {{"Name", "String", "Name"}, {"Photo", "Image", "Photo"}}, {1, 2}));
    EXPECT_EQ(column(QStringLiteral("SELECT Name || ':' || ifnull(length(Photo), 0) FROM T ORDER BY INDEX_")),
              (QStringList{QStringLiteral("Kim:13"), QStringLiteral("Lee:0")}));
    ASSERT_EQ(m_errors.count(), 1);
    EXPECT_EQ(m_errors.entries()[0].reason, ImportReason::ImageNotFound);
}

TEST_F(TextImportRunTest, NoValueOfOneRowReachesTheNext)
{
    // Over three batches: empty cells, quotes and a picture on a few rows only; each row
    // stores its own cells, an empty cell an empty text.
    FakeProjectPaths project(m_folder.path());
    m_folder.write(QStringLiteral("a.jpg"), "picture bytes");
    TextRows source{{"", "Id", "Name", "Photo"}};
    std::list<std::string> cells; // the rows point into these
    const auto keep = [&cells](std::string text) { return cells.emplace_back(std::move(text)).c_str(); };
    QStringList expected;
    int number = 0;
    for (int r = 1; r <= 230; ++r) {
        const std::string name = r % 3 == 0 ? std::string() : "\"Kim\", " + std::to_string(r);
        const std::string photo = r == 1 || r == 101 || r == 150 ? "a.jpg" : "";
        const bool allEmpty = r == 151;
        source.push_back({keep(std::to_string(r)), allEmpty ? "" : keep("E" + std::to_string(r)),
                          allEmpty ? "" : keep(name), allEmpty ? "" : keep(photo)});
        if (allEmpty)
            continue; // no record, no number
        expected.append(QStringLiteral("%1:%2:%3").arg(++number).arg(QString::fromStdString(name)).arg(photo.empty() ? 0 : 13));
    }
    ASSERT_TRUE(importRows(source, {{"Name", "String", "Name"}, {"Photo", "Image", "Photo"}}, {}));
    EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ || ':' || Name || ':' || length(Photo) FROM T ORDER BY INDEX_"))
                  .join(u'\n'),
              expected.join(u'\n'));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM T WHERE typeof(Name) <> 'text'")), QStringList{QStringLiteral("0")});
}

TEST_F(TextImportRunTest, WrongKindRefusesBeforeAnyRecord)
{
    const TextRows source{{"", "Name", "Photo"}, {"1", "Kim", "a.jpg"}};
    QString refused;
    EXPECT_FALSE(importRows(source, {{"Name", "String", "Photo"}}, {1}, &refused));
    EXPECT_EQ(refused, QStringLiteral("Name"));
}
