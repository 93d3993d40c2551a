// The database import, text import and record export dialogs on a real card database:
// what their grids offer, the refusals they show, and screenshots in English and
// Japanese.

#include "import/ui/CExpRecordsDlg.h"
#include "import/ui/CImportDBDlg.h"
#include "import/ui/CImportResultDlg.h"
#include "import/ui/CImportTextDlg.h"

#include "database/CVantaDB.h"

#include "foundation/texts/SystemReason.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/LanguagePack.h"

#include "FifoGuard.h"
#include "ProgramTexts.h"
#include "RecordingPrompt.h"
#include "TempFolder.h"
#include "WidgetShot.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace {

// Runs a whole SQL script against the SQLite file at path and closes it again, so nothing here
// still holds the file when a dialog opens it. A failed open ends only this helper, because a
// fatal assertion returns from the function it stands in; the calling test runs on.
void makeDatabase(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    // EXPECT rather than ASSERT, so that the free and the close below still run after a bad
    // script. The error text stays null on success, which the stream must not be given; freeing
    // that null does nothing.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Answers every save dialog with one path.
class FixedSavePath : public FileDialogService
{
public:
    explicit FixedSavePath(QString path) : m_path(std::move(path)) {}
    // Only the save question gets an answer. Open and folder requests get an empty QString.
    QString openFile(QWidget *, const FileOpenRequest &) override { return QString(); }
    QString pickFolder(QWidget *, const QString &) override { return QString(); }
    QString saveFile(QWidget *, const FileOpenRequest &) override { return m_path; }

private:
    QString m_path;
};


} // namespace

// The operator cancels the image folder question.
class NoFolder : public ImageFolderPicker
{
public:
    QString BrowseImageFolder() override
    {
        ++asked;
        return QString();
    }
    int asked = 0;
};

// Gives each test its own folder, message recorder and card database of three records. The
// dialogs' boxes land in m_prompt, where a test reads their keys and arguments and sets the button
// that answers them.
class ExchangeDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before a test body creates a dialog, so that its questions are recorded
        // instead of waiting for a click.
        m_scoped = std::make_unique<Prompts::ScopedService>(&m_prompt);
        m_database.setProject(m_folder.path(), QStringLiteral("staff"));
        m_database.m_tableName = QStringLiteral("staff_tbl");
        m_database.m_databasePath = m_folder.file(QStringLiteral("staff.db"));
        // Records 1 to 3 are the baseline the tests count from: imported rows are those with
        // INDEX_ above 3, and a count of 3 means nothing was added.
        makeDatabase(m_database.m_databasePath,
                     "CREATE TABLE staff_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT,"
                     " Department TEXT, Photo BLOB, Photo_CONFIG TEXT);"
                     "INSERT INTO staff_tbl VALUES (1, '0', '', 'Kim Minji', 'Sales', NULL, '');"
                     "INSERT INTO staff_tbl VALUES (2, '1', '', 'Lee Jun', 'Finance', NULL, '');"
                     "INSERT INTO staff_tbl VALUES (3, '0', '', 'Park Sora', 'Design', NULL, '');");
        // The file and its table have to exist by now. If this fails, GoogleTest skips the test
        // body and goes on to TearDown.
        ASSERT_TRUE(m_database.cardDatabase().Open(m_database.m_databasePath, m_database.m_tableName));
        // The order of the names sets the rows of the matching grid: Name is row 1 and Department
        // row 2, which the tests address by number.
        for (const char *name : {"Name", "Department", "Photo"}) {
            DesignFieldEntry field;
            field.name = QString::fromLatin1(name);
            m_database.m_designFields.append(field);
            BindingEntry binding;
            binding.designField = binding.tableField = field.name;
            // Photo, the BLOB column, gets kind 11; the two TEXT columns share 10.
            binding.kind = field.name == QLatin1String("Photo") ? 11 : 10;
            m_database.m_bindings.append(binding);
        }
    }
    // Runs before the members are destroyed, so the database is closed while m_folder still
    // exists.
    void TearDown() override { m_database.cardDatabase().Close(); }

    TempFolder m_folder;
    RecordingPrompt m_prompt;
    // Declared after m_prompt, whose address it was given, and therefore destroyed before it.
    std::unique_ptr<Prompts::ScopedService> m_scoped;
    CVantaDB m_database;
};

