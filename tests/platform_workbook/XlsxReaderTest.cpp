#include "platform/workbook/XlsxCellCounter.h"
#include "platform/workbook/XlsxWorkbook.h"
#include "platform/workbook/ZipPackage.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QString fixture(const char *name)
{
    return TestPaths::testDataDir() + QStringLiteral("/") + QString::fromUtf8(name);
}

QByteArray readFixture(const char *name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CellCase
{
    int column;
    int row;
    CellType type;
    const char16_t *text;  // unformatted
    const char16_t *shown; // through the applied number format
};

void checkCells(const XlsxSheet &sheet, const std::vector<CellCase> &cases)
{
    for (const CellCase &expected : cases) {
        const QString place = columnLetters(expected.column) + QString::number(expected.row);
        SCOPED_TRACE(place.toStdString());
        const XlsxCell *cell = sheet.cell(expected.column, expected.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cellTypeName(cell->type()), cellTypeName(expected.type));
        EXPECT_EQ(cell->text().toStdString(), QString::fromUtf16(expected.text).toStdString());
        EXPECT_EQ(sheet.shownText(*cell).toStdString(), QString::fromUtf16(expected.shown).toStdString());
    }
}

// Written by LibreOffice Calc: shared strings, cached formula results, booleans and
// errors as such, custom number format ids.
TEST(XlsxReader, LibreOfficeWorkbookReadsValuesTypesAndFormats)
{
    Result<XlsxWorkbook> book = XlsxWorkbook::load(fixture("lo-types.xlsx"));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_TRUE(book->hasView());
    EXPECT_EQ(book->sheetTitles(), QStringList({QStringLiteral("Types"), QStringLiteral("Second")}));
    EXPECT_EQ(book->activeSheetIndex(), 1);
    EXPECT_EQ(book->activeSheet()->title(), QStringLiteral("Second"));
    ASSERT_NE(book->sheetByTitle(QStringLiteral("Types")), nullptr);
    EXPECT_EQ(book->sheetByTitle(QStringLiteral("types")), nullptr);
    const XlsxSheet &sheet = *book->sheetByIndex(0);
    checkCells(sheet, {
        {1, 1, CellType::SharedString, u"Name", u"Name"},
        {2, 2, CellType::Number, u"44927", u"44927"},
        {2, 3, CellType::Number, u"3.5", u"3.5"},
        {2, 4, CellType::Number, u"-1234.5", u"-1,234.50"},
        {2, 5, CellType::Number, u"44927", u"2023-01-01"},
        {2, 6, CellType::Number, u"45000", u"15-Mar-23"},
        {2, 7, CellType::Number, u"44927.75", u"1/1/2023 18:00"},
        {2, 8, CellType::Number, u"0.75", u"6:00 PM"},
        {2, 9, CellType::Number, u"1.5", u"36:00:00"},
        {2, 10, CellType::Number, u"0.256", u"26%"},
        {2, 11, CellType::Boolean, u"TRUE", u"TRUE"},
        {2, 12, CellType::Boolean, u"FALSE", u"FALSE"},
        {2, 13, CellType::Error, u"#DIV/0!", u"#DIV/0!"},
        {2, 14, CellType::Number, u"7", u"7"},
        {2, 15, CellType::FormulaString, u"Name!", u"Name!"},
        {2, 16, CellType::Number, u"45000", u"Wednesday, March 15, 2023"},
        {2, 17, CellType::SharedString, u"\u00C4 \u00F6 \u65E5\u672C\u8A9E", u"\u00C4 \u00F6 \u65E5\u672C\u8A9E"},
        {2, 18, CellType::SharedString, u"  padded", u"  padded"},
        {6, 2, CellType::Empty, u"", u""},
    });
    EXPECT_TRUE(sheet.cell(2, 14)->hasFormula());
    EXPECT_FALSE(sheet.cell(2, 3)->hasFormula());
    // F2 exists only for its format: it has one but counts for no range.
    EXPECT_TRUE(sheet.cell(6, 2)->hasFormat());
    EXPECT_EQ(sheet.numberFormat(*sheet.cell(6, 2)).code, QStringLiteral("0.00"));
    EXPECT_EQ(sheet.cell(3, 2), nullptr);
    EXPECT_EQ(sheet.rowCount(), 19);
    EXPECT_EQ(sheet.columnCount(), 3);
}

// Written by openpyxl: inline strings, built-in format ids without their codes,
// formulas never calculated (no cached value).
TEST(XlsxReader, OpenpyxlWorkbookReadsInlineStringsAndBuiltinFormats)
{
    Result<XlsxWorkbook> book = XlsxWorkbook::load(fixture("openpyxl-types.xlsx"));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    const XlsxSheet &sheet = *book->sheetByIndex(0);
    checkCells(sheet, {
        {1, 1, CellType::InlineString, u"Name", u"Name"},
        {2, 4, CellType::Number, u"-1234.5", u"-1,234.50"},
        {2, 6, CellType::Number, u"45000", u"15-Mar-23"},
        {2, 9, CellType::Number, u"1.5", u"36:00:00"},
        {2, 11, CellType::Boolean, u"TRUE", u"TRUE"},
        {2, 13, CellType::Empty, u"", u""},
        {2, 19, CellType::Number, u"44927", u"01-01-23"},
    });
    const NumberFormat builtin = sheet.numberFormat(*sheet.cell(2, 19));
    EXPECT_EQ(builtin.id, 14);
    EXPECT_EQ(builtin.code, QStringLiteral("mm-dd-yy"));
    EXPECT_TRUE(builtin.applied);
    const NumberFormat none = sheet.numberFormat(*sheet.cell(2, 2));
    EXPECT_FALSE(none.applied);
    EXPECT_EQ(none.id, 0);
}

// The same sheet with every r attribute removed: rows and cells take the place after
// the one before them (so the formatted cell written at F2 lands in C2).
TEST(XlsxReader, SheetWithoutReferencesPlacesCellsInOrder)
{
    Result<XlsxWorkbook> book = XlsxWorkbook::load(fixture("openpyxl-no-references.xlsx"));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    const XlsxSheet &sheet = *book->sheetByIndex(0);
    checkCells(sheet, {
        {1, 1, CellType::InlineString, u"Name", u"Name"},
        {3, 1, CellType::InlineString, u"Note", u"Note"},
        {3, 2, CellType::Empty, u"", u""},
        {2, 5, CellType::Number, u"44927", u"2023-01-01"},
        {2, 19, CellType::Number, u"44927", u"01-01-23"},
    });
    EXPECT_EQ(sheet.rowCount(), 19);
}

TEST(XlsxReader, RichTextRunsAreJoined)
{
    Result<XlsxWorkbook> book = XlsxWorkbook::load(fixture("lo-rich.xlsx"));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    checkCells(*book->sheetByIndex(0), {{1, 1, CellType::SharedString, u"plain bold end", u"plain bold end"}});
}

TEST(XlsxReader, WalksRowByRowAndColumnByColumn)
{
    Result<XlsxWorkbook> book = XlsxWorkbook::load(fixture("lo-types.xlsx"));
    ASSERT_TRUE(book.ok());
    const XlsxSheet &sheet = *book->sheetByIndex(0);
    QStringList rowMajor;
    for (const XlsxCell &cell : sheet.cells())
        if (cell.row() <= 2)
            rowMajor << columnLetters(cell.column()) + QString::number(cell.row());
    EXPECT_EQ(rowMajor.join(u' '), QStringLiteral("A1 B1 C1 A2 B2 F2"));
    QStringList columnMajor;
    for (const XlsxCell *cell : sheet.cellsByColumn())
        if (cell->row() <= 2)
            columnMajor << columnLetters(cell->column()) + QString::number(cell->row());
    EXPECT_EQ(columnMajor.join(u' '), QStringLiteral("A1 A2 B1 B2 C1 F2"));
}

TEST(XlsxReader, ColumnLetters)
{
    EXPECT_EQ(columnLetters(1), QStringLiteral("A"));
    EXPECT_EQ(columnLetters(26), QStringLiteral("Z"));
    EXPECT_EQ(columnLetters(27), QStringLiteral("AA"));
    EXPECT_EQ(columnLetters(16384), QStringLiteral("XFD"));
}

// A minimal package around a sheet (and optional shared strings and styles) for damaged
// and hand-made cases.
QByteArray package(const QByteArray &sheet, const QByteArray &sharedStrings = QByteArray(),
                   bool withSheet = true, const QByteArray &styles = QByteArray())
{
    ZipPackageWriter writer;
    writer.add(QStringLiteral("xl/workbook.xml"),
               "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    writer.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
               "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
               "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>");
    if (withSheet)
        writer.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    if (!sharedStrings.isEmpty())
        writer.add(QStringLiteral("xl/sharedStrings.xml"), sharedStrings);
    if (!styles.isEmpty())
        writer.add(QStringLiteral("xl/styles.xml"), styles);
    return writer.finish().value();
}

QByteArray sheetWith(const QByteArray &cells)
{
    return "<worksheet><sheetData><row r=\"1\">" + cells + "</row></sheetData></worksheet>";
}

TEST(XlsxReader, MinimalPackageWithoutRelationshipsOrStylesReads)
{
    Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(
        package(sheetWith("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1e3</v></c>"
                          "<c r=\"C1\" t=\"d\"><v>2023-01-01T18:00:00</v></c><c r=\"D1\" t=\"d\"><v>1900-02-28</v></c>"),
                "<sst><si><t>_x0041_b_x005F_x0041_</t></si></sst>"));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_FALSE(book->hasView());
    const XlsxSheet &sheet = *book->sheetByIndex(0);
    // Escaped characters decode; an escaped underscore keeps the literal "_x0041_".
    EXPECT_EQ(sheet.cell(1, 1)->text(), QStringLiteral("Ab_x0041_"));
    EXPECT_EQ(sheet.cell(2, 1)->text(), QStringLiteral("1000"));
    EXPECT_FALSE(sheet.cell(2, 1)->hasFormat());
    // ISO dates keep their text and give their serial as the number.
    EXPECT_EQ(sheet.cell(3, 1)->type(), CellType::Date);
    EXPECT_EQ(sheet.cell(3, 1)->text(), QStringLiteral("2023-01-01T18:00:00"));
    EXPECT_DOUBLE_EQ(sheet.cell(3, 1)->number(), 44927.75);
    EXPECT_DOUBLE_EQ(sheet.cell(4, 1)->number(), 59);
}

// Rows written out of order and a place written twice: cells are found by position, the
// last one written at a place wins, and rows or columns without cells find nothing.
TEST(XlsxReader, CellsAreFoundByPositionWhateverTheOrderWritten)
{
    const QByteArray sheet =
        "<worksheet><sheetData>"
        "<row r=\"5\"><c r=\"B5\"><v>52</v></c><c r=\"A5\"><v>51</v></c></row>"
        "<row r=\"2\"><c r=\"C2\"><v>23</v></c><c r=\"C2\"><v>24</v></c></row>"
        "<row r=\"7\"><c r=\"A7\"><v>71</v></c></row>"
        "</sheetData></worksheet>";
    Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(package(sheet));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    const XlsxSheet &sheet0 = *book->sheetByIndex(0);
    struct Lookup
    {
        int column, row;
        const char16_t *text; // null: no cell there
    };
    const std::vector<Lookup> lookups = {
        {1, 5, u"51"}, {2, 5, u"52"}, {3, 2, u"24"}, {1, 7, u"71"},
        {1, 2, nullptr}, {1, 3, nullptr}, {3, 5, nullptr}, {1, 1, nullptr},
        {1, 0, nullptr}, {1, 8, nullptr}, {1, XlsxSheet::maxRows + 1, nullptr},
    };
    for (const Lookup &lookup : lookups) {
        SCOPED_TRACE((columnLetters(lookup.column) + QString::number(lookup.row)).toStdString());
        const XlsxCell *cell = sheet0.cell(lookup.column, lookup.row);
        if (!lookup.text) {
            EXPECT_EQ(cell, nullptr);
            continue;
        }
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), QString::fromUtf16(lookup.text));
    }
    QStringList order;
    for (const XlsxCell &cell : sheet0.cells())
        order << columnLetters(cell.column()) + QString::number(cell.row());
    EXPECT_EQ(order.join(u' '), QStringLiteral("C2 A5 B5 A7"));
}

