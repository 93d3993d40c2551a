/*
 * Checks XLSX writing by round trip: text goes into an XlsxWriter, its bytes or saved file are
 * parsed again by XlsxWorkbook, and what comes back is compared with what went in. The other
 * checks cover what the writer must refuse or correct by itself: places outside the sheet, texts
 * that are too long, sheet titles with forbidden characters and paths it cannot write.
 */
#include "platform/workbook/XlsxWorkbook.h"
#include "platform/workbook/XlsxWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(XlsxWriter, TextCellsReadBackExactly)
{
    struct TextCase
    {
        const char *name;
        QString text;
    };
    // The position in this list fixes the row, and text is both the input and the expected result.
    const std::vector<TextCase> cases = {
        {"plain", QStringLiteral("Name")},
        {"XML specials", QStringLiteral("a < b & \"c\" > d")},
        {"leading and trailing blanks", QStringLiteral("  padded  ")},
        {"line break", QStringLiteral("two\nlines")},
        {"non-Latin", QStringLiteral("\u65E5\u672C\u8A9E \u00E9")},
        {"control character XML cannot hold", QStringLiteral("bell\u0007")},
        {"text that looks like an escape", QStringLiteral("_x0041_")},
        {"empty", QString()},
        {"repeated text", QStringLiteral("Name")},
    };
    XlsxWriter writer(QStringLiteral("Records"));
    // The column comes first, then the row, both counted from 1: case 0 goes to B1 and case 8 to
    // B9, so column A stays empty.
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(writer.setCell(2, int(i) + 1, cases[i].text).ok());
    // The last column and last row an XLSX sheet can have, so the limits themselves must be
    // accepted.
    ASSERT_TRUE(writer.setCell(16384, 1048576, QStringLiteral("corner")).ok());
    Result<QByteArray> bytes = writer.toBytes();
    ASSERT_TRUE(bytes.ok()) << bytes.message().toStdString();
    Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(*bytes);
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_TRUE(book->hasView());
    EXPECT_EQ(book->sheetTitles(), QStringList(QStringLiteral("Records")));
    const XlsxSheet &sheet = *book->activeSheet();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const XlsxCell *cell = sheet.cell(2, int(i) + 1);
        ASSERT_NE(cell, nullptr);
        // Holds for the empty text too: it makes a real cell, not a gap.
        EXPECT_EQ(cell->type(), CellType::SharedString);
        EXPECT_EQ(cell->text().toStdString(), cases[i].text.toStdString());
    }
    ASSERT_NE(sheet.cell(16384, 1048576), nullptr);
    // A1 was never set, and such a place gives null rather than an empty cell.
    EXPECT_EQ(sheet.cell(1, 1), nullptr);
}

TEST(XlsxWriter, PlacesOutsideTheSheetAreRefused)
{
    XlsxWriter writer;
    // One step outside each limit in turn: column 0, row 0, column 16385, row 1048577.
    EXPECT_FALSE(writer.setCell(0, 1, QStringLiteral("x")).ok());
    EXPECT_FALSE(writer.setCell(1, 0, QStringLiteral("x")).ok());
    EXPECT_FALSE(writer.setCell(16385, 1, QStringLiteral("x")).ok());
    EXPECT_FALSE(writer.setCell(1, 1048577, QStringLiteral("x")).ok());
    // A cell holds at most 32767 characters, so one more is refused and the exact limit is taken.
    EXPECT_FALSE(writer.setCell(1, 1, QString(32768, u'x')).ok());
    EXPECT_TRUE(writer.setCell(1, 1, QString(32767, u'x')).ok());
}

TEST(XlsxWriter, SheetTitleIsMadeValid)
{
    // Forbidden characters are dropped, not replaced.
    EXPECT_EQ(XlsxWriter(QStringLiteral("a/b:c?")).sheetTitle(), QStringLiteral("abc"));
    EXPECT_EQ(XlsxWriter(QString(40, u'x')).sheetTitle(), QString(31, u'x'));
    // Dropping both brackets leaves nothing, so the default title steps in.
    EXPECT_EQ(XlsxWriter(QStringLiteral("[]")).sheetTitle(), QStringLiteral("Sheet1"));
    // XML specials in a title survive the workbook part.
    XlsxWriter writer(QStringLiteral("R&D <1>"));
    Result<XlsxWorkbook> book = XlsxWorkbook::fromBytes(writer.toBytes().value());
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_EQ(book->sheetTitles(), QStringList(QStringLiteral("R&D <1>")));
}

TEST(XlsxWriter, SaveReplacesAFileAndReportsAFailedWrite)
{
    TempFolder folder;
    // The old contents are no workbook, so the load below succeeds only if the save replaced them.
    const QString path = folder.write(QStringLiteral("out.xlsx"), "old contents");
    XlsxWriter writer;
    ASSERT_TRUE(writer.setCell(1, 4, QStringLiteral("record 3")).ok());
    ASSERT_TRUE(writer.save(path).ok());
    Result<XlsxWorkbook> book = XlsxWorkbook::load(path);
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_EQ(book->activeSheet()->cell(1, 4)->text(), QStringLiteral("record 3"));

    // The folders in this path were not created, so the save has to fail and say why.
    const Status failed = writer.save(folder.file(QStringLiteral("missing/folder/out.xlsx")));
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.message().isEmpty());
}

} // namespace