TEST_F(ExchangeDialogTest, DatabaseImportFollowsTheChosenTable)
{
    // Two tables without a common data column, so a list or match left over from the first would
    // show after the switch to the second.
    const QString source = m_folder.file(QStringLiteral("other.db"));
    makeDatabase(source, "CREATE TABLE people (INDEX_ INTEGER, Name TEXT, Face BLOB);"
                         "INSERT INTO people VALUES (4, 'Cho', x'00');"
                         "CREATE TABLE visitors (INDEX_ INTEGER, Visitor TEXT, Company TEXT);"
                         "INSERT INTO visitors VALUES (1, 'Han', 'Corvel'); INSERT INTO visitors VALUES (2, 'Yoo', 'Io');");
    CImportDBDlg dialog(m_database);
    ASSERT_TRUE(dialog.readSource(source));
    ASSERT_TRUE(dialog.SetInfo(source));
    // Row 0 is the header and column 0 comes before the data, so INDEX_, Name and Face are columns
    // 1, 2 and 3. The BLOB cell shows a word in place of its bytes.
    EXPECT_EQ(dialog.sourceGridControl()->textMatrix(1, 3), QStringLiteral("Image"));
    // The choices are separated by bars and start with a blank one, which stands for no match.
    // INDEX_ is not offered as a source for a field.
    EXPECT_EQ(dialog.matchingGrid()->GetColComboList(3), QStringLiteral(" |Name|Face"));

    // Another table: its rows and its columns, and no match the new table lacks.
    dialog.matchingGrid()->setTextMatrix(1, 3, QStringLiteral("Name"));
    // Index 1 is the visitors table. The change signal is handled before this call returns, so the
    // grids can be checked at once.
    dialog.tableList()->setCurrentIndex(1);
    // The header and two records.
    EXPECT_EQ(dialog.sourceGridControl()->rows(), 3);
    EXPECT_EQ(dialog.sourceGridControl()->textMatrix(2, 2), QStringLiteral("Yoo"));
    EXPECT_EQ(dialog.matchingGrid()->GetColComboList(3), QStringLiteral(" |Visitor|Company"));
    EXPECT_EQ(dialog.matchingGrid()->textMatrix(1, 3), QString());
    EXPECT_TRUE(m_prompt.requests().isEmpty());

    // Nothing matched: the database import's own message, no run.
    dialog.matchingGrid()->setTextMatrix(1, 3, QString());
    // The button is found by its object name. click() runs the handler to its end, so the refusal
    // is already recorded on the next line.
    dialog.findChild<QPushButton *>(QStringLiteral("1553"))->click();
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0056")});
}

// A database import whose source grid reports its selection but cannot list it.
class UnlistedSelectionDBDlg : public CImportDBDlg
{
public:
    using CImportDBDlg::CImportDBDlg;
    // True leaves the dialog's own behaviour alone; false makes the selection come back empty
    // although the rows are still selected in the grid.
    bool listed = true;

protected:
    std::vector<int> selectedSourceRows() const override
    {
        return listed ? CImportDBDlg::selectedSourceRows() : std::vector<int>{};
    }
};