// Numbers written without a style, as openpyxl and other writers leave them, read in
// their General form rather than as the shortest decimal ("1e+06").
TEST(XlsxReader, NumbersWithoutAFormatReadInTheirGeneralForm)
{
    struct NumberCase
    {
        const char *stored;
        const char16_t *text;
    };
    const std::vector<NumberCase> cases = {
        {"1000000", u"1000000"},
        {"1E-10", u"1E-10"},
        {"12345678901234567890", u"1.23457E+19"},
        {"0.30000000000000004", u"0.3"},
        {"-1234.5", u"-1234.5"},
        {"123456789012", u"1.23457E+11"},
        {"0.000012345", u"0.000012345"},
        {"-0", u"0"},
    };
    QByteArray cells;
    for (size_t i = 0; i < cases.size(); ++i)
        cells += "<c r=\"" + columnLetters(int(i) + 1).toLatin1() + "1\"><v>" + cases[i].stored + "</v></c>";
    Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(package(sheetWith(cells)));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    const XlsxSheet &sheet = *book->sheetByIndex(0);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        const XlsxCell *cell = sheet.cell(int(i) + 1, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type(), CellType::Number);
        EXPECT_FALSE(cell->hasFormat());
        EXPECT_EQ(cell->text().toStdString(), QString::fromUtf16(cases[i].text).toStdString());
    }
}

