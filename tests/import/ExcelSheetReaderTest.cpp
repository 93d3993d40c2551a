// The Excel import's reading of a sheet into the source grid's texts, on workbooks
// written by other producers (see data/README.md and the workbook layer's fixtures):
// the size pass, what each cell kind shows, and what the date reformatting reads again.

#include "import/ExcelImport.h"
#include "import/ExcelSheetReader.h"

#include "platform/workbook/ZipPackage.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString fixture(const char *name)
{
    return TestPaths::testDataDir() + QStringLiteral("/") + QString::fromUtf8(name);
}

// Borrows the workbook layer's files by a path relative to this test's data folder, so moving
// either folder breaks these cases.
QString workbookFixture(const char *name)
{
    return TestPaths::testDataDir() + QStringLiteral("/../../platform_workbook/data/") + QString::fromUtf8(name);
}

// Uses EXPECT because ASSERT can only be used in a function that returns void. After a failed load
// the caller goes on with a default-constructed workbook, so each test still has to check what it
// reads from it.
ExcelWorkbookFile load(const QString &path)
{
    Result<ExcelWorkbookFile> file = ExcelWorkbookFile::load(path);
    EXPECT_TRUE(file.ok()) << file.message().toStdString();
    return file.ok() ? file.takeValue() : ExcelWorkbookFile();
}

TEST(ExcelSheetReader, SizeCountsFormattedCellsAboveTheLastDataRow)
{
    // A1:C10 hold text; F2 is formatted but empty (counted, above row 10); H12 is
    // formatted but empty below the last data row (not counted).
    const ExcelWorkbookFile book = load(fixture("import-sheets.xlsx"));
    ASSERT_TRUE(book.isXlsx());
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Size"), QStringLiteral("Values"), QStringLiteral("Staff")}));
    // Sheets are numbered from 0 in the order of sheetNames(), so 0 is "Size", 1 is "Values" and 2
    // is "Staff".
    const Result<ExcelTextTable> table = book.readSheet(0);
    ASSERT_TRUE(table.ok());
    // Had H12 counted, the size would be 12 rows and 9 columns, since H is the eighth column and
    // one more is added for the row numbers.
    EXPECT_EQ(table->rowCount(), 10);
    EXPECT_EQ(table->columnCount(), 7) << "six data columns and the row-number column";
    // Rows count from 0, but sheet columns in effect count from 1 because column 0 is reserved. A1
    // is therefore (0, 1), C10 is (9, 3) and the empty F2 is (1, 6).
    EXPECT_EQ(table->text(0, 1), QStringLiteral("r1c1"));
    EXPECT_EQ(table->text(9, 3), QStringLiteral("r10c3"));
    EXPECT_EQ(table->text(1, 6), QString());
    EXPECT_EQ(table->text(0, 0), QString()) << "column 0 is left for the row numbers";
}