// The run is confirmed in an error box with OK and Cancel, naming the chosen rows or,
// when the grid cannot list them, its row count; either way the rows reach the table.
TEST_F(ExchangeDialogTest, DatabaseImportConfirmsInAnErrorBox)
{
    const QString source = m_folder.file(QStringLiteral("other.db"));
    makeDatabase(source, "CREATE TABLE people (INDEX_ INTEGER, Name TEXT);"
                         "INSERT INTO people VALUES (7, 'Cho'); INSERT INTO people VALUES (8, 'Han');");
    // Replaces showing the result dialog, which would otherwise need someone to close it. The
    // setting outlives the dialogs, so it is reset at the end of the test.
    SetImportResultRunnerForTests([](CImportResultDlg &) {});
    struct Case
    {
        const char *name;
        bool listed;
        QString confirmedCount;
    };
    // Both cases import the same two rows. Listed, the question names 2; unlisted, it falls back
    // to the grid's row count, which includes the header: 1 + 2 = 3.
    const Case cases[] = {{"listed rows", true, QStringLiteral("2")}, {"unlisted rows", false, QStringLiteral("3")}};
    int records = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        m_prompt.setAnswer(PromptButton::Ok);
        UnlistedSelectionDBDlg dialog(m_database);
        dialog.listed = c.listed;
        ASSERT_TRUE(dialog.readSource(source));
        ASSERT_TRUE(dialog.SetInfo(source));
        // One matched field is enough to get past the nothing-matched refusal and reach the
        // question.
        dialog.matchingGrid()->setTextMatrix(1, 3, QStringLiteral("Name"));
        dialog.findChild<QPushButton *>(QStringLiteral("1553"))->click();
        // Fatal, because the next line takes element 0.
        ASSERT_FALSE(m_prompt.requests().isEmpty());
        const PromptRequest confirmation = m_prompt.requests()[0];
        // Asked as the question it is, not as an error.
        EXPECT_EQ(confirmation.kind, PromptKind::Question);
        EXPECT_EQ(confirmation.messageKey, QStringLiteral("M0069"));
        EXPECT_EQ(confirmation.arguments, QStringList{c.confirmedCount});
        // Each case adds the two rows anew, even though the second repeats the first: 3 becomes 5,
        // then 7.
        records += 2;
        int stored = 0;
        EXPECT_TRUE(m_database.cardDatabase().PrepareQueryGetInt(QStringLiteral("SELECT count(*) FROM staff_tbl;"), stored));
        EXPECT_EQ(stored, records);
    }
    SetImportResultRunnerForTests({});
}

TEST_F(ExchangeDialogTest, DamagedSourceOpensNoDialog)
{
    // 4096 bytes of x do not start with SQLite's file header, so the file exists but holds no
    // readable table.
    const QString source = m_folder.write(QStringLiteral("broken.db"), QByteArray(4096, 'x'));
    ASSERT_TRUE(QFileInfo::exists(source));
    CImportDBDlg dialog(m_database);
    // Reading succeeds even here. The refusal and its message come from SetInfo, so a caller must
    // check both results.
    ASSERT_TRUE(dialog.readSource(source));
    EXPECT_FALSE(dialog.SetInfo(source));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0033")});
}

TEST_F(ExchangeDialogTest, TextImportOffersColumnsAndRefusesUnreadableFiles)
{
    // The quoted comma has to stay inside its field: the first record gives three cells, not four.
    // Neither picture file is created.
    const QString text = m_folder.write(QStringLiteral("staff.csv"),
                                        "Name,Department,Photo\n\"Kim, Minji\",Sales,a.jpg\nLee Jun,Finance,b.jpg\n");
    ASSERT_TRUE(QFileInfo::exists(text));
    CImportTextDlg dialog(m_database);
    NoFolder noFolder;
    // Has to be set before SetInfo, which is the call that asks for the folder.
    dialog.images().setFolderPicker(&noFolder);
    ASSERT_TRUE(dialog.readSource(text));
    ASSERT_TRUE(dialog.SetInfo(text));
    EXPECT_EQ(dialog.sourceGridControl()->textMatrix(1, 1), QStringLiteral("Kim, Minji"));
    // In the text import the choices sit in column 4, not 3 as in the database import, and end
    // with an entry for joining columns.
    EXPECT_EQ(dialog.matchingGrid()->GetColComboList(4), QStringLiteral(" |Name|Department|Photo|CONCAT"));
    // The first record's picture is not found: the folder is asked for once.
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0128")});
    // Two records name a picture, yet there is one question; the cancelled answer is not followed
    // by another.
    EXPECT_EQ(noFolder.asked, 1);
    m_prompt.clear();

    // The quote opened on the second line runs to the end of the file, so the record never ends
    // and the text cannot be split into fields.
    const QString broken = m_folder.write(QStringLiteral("open.csv"), "Name\n\"never closed\n");
    ASSERT_TRUE(QFileInfo::exists(broken));
    CImportTextDlg refused(m_database);
    ASSERT_TRUE(refused.readSource(broken));
    EXPECT_FALSE(refused.SetInfo(broken));
    ASSERT_EQ(m_prompt.keys(), QStringList{QStringLiteral("IMPORT_TEXT_NOT_READ")});
    EXPECT_EQ(m_prompt.requests()[0].arguments.value(0), broken);
}

