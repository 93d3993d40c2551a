// The add card dialog and its form over a real project's card table: how the form is
// built from the binding table, which cells take typing and paste, the keys, and what
// each add command writes, refuses or leaves; both dialogs' screenshots.

#include "database/ui/CAddCardDlg.h"
#include "database/ui/CardCapture.h"
#include "database/ui/CardPrintHandOver.h"
#include "database/ui/CModifyCardDlg.h"
#include "database/ui/CardForm.h"
#include "database/ui/CardGridPage.h"

#include "document/DesignState.h"

#include "foundation/controls/ClipboardText.h"
#include "foundation/controls/FileDialogService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/LanguagePack.h"

#include "platform/workbook/XlsxWriter.h"

#include "FakeProjectPaths.h"
#include "LogCapture.h"
#include "PictureBytes.h"
#include "DialogShots.h"
#include "EanDesignFixture.h"
#include "ProjectFixture.h"
#include "WidgetShot.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

namespace {

using namespace Qt::StringLiterals;

// The record grid page as a log: its rows follow the card table.
class FakeGridPage : public CardGridPage
{
public:
    // Keeps a reference, so the database object must outlive the page. In the fixture it does: db
    // belongs to the base class and m_page is a member of the derived one.
    explicit FakeGridPage(CVantaDB &db) : m_db(db) {}
    // Records begin at grid row 2, hence the two added to the count: three records give 5 rows,
    // the last of them row 4. The count is read anew on each call, so records a dialog has just
    // added are included.
    int rowCount() override
    {
        int count = 0;
        m_db.cardDatabase().PrepareQueryGetInt(u"SELECT count(*) FROM Card_tbl"_s, count);
        return count + 2;
    }
    int currentRow() override { return current; }
    QList<int> selectedRows() override { return {current}; }
    // The grid row a dialog starts from; 2 is the first record. Tests for editing set it before
    // they construct the dialog.
    int current = 2;
    bool reloadAround(int row) override
    {
        calls << u"reload %1"_s.arg(row);
        return true;
    }
    void selectRow(int row) override { calls << u"select %1"_s.arg(row); }
    // The flag is logged as 0 or 1, so showing and selecting row 3 reads "show 3 1".
    void showRecord(int row, bool select) override { calls << u"show %1 %2"_s.arg(row).arg(select); }
    QStringList calls;

private:
    CVantaDB &m_db;
};

// Answers the file dialog with a path, or as cancelled.
class ScriptedFiles : public FileDialogService
{
public:
    // The path handed back for each request until a test changes it; an empty one stands for a
    // cancelled dialog.
    QString answer;
    QString openFile(QWidget *, const FileOpenRequest &) override { return answer; }
    QString pickFolder(QWidget *, const QString &) override { return QString(); }
};

// Counts the COMMIT statements a connection runs.
int traceCommits(unsigned, void *context, void *statement, void *)
{
    // For SQLITE_TRACE_STMT SQLite passes the prepared statement as the third argument; its SQL
    // text is fetched from there. The second argument is the counter given at registration.
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql && QByteArray(sql).trimmed().toUpper().startsWith("COMMIT"))
        ++*static_cast<int *>(context);
    return 0;
}

// Capture plug-ins that hand back a picture, or nothing as a cancelled capture does.
class FakeCapture : public CardCapture
{
public:
    // An empty name means that no capture plug-in has been chosen.
    QString pluginName;
    // The path the next capture returns; empty means the capture was cancelled.
    QString picture;
    QStringList calls;
    QString capturePluginName() override { return pluginName; }
    QString capture(bool camera, const QString &name, const QString &workFolder) override
    {
        // Logs just the last part of the work folder, so the expected text does not depend on the
        // temporary path: "camera in CaptureFiles". For the camera, the plug-in name is left out
        // of the log.
        calls << (camera ? u"camera"_s : name) + u" in "_s + QDir(workFolder).dirName();
        return picture;
    }
};

// Printing as a log: the field values set in the design, the printer choice, the
// Print & Continue window.
class FakePrint : public CardPrintHandOver
{
public:
    bool choosePrinter = false;
    QStringList calls;
    int setFieldValue(const QString &field, const QString &value) override
    {
        // fileName() cuts a picture's path down to its last part and leaves a plain value such as
        // Ann as it is, so both kinds of field can be compared without the temporary folder. An
        // empty value is logged as "Photo1=".
        calls << field + u'=' + QFileInfo(value).fileName();
        return 0;
    }
    bool selectPrinter() override
    {
        calls << u"select printer"_s;
        // The answer decides how far the dialog goes: with false the log ends at "select printer",
        // with true "print and continue" follows.
        return choosePrinter;
    }
    void printAndContinue() override { calls << u"print and continue"_s; }
};

