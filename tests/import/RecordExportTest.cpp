// Record export to workbooks and to a trimmed copy of the card database: rows keep
// their places, pictures go to files inside the image folder, and a failed export
// leaves the old target whole and no temporary file.

#include "FullDisk.h"
#include "ImportFixture.h"

#include "import/RecordExport.h"

#include "foundation/texts/SystemReason.h"

#include "platform/workbook/XlsWorkbook.h"
#include "platform/workbook/XlsxWorkbook.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class RecordExportTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        openCardTable(m_card);
        for (int index = 1; index <= 8; ++index) {
            ASSERT_TRUE(m_card.PrepareQuery(
                QStringLiteral("INSERT INTO T (INDEX_, PRTINFO, Name, Photo) VALUES (?, 'info', ?, ?);"),
                {index + 10, QStringLiteral("name %1").arg(index + 10), QByteArray("png bytes")}));
        }
        for (int index = 1; index <= 8; ++index)
            m_request.indexList.append(index + 10);
        m_request.fields = {{QStringLiteral("Name"), QStringLiteral("String")},
                            {QStringLiteral("Photo"), QStringLiteral("Image")},
                            {QStringLiteral("PRTMARK"), QStringLiteral("String")},
                            {QStringLiteral("PRTINFO"), QStringLiteral("LString")}};
        m_request.projectFolder = m_folder.path() + QLatin1Char('/');
        m_request.imageFolderName = QStringLiteral("card_Image");
        m_request.value = [this](const QString &column, qint64 index) {
            QString value;
            m_card.PrepareQueryGeString(QStringLiteral("SELECT %1 FROM T WHERE INDEX_ = ?;")
                                            .arg(SqlText::quoteIdentifier(column)),
                                        value, {index});
            return value;
        };
    }

    SQLiteWrapper m_card{SQLiteWrapper::Role::CardDatabase};
    RecordExportRequest m_request;
};

TEST_F(RecordExportTest, ChosenRecordsKeepTheirRows)
{
    m_request.selectedRows = {3, 7};
    for (const bool extra : {false, true}) {
        SCOPED_TRACE(extra ? "extra fields" : "no extra fields");
        m_request.extraFields = extra;
        const QString path = m_folder.file(QStringLiteral("out.xlsx"));
        ASSERT_TRUE(RecordExport::ExportToExcel(path, m_request, m_card).ok());
        const Result<XlsxWorkbook> book = XlsxWorkbook::load(path);
        ASSERT_TRUE(book.ok()) << book.message().toStdString();
        const XlsxSheet &sheet = *book->activeSheet();
        const auto text = [&](int column, int row) {
            const XlsxCell *cell = sheet.cell(column, row);
            return cell ? cell->text() : QString();
        };
        EXPECT_EQ(text(1, 1), QStringLiteral("Name"));
        EXPECT_EQ(text(3, 1), extra ? QStringLiteral("PRTMARK") : QString());
        EXPECT_EQ(text(4, 1), extra ? QStringLiteral("PRTINFO") : QString());
        EXPECT_EQ(text(1, 4), QStringLiteral("name 13"));
        EXPECT_EQ(text(1, 8), QStringLiteral("name 17"));
        EXPECT_EQ(text(4, 8), extra ? QStringLiteral("info") : QString());
        for (int row : {2, 3, 5, 6, 7})
            EXPECT_EQ(text(1, row), QString()) << "row " << row;
        // The first record written, INDEX_ 13: "<field>_0_00000013.png" in the image folder.
        const QString picture = m_folder.file(QStringLiteral("card_Image/Photo_0_00000013.png"));
        EXPECT_EQ(text(2, 4), picture);
        EXPECT_EQ(fileBytes(picture), QByteArray("png bytes"));
    }
}