// A FIFO picked as a text source is a file that cannot be read: refused at once, with
// the reason in the operator's words, and never waited on. A database source likewise.
TEST_F(ExchangeDialogTest, AFifoPickedAsTextSourceIsRefusedAtOnce)
{
    // Opening a FIFO for reading normally blocks until a writer appears, and here none does. The
    // .csv name makes sure the refusal comes from the kind of file, not its extension.
    const FifoGuard fifo(m_folder.file(QStringLiteral("pipe.csv")));
    ASSERT_TRUE(fifo.made());
    CImportTextDlg dialog(m_database);
    QElapsedTimer clock;
    clock.start();
    // The read goes through the guard, so an import that did block would fail the test and not
    // hang it.
    ASSERT_TRUE(fifo.finishesInTime([&] { return dialog.readSource(fifo.path()); }));
    EXPECT_FALSE(dialog.SetInfo(fifo.path()));
    // Never waited on: far within the guard's ten seconds, also on a busy machine.
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(m_prompt.keys(), QStringList{QStringLiteral("IMPORT_SOURCE_NOT_REGULAR")});
    EXPECT_EQ(m_prompt.requests()[0].arguments, QStringList{fifo.path()});
    // The refusal must leave the picked path as it was, neither replaced by a regular file nor
    // removed.
    EXPECT_TRUE(fifo.stillAFifo());

    // keys() collects across dialogs; without this the text import's refusal would be counted with
    // the database import's.
    m_prompt.clear();
    CImportDBDlg database(m_database);
    ASSERT_TRUE(fifo.finishesInTime([&] { return database.readSource(fifo.path()); }));
    EXPECT_FALSE(database.SetInfo(fifo.path()));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("IMPORT_SOURCE_NOT_REGULAR")});
    EXPECT_TRUE(fifo.stillAFifo());
}

