/*
 * Round-trip tests for the xls writer: cells go in through setCell, toBytes or save produces the
 * workbook, and XlsWorkbook reads it back for comparison. Rows and columns count from 0 on both
 * sides. Results are checked with ok() before use, so a failed read stops the test with its
 * message.
 */
#include "platform/workbook/XlsWorkbook.h"
#include "platform/workbook/XlsWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(XlsWriter, WideTextCellsReadBack)
{
    XlsWriter writer(QStringLiteral("Caf\u00E9 Records"));
    const QString longText(20000, u'\u00E9'); // crosses a record boundary of the string table
    ASSERT_TRUE(writer.setCell(0, 0, QStringLiteral("Name")).ok());
    ASSERT_TRUE(writer.setCell(0, 1, QStringLiteral("\u65E5\u672C")).ok());
    // Repeats the text of cell (0, 0), so two cells with equal text must both read back.
    ASSERT_TRUE(writer.setCell(3, 0, QStringLiteral("Name")).ok());
    ASSERT_TRUE(writer.setCell(4, 2, longText).ok());
    // An empty text still makes a cell: the check below dereferences it, while (1, 0), never
    // written, gives nullptr.
    ASSERT_TRUE(writer.setCell(5, 0, QString()).ok());
    ASSERT_TRUE(writer.setCell(65535, 255, QStringLiteral("last cell")).ok());
    Result<XlsWorkbook> book = XlsWorkbook::fromBytes(writer.toBytes());
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_EQ(book->sheetNames(), QStringList(QStringLiteral("Caf\u00E9 Records")));
    EXPECT_TRUE(book->sheet(0)->nameIsWide());
    const XlsSheet &sheet = *book->sheet(0);
    EXPECT_EQ(sheet.cell(0, 0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(sheet.cell(0, 0)->type(), XlsCellType::WideString);
    EXPECT_EQ(sheet.cell(0, 1)->text(), QStringLiteral("\u65E5\u672C"));
    EXPECT_EQ(sheet.cell(3, 0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(sheet.cell(4, 2)->text(), longText);
    EXPECT_EQ(sheet.cell(5, 0)->text(), QString());
    EXPECT_EQ(sheet.cell(65535, 255)->text(), QStringLiteral("last cell"));
    EXPECT_EQ(sheet.cell(1, 0), nullptr);
    // Totals are the highest used index plus one, so the cell at 65535, 255 alone gives 65536 and
    // 256.
    EXPECT_EQ(sheet.totalRows(), 65536);
    EXPECT_EQ(sheet.totalColumns(), 256);
}

TEST(XlsWriter, RefusesWhatAWorksheetCannotHold)
{
    XlsWriter writer;
    struct RefusedCase
    {
        const char *name;
        int row;
        int column;
        QString text;
    };
    // Indexes are zero-based, so row 65536 is the 65,537th, the first one past the end.
    const std::vector<RefusedCase> cases = {
        {"row 65,537", 65536, 0, QStringLiteral("x")},
        {"column 257", 0, 256, QStringLiteral("x")},
        {"negative row", -1, 0, QStringLiteral("x")},
        {"text over 32,767 characters", 0, 0, QString(32768, u'x')},
    };
    for (const RefusedCase &refused : cases) {
        SCOPED_TRACE(refused.name);
        const Status status = writer.setCell(refused.row, refused.column, refused.text);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.message().isEmpty());
    }
    // The longest text allowed, set on the same writer to show that the refusals leave it usable.
    EXPECT_TRUE(writer.setCell(0, 0, QString(32767, u'x')).ok());
}

// Large enough that the allocation table needs its extension (more than 109 sectors).
TEST(XlsWriter, LargeWorkbookNeedsTheAllocationExtension)
{
    XlsWriter writer;
    for (int row = 0; row < 65536; ++row)
        ASSERT_TRUE(writer.setCell(row, 0, QStringLiteral("Person %1 with a name long enough to fill sectors").arg(row)).ok());
    const QByteArray bytes = writer.toBytes();
    // The file header lists 109 table sectors, each with 128 four-byte entries for 512-byte
    // sectors: 109 * 128 * 512 = 7,143,424 bytes. Shorter texts or fewer rows could drop below
    // that and leave the extension untested.
    ASSERT_GT(bytes.size(), 109 * 128 * 512);
    Result<XlsWorkbook> book = XlsWorkbook::fromBytes(bytes);
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_EQ(book->sheet(0)->cell(65535, 0)->text(), QStringLiteral("Person 65535 with a name long enough to fill sectors"));
}

TEST(XlsWriter, SaveReplacesAFileAndReportsAFailedWrite)
{
    TempFolder folder;
    // The old contents are no workbook, so a successful load proves they were replaced.
    const QString path = folder.write(QStringLiteral("out.xls"), "old contents");
    XlsWriter writer;
    ASSERT_TRUE(writer.setCell(3, 0, QStringLiteral("record 3")).ok());
    ASSERT_TRUE(writer.save(path).ok());
    Result<XlsWorkbook> book = XlsWorkbook::load(path);
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_EQ(book->sheet(0)->cell(3, 0)->text(), QStringLiteral("record 3"));
    // The test never creates these folders, so save must report the failure.
    EXPECT_FALSE(writer.save(folder.file(QStringLiteral("missing/folder/out.xls"))).ok());
}

} // namespace
