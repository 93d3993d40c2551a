// The Excel import dialog over a real project's card database: sheet changes, the
// generic-title toggle, the matching grid's kind check and concatenation, date
// reformatting, binding files, a workbook that cannot be read, the whole run through
// the launcher, and the dialog on screen in English and Japanese.

#include "import/ExcelSheetReader.h"
#include "import/ui/CImportExcelDlg.h"
#include "import/ui/CImportResultDlg.h"

#include "database/CVantaDB.h"

#include "foundation/OffGuiThread.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/LanguagePack.h"

#include "platform/workbook/XlsxWriter.h"
#include "platform/workbook/ZipPackage.h"

#include "AddressSpaceLimit.h"
#include "ChildProcess.h"
#include "FakeProjectPaths.h"
#include "FifoGuard.h"
#include "PictureBytes.h"
#include "ProgramTexts.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMap>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// The data folder is reached by going up from the test data folder; cleanPath folds the ".." parts
// as text, without looking at the disk.
QString fixture(const char *name)
{
    return QDir::cleanPath(TestPaths::testDataDir() + QStringLiteral("/../../import/data/") + QString::fromUtf8(name));
}

// The operator cancels the image folder question's folder dialog.
class NoFolderPicker : public ImageFolderPicker
{
public:
    int asked = 0;
    QString BrowseImageFolder() override
    {
        // Returning an empty path is what stands for the cancelled choice.
        ++asked;
        return QString();
    }
};