// Cells of a workbook made by a Japanese or Korean user show their era dates and AM/PM
// words; a style that does not apply its format, and a style the sheet lacks, show the
// plain text.
TEST(XlsxReader, ShownTextGoesThroughTheAppliedFormat)
{
    const QByteArray styles =
        "<styleSheet><numFmts>"
        "<numFmt numFmtId=\"164\" formatCode=\"[$-411]ggge&quot;\u5E74&quot;m&quot;\u6708&quot;d&quot;\u65E5&quot;\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[$-412]AM/PM h:mm\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"165\" applyNumberFormat=\"1\"/><xf numFmtId=\"164\" applyNumberFormat=\"0\"/>"
        "<xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    const QByteArray cells =
        "<c r=\"A1\" s=\"1\"><v>43586</v></c>"
        "<c r=\"B1\" s=\"1\" t=\"d\"><v>1989-01-08</v></c>"
        "<c r=\"C1\" s=\"2\"><v>0.75</v></c>"
        "<c r=\"D1\" s=\"3\"><v>43586</v></c>"
        "<c r=\"E1\" s=\"4\"><v>43586</v></c>"
        "<c r=\"F1\" s=\"9\"><v>1000000</v></c>"
        "<c r=\"G1\" s=\"1\" t=\"inlineStr\"><is><t>text</t></is></c>";
    Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(package(sheetWith(cells), QByteArray(), true, styles));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    const XlsxSheet &sheet = *book->sheetByIndex(0);
    const std::vector<std::pair<const char *, const char16_t *>> expected = {
        {"A1", u"\u4EE4\u548C\u5143\u5E745\u67081\u65E5"},
        {"B1", u"\u5E73\u6210\u5143\u5E741\u67088\u65E5"},
        {"C1", u"\uC624\uD6C4 6:00"},
        {"D1", u"43586"},
        {"E1", u"05-01-19"},
        {"F1", u"1000000"},
        {"G1", u"text"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        const XlsxCell *cell = sheet.cell(int(i) + 1, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(sheet.shownText(*cell).toStdString(), QString::fromUtf16(expected[i].second).toStdString());
    }
}

// Parts may be written in UTF-16 with a byte order mark, in either byte order.
TEST(XlsxReader, PartsInUtf16Read)
{
    auto utf16 = [](const QString &text, bool littleEndian) {
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (QChar c : text) {
            const char low = char(c.unicode() & 0xFF);
            const char high = char(c.unicode() >> 8);
            bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
        }
        return bytes;
    };
    const QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet><sheetData><row r=\"1\">"
                                         "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>\u65E5\u672C</t></is></c>"
                                         "</row></sheetData></worksheet>");
    const QString strings = QStringLiteral("<sst><si><t>Caf\u00E9</t></si></sst>");
    for (bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian ? "little-endian" : "big-endian");
        Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(package(utf16(sheet, littleEndian), utf16(strings, littleEndian)));
        ASSERT_TRUE(book.ok()) << book.message().toStdString();
        EXPECT_EQ(book->sheetByIndex(0)->cell(1, 1)->text(), QStringLiteral("Caf\u00E9"));
        EXPECT_EQ(book->sheetByIndex(0)->cell(2, 1)->text(), QStringLiteral("\u65E5\u672C"));
    }
}

