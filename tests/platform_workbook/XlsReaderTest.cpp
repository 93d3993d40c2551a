/*
 * Checks that the reader for old binary Excel workbooks returns the right cells and rejects
 * damaged input with a message. Some tests load fixture files saved by other programs; others
 * assemble records byte by byte, join them into a workbook stream and wrap that in a compound
 * file. The damage tests patch or cut such bytes and expect a failed result. A last test writes
 * streams of different sizes into a compound file and reads them back. The hand-made workbooks
 * rely on that same writer, so a fault in it can show up in the reader tests too.
 */
#include "platform/workbook/CompoundFile.h"
#include "platform/workbook/CompoundFileWriter.h"
#include "platform/workbook/XlsWorkbook.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

namespace {

QString fixture(const char *name)
{
    return TestPaths::testDataDir() + QStringLiteral("/") + QString::fromUtf8(name);
}

// One expected cell. Row and column count from 0, so row 1, column 1 is B2.
struct XlsCellCase
{
    int row;
    int column;
    XlsCellType type;
    const char16_t *text;
};

void checkCells(const XlsSheet &sheet, const std::vector<XlsCellCase> &cases)
{
    // ASSERT_NE returns from this helper only: the remaining rows are skipped, but the calling
    // test goes on. The types are compared as int so that a mismatch prints numbers.
    for (const XlsCellCase &expected : cases) {
        SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(expected.row).arg(expected.column).toStdString());
        const XlsCell *cell = sheet.cell(expected.row, expected.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(int(cell->type()), int(expected.type));
        EXPECT_EQ(cell->text().toStdString(), QString::fromUtf16(expected.text).toStdString());
    }
}

// Saved as Excel 97 by LibreOffice: shared strings, RK and NUMBER values, formulas
// with cached numbers, text, booleans and errors.
TEST(XlsReader, LibreOfficeWorkbookReadsValuesAndTypes)
{
    Result<XlsWorkbook> book = XlsWorkbook::load(fixture("lo-types.xls"));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_EQ(book->sheetNames(), QStringList({QStringLiteral("Types"), QStringLiteral("Second")}));
    EXPECT_EQ(book->codePage(), 1200);
    const XlsSheet &sheet = *book->sheet(0);
    // A cell that is present without a value, such as F2 at row 1, column 5, is Undefined with
    // empty text. That differs from a cell with no record at all, for which the lookup returns
    // null, as checked below for row 1, column 2. Formula cells have the type Formula whatever
    // their result, and the kind of cached result is checked separately.
    checkCells(sheet, {
        {0, 0, XlsCellType::NarrowString, u"Name"},
        {1, 1, XlsCellType::Integer, u"44927"},
        {2, 1, XlsCellType::Double, u"3.5"},
        {3, 1, XlsCellType::Double, u"-1234.5"},
        {6, 1, XlsCellType::Double, u"44927.75"},
        {10, 1, XlsCellType::Formula, u"TRUE"},
        {11, 1, XlsCellType::Formula, u"FALSE"},
        {12, 1, XlsCellType::Formula, u"#DIV/0!"},
        {13, 1, XlsCellType::Formula, u"7"},
        {14, 1, XlsCellType::Formula, u"Name!"},
        {16, 1, XlsCellType::WideString, u"\u00C4 \u00F6 \u65E5\u672C\u8A9E"},
        {17, 1, XlsCellType::NarrowString, u"  padded"},
        {1, 5, XlsCellType::Undefined, u""},
    });
    EXPECT_EQ(sheet.cell(13, 1)->formulaResult(), XlsFormulaResult::Number);
    EXPECT_EQ(sheet.cell(13, 1)->number(), 7);
    EXPECT_EQ(sheet.cell(14, 1)->formulaResult(), XlsFormulaResult::String);
    EXPECT_EQ(sheet.cell(10, 1)->formulaResult(), XlsFormulaResult::Boolean);
    EXPECT_EQ(sheet.cell(12, 1)->formulaResult(), XlsFormulaResult::Error);
    EXPECT_EQ(sheet.cell(1, 2), nullptr);
    EXPECT_EQ(sheet.totalRows(), 19);
    EXPECT_EQ(sheet.totalColumns(), 6);
    EXPECT_EQ(book->sheetByName(QStringLiteral("Second"))->cell(0, 0)->text(), QStringLiteral("on second"));
}

// A shared string table longer than one record continues in CONTINUE records, and
// runs of whole numbers come as MULRK records.
TEST(XlsReader, SharedStringsAcrossContinueRecordsAndMulrk)
{
    Result<XlsWorkbook> book = XlsWorkbook::load(fixture("lo-many-strings.xls"));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    const XlsSheet &sheet = *book->sheet(0);
    EXPECT_EQ(sheet.totalRows(), 400);
    EXPECT_EQ(sheet.totalColumns(), 7);
    // Any slip where a string crosses a record border would shift the strings after it, so each of
    // the 400 is compared with its own number, from 0001 to 0400.
    for (int row = 0; row < 400; ++row) {
        const XlsCell *text = sheet.cell(row, 0);
        ASSERT_NE(text, nullptr) << row;
        ASSERT_EQ(text->text(), QStringLiteral("string number %1 \u00E9").arg(row + 1, 4, 10, QLatin1Char('0'))) << row;
        for (int column = 1; column <= 4; ++column) {
            const XlsCell *number = sheet.cell(row, column);
            ASSERT_NE(number, nullptr);
            ASSERT_EQ(number->type(), XlsCellType::Integer);
            // The value encodes its position: row 0, column 1 holds 12 and row 399, column 4 holds
            // 4005. A wrong row or column therefore gives a wrong number.
            ASSERT_EQ(number->integer(), (row + 1) * 10 + column + 1);
        }
    }
    EXPECT_EQ(sheet.cell(0, 6)->number(), 2.5);
}

// Written by xlwt: 8-bit strings and the 8-bit sheet name are Latin-1.
TEST(XlsReader, EightBitStringsAreLatin1)
{
    Result<XlsWorkbook> book = XlsWorkbook::load(fixture("xlwt-latin1.xls"));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    EXPECT_EQ(book->sheetNames(), QStringList({QStringLiteral("Caf\u00E9"), QStringLiteral("Second")}));
    EXPECT_FALSE(book->sheet(0)->nameIsWide());
    checkCells(*book->sheet(0), {
        {1, 0, XlsCellType::NarrowString, u"na\u00EFve r\u00E9sum\u00E9"},
        {1, 1, XlsCellType::Double, u"12.5"},
        {2, 0, XlsCellType::WideString, u"\u65E5\u672C"},
        {2, 1, XlsCellType::Integer, u"3"},
        {3, 0, XlsCellType::Boolean, u"TRUE"},
        {4, 0, XlsCellType::Integer, u"-7"},
    });
    EXPECT_EQ(book->sheet(0)->cell(3, 1)->type(), XlsCellType::Formula);
}

// BIFF8 records by hand, wrapped in a compound file.
QByteArray record(quint16 type, const QByteArray &data)
{
    // Each record starts with four bytes, the type and then the data length, both 16-bit
    // little-endian. The length is cast to 16 bits, so data must stay below 65536 bytes.
    QByteArray out(4, '\0');
    qToLittleEndian(type, out.data());
    qToLittleEndian(quint16(data.size()), out.data() + 2);
    return out + data;
}

// Packs 16-bit values low byte first, so 0x0600 becomes the bytes 00 06.
QByteArray bytes16(std::initializer_list<quint16> values)
{
    QByteArray out;
    for (quint16 value : values) {
        char raw[2];
        qToLittleEndian(value, raw);
        out.append(raw, 2);
    }
    return out;
}

// Builds the stream in file order: the opening record, the caller's globals, one sheet entry, an
// end record, then the sheet with its own opening and end records. The version applies only to the
// first opening record; the sheet's stays 0x0600.
QByteArray workbookWith(const QByteArray &globals, const QByteArray &sheetRecords, quint16 version = 0x0600)
{
    const QByteArray bof = bytes16({version, 0x0005, 0, 0, 0, 0, 0, 0});
    // The length is passed explicitly because the bytes contain a zero, at which the constructor
    // would otherwise stop.
    QByteArray name = QByteArray("\x01\x00", 2) + "S";
    QByteArray sheetEntry = QByteArray(4, '\0') + QByteArray("\x00\x00", 2) + name;
    QByteArray stream = record(0x0809, bof) + globals;
    // The sheet entry begins with the stream position of its sheet, which is not known yet. The 4
    // skips the record header, so entryAt points at the four zero bytes reserved for it.
    const qsizetype entryAt = stream.size() + 4;
    stream += record(0x0085, sheetEntry) + record(0x000A, QByteArray());
    // At this point the stream ends exactly where the sheet's opening record will go, so its size
    // is the position to store. Doing this after the next append would point past the sheet.
    qToLittleEndian(quint32(stream.size()), stream.data() + entryAt);
    stream += record(0x0809, bytes16({0x0600, 0x0010, 0, 0, 0, 0, 0, 0})) + sheetRecords + record(0x000A, QByteArray());
    CompoundFileWriter storage;
    // ASSERT cannot be used here, since it returns without a value and this function returns a
    // QByteArray.
    EXPECT_TRUE(storage.addStream(QStringLiteral("Workbook"), stream).ok());
    return storage.finish();
}

// The string table opens with two 32-bit counts, total uses and distinct strings, both set to the
// same number here. The caller supplies the encoded strings and must keep the count in step with
// them.
QByteArray sst(const QByteArray &strings, quint32 count)
{
    QByteArray data(8, '\0');
    qToLittleEndian(count, data.data());
    qToLittleEndian(count, data.data() + 4);
    return record(0x00FC, data + strings);
}

TEST(XlsReader, HandMadeRecordsRead)
{
    // "ab" 8-bit, then a 16-bit string whose characters continue in a CONTINUE record
    // that switches to 8 bits.
    const QByteArray strings = QByteArray("\x02\x00\x00" "ab", 5) + QByteArray("\x03\x00\x01" "x\x00", 5);
    // The zero byte before yz is the new width flag, not a character. It switches the rest of the
    // string from two bytes per character to one, and x, y and z together make up the declared
    // length of 3.
    const QByteArray globals = sst(strings, 2) + record(0x003C, QByteArray("\x00" "yz", 3));
    // In the RK value the bytes 06 05 00 00 form 0x506. Its lowest two bits are 10, which marks an
    // integer not scaled by 100, and shifting them out leaves 321.
    const QByteArray cells = record(0x00FD, bytes16({0, 0, 15, 0, 0})) + record(0x00FD, bytes16({0, 1, 15, 1, 0}))
                           + record(0x00BE, bytes16({1, 0, 15, 15, 15, 2}))       // MULBLANK A2:C2
                           + record(0x027E, bytes16({2, 0, 15}) + QByteArray("\x06\x05\x00\x00", 4)); // RK 321
    Result<XlsWorkbook> book = XlsWorkbook::fromBytes(workbookWith(globals, cells));
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    checkCells(*book->sheet(0), {
        {0, 0, XlsCellType::NarrowString, u"ab"},
        {0, 1, XlsCellType::WideString, u"xyz"},
        {1, 2, XlsCellType::Undefined, u""},
        {2, 0, XlsCellType::Integer, u"321"},
    });
}

TEST(XlsReader, DamagedInputFailsWithAMessage)
{
    QFile file(fixture("lo-types.xls"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    // The literal is split after \x00 because a hexadecimal escape would otherwise take the letter
    // a as another digit.
    const QByteArray small = workbookWith(QByteArray(), record(0x0204, bytes16({0, 0, 15, 1}) + QByteArray("\x00" "a", 2)));
    // The undamaged workbook must load first; otherwise the patched copies below could fail for an
    // unrelated reason.
    ASSERT_TRUE(XlsWorkbook::fromBytes(small).ok());
    // Takes the bytes by value, so the originals stay intact for later rows. It overwrites four
    // bytes without a bounds check, so the offset must lie inside the data.
    auto patched = [](QByteArray bytes, int at, quint32 value) {
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    struct DamagedCase
    {
        const char *name;
        QByteArray bytes;
    };
    // The patches hit single header fields: 0x000AFFFE keeps the byte-order mark FFFE and sets the
    // sector shift to 10, meaning 1024-byte sectors. In the loop case each table entry takes four
    // bytes, so 512 + 4 is entry 1, which then names itself as its successor. The MULRK row
    // carries one value but claims columns 0 to 9.
    const std::vector<DamagedCase> cases = {
        {"empty", QByteArray()},
        {"not a compound file", QByteArray(1024, 'x')},
        {"truncated", good.left(good.size() / 3)},
        {"header only", good.left(512)},
        {"sector size not 512 or 4096", patched(good, 0x1C, 0x000AFFFE)},
        {"more allocation sectors than the file", patched(good, 0x2C, 100000)},
        {"allocation sector past the end", patched(small, 0x4C, 5000)},
        {"directory sector out of range", patched(small, 0x30, 0x7FFF)},
        // Our writer puts the allocation table in sector 0 and the directory in sector 1.
        {"directory chain loops", patched(small, 512 + 4, 1)},
        {"workbook stream missing", [&] {
             // The container itself is valid and only lacks the expected stream, so this failure
             // comes from the workbook layer.
             CompoundFileWriter storage;
             EXPECT_TRUE(storage.addStream(QStringLiteral("Other"), "x").ok());
             return storage.finish();
         }()},
        {"Excel 5 workbook", workbookWith(QByteArray(), QByteArray(), 0x0500)},
        {"record past the end of the stream", workbookWith(QByteArray(), QByteArray("\x03\x02\xFF\xFF", 4))},
        {"shared string past its table", workbookWith(sst(QByteArray("\x10\x00\x00" "ab", 5), 1), QByteArray())},
        {"shared string that does not exist", workbookWith(QByteArray(), record(0x00FD, bytes16({0, 0, 15, 9, 0})))},
        {"short number record", workbookWith(QByteArray(), record(0x0203, bytes16({0, 0, 15})))},
        {"column beyond 256", workbookWith(QByteArray(), record(0x0201, bytes16({0, 300, 15})))},
        {"MULRK whose count and last column disagree", workbookWith(QByteArray(), record(0x00BD, bytes16({0, 0, 15, 2, 0, 9})))},
        {"label text past its record", workbookWith(QByteArray(), record(0x0204, bytes16({0, 0, 15, 40}) + QByteArray("\x00" "a", 2)))},
    };
    for (const DamagedCase &damaged : cases) {
        SCOPED_TRACE(damaged.name);
        Result<XlsWorkbook> book = XlsWorkbook::fromBytes(damaged.bytes);
        EXPECT_FALSE(book.ok());
        EXPECT_FALSE(book.message().isEmpty());
        // Setting this variable prints the messages, so that their wording can be read without a
        // failing test.
        if (qEnvironmentVariableIsSet("KALVIO_SHOW_MESSAGES"))
            std::printf("%s: %s\n", damaged.name, qPrintable(book.message()));
    }
    EXPECT_FALSE(XlsWorkbook::load(fixture("no-such-file.xls")).ok());
}

TEST(CompoundFile, SmallAndLargeStreamsRoundTrip)
{
  for (bool largeSectors : {false, true}) {
    SCOPED_TRACE(largeSectors ? "4096-byte sectors" : "512-byte sectors");
    // Under 4,096 bytes a stream lives in the mini stream; from 4,096 on in sectors.
    QByteArray large(70000, '\0');
    // At 70000 bytes the stream needs 137 sectors of 512 bytes, more than the 128 entries one
    // allocation sector of that size holds, or 18 sectors of 4096.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    CompoundFileWriter writer(largeSectors);
    ASSERT_TRUE(writer.addStream(QStringLiteral("Small"), "tiny").ok());
    ASSERT_TRUE(writer.addStream(QStringLiteral("Edge"), QByteArray(4095, 'e')).ok());
    ASSERT_TRUE(writer.addStream(QStringLiteral("Large"), large).ok());
    ASSERT_TRUE(writer.addStream(QStringLiteral("Empty"), QByteArray()).ok());
    // A directory entry has room for 31 characters and a terminator, so 32 are refused. The
    // refused stream must leave no trace: four streams are counted below.
    EXPECT_FALSE(writer.addStream(QString(32, u'n'), "x").ok());
    Result<CompoundFile> file = CompoundFile::fromBytes(writer.finish());
    ASSERT_TRUE(file.ok()) << file.message().toStdString();
    EXPECT_EQ(file->streamNames().size(), 4);
    // The name was written as Small, so this lookup also shows that case is ignored.
    EXPECT_EQ(file->stream(QStringLiteral("small")).value(), QByteArray("tiny"));
    EXPECT_EQ(file->stream(QStringLiteral("Edge")).value(), QByteArray(4095, 'e'));
    EXPECT_EQ(file->stream(QStringLiteral("Large")).value(), large);
    EXPECT_TRUE(file->stream(QStringLiteral("Empty")).value().isEmpty());
    EXPECT_FALSE(file->stream(QStringLiteral("Missing")).ok());
  }
}

} // namespace