// Gives each test an empty project with scripted file dialogs and a logging grid page. A test
// first calls makeProject for the card table and the bindings, then constructs its dialog over db
// and m_page, since the form takes its rows from the bindings.
class CardDialogTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(u"ImageTmp"_s)));
        // The installed service is a pointer to a member of this fixture, so TearDown has to take
        // it out again before the fixture is destroyed.
        FileDialogs::install(&m_files);
    }
    void TearDown() override
    {
        // Uninstalled before the base class takes the project down, so nothing can reach m_files
        // through the service afterwards.
        FileDialogs::install(nullptr);
        ProjectFixture::TearDown();
    }
    // Text fields bound to columns of other names, and that many picture fields.
    void makeProject(const QStringList &textFields, int pictures)
    {
        // A failed ASSERT in this helper leaves the helper but not the test that called it; the
        // test is marked as failed and goes on.
        ASSERT_TRUE(db.OpenDatabase());
        // The column order fixes the indexes into db.m_tableFields that the picture tests use,
        // counted from 0: INDEX_, PRTMARK, PRTINFO, the text columns, then two columns for each
        // picture. With one text field Pic1 is 4, Pic1_CONFIG 5 and Pic2 6.
        QString sql = u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT"_s;
        // Emptied first, because a test may build a second project in the same run, and old
        // entries would add rows to its form.
        db.m_bindings.clear();
        for (const QString &field : textFields) {
            // The column name differs from the field name and has a space in it, so code that
            // mixes up the two or forgets to quote the column fails here.
            sql += u", \"col %1\" TEXT"_s.arg(field);
            db.m_bindings.append(BindingEntry{field, u"col "_s + field, 100, 10, 10, 0, QString()});
        }
        // Each picture field PhotoN is bound to the blob column PicN. The text column PicN_CONFIG
        // beside it has no binding, and the form shows it as a hidden row.
        for (int i = 1; i <= pictures; ++i) {
            sql += u", Pic%1 BLOB, Pic%1_CONFIG TEXT"_s.arg(i);
            db.m_bindings.append(BindingEntry{u"Photo%1"_s.arg(i), u"Pic%1"_s.arg(i), 100, 11, 11, 0, QString()});
        }
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(sql + u")"_s));
        // Run once the table exists and the bindings are set, as it checks the fields of that
        // table.
        ASSERT_TRUE(db.CheckDBFieldInfo());
    }
    // Takes any SQL expression, not just a column name, and returns its value for each record in
    // key order. NULL becomes an empty string; a test that has to tell the two apart asks for
    // typeof() or length() instead. Names with a space must come already quoted.
    QStringList column(const QString &expression)
    {
        QStringList values;
        EXPECT_TRUE(db.cardDatabase().PrepareQueryGetStrArray_1(
            u"SELECT ifnull(%1, '') FROM Card_tbl ORDER BY INDEX_"_s.arg(expression), values));
        return values;
    }
    // Puts the text straight into the value cell, without opening an editor; row 2 is the first
    // text field.
    static void setValue(CAddCardDlg &dialog, int row, const QString &text)
    {
        dialog.stringGrid()->setTextMatrix(row, CardForm::ValueCol, text);
    }
    // click() triggers the button without a mouse event, so it also works in a dialog that has not
    // been shown. A disabled button ignores it.
    static void click(QDialog &dialog, int id) { ControlIds::find<QPushButton>(&dialog, id)->click(); }
    static void key(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    FakeProjectPaths m_project{folder.path()};
    ScriptedFiles m_files;
    FakeGridPage m_page{db};
};