// A text source that is no file an import reads is refused before a byte of it is read,
// and the box names the reason in the operator's words; no dialog shows.
TEST_F(ExchangeDialogTest, TextSourcesAreRefusedWithTheirReason)
{
    const QString folder = m_folder.file(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString huge = m_folder.file(QStringLiteral("huge.csv"));
    {
        // The inner block closes the file before a dialog looks at it.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 600 shifted by 20 bits is 629,145,600 bytes, or 600 MiB, which is over the 512 the
        // refusal names as the limit.
        ASSERT_TRUE(file.resize(qint64(600) << 20)); // sparse: nothing is written
    }
    const QString missing = m_folder.file(QStringLiteral("gone.csv"));
    // The arguments begin with the path. Sizes and the system's reason are built by the same calls
    // as the user sees them formatted by, since both texts can vary with locale or platform.
    const struct
    {
        const char *name;
        QString path;
        QString key;
        QStringList arguments;
    } cases[] = {
        {"a folder", folder, QStringLiteral("IMPORT_SOURCE_NOT_REGULAR"), {folder}},
        {"larger than an import reads", huge, QStringLiteral("IMPORT_SOURCE_TOO_LARGE"),
         {huge, QLocale().toString(600), QLocale().toString(512)}},
        {"no such file", missing, QStringLiteral("IMPORT_SOURCE_UNREADABLE"),
         {missing, Utils::SystemReason(ENOENT)}},
    };
    int runs = 0;
    // Stands in for running the dialog and counts the calls, so the zero at the end proves that no
    // refused source got as far as a dialog.
    SetImportDialogRunnerForTests([&runs](CImportDialogBase &) { return ++runs; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        CImportTextDlg dialog(m_database);
        EXPECT_EQ(LaunchImportDialog(dialog, dialog, c.path), 0);
        ASSERT_EQ(m_prompt.keys(), QStringList{c.key});
        EXPECT_EQ(m_prompt.requests()[0].arguments, c.arguments);
    }
    SetImportDialogRunnerForTests({});
    EXPECT_EQ(runs, 0);
}

TEST_F(ExchangeDialogTest, TextMatchesTakeAColumnOrAConcatenation)
{
    const QString text = m_folder.write(QStringLiteral("people.csv"), "First,Last,Face\nKim,Minji,face.jpg\n");
    ASSERT_TRUE(QFileInfo::exists(text));
    CImportTextDlg dialog(m_database);
    NoFolder noFolder;
    dialog.images().setFolderPicker(&noFolder);
    QString offered;
    // Takes the place of the dialog that joins columns: it keeps the list it was offered and
    // answers with a fixed expression.
    dialog.setConcatChooser([&offered](const QString &columns) {
        offered = columns;
        return QStringLiteral("=CON(First,Last)");
    });
    ASSERT_TRUE(dialog.readSource(text));
    ASSERT_TRUE(dialog.SetInfo(text));
    // face.jpg does not exist, so loading may already have raised a question; only messages from
    // the choices below should count.
    m_prompt.clear();
    SpreadList *grid = dialog.matchingGrid();
    ASSERT_EQ(grid->textMatrix(1, 1), QStringLiteral("Name"));
    // Plays an operator's pick from the list in column 4: the entry goes in as edit text, then the
    // grid's validation signal is sent. Handlers set cancel through the pointer before the emit
    // returns, so true means the pick was refused.
    const auto choose = [grid](int row, const QString &entry) {
        grid->setEditText(entry);
        bool cancel = false;
        Q_EMIT grid->validateEdit(row, 4, &cancel);
        return cancel;
    };
    EXPECT_FALSE(choose(1, QStringLiteral("CONCAT")));
    // Columns are offered as name:type pairs joined by #. The picture-name column is among them,
    // also as String.
    EXPECT_EQ(offered, QStringLiteral("First:String#Last:String#Face:String"));
    // The match goes to column 3, and it is the chooser's expression that is stored, not the word
    // CONCAT.
    EXPECT_EQ(grid->textMatrix(1, 3), QStringLiteral("=CON(First,Last)"));
    // A picture-name column cannot feed a text field: refused, both cells blank.
    EXPECT_TRUE(choose(2, QStringLiteral("Face")));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0008")});
    EXPECT_EQ(grid->textMatrix(2, 3), QString());
    // The refusal does not lock the row: a plain text column is accepted right after it.
    EXPECT_FALSE(choose(2, QStringLiteral("Last")));
    EXPECT_EQ(grid->textMatrix(2, 3), QStringLiteral("Last"));

    // Ctrl+A in the source grid chooses every row again.
    SpreadList *source = dialog.sourceGridControl();
    source->dropSelection();
    int key = Qt::Key_A;
    // The signal is sent directly, so the grid needs neither focus nor a visible window. The key
    // travels by pointer.
    Q_EMIT source->keyDown(&key, 2);
    EXPECT_EQ(source->GetSelectedRows(), QList<int>{1});
}

// The source grid shows the file through a model over the lines read: what the grid
// shows after loading (numbers, every line chosen) and an operator's edit typed into a
// cell must be what the import writes, not the lines as the file had them.
TEST_F(ExchangeDialogTest, TextSourceGridShowsNumbersTakesEveryLineAndImportsItsEdits)
{
    const QString text =
        m_folder.write(QStringLiteral("edits.csv"), "Name,Department\nAnn,Sales\nBo,Finance\nCy,Design\n");
    CImportTextDlg dialog(m_database);
    ASSERT_TRUE(dialog.readSource(text));
    ASSERT_TRUE(dialog.SetInfo(text));
    SpreadList *source = dialog.sourceGridControl();
    ASSERT_EQ(source->rows(), 4);
    // Column 0 holds a running number that is not in the file, so the file's first column is grid
    // column 1.
    EXPECT_EQ((QStringList{source->textMatrix(1, 0), source->textMatrix(2, 0), source->textMatrix(3, 0)}),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(source->GetSelectedRows(), (QList<int>{1, 2, 3})) << "every data line, not the header";

    dialog.resize(1000, 500);
    // The cell editor is driven by real key events, so the dialog has to be shown and its events
    // handled before the grid takes focus.
    dialog.show();
    QCoreApplication::processEvents();
    source->setFocus();
    source->setCurrentCell(2, 1);
    QTest::keyClick(source, Qt::Key_F2);
    auto *editor = source->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "the source grid is editable outside a run";
    // Selects the old text so that typing replaces it; otherwise the cell could end up with both.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Bo Edited"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt commits the edit after the editor has finished with the Return key, so the cell is read
    // only once the pending events are handled.
    QCoreApplication::processEvents();
    ASSERT_EQ(source->textMatrix(2, 1), QStringLiteral("Bo Edited"));
    EXPECT_EQ(source->GetSelectedRows(), (QList<int>{1, 2, 3})) << "an edit keeps the chosen lines";

    dialog.matchingGrid()->setTextMatrix(1, 3, QStringLiteral("Name"));
    dialog.matchingGrid()->setTextMatrix(2, 3, QStringLiteral("Department"));
    int reports = 0;
    SetImportResultRunnerForTests([&reports](CImportResultDlg &) { ++reports; });
    m_prompt.setAnswer(PromptButton::Ok);
    dialog.findChild<QPushButton *>(QString::number(CImportTextDlg::ImportId))->click();
    SetImportResultRunnerForTests({});
    EXPECT_EQ(reports, 1);
    QStringList names;
    // INDEX_ above 3 leaves out the fixture's own records. Joining both columns into one string
    // checks that the edited name stayed with its own department, and the order by INDEX_ that the
    // lines kept their sequence.
    ASSERT_TRUE(m_database.cardDatabase().PrepareQueryGetStrArray_1(
        QStringLiteral("SELECT Name || '/' || Department FROM staff_tbl WHERE INDEX_ > 3 ORDER BY INDEX_"), names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ann/Sales"), QStringLiteral("Bo Edited/Finance"),
                                  QStringLiteral("Cy/Design")}));
}

// A large selection is listed once per Import click, not once per row: asking the
// grid row by row lists the whole selection again for every row.
TEST_F(ExchangeDialogTest, TwentyThousandSelectedRowsAreListedOnce)
{
    constexpr int kRows = 20000;
    QByteArray csv = "Name,Department\n";
    for (int i = 0; i < kRows; ++i)
        csv += "Person " + QByteArray::number(i) + ",Dept\n";
    const QString text = m_folder.write(QStringLiteral("many.csv"), csv);
    CImportTextDlg dialog(m_database);
    ASSERT_TRUE(dialog.readSource(text));
    ASSERT_TRUE(dialog.SetInfo(text));
    dialog.matchingGrid()->setTextMatrix(1, 3, QStringLiteral("Name"));
    SpreadList *source = dialog.sourceGridControl();
    int key = Qt::Key_A;
    // Selects all rows through the same key path an operator uses; the header is not counted, so
    // the selection is exactly kRows.
    Q_EMIT source->keyDown(&key, 2);
    ASSERT_EQ(source->selectedRows(), kRows);

    m_prompt.clear();
    // Cancel stops the run at the question, so the count below covers the work up to it and the
    // table stays untouched.
    m_prompt.setAnswer(PromptButton::Cancel);
    // The counter is cumulative, and loading or selecting may already have raised it, so only the
    // difference across the click is checked.
    const int before = source->selectionListings();
    dialog.findChild<QPushButton *>(QString::number(CImportTextDlg::ImportId))->click();
    EXPECT_EQ(source->selectionListings() - before, 1);
    ASSERT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0069")});
    EXPECT_EQ(m_prompt.requests()[0].arguments, QStringList{QString::number(kRows)});
    EXPECT_EQ(m_database.cardDatabase().GetRecordCount(), 3) << "nothing is imported after Cancel";
}

TEST_F(ExchangeDialogTest, ExportListsRecordsAndRefusesTheCardDatabase)
{
    // Three stored records give a count of 4 here, one more than the table holds.
    CExpRecordsDlg excel(m_database, true);
    EXPECT_EQ(excel.recordCount(), 4);
    EXPECT_EQ(excel.recordList()->textMatrix(2, 1), QStringLiteral("Lee Jun"));
    // Photo is NULL in every record, and the cell still shows the word for a picture column.
    EXPECT_EQ(excel.recordList()->textMatrix(2, 3), QStringLiteral("Image"));
    // Reads the grid afresh on each call, starting at row 1 to skip the header, so it can be used
    // before and after the box is ticked.
    const auto fieldNames = [&excel] {
        QStringList names;
        for (int r = 1; r < excel.fieldsGrid()->rows(); ++r)
            names.append(excel.fieldsGrid()->textMatrix(r, 1));
        return names;
    };
    EXPECT_EQ(fieldNames(), QString::fromLatin1("Name Department Photo Photo_CONFIG").split(QLatin1Char(' ')));
    // Ticking the box adds the two print columns at the end and leaves the order of the others
    // alone.
    excel.extraFieldsBox()->setChecked(true);
    EXPECT_EQ(fieldNames(), QString::fromLatin1("Name Department Photo Photo_CONFIG PRTMARK PRTINFO").split(QLatin1Char(' ')));

    // The chosen target is the very file the dialog is exporting from. The object must stay alive
    // until install(nullptr) below, since the service keeps being used through its address.
    FixedSavePath own(m_database.m_databasePath);
    FileDialogs::install(&own);
    // The bytes are taken before the export and compared in full afterwards, so even a small write
    // to the card database would show.
    const QByteArray before = [&] {
        QFile f(m_database.m_databasePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    CExpRecordsDlg copy(m_database, false);
    // isVisibleTo asks whether the box would show along with its dialog. isVisible would be false
    // for any child here, because the dialog itself is not shown.
    EXPECT_FALSE(copy.extraFieldsBox()->isVisibleTo(&copy));
    copy.OnBnClickedBtnExport();
    FileDialogs::install(nullptr);
    EXPECT_EQ(m_prompt.keys(), (QStringList{QStringLiteral("M0065"), QStringLiteral("M0060")}));
    QFile after(m_database.m_databasePath);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(ExchangeDialogTest, Screenshots)
{
    const QString source = m_folder.file(QStringLiteral("other.db"));
    makeDatabase(source, "CREATE TABLE people (INDEX_ INTEGER, Name TEXT, Department TEXT, Face BLOB);"
                         "INSERT INTO people VALUES (4, 'Cho Hana', 'Sales', NULL);"
                         "INSERT INTO people VALUES (5, 'Yoo Jin', 'Finance', NULL);");
    const QString text = m_folder.write(QStringLiteral("staff.csv"), "Name,Department\nKim Minji,Sales\nLee Jun,Finance\n");
    ASSERT_TRUE(QFileInfo::exists(text));
    // The body runs for each language, and the dialogs are built inside it so that they pick up
    // that language's texts. A fatal assertion in here leaves only this lambda call.
    ForEachShotLanguage(TestPaths::japanesePack(), [&](const QString &suffix) {
        const QString importCaption = suffix == u"eng" ? QStringLiteral("Import") : QStringLiteral("インポート");
        {
            CImportDBDlg dialog(m_database);
            ASSERT_TRUE(dialog.readSource(source));
            ASSERT_TRUE(dialog.SetInfo(source));
            // Takes the larger value for each side: a hint of 1200 by 400 would give 1200 by 480,
            // so the content is not squeezed below what it asks for.
            dialog.resize(dialog.sizeHint().expandedTo(QSize(1100, 480)));
            dialog.show();
            // Compares the caption with the expected wording, so an image taken in the wrong
            // language fails instead of being saved unnoticed.
            EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("1553"))->text(), importCaption);
            EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("import_db_") + suffix).isNull());
        }
        {
            CImportTextDlg dialog(m_database);
            ASSERT_TRUE(dialog.readSource(text));
            ASSERT_TRUE(dialog.SetInfo(text));
            dialog.resize(dialog.sizeHint().expandedTo(QSize(1100, 480)));
            dialog.show();
            EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("import_text_") + suffix).isNull());
        }
        // The export dialog has two forms, and each gets its own file name so that the second
        // image does not overwrite the first.
        for (const bool excel : {true, false}) {
            CExpRecordsDlg dialog(m_database, excel);
            dialog.resize(dialog.sizeHint().expandedTo(QSize(1100, 480)));
            dialog.show();
            EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("export_%1_").arg(excel ? u"excel" : u"db") + suffix)
                             .isNull());
        }
    });
}