// Keys that share their low 32 bits (15 and 2^32 + 15) stay two records: exporting only
// the second writes its own name and picture to the workbook, and its copy of the
// database keeps it alone (a key cut to 32 bits exported the first one with it).
TEST_F(RecordExportTest, ExportOfOneRecordTakesOnlyThatKey)
{
    constexpr qint64 kBob = (qint64(1) << 32) + 15;
    ASSERT_TRUE(m_card.PrepareQuery(QStringLiteral("INSERT INTO T (INDEX_, PRTINFO, Name, Photo) VALUES (?, '', 'Bob', ?);"),
                                    {kBob, QByteArray("Bob's photo")}));
    m_request.indexList.append(kBob);
    m_request.selectedRows = {int(m_request.indexList.size())};

    const QString book = m_folder.file(QStringLiteral("bob.xlsx"));
    ASSERT_TRUE(RecordExport::ExportToExcel(book, m_request, m_card).ok());
    const Result<XlsxWorkbook> read = XlsxWorkbook::load(book);
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    const XlsxCell *name = read->activeSheet()->cell(1, int(m_request.indexList.size()) + 1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Bob"));
    EXPECT_EQ(fileBytes(m_folder.file(QStringLiteral("card_Image/Photo_0_4294967311.png"))), QByteArray("Bob's photo"));

    const QString target = m_folder.file(QStringLiteral("bob.db"));
    ASSERT_TRUE(RecordExport::ExportToDB(target, m_request, m_card, dbPath()).ok());
    SQLiteWrapper copy;
    ASSERT_TRUE(copy.Open(target, QStringLiteral("T")));
    QList<qint64> kept;
    ASSERT_TRUE(copy.PrepareQueryGetIntArray(QStringLiteral("SELECT INDEX_ FROM T ORDER BY INDEX_;"), kept));
    EXPECT_EQ(kept, QList<qint64>{kBob});
}

TEST_F(RecordExportTest, UpperCaseXlsIsReadBackByTheXlsReader)
{
    const QString path = m_folder.file(QStringLiteral("OUT.XLS"));
    ASSERT_TRUE(RecordExport::ExportToExcel(path, m_request, m_card).ok());
    const Result<XlsWorkbook> book = XlsWorkbook::load(path);
    ASSERT_TRUE(book.ok()) << book.message().toStdString();
    const XlsSheet *sheet = book->sheet(0);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->cell(0, 0), nullptr);
    EXPECT_EQ(sheet->cell(0, 0)->text(), QStringLiteral("Name"));
    ASSERT_NE(sheet->cell(8, 0), nullptr);
    EXPECT_EQ(sheet->cell(8, 0)->text(), QStringLiteral("name 18"));
}

TEST_F(RecordExportTest, NamesFromDataStayInTheImageFolder)
{
    ASSERT_TRUE(m_card.AddColumn(QStringLiteral("../x"), QStringLiteral("BLOB")));
    ASSERT_TRUE(m_card.PrepareQuery(QStringLiteral("UPDATE T SET \"../x\" = x'01';")));
    m_request.fields = {{QStringLiteral("../x"), QStringLiteral("Image")}};
    m_request.imageFolderName = QStringLiteral("../outside");
    m_request.selectedRows = {1};
    ASSERT_TRUE(RecordExport::ExportToExcel(m_folder.file(QStringLiteral("out.xlsx")), m_request, m_card).ok());
    EXPECT_TRUE(QFile::exists(m_folder.file(QStringLiteral(".._outside/.._x_0_00000011.png"))));
    EXPECT_FALSE(QDir(m_folder.path() + QStringLiteral("/../outside")).exists());
}