TEST(XlsxReader, DamagedInputFailsWithAMessage)
{
    const QByteArray good = readFixture("lo-types.xlsx");
    ASSERT_FALSE(good.isEmpty());
    const QByteArray bomb(4 << 20, '\0');
    struct DamagedCase
    {
        const char *name;
        QByteArray bytes;
    };
    ZipPackageWriter notWorkbook;
    notWorkbook.add(QStringLiteral("hello.txt"), "hello");
    const std::vector<DamagedCase> cases = {
        {"empty file", QByteArray()},
        {"not a zip", QByteArray("this is plain text, not a workbook")},
        {"truncated zip", good.left(good.size() / 2)},
        {"zip without a workbook", notWorkbook.finish().value()},
        {"sheet part missing", package(QByteArray(), QByteArray(), false)},
        {"sheet is not XML", package("<worksheet><sheetData><row>")},
        {"shared string out of range", package(sheetWith("<c r=\"A1\" t=\"s\"><v>5</v></c>"), "<sst><si><t>a</t></si></sst>")},
        {"negative shared string", package(sheetWith("<c r=\"A1\" t=\"s\"><v>-1</v></c>"), "<sst><si><t>a</t></si></sst>")},
        {"column beyond XFD", package(sheetWith("<c r=\"XFE1\"><v>1</v></c>"))},
        {"row beyond the last", package("<worksheet><sheetData><row r=\"1048577\"><c><v>1</v></c></row></sheetData></worksheet>")},
        {"number that is not one", package(sheetWith("<c r=\"A1\"><v>12abc</v></c>"))},
        {"zip bomb part", package(bomb)},
    };
    XlsxLimits limits;
    limits.maxPartSize = 1 << 20;
    for (const DamagedCase &damaged : cases) {
        SCOPED_TRACE(damaged.name);
        // A damaged sheet fails when it is read, not at the load: the other sheets can be.
        Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(damaged.bytes, limits);
        const QString message = book.ok() ? book->readSheet(0).message() : book.message();
        EXPECT_FALSE(message.isEmpty());
        if (book.ok())
            EXPECT_EQ(book->sheetByIndex(0), nullptr);
        if (qEnvironmentVariableIsSet("KALVIO_SHOW_MESSAGES"))
            std::printf("%s: %s\n", damaged.name, qPrintable(message));
    }
    EXPECT_FALSE(XlsxWorkbook::load(fixture("no-such-file.xlsx")).ok());
}