TEST(ExcelSheetReader, CellTexts)
{
    // Row and column are the table's own, so (1, 2) is cell B2. The two formats differ on purpose:
    // a cached formula result of 7 shows as "7" from xlsx but as "7.000000" from xls, where
    // doubles print with six decimals. An xls number stored as a whole number, such as 44927,
    // keeps none.
    const struct
    {
        const char *what;
        QString path;
        int sheet;
        int row;
        int column;
        QString text;
    } cases[] = {
        {"number with an applied format", fixture("import-sheets.xlsx"), 1, 1, 2, QStringLiteral("1,234.50")},
        {"the same number without a format", fixture("import-sheets.xlsx"), 1, 1, 3, QStringLiteral("1234.5")},
        {"whole number with a format", fixture("import-sheets.xlsx"), 1, 2, 2, QStringLiteral("3.00")},
        {"whole number without a format", fixture("import-sheets.xlsx"), 1, 2, 3, QStringLiteral("3")},
        {"date serial through its format", fixture("import-sheets.xlsx"), 1, 1, 5, QStringLiteral("2023-01-03")},
        {"boolean true", fixture("import-sheets.xlsx"), 1, 1, 4, QStringLiteral("TRUE")},
        {"boolean false", fixture("import-sheets.xlsx"), 1, 2, 4, QStringLiteral("FALSE")},
        {"xlsx cached number formula", workbookFixture("lo-types.xlsx"), 0, 13, 2, QStringLiteral("7")},
        {"xlsx cached text formula", workbookFixture("lo-types.xlsx"), 0, 14, 2, QStringLiteral("Name!")},
        {"xls whole number stored as such", workbookFixture("lo-types.xls"), 0, 1, 2, QStringLiteral("44927")},
        {"xls double", workbookFixture("lo-types.xls"), 0, 2, 2, QStringLiteral("3.500000")},
        {"xls cached formula 7 prints %f", workbookFixture("lo-types.xls"), 0, 13, 2, QStringLiteral("7.000000")},
        {"xls cached text formula", workbookFixture("lo-types.xls"), 0, 14, 2, QStringLiteral("Name!")},
        {"xls boolean", workbookFixture("lo-types.xls"), 0, 10, 2, QStringLiteral("TRUE")},
        {"xls 8-bit string with accents", workbookFixture("xlwt-latin1.xls"), 0, 1, 1, QStringLiteral("naïve résumé")},
        {"xls 12.5", workbookFixture("xlwt-latin1.xls"), 0, 1, 2, QStringLiteral("12.500000")},
        {"xls header row", workbookFixture("xlwt-latin1.xls"), 0, 0, 2, QStringLiteral("Value")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ExcelWorkbookFile book = load(c.path);
        const Result<ExcelTextTable> table = book.readSheet(c.sheet);
        // A sheet that can't be read ends the whole test here, because the table can't be used
        // without a value. A wrong text below only fails its own case.
        ASSERT_TRUE(table.ok()) << table.message().toStdString();
        EXPECT_EQ(table->text(c.row, c.column), c.text);
    }
}

// plainCellText gives the value without the cell's format, for the date reformatting to work on.
// The date that CellTexts sees as 2023-01-03 is its day number 44929 here.
TEST(ExcelSheetReader, PlainTextForReformatting)
{
    // The xls cell at (13, 2) shows "7.000000" in CellTexts and reads "7" here, while 12.5 stays
    // "12.500000". Decimals are dropped only when the number is whole.
    const struct
    {
        const char *what;
        QString path;
        int row;
        int column;
        QString text;
    } cases[] = {
        {"xlsx number without its format", fixture("import-sheets.xlsx"), 1, 2, QStringLiteral("1234.5")},
        {"xlsx date as its serial", fixture("import-sheets.xlsx"), 1, 5, QStringLiteral("44929")},
        {"xlsx boolean", fixture("import-sheets.xlsx"), 2, 4, QStringLiteral("FALSE")},
        {"xls 12.5 keeps its decimals", workbookFixture("xlwt-latin1.xls"), 1, 2, QStringLiteral("12.500000")},
        {"xls whole double reads without decimals", workbookFixture("lo-types.xls"), 13, 2, QStringLiteral("7")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ExcelWorkbookFile book = load(c.path);
        // The cases carry no sheet number: the xlsx ones all use "Values" and the xls ones the
        // first sheet. A case on another sheet needs a field of its own.
        const int sheet = book.isXlsx() ? 1 : 0;
        // No readSheet call comes first, so plainCellText has to read the sheet by itself.
        EXPECT_EQ(book.plainCellText(sheet, c.row, c.column), c.text);
    }
}

TEST(ExcelSheetReader, HeadersOfferedForMatching)
{
    // Name, Photo, PRTMARK, Photo_CONFIG, PRTINFO and an empty header: only the first two
    // can be chosen.
    const ExcelWorkbookFile book = load(fixture("import-sheets.xlsx"));
    const Result<ExcelTextTable> table = book.readSheet(2);
    ASSERT_TRUE(table.ok());
    const ExcelTableText source(*table);
    // The choices are separated by | and framed by two entries that are not headers: a single
    // blank at the start and CONCAT at the end.
    EXPECT_EQ(SourceChoiceList(source), QStringLiteral(" |Name|Photo|CONCAT"));
    // This list uses other separators: # between the columns and a colon before the kind. It has
    // neither the blank entry nor CONCAT.
    EXPECT_EQ(ConcatChoiceList(source), QStringLiteral("Name:String#Photo:String"));
}

TEST(ExcelSheetReader, DamagedOrForeignFilesFail)
{
    TempFolder folder;
    QFile good(fixture("import-sheets.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // The names carry the right extensions, so it is the content that has to be refused. A ZIP
    // file keeps its directory at the end, so half of a good workbook still begins like one but
    // has lost the list of its parts.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"notes.xlsx", "Name,Photo\nAnn,ann.png\n"},
        {"cut.xlsx", bytes.left(bytes.size() / 2)},
        {"empty.xls", QByteArray()},
        {"text.xls", "not a compound file at all"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Failure has to come back as a Result with a message the caller can show, not as an empty
        // workbook that looks loaded.
        const Result<ExcelWorkbookFile> file = ExcelWorkbookFile::load(folder.write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_FALSE(file.ok());
        EXPECT_FALSE(file.message().isEmpty());
    }
    EXPECT_FALSE(ExcelWorkbookFile::load(folder.file(QStringLiteral("missing.xlsx"))).ok());
}

// Each sheet is read when it is chosen, and only the one chosen last is kept. A dimension
// far larger than its part can hold (a sheet's whole height declared over three rows)
// does not refuse the sheet: it reads as the rows it holds.
TEST(ExcelSheetReader, ASheetIsReadWhenChosenAndADimensionItsPartCannotHoldIsNotBelieved)
{
    ZipPackageWriter writer;
    writer.add(QStringLiteral("xl/workbook.xml"),
               "<workbook xmlns:r=\"r\"><bookViews><workbookView/></bookViews><sheets>"
               "<sheet name=\"Large\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Staff\" sheetId=\"2\" r:id=\"rId2\"/>"
               "</sheets></workbook>");
    // The relationship ids tie each sheet name to its part: "Large" is rId1 and so sheet1.xml,
    // "Staff" is rId2 and so sheet2.xml.
    writer.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
               "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>");
    // Three rows under the sheet's whole height, as some programs write the dimension: its
    // part cannot hold the cells it declares, and it is judged by those it holds.
    writer.add(QStringLiteral("xl/worksheets/sheet1.xml"),
               "<worksheet><dimension ref=\"A1:J1048576\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
               "<c r=\"J1\"><v>10</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\">"
               "<c r=\"A3\"><v>3</v></c></row></sheetData></worksheet>");
    // This sheet's dimension is true to its rows. The texts are inline strings, so the package
    // needs no shared strings part.
    writer.add(QStringLiteral("xl/worksheets/sheet2.xml"),
               "<worksheet><dimension ref=\"A1:A2\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t>"
               "</is></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ann</t></is></c></row></sheetData></worksheet>");
    TempFolder folder;
    const ExcelWorkbookFile book = load(folder.write(QStringLiteral("cells.xlsx"), writer.finish().value()));
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Large"), QStringLiteral("Staff")}));
    const Result<ExcelTextTable> large = book.readSheet(0);
    ASSERT_TRUE(large.ok()) << large.message().toStdString();
    // The three rows present count, not the 1048576 declared. The width is still 11, because J1
    // holds a value: ten columns plus the one for row numbers.
    EXPECT_EQ(large->rowCount(), 3);
    EXPECT_EQ(large->columnCount(), 11);
    EXPECT_EQ(large->text(2, 1), QStringLiteral("3"));
    // Column 10 is J, the far end of the first row, so the cells between A1 and J1 that the part
    // leaves out have not shifted it to the left.
    EXPECT_EQ(book.plainCellText(0, 0, 10), QStringLiteral("10"));
    const Result<ExcelTextTable> staff = book.readSheet(1);
    ASSERT_TRUE(staff.ok()) << staff.message().toStdString();
    EXPECT_EQ(staff->text(1, 1), QStringLiteral("Ann"));
    // The sheet before is read again when asked for.
    EXPECT_EQ(book.plainCellText(0, 1, 1), QStringLiteral("2"));
    // Going back to "Staff" after "Large" checks that a change of sheet replaces what was kept in
    // both directions.
    EXPECT_EQ(book.plainCellText(1, 1, 1), QStringLiteral("Ann"));
}

} // namespace
