// Excel add's binding file and cell texts, on the workbook fixtures written by other
// producers (tests/platform_workbook/data, tests/import/data).

#include "database/ExcelAddSource.h"
#include "TestPaths.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The two ".." steps climb from this test's data folder to the tests folder, so a relative name
// starts at a neighbour such as "import/data". QDir::cleanPath folds the dots as text, without
// looking at the disk.
QString fixture(const char *relative)
{
    return QDir::cleanPath(TestPaths::testDataDir() + QStringLiteral("/../../") + QString::fromUtf8(relative));
}

// The parser gets raw bytes, so the choice of encoding is tested together with the splitting. A
// trailing line break adds no entry, while an empty line between two others gives one with both
// texts empty.
TEST(ExcelAddSource, BindingFileLines)
{
    // The byte-order mark is a literal of its own because its last hex escape would otherwise take
    // in the digits of "11".
    const struct
    {
        const char *what;
        QByteArray bytes;
        QList<ExcelAddEntry> entries;
    } cases[] = {
        {"two lines and a trailing line break", "11, Name\r\n25,Photo\r\n",
         {{u"11"_s, u"Name"_s}, {u"25"_s, u"Photo"_s}}},
        {"an empty line in the middle stays an entry", "11,Name\n\n12,City",
         {{u"11"_s, u"Name"_s}, {QString(), QString()}, {u"12"_s, u"City"_s}}},
        {"a third field is ignored", "110,Name,extra", {{u"110"_s, u"Name"_s}}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "11,Namé", {{u"11"_s, u"Namé"_s}}},
        {"the ANSI code page when it is not UTF-8", "11,\xC0\xCC\xB8\xA7", {{u"11"_s, u"이름"_s}}},
        {"a line longer than 127 bytes stays whole", "11," + QByteArray(300, 'F'),
         {{u"11"_s, QString(300, u'F')}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseExcelAddBinding(c.bytes), c.entries);
    }
}

// The first digit is one number and the digits after it are the other: "110" gives 1 and 10, not
// 11 and 0. Neither may be 0, so "01" and "10" are refused, as is "1", which has no second number.
TEST(ExcelAddSource, CellReferences)
{
    using Cell = std::optional<std::pair<int, int>>;
    const struct
    {
        QString reference;
        Cell cell;
    } cases[] = {
        {u"11"_s, std::pair{1, 1}}, {u"25"_s, std::pair{2, 5}}, {u"110"_s, std::pair{1, 10}},
        {u"A1"_s, std::nullopt},    {QString(), std::nullopt},   {u"01"_s, std::nullopt},
        {u"1"_s, std::nullopt},     {u"10"_s, std::nullopt},     {u"1x"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        EXPECT_EQ(ExcelAddCell(c.reference), c.cell);
    }
}

TEST(ExcelAddSource, CellTexts)
{
    // The formats differ in their number texts: an xls 12.5 comes with six decimals, an xlsx
    // 1234.5 without padding.
    const struct
    {
        const char *what;
        const char *file;
        int column;
        int row;
        QString text;
    } cases[] = {
        {"xlsx shared or inline string of the active sheet", "import/data/import-sheets.xlsx", 1, 2, u"Ann"_s},
        {"xlsx number through its format", "import/data/import-sheets.xlsx", 2, 2, u"1,234.50"_s},
        {"xlsx number without a format", "import/data/import-sheets.xlsx", 3, 2, u"1234.5"_s},
        {"xlsx boolean", "import/data/import-sheets.xlsx", 4, 3, u"FALSE"_s},
        {"xlsx missing cell", "import/data/import-sheets.xlsx", 9, 9, QString()},
        {"xls double 12.5", "platform_workbook/data/xlwt-latin1.xls", 2, 2, u"12.500000"_s},
        {"xls whole number", "platform_workbook/data/xlwt-latin1.xls", 2, 3, u"3"_s},
        {"xls 8-bit text", "platform_workbook/data/xlwt-latin1.xls", 1, 2, u"naïve résumé"_s},
        {"xls boolean gives no text", "platform_workbook/data/xlwt-latin1.xls", 1, 4, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result<ExcelAddWorkbook> book = ExcelAddWorkbook::load(fixture(c.file));
        // Ends the whole test, not just this row, because the next line reads through the result.
        ASSERT_TRUE(book.ok()) << book.message().toStdString();
        EXPECT_EQ(book->cellText(c.column, c.row), c.text);
    }
    EXPECT_FALSE(ExcelAddWorkbook::load(fixture("import/data/README.md")).ok());
}

} // namespace