// A sheet larger than the caller shows is refused as it is read, before its cells are
// kept: by its dimension before its part is unpacked (a small file of many small cells
// unpacks to hundreds of MB) when the part can hold that many cells, or, when the
// dimension is missing, says less than the sheet holds or more than its part can hold,
// by counting the cells as they come. Without a limit every sheet is read.
TEST(XlsxReader, ASheetLargerThanTheLimitIsRefusedAsItIsRead)
{
    // `rows` rows of `columns` one-digit cells without positions.
    const auto rows = [](int count, int columns) {
        QByteArray xml;
        for (int r = 1; r <= count; ++r)
            xml += "<row r=\"" + QByteArray::number(r) + "\">" + QByteArray("<c><v>1</v></c>").repeated(columns) + "</row>";
        return xml;
    };
    const auto sheet = [](const QByteArray &dimension, const QByteArray &rowsXml) {
        return "<worksheet><sheetPr/>" + dimension + "<sheetData>" + rowsXml + "</sheetData></worksheet>";
    };
    // Bytes that hold no cell (a comment), so that a part can hold what its dimension says.
    const auto room = [](int bytes) { return "<!--" + QByteArray(bytes, 'x') + "-->"; };
    constexpr qint64 kMost = 100; // grid cells, the row-number column counted
    const struct
    {
        const char *name;
        QByteArray sheet;
        const char *refusal; // empty: read
    } cases[] = {
        {"dimension of more cells", sheet("<dimension ref=\"A1:J20\"/>", rows(2, 2) + room(1000)),
         "spans 20 rows and 10 columns"},
        {"dimension with dollar signs", sheet("<dimension ref=\"$A$1:$J$20\"/>", rows(2, 2) + room(1000)), "spans 20 rows"},
        // As some programs write it: the sheet's whole height over a few rows.
        {"dimension the part cannot hold", sheet("<dimension ref=\"A1:J1048576\"/>", rows(3, 9)), ""},
        {"dimension the part cannot hold over more cells", sheet("<dimension ref=\"A1:J1048576\"/>", rows(20, 10)),
         "more than 100 cells"},
        // Long enough to be counted as it is unpacked, before a cell is kept.
        {"no dimension, counted first", sheet(QByteArray(), rows(200, 10)), "more than 100 cells"},
        {"no dimension, counted and read", sheet(QByteArray(), rows(2, 2) + room(1000)), ""},
        {"dimension saying less than the cells", sheet("<dimension ref=\"A1:B2\"/>", rows(20, 10)), "more than 100 cells"},
        {"no dimension", sheet(QByteArray(), rows(20, 10)), "more than 100 cells"},
        {"the most cells", sheet("<dimension ref=\"A1:I10\"/>", rows(10, 9)), ""},
        {"a dimension that is no reference", sheet("<dimension ref=\"A1:?\"/>", rows(2, 2)), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        XlsxLimits limits;
        limits.maxSheetCells = kMost;
        const Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(package(c.sheet), limits);
        ASSERT_TRUE(book.ok()) << book.message().toStdString();
        const XlsxSheet *read = book->sheetByIndex(0);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->title(), QStringLiteral("S"));
        EXPECT_TRUE(read->refusal().contains(QString::fromLatin1(c.refusal))) << read->refusal().toStdString();
        EXPECT_EQ(read->refusal().isEmpty(), *c.refusal == 0);
        if (*c.refusal != 0)
            EXPECT_TRUE(read->cells().empty());
        const Result<XlsxWorkbook> unlimited = XlsxWorkbook::fromBytes(package(c.sheet));
        ASSERT_TRUE(unlimited.ok());
        EXPECT_TRUE(unlimited->sheetByIndex(0)->refusal().isEmpty());
        EXPECT_FALSE(unlimited->sheetByIndex(0)->cells().empty());
    }
    // The dimension is read before the part is unpacked: a part past what may be
    // unpacked is refused by its dimension, not failed as too large.
    XlsxLimits limits;
    limits.maxSheetCells = kMost;
    limits.maxPartSize = 1 << 20;
    const Result<XlsxWorkbook> big = XlsxWorkbook::fromBytes(package(sheet("<dimension ref=\"A1:J20000\"/>", rows(20000, 10))), limits);
    ASSERT_TRUE(big.ok()) << big.message().toStdString();
    EXPECT_TRUE(big->sheetByIndex(0)->refusal().contains(QStringLiteral("spans 20000 rows"))) << big->sheetByIndex(0)->refusal().toStdString();
}