TEST_F(RecordExportTest, DatabaseCopyKeepsChosenAndUnlistedRecords)
{
    const QString target = m_folder.file(QStringLiteral("copy.db"));
    // No selection: the file as it is, byte for byte.
    ASSERT_TRUE(RecordExport::ExportToDB(target, m_request, m_card, dbPath()).ok());
    EXPECT_EQ(fileBytes(target), fileBytes(dbPath()));

    // A filtered list (INDEX_ 18 not listed) with rows 2 and 4 chosen.
    m_request.indexList.removeLast();
    m_request.selectedRows = {2, 4};
    ASSERT_TRUE(RecordExport::ExportToDB(target, m_request, m_card, dbPath()).ok());
    SQLiteWrapper copy;
    ASSERT_TRUE(copy.Open(target, QStringLiteral("T")));
    QList<qint64> kept;
    ASSERT_TRUE(copy.PrepareQueryGetIntArray(QStringLiteral("SELECT INDEX_ FROM T ORDER BY INDEX_;"), kept));
    EXPECT_EQ(kept, (QList<qint64>{12, 14, 18}));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QStringList{QStringLiteral(".copy.db*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// Records that were not chosen leave no trace in the copy, not even in its free pages,
// whatever the SQLite of the machine does with deleted content by default.
TEST_F(RecordExportTest, DatabaseCopyKeepsNoTraceOfOtherRecords)
{
    ASSERT_TRUE(m_card.PrepareQuery(
        QStringLiteral("UPDATE T SET PRTINFO = printf('secret-%d-', INDEX_) || hex(randomblob(3000));")));
    const QString target = m_folder.file(QStringLiteral("copy.db"));
    m_request.selectedRows = {1};
    ASSERT_TRUE(RecordExport::ExportToDB(target, m_request, m_card, dbPath()).ok());
    const QByteArray bytes = fileBytes(target);
    EXPECT_TRUE(bytes.contains("secret-11-"));
    for (int index = 12; index <= 18; ++index)
        EXPECT_FALSE(bytes.contains(QStringLiteral("secret-%1-").arg(index).toLatin1())) << index;
    SQLiteWrapper copy;
    ASSERT_TRUE(copy.Open(target, QStringLiteral("T")));
    int freePages = -1;
    ASSERT_TRUE(copy.PrepareQueryGetInt(QStringLiteral("PRAGMA freelist_count;"), freePages));
    EXPECT_EQ(freePages, 0);
}

TEST_F(RecordExportTest, FailedExportLeavesTheOldTarget)
{
    // A target whose folder is a file: nothing can be written there (root too).
    m_folder.write(QStringLiteral("blocker"), "a file, not a folder");
    const QString inside = m_folder.file(QStringLiteral("blocker/out.db"));
    EXPECT_FALSE(RecordExport::ExportToDB(inside, m_request, m_card, dbPath()).ok());
    EXPECT_FALSE(RecordExport::ExportToExcel(m_folder.file(QStringLiteral("blocker/out.xlsx")), m_request, m_card).ok());

    // A chosen row the list lacks fails and the old copy stays as it was.
    const QString target = m_folder.write(QStringLiteral("old.db"), "old target");
    m_request.selectedRows = {99};
    EXPECT_FALSE(RecordExport::ExportToDB(target, m_request, m_card, dbPath()).ok());
    EXPECT_EQ(fileBytes(target), QByteArray("old target"));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QStringList{QStringLiteral(".old.db*")}, QDir::Files | QDir::Hidden),
              QStringList());
    // More rows than an .xls sheet holds are refused before anything is written.
    m_request.selectedRows = {1};
    m_request.indexList = QList<qint64>(70000, 11);
    m_request.selectedRows = {69999};
    const QString xls = m_folder.write(QStringLiteral("old.xls"), "old workbook");
    EXPECT_FALSE(RecordExport::ExportToExcel(xls, m_request, m_card).ok());
    EXPECT_EQ(fileBytes(xls), QByteArray("old workbook"));
}

// On a full disk every kind of export fails with the disk's reason, and the folder keeps
// what it held byte for byte: no short file in the target's place, no file beside it.
// (The workbook's flush inside the save was not checked: an empty workbook replaced the
// earlier one and the export said it was complete.)
TEST_F(RecordExportTest, AFullDiskFailsTheExportAndLeavesTheFolderAsItWas)
{
    FullDisk disk(m_folder.file(QStringLiteral("disk")));
    const QString folder = m_folder.file(QStringLiteral("disk/out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray earlier(150, 'e');
    for (const char *name : {"/earlier.xlsx", "/earlier.db"}) {
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    const auto holds = [&] {
        QStringList entries;
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            entries << name + QLatin1Char('=') + QString::fromLatin1(fileBytes(folder + QLatin1Char('/') + name).toHex());
        return entries;
    };
    const QStringList before = holds();
    ASSERT_TRUE(disk.fill());

    const struct {
        const char *what;
        QString file;
        QList<int> chosen;
    } exports[] = {
        {"workbook over an earlier one", QStringLiteral("earlier.xlsx"), {}},
        {"new .xls workbook", QStringLiteral("new.xls"), {}},
        {"whole database copy over an earlier one", QStringLiteral("earlier.db"), {}},
        {"trimmed database copy", QStringLiteral("new.db"), {2, 3}},
    };
    for (const auto &target : exports) {
        SCOPED_TRACE(target.what);
        m_request.selectedRows = target.chosen;
        const QString path = folder + QLatin1Char('/') + target.file;
        const Status done = target.file.endsWith(QLatin1String(".db"))
                                ? RecordExport::ExportToDB(path, m_request, m_card, dbPath())
                                : RecordExport::ExportToExcel(path, m_request, m_card);
        EXPECT_FALSE(done.ok());
        EXPECT_EQ(done.message(), Utils::SystemReason(disk.error()));
        EXPECT_EQ(holds(), before);
    }
}