// Gives each test a card database of its own in a temporary folder, with the prompts recorded and
// the result dialog replaced by a counter, so that a whole import can run without an operator.
class ExcelImportDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_prompt.setAnswer(PromptButton::Ok);
        // The order matters from here: the project is named, its paths are set, and only then is
        // the database opened; the field check comes after the table has been created, so that its
        // columns are there to be found.
        m_db.reset();
        m_db.setProject(m_folder.path(), u"Card"_s);
        m_db.SetProjectPaths();
        ASSERT_TRUE(QDir().mkpath(m_folder.file(u"ImageTmp"_s)));
        ASSERT_TRUE(m_db.OpenDatabase());
        ASSERT_TRUE(m_db.cardDatabase().PrepareQuery(
            u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, "
            "Photo BLOB, Photo_CONFIG TEXT)"_s));
        ASSERT_TRUE(m_db.CheckDBFieldInfo());
        // Only Name and Photo are bound. The table's other columns therefore appear in the
        // matching grid as hidden rows behind these two.
        m_db.m_bindings = {BindingEntry{u"Name"_s, u"Name"_s, 100, 10, 10, 0, QString()},
                           BindingEntry{u"Photo"_s, u"Photo"_s, 100, 11, 11, 0, QString()}};
        // The runner is set outside the fixture but captures it, so TearDown has to take it out
        // again.
        SetImportResultRunnerForTests([this](CImportResultDlg &) { ++m_reports; });
    }
    void TearDown() override
    {
        // Both runners outlive the test that set them and may hold references to its locals or to
        // the fixture; clearing them keeps a later test from calling into destroyed objects.
        SetImportResultRunnerForTests({});
        SetImportDialogRunnerForTests({});
        m_db.reset();
    }

    // A one-sheet workbook of staff with their pictures beside it.
    QString staffWorkbook()
    {
        // The pictures lie in a folder next to the workbook, so the names in its Photo column are
        // relative to the workbook's own folder.
        m_folder.write(u"source/pics/ann.png"_s, pngBytes(40, 50));
        m_folder.write(u"source/pics/bo.png"_s, pngBytes(40, 50, Qt::blue));
        XlsxWriter writer(u"Staff"_s);
        // The values are chosen to be awkward: an apostrophe, double quotes and a percent sign in
        // the names, and one picture path with a backslash where the other has a slash.
        const QStringList rows[] = {{u"Name"_s, u"Photo"_s}, {u"Ann O'Brien"_s, u"pics\\ann.png"_s},
                                    {u"Bo \"B\" 100%"_s, u"pics/bo.png"_s}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_TRUE(writer.setCell(c + 1, r + 1, rows[r][c]).ok());
        // The workbook goes into the "source" folder that holds "pics"; moving one without the
        // other breaks the relative picture names.
        const QString path = m_folder.file(u"source/staff.xlsx"_s);
        EXPECT_TRUE(writer.save(path).ok());
        return path;
    }

    // Brings a dialog to the state in which its sheet is shown, without the launcher: the source
    // is read first, then SetInfo fills the dialog from it. If SetInfo fails, the keys of the
    // prompts raised so far are printed as the likely reason.
    std::unique_ptr<CImportExcelDlg> open(const QString &path)
    {
        auto dialog = std::make_unique<CImportExcelDlg>(m_db);
        dialog->setDesignFieldCheck([] { return true; });
        dialog->setImageFolderPicker(&m_picker);
        dialog->readSource(path);
        EXPECT_TRUE(dialog->SetInfo(path)) << m_prompt.keys().join(u',').toStdString();
        return dialog;
    }
    // Chooses an entry of the matching grid's list in column 4, as the operator does.
    static void choose(CImportExcelDlg &dialog, int row, const QString &entry)
    {
        // The ASSERT checks below only leave this helper; a caller goes on after a failure, though
        // the test is already marked as failed.
        SpreadList *grid = dialog.matchSpread();
        dialog.show();
        grid->setCurrentCell(row, 4);
        ASSERT_TRUE(grid->editCell());
        auto *list = grid->findChild<QComboBox *>();
        ASSERT_NE(list, nullptr);
        // findText gives -1 for an entry that is not in the list, which the next check reports by
        // name.
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
        // Setting the index from code does not make a QComboBox emit activated, which stands for
        // the operator's own choice, so the signal is sent by hand.
        Q_EMIT list->activated(index);
        // The closed editor goes now, so the next choice finds its own list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Finds a field's row by the name in column 1, starting below the header row; -1 when the
    // field is not in the grid.
    static int matchRow(CImportExcelDlg &dialog, const QString &field)
    {
        for (int r = 1; r < dialog.matchSpread()->rows(); ++r)
            if (dialog.matchSpread()->textMatrix(r, 1) == field)
                return r;
        return -1;
    }
    QStringList records(const QString &columns)
    {
        // The columns text is put into the SELECT as it stands, so a caller may pass an SQL
        // expression as well as a column name. Ordering by INDEX_ makes the result comparable with
        // the order of the source rows.
        QStringList values;
        EXPECT_TRUE(m_db.cardDatabase().PrepareQueryGetStrArray_1(
            u"SELECT %1 FROM Card_tbl ORDER BY INDEX_"_s.arg(columns), values));
        return values;
    }

    // The order of these members matters: the project paths are built from the folder's path, and
    // the prompt service points at the recording prompt. Members are destroyed in reverse, so what
    // is used outlives its user.
    TempFolder m_folder;
    FakeProjectPaths m_project{m_folder.path()};
    CVantaDB m_db;
    RecordingPrompt m_prompt;
    Prompts::ScopedService m_scoped{&m_prompt};
    int m_reports = 0;
    NoFolderPicker m_picker;
};

TEST_F(ExcelImportDlgTest, MatchingGridListsTheBoundColumnsAndTheHiddenRows)
{
    auto dialog = open(fixture("import-sheets.xlsx"));
    SpreadList *match = dialog->matchSpread();
    QStringList fields, kinds, hidden;
    for (int r = 1; r < match->rows(); ++r) {
        fields << match->textMatrix(r, 1);
        kinds << match->textMatrix(r, 2);
        hidden << (match->isRowHidden(r) ? u"hidden"_s : u"shown"_s);
    }
    // The bound fields come first, in the order of the bindings, then the unbound columns in the
    // order of the table. The key column INDEX_ is not offered at all.
    EXPECT_EQ(fields, (QStringList{u"Name"_s, u"Photo"_s, u"PRTMARK"_s, u"PRTINFO"_s, u"Photo_CONFIG"_s}));
    EXPECT_EQ(kinds, (QStringList{u"String"_s, u"Image"_s, u"String"_s, u"LString"_s, u"String"_s}));
    EXPECT_EQ(hidden, (QStringList{u"shown"_s, u"shown"_s, u"hidden"_s, u"hidden"_s, u"hidden"_s}));
    // Row 3 is PRTMARK, the first of the hidden rows after the two bound ones.
    EXPECT_EQ(match->GetRowBackColor(3), CImportExcelDlg::kHiddenRowColor);
    // The grid has 10 rows, of which row 0 is the header, so 9 can be selected.
    EXPECT_EQ(dialog->sourceSpread()->selectedRows(), 9) << "every data row starts selected";
}

TEST_F(ExcelImportDlgTest, SheetChangeReloadsAndTheSameSheetDoesNothing)
{
    auto dialog = open(fixture("import-sheets.xlsx"));
    SpreadList *source = dialog->sourceSpread();
    EXPECT_EQ(source->rows(), 10);
    EXPECT_EQ(source->cols(), 7);
    // The edit is a marker: it survives as long as the grid is not filled again from the workbook,
    // and its loss further down proves a fresh read.
    source->setTextMatrix(1, 1, u"edited"_s);
    dialog->OnSheetChanged(0);
    EXPECT_EQ(source->textMatrix(1, 1), u"edited"_s) << "the shown sheet is not read again";

    dialog->OnSheetChanged(2);
    // OnSheetChanged takes the position in the sheet list, counted from 0, while sheetIndex counts
    // from 1: choosing position 2 gives sheet 3.
    EXPECT_EQ(dialog->sheetIndex(), 3);
    EXPECT_EQ(source->rows(), 2);
    EXPECT_EQ(source->textMatrix(0, 2), u"Photo"_s);
    // The choices are one text separated by bars: a blank entry for no column, the sheet's
    // headers, then CONCAT.
    EXPECT_EQ(dialog->sourceChoices(), u" |Name|Photo|CONCAT"_s);
    // The field card shows a column's title with its value from the first data row directly
    // beneath it.
    EXPECT_EQ(dialog->fieldCard()->textMatrix(1, 0), u"Name"_s);
    EXPECT_EQ(dialog->fieldCard()->textMatrix(2, 0), u"Ann"_s);

    dialog->OnSheetChanged(0);
    EXPECT_EQ(source->rows(), 10);
    EXPECT_EQ(source->textMatrix(1, 1), u"r2c1"_s) << "back on the first sheet it is read anew";
    EXPECT_EQ(m_prompt.keys(), QStringList{u"M0128"_s}) << "the field card's picture was looked for once";
}

TEST_F(ExcelImportDlgTest, GenericTitlesThereAndBack)
{
    auto dialog = open(fixture("import-sheets.xlsx"));
    dialog->OnSheetChanged(2);
    SpreadList *source = dialog->sourceSpread();
    // The real titles are kept before the first click, so that the second click can be checked to
    // restore them and not merely to remove the generic ones.
    const QStringList names{source->textMatrix(0, 1), source->textMatrix(0, 2)};
    dialog->tempTitleBox()->click();
    // Generic titles are numbered from 0 while the grid's data columns start at 1, so column 1
    // becomes TEMP_0 and column 2 TEMP_1.
    EXPECT_EQ(source->textMatrix(0, 1), u"TEMP_0"_s);
    EXPECT_EQ(source->textMatrix(0, 2), u"TEMP_1"_s);
    EXPECT_TRUE(dialog->sourceChoices().startsWith(u" |TEMP_0|TEMP_1|"_s)) << dialog->sourceChoices().toStdString();
    EXPECT_EQ(dialog->fieldCard()->textMatrix(1, 0), u"TEMP_0"_s);
    dialog->tempTitleBox()->click();
    EXPECT_EQ((QStringList{source->textMatrix(0, 1), source->textMatrix(0, 2)}), names);
    EXPECT_EQ(dialog->sourceChoices(), u" |Name|Photo|CONCAT"_s);
}

TEST_F(ExcelImportDlgTest, ChoicesInTheMatchingGrid)
{
    auto dialog = open(fixture("import-sheets.xlsx"));
    dialog->OnSheetChanged(2);
    QString offered;
    // Takes the place of the concatenation dialog: it notes what was offered and answers with a
    // finished formula.
    dialog->setConcatRunner([&](const QString &choices) {
        offered = choices;
        return u"=CON(Name,Photo)"_s;
    });
    const int name = matchRow(*dialog, u"Name"_s);
    const int photo = matchRow(*dialog, u"Photo"_s);
    SpreadList *match = dialog->matchSpread();

    m_prompt.clear();
    choose(*dialog, name, u"Photo"_s);
    EXPECT_EQ(m_prompt.keys(), QStringList{u"M0008"_s}) << "a picture column for a text field";
    // A refused choice leaves no trace: the list's cell goes back to the blank entry, and column
    // 3, which holds the accepted match, stays empty.
    EXPECT_EQ(match->textMatrix(name, 4), u" "_s);
    EXPECT_EQ(match->textMatrix(name, 3), QString());

    m_prompt.clear();
    // The same column that was refused for the text field is accepted for the image field, so the
    // refusal depends on the pair and not on the column.
    choose(*dialog, photo, u"Photo"_s);
    choose(*dialog, name, u"Name"_s);
    EXPECT_TRUE(m_prompt.keys().isEmpty());
    EXPECT_EQ(match->textMatrix(photo, 3), u"Photo"_s);
    EXPECT_EQ(match->textMatrix(name, 3), u"Name"_s);

    choose(*dialog, name, u"CONCAT"_s);
    // Source columns are offered as name and kind, joined by "#". Photo counts as String here,
    // since the kind is that of the source cells and not that of the image field it was just
    // matched to.
    EXPECT_EQ(offered, u"Name:String#Photo:String"_s);
    EXPECT_EQ(match->textMatrix(name, 3), u"=CON(Name,Photo)"_s);

    bool editable = true;
    Q_EMIT match->beforeEdit(name, 3, &editable);
    EXPECT_TRUE(editable) << "only column 4 is edited (the flag is the cancel flag)";
}

TEST_F(ExcelImportDlgTest, FormatRewritesDateColumnsFromTheWorkbook)
{
    auto dialog = open(fixture("import-sheets.xlsx"));
    dialog->OnSheetChanged(1);
    QString offeredFields;
    // Takes the place of the format dialog. Its answer pairs columns with format codes, and
    // includes on purpose a text column and a name that the sheet does not have; neither may
    // disturb the others.
    dialog->setFormatRunner([&](const QString &fields, int) -> std::optional<QString> {
        offeredFields = fields;
        return u"When:70101|Amount:30102|Name:10101|Nowhere:10101"_s;
    });
    ControlIds::find<QPushButton>(dialog.get(), CImportExcelDlg::FormatId)->click();
    EXPECT_EQ(offeredFields, u" |Name|Amount|Plain|Flag|When"_s);
    SpreadList *source = dialog->sourceSpread();
    EXPECT_EQ(source->textMatrix(1, 5), u"2023-01-03"_s) << "serial 44929 read again without its format";
    // In the workbook's day count serial 1234 is 18 May 1903, here written as month, day and short
    // year; the fraction .5 is half a day and does not show in the date.
    EXPECT_EQ(source->textMatrix(1, 2), u"5-18-3"_s) << "1234.5 is read as a serial number";
    EXPECT_EQ(source->textMatrix(1, 1), u"Ann"_s) << "no date: the cell stays";
    EXPECT_EQ(source->textMatrix(0, 5), u"When"_s) << "the header is never rewritten";
}

TEST_F(ExcelImportDlgTest, DamagedOrForeignFileShowsM0099AndNoDialog)
{
    int runs = 0;
    // Counts the dialogs that are opened; the count is checked to be still 0 after all the files.
    SetImportDialogRunnerForTests([&](CImportDialogBase &) { return ++runs; });
    QFile good(fixture("import-sheets.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // The first case keeps the front two thirds of a real workbook, which loses the ZIP directory
    // at the file's end. The other two are plain text under workbook names, one for each
    // extension.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut.xlsx", bytes.left(bytes.size() * 2 / 3)},
        {"notes.xlsx", "Name,Photo\n"},
        {"notes.xls", "Name,Photo\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each file, so the exact comparison below also shows that the message came
        // once.
        m_prompt.clear();
        const QString path = m_folder.write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(LaunchExcelImport(m_db, path), 0);
        EXPECT_EQ(m_prompt.keys(), QStringList{u"M0099"_s});
        EXPECT_EQ(QFile(path).size(), c.bytes.size()) << "the file is left as it was";
    }
    EXPECT_EQ(runs, 0);
}

namespace {

// The bytes this process has read from files so far (/proc/self/io); -1 when unknown.
qint64 bytesRead()
{
    // The rchar count covers what read calls return, also from the page cache, so a file that was
    // just written cannot be read without raising it.
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // The name with its colon is 6 characters long; what follows is a blank and the number,
        // hence the trim.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

// A workbook larger than any source the program reads whole (a sparse file of 1 GB) is
// refused from its size, before a byte of it is read; a FIFO named as a workbook is a
// file that cannot be opened. Either way at once, with the reason (not "open in another
// program"), and no import dialog.
TEST_F(ExcelImportDlgTest, HugeWorkbooksAndFifosAreRefusedUnread)
{
    int runs = 0;
    SetImportDialogRunnerForTests([&](CImportDialogBase &) { return ++runs; });
    for (const char *name : {"huge.xlsx", "huge.xls"}) {
        SCOPED_TRACE(name);
        m_prompt.clear();
        const QString path = m_folder.file(QString::fromLatin1(name));
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // Resizing an empty file only sets its length, so the gigabyte takes hardly any disk space
        // or time.
        ASSERT_TRUE(huge.resize(qint64(1) << 30));
        huge.close();
        const qint64 before = bytesRead();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(LaunchExcelImport(m_db, path), 0);
        // What tells an unread workbook is the bytes read below; the time only shows
        // the refusal did not wait (many times what it takes, for a busy machine).
        EXPECT_LT(clock.elapsed(), 5000);
        // The allowance of 1 MB leaves room for small reads made in between, such as that of the
        // counter itself, yet is a thousandth of the workbook's size.
        EXPECT_LT(bytesRead() - before, qint64(1) << 20) << "the workbook was not read";
        ASSERT_EQ(m_prompt.keys(), QStringList{u"IMPORT_SOURCE_TOO_LARGE"_s});
        // The arguments are the path, the file's size and the limit, both in MB: 2^30 bytes are
        // 1024 MB against 512. The numbers are written in the locale's way, so the expectation
        // formats them through QLocale too.
        EXPECT_EQ(m_prompt.requests()[0].arguments,
                  (QStringList{path, QLocale().toString(1024), QLocale().toString(512)}));
    }
    const FifoGuard fifo(m_folder.file(u"pipe.xlsx"_s));
    ASSERT_TRUE(fifo.made());
    QElapsedTimer clock;
    clock.start();
    // Opening a FIFO for reading normally waits until someone opens it for writing, so the load
    // runs under the guard's time limit and a wait becomes a failed test instead of a hung one.
    const QString refusal = fifo.finishesInTime([&] {
        Result<ExcelWorkbookFile> book = ExcelWorkbookFile::load(fifo.path());
        // An empty text stands for a load that succeeded, so the check below that the text is not
        // empty covers both a wrong success and a failure without a reason.
        return book.ok() ? QString() : book.message();
    });
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(refusal.isEmpty());
    m_prompt.clear();
    EXPECT_EQ(LaunchExcelImport(m_db, fifo.path()), 0);
    ASSERT_EQ(m_prompt.keys(), QStringList{u"IMPORT_SOURCE_NOT_REGULAR"_s});
    EXPECT_EQ(m_prompt.requests()[0].arguments, QStringList{fifo.path()});
    EXPECT_TRUE(fifo.stillAFifo());
    EXPECT_EQ(runs, 0);
}

TEST_F(ExcelImportDlgTest, LauncherImportsRecordsWithPicturesAndBindingsRoundTrip)
{
    const QString path = staffWorkbook();
    int runs = 0;
    SetImportDialogRunnerForTests([&](CImportDialogBase &base) {
        ++runs;
        // The cast holds because the dialog launched below is a CImportExcelDlg.
        auto &dialog = static_cast<CImportExcelDlg &>(base);
        dialog.setDesignFieldCheck([] { return true; });
        choose(dialog, matchRow(dialog, u"Name"_s), u"Name"_s);
        choose(dialog, matchRow(dialog, u"Photo"_s), u"Photo"_s);
        ControlIds::find<QPushButton>(&dialog, CImportExcelDlg::BindingSaveId)->click();
        // The match is blanked after the save, so finding it again after the load proves that it
        // came from the binding file and was not simply left in the grid.
        dialog.matchSpread()->setTextMatrix(matchRow(dialog, u"Name"_s), 3, QString());
        ControlIds::find<QPushButton>(&dialog, CImportExcelDlg::BindingLoadId)->click();
        EXPECT_EQ(dialog.matchSpread()->textMatrix(matchRow(dialog, u"Name"_s), 3), u"Name"_s);
        ControlIds::find<QPushButton>(&dialog, CImportExcelDlg::ImportId)->click();
        // The Import button has ended the dialog by now, and its result is what the launcher hands
        // back to the test.
        return dialog.result();
    });
    CImportExcelDlg dialog(m_db);
    dialog.setDesignFieldCheck([] { return true; });
    dialog.setImageFolderPicker(&m_picker);
    // The same object is passed for both of the launcher's dialog parameters.
    EXPECT_EQ(LaunchImportDialog(dialog, dialog, path), int(QDialog::Accepted));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(QFile::exists(m_folder.file(u"Card.Excel.bnd"_s)));
    EXPECT_EQ(records(u"Name"_s), (QStringList{u"Ann O'Brien"_s, u"Bo \"B\" 100%"_s}));
    // The expression gives 1 for a record whose picture was stored with content, so two records
    // with pictures read as two ones. This covers both ways of writing the path.
    EXPECT_EQ(records(u"typeof(Photo) = 'blob' AND length(Photo) > 0"_s), (QStringList{u"1"_s, u"1"_s}));
    EXPECT_EQ(m_prompt.keys(), QStringList{u"M0069"_s});
    EXPECT_EQ(m_reports, 1);
}

// The source grid shows each sheet through a model over its texts: a sheet read a
// second time must be the one shown and imported, with its rows numbered and all
// chosen, and renamed headers must be what the import matches by.
TEST_F(ExcelImportDlgTest, ReloadedSheetAndRenamedHeadersReachTheImport)
{
    SetImportDialogRunnerForTests([&](CImportDialogBase &base) {
        auto &dialog = static_cast<CImportExcelDlg &>(base);
        SpreadList *source = dialog.sourceSpread();
        // Column 0 holds the row numbers; row 9 is the last data row of the first sheet.
        EXPECT_EQ(source->textMatrix(9, 0), u"9"_s);
        EXPECT_EQ(source->selectedRows(), 9);
        // Sheet 3 is shown, left and shown again, so the checks that follow look at its second
        // reading. Its single data row must not keep the numbering or the selection of the
        // nine-row sheet shown in between.
        dialog.OnSheetChanged(2);
        dialog.OnSheetChanged(0);
        dialog.OnSheetChanged(2);
        EXPECT_EQ(source->rows(), 2);
        EXPECT_EQ(source->textMatrix(1, 0), u"1"_s);
        EXPECT_EQ(source->textMatrix(1, 1), u"Ann"_s);
        EXPECT_EQ(source->GetSelectedRows(), QList<int>{1});
        // The title changes only in the grid, not in the workbook. A match by TEMP_0 can bring a
        // value into the record only if the import looks columns up by the grid's present headers.
        dialog.tempTitleBox()->click();
        choose(dialog, matchRow(dialog, u"Name"_s), u"TEMP_0"_s);
        EXPECT_EQ(dialog.matchSpread()->textMatrix(matchRow(dialog, u"Name"_s), 3), u"TEMP_0"_s);
        ControlIds::find<QPushButton>(&dialog, CImportExcelDlg::ImportId)->click();
        return dialog.result();
    });
    CImportExcelDlg dialog(m_db);
    dialog.setDesignFieldCheck([] { return true; });
    dialog.setImageFolderPicker(&m_picker);
    EXPECT_EQ(LaunchImportDialog(dialog, dialog, fixture("import-sheets.xlsx")), int(QDialog::Accepted));
    // The one stored record shows that the import took the sheet on display and not the first
    // sheet of the workbook.
    EXPECT_EQ(records(u"Name"_s), QStringList{u"Ann"_s});
}

TEST_F(ExcelImportDlgTest, Screenshots)
{
    const QString path = staffWorkbook();
    const struct
    {
        const char *shot;
        int language;
        QString pack;
        QString title;
    } languages[] = {
        {"excel_import_eng", 0, QString(), u"Import Excel"_s},
        {"excel_import_jpn", 9, TestPaths::japanesePack(), u"Excel インポート"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.shot);
        // Texts, pack and dialog are made in this order and destroyed in reverse, so the dialog is
        // gone before the language it was built with.
        ProgramTexts texts(language.language);
        LanguagePack pack;
        // English has no pack file; for the other language a pack that fails to load ends the
        // test, since the picture would show the wrong texts.
        if (!language.pack.isEmpty()) {
            ASSERT_TRUE(pack.load(language.pack).ok());
        }
        auto dialog = open(path);
        // At least 900 by 620, and larger where the dialog's own hint asks for more.
        dialog->resize(dialog->sizeHint().expandedTo(QSize(900, 620)));
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), language.title);
        // A null result means that no picture was saved.
        EXPECT_FALSE(WidgetShot::save(dialog.get(), QString::fromLatin1(language.shot)).isNull());
    }
}

} // namespace

namespace {

// An .xlsx of the sheets given as (title, part) with the shared strings part; sheets may
// share a part.
QByteArray workbookOf(const QList<std::pair<QString, QString>> &sheets, const QMap<QString, QByteArray> &parts,
                      const QByteArray &sharedStrings)
{
    // The prefix r is declared here because the sheets' r:id attributes use it, and XML with an
    // undeclared prefix is not well-formed for a namespace-aware reader.
    QByteArray book = "<workbook xmlns:r=\"r\"><bookViews><workbookView/></bookViews><sheets>";
    QByteArray relationships = "<Relationships><Relationship Id=\"rS\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // The id ties a sheet's entry in the workbook part to its relationship, which names the
        // part with the cells: the first sheet gets rId1. The shared strings use rS, which cannot
        // clash with these.
        const QByteArray id = "rId" + QByteArray::number(i + 1);
        book += "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + QByteArray::number(i + 1) + "\" r:id=\"" + id
                + "\"/>";
        relationships += "<Relationship Id=\"" + id + "\" Type=\"x/worksheet\" Target=\"" + sheets[i].second.toUtf8() + "\"/>";
    }
    ZipPackageWriter writer;
    writer.add(u"xl/workbook.xml"_s, book + "</sheets></workbook>");
    writer.add(u"xl/_rels/workbook.xml.rels"_s, relationships + "</Relationships>");
    // Parts are written from the map and not from the sheet list, so a part that several sheets
    // name is stored once. The keys are paths below "xl/", as are the relationship targets.
    for (auto part = parts.cbegin(); part != parts.cend(); ++part)
        writer.add(u"xl/"_s + part.key(), part.value());
    if (!sharedStrings.isEmpty())
        writer.add(u"xl/sharedStrings.xml"_s, sharedStrings);
    return writer.finish().value();
}

// `rows` rows of `columns` cells: the header row names them, then one-digit numbers.
QByteArray sheetOfDigits(int rows, int columns)
{
    // The header uses inline strings, so the sheet needs no shared strings part. The cells carry
    // no reference of their own, and their column follows from their order in the row.
    QByteArray xml = "<worksheet><sheetData><row r=\"1\">";
    for (int c = 0; c < columns; ++c)
        xml += "<c t=\"inlineStr\"><is><t>F" + QByteArray::number(c) + "</t></is></c>";
    xml += "</row>";
    // The cells of a data row are built once and reused, since the data rows differ only in their
    // number.
    const QByteArray cells = QByteArray("<c><v>7</v></c>").repeated(columns);
    // Row 1 is the header, so 2000 rows mean 1,999 rows of digits.
    for (int r = 2; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
    return xml + "</sheetData></worksheet>";
}

} // namespace

// On an office PC with little memory (an address-space limit of 1.5 GB): a workbook of
// 1,000 sheets of 2,000 rows of 50 cells, and one of 29 million one-letter shared strings,
// each show their sheet 1 in the dialog, and a sheet chosen later shows as well. Every
// sheet was read at the load (3.2 GB), every shared string kept (2.1 GB).
TEST_F(ExcelImportDlgTest, LargeWorkbooksShowTheirSheetUnderAMemoryLimit)
{
    // The thousand sheets share one part, which the file then holds once.
    QList<std::pair<QString, QString>> thousand;
    // Sharing the part keeps the file small, but a reader that expanded every sheet would still
    // hold 1,000 x 2,000 x 50, or 100 million cells.
    for (int i = 1; i <= 1000; ++i)
        thousand.append({u"Sheet%1"_s.arg(i), u"worksheets/cells.xml"_s});
    const QString manySheets =
        m_folder.write(u"sheets.xlsx"_s, workbookOf(thousand, {{u"worksheets/cells.xml"_s, sheetOfDigits(2000, 50)}}, {}));
    // One entry is 17 bytes, so this text alone is about 493 MB.
    QByteArray strings = "<sst>" + QByteArray("<si><t>x</t></si>").repeated(29'000'000) + "</sst>";
    // The first sheet's cell refers to string 28999999, the last one when counted from 0, so the
    // whole list has to be gone through to find it. The second sheet refers to string 0, at the
    // other end.
    const QString manyStrings = m_folder.write(
        u"strings.xlsx"_s,
        workbookOf({{u"Names"_s, u"worksheets/names.xml"_s}, {u"More"_s, u"worksheets/more.xml"_s}},
                   {{u"worksheets/names.xml"_s,
                     "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>Name</t></is></c></row><row r=\"2\">"
                     "<c t=\"s\"><v>28999999</v></c></row></sheetData></worksheet>"},
                    {u"worksheets/more.xml"_s,
                     "<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>"}},
                   strings));
    // Lets go of the large text before the workbooks are opened, so that the test does not hold it
    // during the measured runs.
    strings = QByteArray();
    const struct
    {
        const char *what;
        QString path;
        int rows; // of sheet 1 in the source grid, the header counted
        QString firstValue;
    } books[] = {
        {"1,000 sheets", manySheets, 2000, u"7"_s},
        {"29 million shared strings", manyStrings, 2, u"x"_s},
    };
    for (const auto &book : books) {
        SCOPED_TRACE(book.what);
        ChildProcess::expectPasses([&] {
            const OffGuiThread::InlineForTests inlineWork;
            // 1536 MB are the 1.5 GB of the limit. It is set before the dialog is made, so reading
            // the workbook and filling the grid both fall under it.
            ASSERT_TRUE(AddressSpaceLimit::allowMore(qint64(1536) << 20));
            CImportExcelDlg dialog(m_db);
            dialog.setDesignFieldCheck([] { return true; });
            dialog.setImageFolderPicker(&m_picker);
            int shown = 0;
            // The checks run inside the runner, at the moment the dialog would be on screen. They
            // are skipped if the launcher never gets there, which is why the count of calls is
            // checked afterwards.
            SetImportDialogRunnerForTests([&](CImportDialogBase &) {
                ++shown;
                EXPECT_EQ(dialog.sourceSpread()->rows(), book.rows);
                EXPECT_EQ(dialog.sourceSpread()->textMatrix(1, 1), book.firstValue);
                dialog.OnSheetChanged(1);
                EXPECT_EQ(dialog.sheetIndex(), 2);
                // The second sheet differs between the books: 2,000 rows in one, a lone header row
                // in the other, so only the header is asked for.
                EXPECT_GE(dialog.sourceSpread()->rows(), 1);
                return 0;
            });
            m_prompt.clear();
            LaunchImportDialog(dialog, dialog, book.path);
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(m_prompt.keys(), QStringList()) << "a box instead of the sheet";
            // The runner refers to locals of this block and must be taken out before they go.
            SetImportDialogRunnerForTests({});
        });
    }
}