// Checks the rows, the hidden rows, the cell buttons and the first selection, once without picture
// fields and once with three. Both grids start their fields at row 2, so three pictures make 5
// image rows and none leaves the 2 leading ones.
TEST_F(CardDialogTest, FormFollowsTheBindingTable)
{
    const struct
    {
        const char *what;
        int pictures;
        int imageRows;
        // Labels of the hidden rows in order: the two print columns, then one _CONFIG row for each
        // picture.
        QStringList hidden;
    } cases[] = {
        {"no picture fields", 0, 2, {u"PRTMARK"_s, u"PRTINFO"_s}},
        {"three picture fields", 3, 5,
         {u"PRTMARK"_s, u"PRTINFO"_s, u"Photo1_CONFIG"_s, u"Photo2_CONFIG"_s, u"Photo3_CONFIG"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // makeProject creates the table without IF NOT EXISTS, so the table of the previous round
        // has to go first.
        db.cardDatabase().PrepareQuery(u"DROP TABLE IF EXISTS Card_tbl"_s);
        makeProject({u"First"_s, u"Last"_s}, c.pictures);
        CAddCardDlg dialog(db, m_page);
        dialog.show();
        SpreadList *strings = dialog.stringGrid();
        EXPECT_EQ(dialog.imageGrid()->rows(), c.imageRows);
        EXPECT_EQ(strings->textMatrix(2, 1), u"First"_s);
        EXPECT_EQ(strings->textMatrix(3, 1), u"Last"_s);
        QStringList hidden;
        // The two text fields take rows 2 and 3, so the rows from 4 on are the hidden ones.
        for (int row = 4; row < strings->rows(); ++row) {
            EXPECT_TRUE(strings->isRowHidden(row));
            EXPECT_EQ(strings->cellBackColor(row, 1), CardForm::kHiddenRowColor);
            hidden << strings->textMatrix(row, 1);
        }
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(strings->GetCellButtonKind(2, 3), SpreadList::SequenceButton);
        if (c.pictures == 0) {
            EXPECT_TRUE(strings->isSelected(2)) << "without picture rows the first text row is chosen";
        } else {
            EXPECT_EQ(dialog.imageGrid()->GetCellButtonKind(2, 3), SpreadList::FileButton);
            EXPECT_TRUE(dialog.imageGrid()->isSelected(2));
        }
        // Tab moves over the text rows only, back to the first after the last.
        strings->setFocus();
        // Three Tabs from row 2 go to 3, back to 2 and to 3 again. A Tab that entered the hidden
        // rows would show 4 in the list.
        strings->setCurrentCell(2, CardForm::ValueCol);
        QStringList visited;
        for (int i = 0; i < 3; ++i) {
            key(strings, Qt::Key_Tab);
            visited << QString::number(strings->row());
        }
        EXPECT_EQ(visited, (QStringList{u"3"_s, u"2"_s, u"3"_s}));
        // Ends any edit the Tab keys have left open before the dialog is destroyed.
        strings->finishEditing(false);
    }
}

TEST_F(CardDialogTest, CellsThatTakeTypingAndPaste)
{
    makeProject({u"A"_s, u"B"_s, u"C"_s, u"D"_s}, 1);
    CAddCardDlg dialog(db, m_page);
    dialog.show();
    SpreadList *strings = dialog.stringGrid();
    bool cancel = false;
    // The signal is emitted by hand with a pointer to a local flag, which the dialog's handler
    // sets to refuse the edit.
    Q_EMIT strings->beforeEdit(2, CardForm::LabelCol, &cancel);
    EXPECT_TRUE(cancel) << "the label column refuses edits";

    SpreadList *images = dialog.imageGrid();
    // Imitates typing into a picture row: the text is put in the cell, then the signal that ends
    // an edit is sent. The handler has to empty the cell again.
    images->setTextMatrix(2, CardForm::ValueCol, u"typed"_s);
    Q_EMIT images->afterEdit(2, CardForm::ValueCol);
    EXPECT_EQ(images->textMatrix(2, CardForm::ValueCol), QString()) << "nothing typed stays in a picture row";

    strings->setFocus();
    strings->setCurrentCell(3, CardForm::ValueCol);
    // Five lines parted by CR LF, LF and CR, so each kind of line end is tried.
    Utils::SetClipboardText(u"a\r\nb\nc\rd\ne"_s);
    key(strings, Qt::Key_V, Qt::ControlModifier);
    QStringList values;
    for (int row = 2; row < strings->rows(); ++row)
        values << strings->textMatrix(row, CardForm::ValueCol);
    // The list covers rows 2 to 8. Pasting starts at row 3, so a, b and c fill rows 3 to 5; d and
    // e would fall on the hidden rows from 6 on and are dropped.
    EXPECT_EQ(values, (QStringList{QString(), u"a"_s, u"b"_s, u"c"_s, QString(), QString(), QString()}))
        << "the lines stop at the last text row: PRTMARK, PRTINFO and _CONFIG take none";

    strings->setCurrentCell(2, CardForm::ValueCol);
    // With an editor open, paste goes into the editor instead of down the rows, and Ctrl+A selects
    // the editor's text, here a single character.
    ASSERT_TRUE(strings->editCell());
    key(strings, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(strings->editText(), u"a"_s) << "an open editor takes the first line";
    key(strings, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(strings->editSelLength(), 1);

    key(strings, Qt::Key_Escape);
    EXPECT_FALSE(strings->isEditing());
    EXPECT_TRUE(dialog.isVisible()) << "the first Esc ends the edit";
    key(strings, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "the second closes the dialog";
}

// One dialog is used for three presses in a row, so each check also depends on what the press
// before left in the form.
TEST_F(CardDialogTest, AddCommandsWriteRecords)
{
    makeProject({u"First"_s, u"Number"_s}, 1);
    m_files.answer = folder.write(u"pics/face.png"_s, pngBytes(60, 80));
    CAddCardDlg dialog(db, m_page);
    dialog.show();

    click(dialog, CAddCardDlg::AddContinueId);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0057"_s}) << "an empty form adds nothing";

    prompts.clear();
    dialog.OpenImageDlg(2);
    // No text has been entered yet: this press proves that a picture is enough to make a record.
    // It becomes the first of the two records checked below.
    click(dialog, CAddCardDlg::AddContinueId);
    setValue(dialog, 2, u"O'Brien \"Bo\" 100%"_s);
    // One character more than is kept: 1024 go in and 1023 are stored.
    setValue(dialog, 3, QString(1024, u'x'));
    click(dialog, CAddCardDlg::AddContinueId);
    EXPECT_TRUE(prompts.keys().isEmpty());
    EXPECT_EQ(column(u"\"col First\""_s), (QStringList{QString(), u"O'Brien \"Bo\" 100%"_s}))
        << "a picture alone makes a record; values are stored exactly";
    // The 0 for the first record shows that an empty text was stored; length() of NULL would have
    // come back as an empty string.
    EXPECT_EQ(column(u"length(\"col Number\")"_s), (QStringList{u"0"_s, u"1023"_s}));
    EXPECT_EQ(column(u"typeof(Pic1) = 'blob'"_s), (QStringList{u"1"_s, u"1"_s}))
        << "the picture stays for the next record";
    // The second record stands at grid row 3, and the page is asked to show and select it.
    EXPECT_EQ(m_page.calls.last(), u"show 3 1"_s);
}

TEST_F(CardDialogTest, ClicksQueuedDuringAnAddAreDropped)
{
    makeProject({u"First"_s}, 0);
    CAddCardDlg dialog(db, m_page);
    dialog.show();
    auto *close = ControlIds::find<QPushButton>(&dialog, CAddCardDlg::CloseId);
    setValue(dialog, 2, u"Ann"_s);
    // A click on Close that waits in the queue while the add runs.
    const QPointF inside(close->rect().center());
    // postEvent leaves the event in the queue and takes ownership of it, hence the bare new.
    // Nothing is delivered until the event loop runs, so press and release are both waiting when
    // the add starts.
    QCoreApplication::postEvent(close, new QMouseEvent(QEvent::MouseButtonPress, inside, close->mapToGlobal(inside),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(close, new QMouseEvent(QEvent::MouseButtonRelease, inside, close->mapToGlobal(inside),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // click() runs the whole add before it returns; the dialog must have thrown away the queued
    // mouse events by the time they could reach Close.
    click(dialog, CAddCardDlg::AddContinueId);
    // Processed twice, so that events posted during the first pass are handled too before the
    // dialog is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible()) << "the queued click on Close was dropped";
    EXPECT_EQ(column(u"\"col First\""_s), QStringList{u"Ann"_s});
    // Shows that the clicks were dropped for the add alone and that the button still works.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << "a click after the add counts again";
}

// A constant is repeated for each record of a series. From 10 down to 1 by -3 gives 10, 7, 4 and
// 1, one number fewer than 1 to 5: the dialog asks, and on OK the fifth record is left empty in
// that column.
TEST_F(CardDialogTest, BatchAddNumbersTheSeries)
{
    makeProject({u"First"_s, u"Number"_s, u"Other"_s}, 0);
    const struct
    {
        const char *what;
        QString number;
        QString other;
        // The button the prompt is answered with; it matters for the rows that list a key.
        PromptButton answer;
        QStringList keys;
        QStringList numbers;
        QStringList others;
    } cases[] = {
        {"one series and a constant", u"=SEQ(\"No%04d\",1,3,1)"_s, u"same"_s, PromptButton::Ok, {},
         {u"No0001"_s, u"No0002"_s, u"No0003"_s}, {u"same"_s, u"same"_s, u"same"_s}},
        {"unequal series, OK", u"=SEQ(\"%d\",1,5,1)"_s, u"=SEQ(\"%d\",10,1,-3)"_s, PromptButton::Ok,
         {u"M0057"_s}, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, {u"10"_s, u"7"_s, u"4"_s, u"1"_s, QString()}},
        {"unequal series, Cancel", u"=SEQ(\"%d\",1,5,1)"_s, u"=SEQ(\"%d\",10,1,-3)"_s, PromptButton::Cancel,
         {u"M0057"_s}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db.cardDatabase().PrepareQuery(u"DELETE FROM Card_tbl"_s);
        prompts.clear();
        prompts.setAnswer(c.answer);
        CAddCardDlg dialog(db, m_page);
        setValue(dialog, 2, u"Ann"_s);
        setValue(dialog, 3, c.number);
        setValue(dialog, 4, c.other);
        int commits = 0;
        // The counter is a local variable, so the trace is taken off again right after the press
        // and before the variable goes out of scope.
        sqlite3_trace_v2(db.cardDatabase().handle(), SQLITE_TRACE_STMT, traceCommits, &commits);
        click(dialog, CAddCardDlg::BatchAddId);
        sqlite3_trace_v2(db.cardDatabase().handle(), 0, nullptr, nullptr);
        // A cancelled batch must not commit at all. A commit for each record would give 5 for the
        // longer series.
        EXPECT_EQ(commits, c.numbers.isEmpty() ? 0 : 1) << "the series is one transaction";
        EXPECT_EQ(prompts.keys(), c.keys);
        EXPECT_EQ(column(u"\"col Number\""_s), c.numbers);
        EXPECT_EQ(column(u"\"col Other\""_s), c.others);
    }
}

// The limit is ten formulas in one form. The eleventh is refused before anything is written, and
// the same form passes once one formula is taken out.
TEST_F(CardDialogTest, RefusedFormulasAndTheTrace)
{
    QStringList fields;
    for (int i = 1; i <= 11; ++i)
        fields << u"F%1"_s.arg(i);
    makeProject(fields, 0);
    CAddCardDlg dialog(db, m_page);
    for (int i = 0; i < 11; ++i)
        setValue(dialog, 2 + i, u"=SEQ(\"%d\",1,3,1)"_s);
    click(dialog, CAddCardDlg::AddContinueId);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0014"_s}) << "an eleventh formula";
    EXPECT_TRUE(column(u"INDEX_"_s).isEmpty());

    prompts.clear();
    // Row 12 is the eleventh field, as the fields start at row 2; emptying it leaves ten formulas.
    setValue(dialog, 12, QString());
    click(dialog, CAddCardDlg::AddContinueId);
    EXPECT_TRUE(prompts.keys().isEmpty()) << "ten formulas pass";
    EXPECT_EQ(column(u"\"col F1\""_s), QStringList{u"=SEQ(\"%d\",1,3,1)"_s})
        << "one add stores the formula itself";

    click(dialog, CAddCardDlg::AddCloseId);
    EXPECT_NE(dialog.lastTraceId(), 0u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One record from the add that passed and one from this press; the refused press added none.
    EXPECT_EQ(column(u"count(*)"_s), QStringList{u"2"_s});
}

TEST_F(CardDialogTest, AddAndCloseTracesWithOneIdPerPress)
{
    makeProject({u"First"_s}, 0);
    LogCapture log;
    QSet<QString> ids;
    // A new dialog for each press, since Add & Close ends the dialog. The text First=Ann is the
    // same both times, so the ids are what tells the presses apart.
    for (int press = 0; press < 2; ++press) {
        CAddCardDlg dialog(db, m_page);
        setValue(dialog, 2, u"Ann"_s);
        click(dialog, CAddCardDlg::AddCloseId);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ids.insert(QString::number(dialog.lastTraceId()));
    }
    const QRegularExpression trace(u"\\[AddCard\\]\\[AddAndClose\\]\\[Trace=(\\d+)\\]"_s);
    QSet<QString> logged;
    for (auto it = trace.globalMatch(log.allText()); it.hasNext();)
        logged.insert(it.next().captured(1));
    // Comparing sets finds both a line with a foreign id and a press that logged nothing under its
    // own id.
    EXPECT_EQ(logged, ids) << "every line of a press carries its id; the second press has a new one";
    EXPECT_EQ(ids.size(), 2);
    // Each step's lines, from the press to the closed dialog: the column of the one
    // field is matched by its binding, its value written, the marks skipped.
    const QString text = log.allText();
    // Starts with the bracket that closes the method's tag, so the trace id has to follow that tag
    // directly.
    const QString prefix = u"\\]\\[Trace=\\d+\\]"_s;
    const struct {
        const char *tag;
        // A regular expression, not plain text: numbers that vary, such as the process id, are
        // matched by \d+, while valueLength=3 is the length of Ann.
        QString line;
    } steps[] = {
        {"OnBnClickedBtnAddcardSaveclose", u" START :: PID=\\d+, TID=\\d+, project=.*, dbFields=\\d+, bindings=1, "_s},
        {"CheckSeqItem", u" ROW :: row=2, valueLength=3, containsSequence=0"_s},
        {"CheckSeqItem", u" END :: result=1, seqCount=0"_s},
        {"CheckCardItem", u" DB FIELD SKIP :: index=\\d+, field=PRTMARK"_s},
        {"CheckCardItem", u" DB FIELD BEGIN :: index=\\d+, field=col First, type=10, existingValueLength=0"_s},
        {"CheckCardItem", u" BINDING MATCH :: dbField=col First, zirField=First, textRow=2, valueLength=3"_s},
        {"CheckCardItem",
         u" DB FIELD END :: index=\\d+, field=col First, matched=1, nonEmptyInput=1, finalValueLength=3, anyCardItem=1"_s},
        {"AddCardItem", u" START :: textRows=\\d+, dbFields=\\d+, printResult=0"_s},
        {"AddCardItem", u" TEXT ROW BEGIN :: row=2, zirField=First"_s},
        {"AddCardItem", u" TEXT FIELD MATCH :: row=2, dbFieldIndex=\\d+, dbField=col First, dbType=10, valueLength=3"_s},
        {"AddCardItem", u" BarcodeLineCheck :: row=2, dbField=col First, result=1"_s},
        {"AddCardItem", u" TEXT ROW END :: row=2, matched=1"_s},
        {"AddCardItem", u" SQLite_AddRecordSet END :: result=1"_s},
        {"AddCardItem", u" END :: result=1, textFieldsCleared=1"_s},
        {"OnBnClickedBtnAddcardSaveclose", u" END :: addResult=1, dialogClose=1"_s},
    };
    for (const auto &step : steps) {
        // The dot does not match a line break by default, so method, trace id and message must
        // stand on one and the same log line. The order of the steps is not checked.
        const QRegularExpression line(u"CAddCardDlg::%1.*"_s.arg(QLatin1String(step.tag)) + prefix + step.line);
        EXPECT_TRUE(line.match(text).hasMatch()) << step.tag << step.line.toStdString();
    }
}

// Fills the second picture row, then shows that neither a cancelled choice nor a file that is not
// a picture disturbs it.
TEST_F(CardDialogTest, CancelledPictureChoiceKeepsTheRow)
{
    makeProject({u"First"_s}, 2);
    CAddCardDlg dialog(db, m_page);
    m_files.answer = folder.write(u"big.jpg"_s, [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }());
    dialog.OpenImageDlg(3);
    // With one text field and two pictures, index 6 is Pic2, the column behind image row 3; index
    // 4 is Pic1.
    const QString stored = db.m_tableFields.value(6).value;
    ASSERT_FALSE(stored.isEmpty());
    // 4000 x 3000 is scaled by 2080 / 4000 = 0.52, which gives 2080 x 1560 and keeps the
    // proportions.
    EXPECT_EQ(QImageReader(stored).size(), QSize(2080, 1560)) << "reduced to fit 2080 x 2080";
    EXPECT_TRUE(db.m_tableFields.value(4).value.isEmpty()) << "row 3 fills the second picture's column only";

    m_files.answer.clear();
    dialog.OpenImageDlg(3);
    EXPECT_EQ(db.m_tableFields.value(6).value, stored);
    EXPECT_FALSE(dialog.imageGrid()->cellPicture(3, CardForm::ValueCol).isNull());

    m_files.answer = folder.write(u"notes.png"_s, "not a picture");
    dialog.OpenImageDlg(3);
    EXPECT_EQ(db.m_tableFields.value(6).value, stored) << "a file that is no picture changes nothing";
}

TEST_F(CardDialogTest, ExcelAddFillsTheFormFromCells)
{
    makeProject({u"First"_s, u"Amount"_s, u"Flag"_s}, 1);
    XlsxWriter writer;
    const QString picture = folder.write(u"pics/ann.png"_s, pngBytes(30, 40));
    ASSERT_TRUE(writer.setCell(1, 1, u"Ann"_s).ok());
    // The cell holds the path of the picture file; the form loads the picture from there.
    ASSERT_TRUE(writer.setCell(1, 2, picture).ok());
    ASSERT_TRUE(writer.setCell(2, 5, u"x"_s).ok());
    const QString workbook = folder.file(u"card.xlsx"_s);
    ASSERT_TRUE(writer.save(workbook).ok());
    CAddCardDlg dialog(db, m_page);

    m_files.answer = workbook;
    click(dialog, CAddCardDlg::ExcelAddId);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0089"_s}) << "no binding file";

    prompts.clear();
    // The two digits of a line are the numbers given to setCell, so 25 is the cell that holds x.
    // A1 is not such a pair and ends the reading: the valid line after it would otherwise put Ann
    // into Flag.
    folder.write(u"Card_Excel_add.bnd"_s, "11,First\r\n12,Photo1\r\n25,Amount\r\nA1,Flag\r\n11,Flag\r\n\r\n");
    click(dialog, CAddCardDlg::ExcelAddId);
    EXPECT_TRUE(prompts.keys().isEmpty());
    EXPECT_EQ(dialog.stringGrid()->textMatrix(2, CardForm::ValueCol), u"Ann"_s);
    EXPECT_EQ(dialog.stringGrid()->textMatrix(3, CardForm::ValueCol), u"x"_s);
    EXPECT_EQ(dialog.stringGrid()->textMatrix(4, CardForm::ValueCol), QString()) << "A1 stops the lines";
    EXPECT_FALSE(dialog.imageGrid()->cellPicture(2, CardForm::ValueCol).isNull());
    // Adds the record from the form, which shows that the values from the workbook are stored like
    // typed ones, the picture as a blob.
    click(dialog, CAddCardDlg::AddContinueId);
    EXPECT_EQ(column(u"\"col First\" || '/' || (typeof(Pic1) = 'blob')"_s), QStringList{u"Ann/1"_s});

    // A damaged workbook is logged and leaves the form as it is.
    m_files.answer = folder.write(u"broken.xlsx"_s, "PK\x03\x04 not really");
    // A marker value: it would be lost if the failed import cleared the form or filled part of it.
    dialog.stringGrid()->setTextMatrix(2, CardForm::ValueCol, u"kept"_s);
    click(dialog, CAddCardDlg::ExcelAddId);
    EXPECT_EQ(dialog.stringGrid()->textMatrix(2, CardForm::ValueCol), u"kept"_s);
    EXPECT_TRUE(prompts.keys().isEmpty());
}

TEST_F(CardDialogTest, CapturesFillTheCurrentPictureRow)
{
    makeProject({u"First"_s}, 2);
    FakeCapture capture;
    // The capture object is handed in through the constructor; the last dialog in this test is
    // built without one and hides its capture buttons.
    CAddCardDlg dialog(db, m_page, nullptr, &capture);
    dialog.show();
    EXPECT_TRUE(dialog.captureButton(true)->isVisible());
    EXPECT_FALSE(dialog.captureButton(true)->isEnabled()) << "enabled only from a picture row";

    // The order of the rows matters, since the fields in db keep their values from row to row: the
    // two that store nothing come before the one that does.
    const struct
    {
        const char *what;
        bool camera;
        QString pluginName;
        bool picture;
        QStringList calls;
        bool stored;
    } cases[] = {
        {"a cancelled capture changes nothing and says nothing", true, u"snapdemo"_s, false,
         {u"camera in CaptureFiles"_s}, false},
        {"no chosen capture plug-in: the second button does nothing", false, QString(), true, {}, false},
        {"the chosen plug-in into row 3", false, u"snapdemo"_s, true, {u"snapdemo in CaptureFiles"_s}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        capture.calls.clear();
        capture.pluginName = c.pluginName;
        // The second row has a picture ready, so an empty result there can only come from the
        // capture not being asked.
        capture.picture = c.picture ? folder.write(u"captured.png"_s, pngBytes(50, 60)) : QString();
        // A capture goes into the current picture row; row 3 is the second picture field, Pic2.
        dialog.imageGrid()->setCurrentCell(3, CardForm::ValueCol);
        dialog.OnCapture(c.camera);
        EXPECT_EQ(capture.calls, c.calls);
        EXPECT_EQ(!db.m_tableFields.value(6).value.isEmpty(), c.stored) << "Pic2, the row-3 field";
        EXPECT_TRUE(db.m_tableFields.value(4).value.isEmpty()) << "Pic1 stays empty";
        // The running mark must be off again after a cancelled capture as well as after a finished
        // one.
        EXPECT_FALSE(dialog.captureRunning());
        EXPECT_TRUE(prompts.keys().isEmpty());
    }
    EXPECT_TRUE(QFileInfo(path(u"CaptureFiles"_s)).isDir());

    CAddCardDlg without(db, m_page);
    without.show();
    EXPECT_FALSE(without.captureButton(true)->isVisible()) << "no capture plug-ins: no capture buttons";
}

TEST_F(CardDialogTest, AddAndPrintHandsTheRecordToPrinting)
{
    makeProject({u"First"_s}, 1);
    m_files.answer = folder.write(u"face.png"_s, pngBytes(30, 40));
    // Both rounds work on the same table, so two records are expected after the loop: the record
    // is stored before the printer is chosen, and cancelling does not take it back.
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a printer chosen" : "the printer choice cancelled");
        FakePrint print;
        print.choosePrinter = chosen;
        CAddCardDlg dialog(db, m_page, nullptr, nullptr, &print);
        dialog.show();
        dialog.OpenImageDlg(2);
        setValue(dialog, 2, u"Ann"_s);
        click(dialog, CAddCardDlg::AddPrintId);
        // Two field values and the printer choice make 3 calls; the print window is the fourth and
        // comes with a chosen printer. The test has to stop on a mismatch, as the list is read by
        // index below.
        ASSERT_EQ(print.calls.size(), chosen ? 4 : 3);
        EXPECT_EQ(print.calls[0], u"First=Ann"_s);
        EXPECT_TRUE(print.calls[1].startsWith(u"Photo1=resizeImg"_s)) << "the stored copy of the chosen picture" << print.calls[1].toStdString();
        EXPECT_EQ(print.calls[2], u"select printer"_s);
        EXPECT_EQ(dialog.isVisible(), !chosen) << "a cancelled choice keeps the dialog";
        if (chosen)
            EXPECT_EQ(dialog.result(), 0);
    }
    EXPECT_EQ(column(u"\"col First\""_s), (QStringList{u"Ann"_s, u"Ann"_s})) << "the record is added either way";
}

// Three records; the first has a picture, the others none.
class EditCardTest : public CardDialogTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, as makeProject needs the project it prepares.
        CardDialogTest::SetUp();
        makeProject({u"First"_s, u"Number"_s}, 1);
        QFile picture(folder.write(u"face.png"_s, pngBytes(30, 40)));
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
        // The picture's bytes are bound to the question mark, so they are stored as a blob; the
        // other two records get NULL.
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(
            u"INSERT INTO Card_tbl (INDEX_, \"col First\", \"col Number\", Pic1) VALUES (1, 'Ann', 'n1', ?), "
            "(2, 'Bo', 'n2', NULL), (3, 'Cy', 'n3', NULL)"_s,
            {picture.readAll()}));
        // The records were inserted by plain SQL, so the list that leads from a grid row to a
        // record key is rebuilt before a dialog looks one up. Keys 1 to 3 then stand at rows 2 to
        // 4.
        ASSERT_TRUE(db.refreshIndexSnapshot());
    }
};

// Walks from the second record to the last with Modify & Next, which saves the record before it
// moves on.
TEST_F(EditCardTest, ShowsTheRecordByItsKeyAndWritesItBack)
{
    m_page.current = 3;
    CModifyCardDlg dialog(db, m_page);
    EXPECT_EQ(dialog.stringGrid()->textMatrix(2, CardForm::ValueCol), u"Bo"_s);
    EXPECT_EQ(dialog.stringGrid()->textMatrix(3, CardForm::ValueCol), u"n2"_s);
    EXPECT_TRUE(dialog.imageGrid()->cellPicture(2, CardForm::ValueCol).isNull()) << "Bo has no picture";

    dialog.stringGrid()->setTextMatrix(2, CardForm::ValueCol, u"Bob"_s);
    click(dialog, CModifyCardDlg::ModifyNextId);
    EXPECT_EQ(dialog.recordRow(), 4);
    EXPECT_EQ(dialog.stringGrid()->textMatrix(2, CardForm::ValueCol), u"Cy"_s);
    dialog.stringGrid()->setTextMatrix(3, CardForm::ValueCol, u"n3 changed"_s);
    click(dialog, CModifyCardDlg::ModifyNextId);
    // Three records end at row 4, so there is no next row to go to; the change to Cy is still
    // written.
    EXPECT_EQ(dialog.recordRow(), 4) << "the last row is saved and stays";

    EXPECT_EQ(column(u"\"col First\" || '/' || \"col Number\""_s),
              (QStringList{u"Ann/n1"_s, u"Bob/n2"_s, u"Cy/n3 changed"_s}));
    // Ann's blob counts as 1, and coalesce turns the missing pictures of Bo and Cy into 0.
    EXPECT_EQ(column(u"coalesce(length(Pic1), 0) > 0"_s), (QStringList{u"1"_s, u"0"_s, u"0"_s}))
        << "no picture is carried from one record to the next";
    EXPECT_TRUE(prompts.keys().isEmpty());
}

TEST_F(EditCardTest, ARecordFarFromTheFirstWindowKeepsItsOtherValues)
{
    // 100,000 records: the one edited lies far outside any loaded record window.
    ASSERT_TRUE(db.cardDatabase().PrepareQuery(
        u"WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO Card_tbl (INDEX_, \"col First\", \"col Number\") SELECT i, 'F' || i, 'N' || i FROM n"_s));
    // The 99,997 new records bypassed the manager, so it is told of the change before the row list
    // is rebuilt.
    db.recordsChanged();
    ASSERT_TRUE(db.refreshIndexSnapshot());
    const int row = 90000 + 1; // records start at grid row 2: row 90,001 is the 90,000th
    m_page.current = row;
    ASSERT_EQ(db.GetRecordIndex(row), 90000);
    CModifyCardDlg dialog(db, m_page);
    EXPECT_EQ(dialog.stringGrid()->textMatrix(3, CardForm::ValueCol), u"N90000"_s);
    // Just the first column is changed. N90000 must come back from the stored record, so a dialog
    // that wrote blanks for a record outside the loaded window would fail below.
    dialog.stringGrid()->setTextMatrix(2, CardForm::ValueCol, u"Changed"_s);
    click(dialog, CModifyCardDlg::ModifyCloseId);
    QString stored;
    ASSERT_TRUE(db.cardDatabase().PrepareQueryGeString(
        u"SELECT \"col First\" || '/' || \"col Number\" FROM Card_tbl WHERE INDEX_ = 90000"_s, stored));
    EXPECT_EQ(stored, u"Changed/N90000"_s);
}

// The fake cancels the printer choice, so the change must already be in the table by then and the
// dialog stays open. The empty picture field is handed over too, as "Photo1=".
TEST_F(EditCardTest, ModifyAndPrintWritesFirst)
{
    m_page.current = 3;
    FakePrint print;
    CModifyCardDlg dialog(db, m_page, nullptr, nullptr, &print);
    dialog.show();
    dialog.stringGrid()->setTextMatrix(2, CardForm::ValueCol, u"Bob"_s);
    click(dialog, CModifyCardDlg::ModifyPrintId);
    EXPECT_EQ(print.calls, (QStringList{u"First=Bob"_s, u"Number=n2"_s, u"Photo1="_s, u"select printer"_s}));
    EXPECT_EQ(column(u"\"col First\""_s), (QStringList{u"Ann"_s, u"Bob"_s, u"Cy"_s}));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(EditCardTest, BarcodeRefusalKeepsTheRecordAndMovesOn)
{
    // An EAN-13 barcode bound to the Number column takes at most 12 digits.
    ASSERT_TRUE(PlaceEan13Field(db, u"col Number"_s));

    m_page.current = 2;
    CModifyCardDlg dialog(db, m_page);
    dialog.stringGrid()->setTextMatrix(2, CardForm::ValueCol, u"Anne"_s);
    // 13 digits, one more than the barcode takes. The first column gets a valid change in the same
    // form, to show that the refusal covers the whole record.
    dialog.stringGrid()->setTextMatrix(3, CardForm::ValueCol, u"1234567890123"_s);
    click(dialog, CModifyCardDlg::ModifyNextId);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0014"_s});
    EXPECT_EQ(dialog.recordRow(), 3) << "the next record is shown";
    EXPECT_EQ(column(u"\"col First\" || '/' || \"col Number\""_s), (QStringList{u"Ann/n1"_s, u"Bo/n2"_s, u"Cy/n3"_s}))
        << "the refused record keeps its values";
    // The design is shared by the whole process; reset so that the barcode does not limit the
    // values of later tests.
    DesignState::current().reset();
}

// Saves without changing anything: the picture must stay a blob, and the records without one must
// stay NULL instead of getting an empty blob.
TEST_F(EditCardTest, PictureIsShownAndKept)
{
    m_page.current = 2;
    CModifyCardDlg dialog(db, m_page);
    EXPECT_FALSE(dialog.imageGrid()->cellPicture(2, CardForm::ValueCol).isNull());
    click(dialog, CModifyCardDlg::ModifyCloseId);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(column(u"typeof(Pic1)"_s), (QStringList{u"blob"_s, u"null"_s, u"null"_s}));
}

// Clear empties the form alone, and closing afterwards leaves the table as it was. The second part
// goes over the limit of ten formulas, which the edit dialog answers with M0004 where the add
// dialog uses M0014.
TEST_F(EditCardTest, ClearThenCloseAndTooManyFormulas)
{
    m_page.current = 2;
    {
        // In a scope of its own, so this dialog is gone before the table under it is dropped and
        // built anew.
        CModifyCardDlg dialog(db, m_page);
        click(dialog, CModifyCardDlg::ClearId);
        EXPECT_EQ(dialog.stringGrid()->textMatrix(2, CardForm::ValueCol), QString());
        click(dialog, CModifyCardDlg::CloseId);
        EXPECT_EQ(column(u"\"col First\""_s), (QStringList{u"Ann"_s, u"Bo"_s, u"Cy"_s}));
    }
    QStringList fields;
    for (int i = 1; i <= 11; ++i)
        fields << u"F%1"_s.arg(i);
    db.cardDatabase().PrepareQuery(u"DROP TABLE Card_tbl"_s);
    makeProject(fields, 0);
    db.cardDatabase().PrepareQuery(u"INSERT INTO Card_tbl (INDEX_) VALUES (1)"_s);
    ASSERT_TRUE(db.refreshIndexSnapshot());
    CModifyCardDlg dialog(db, m_page);
    for (int i = 0; i < 11; ++i)
        dialog.stringGrid()->setTextMatrix(2 + i, CardForm::ValueCol, u"=SEQ(\"%d\",1,3,1)"_s);
    click(dialog, CModifyCardDlg::ModifyCloseId);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0004"_s});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The one record was inserted without values, and the refused save leaves it so; column()
    // shows its NULL as an empty string.
    EXPECT_EQ(column(u"\"col F1\""_s), QStringList{QString()});
}

// The fakes for capture and printing are passed in so that the dialog is shot with both available.
// They are declared before the lambda that refers to them and outlive each dialog it makes.
TEST_F(CardDialogTest, Screenshots)
{
    makeProject({u"First name"_s, u"Last name"_s, u"Employee number"_s}, 1);
    FakeCapture capture;
    capture.pluginName = u"snapdemo"_s;
    FakePrint print;
    shootInBothLanguages(u"add_card"_s, u"Add Card"_s, u"カードの追加"_s, [&] {
        return std::make_unique<CAddCardDlg>(db, m_page, nullptr, &capture, &print);
    });
}

TEST_F(EditCardTest, Screenshots)
{
    // Ann's record, the one with a picture, so that the picture row is filled in the screenshot.
    m_page.current = 2;
    FakeCapture capture;
    capture.pluginName = u"snapdemo"_s;
    FakePrint print;
    shootInBothLanguages(u"edit_card"_s, u"Edit Card"_s, u"カードの編集"_s, [&] {
        return std::make_unique<CModifyCardDlg>(db, m_page, nullptr, &capture, &print);
    });
}

} // namespace