// A DOCTYPE declaring an external entity must never pull in the file it names.
TEST(XlsxReader, ExternalEntitiesAreNotExpanded)
{
    const QByteArray sheet =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY secret SYSTEM \"file://" + TestPaths::testDataDir().toUtf8()
        + "/make_fixtures.py\">]>"
          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x&secret;</t></is></c></row></sheetData></worksheet>";
    Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(package(sheet));
    if (book.ok()) {
        EXPECT_FALSE(book->sheetByIndex(0)->cell(1, 1)->text().contains(QStringLiteral("openpyxl")));
    }
}

} // namespace

// The cells of a part are counted whatever blocks it comes in: a tag cut by a block's end
// counts once, and what a comment, a CDATA section or an instruction holds never counts.
TEST(XlsxCellCounter, CountsTheCellsWhateverTheBlocks)
{
    const QByteArray part =
        "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"s\"><!-- <c r=\"Z9\"/> --><x:sheetData>"
        "<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c><c/><c\tt=\"s\"><v>0</v></c><col/><cx/></x:row>"
        "<row><c t=\"inlineStr\"><is><t><![CDATA[<c>]]></t></is></c><?pi <c>?></row></x:sheetData></x:worksheet>";
    for (const qsizetype block : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), part.size()}) {
        SCOPED_TRACE(block);
        XlsxCellCounter counter;
        for (qsizetype at = 0; at < part.size(); at += block)
            counter.feed(QByteArrayView(part.constData() + at, std::min(block, part.size() - at)));
        EXPECT_EQ(counter.cells(), 4);
    }
}
