// The Import button's run on a small dialog made of the base: refusals before the run,
// the worker's run with the window kept alive, cancel by button or close, what the
// report and the record views get afterwards, and the launcher's steps.

#include "import/ui/CImportDialogBase.h"
#include "import/ui/CImportResultDlg.h"
#include "import/ui/ImportGridAdapters.h"

#include "AddressSpaceLimit.h"
#include "ChildProcess.h"
#include "DatedLogs.h"
#include "GridTextTable.h"
#include "TempFolder.h"

#include "import/TextRecordReader.h"

#include "foundation/OffGuiThread.h"
#include "foundation/Places.h"
#include "foundation/ProgramLog.h"

#include "ProgramTexts.h"

#include "foundation/controls/ProgressMessages.h"
#include "foundation/controls/ui/CTextProgressCtrl.h"

#include "RecordingPrompt.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using GridText = GridTextTable;

// Fills in the base's hooks with in-memory grids and plain buttons, so a test can press Import
// without a real file or database. The body of the run is whatever the test puts in work, and the
// using-declarations open the base's run state, error log and committed counts to it.
class TestImportDialog : public CImportDialogBase
{
public:
    TestImportDialog() : CImportDialogBase(QStringLiteral("CImportTextDlg"))
    {
        m_import = new QPushButton(QStringLiteral("Import"), this);
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_other = new QPushButton(QStringLiteral("Other"), this);
        m_wasDisabled = new QPushButton(QStringLiteral("Off"), this);
        // Off before a run starts, so a test can tell restoring the earlier state from switching
        // every control on.
        m_wasDisabled->setEnabled(false);
        m_bar = new CTextProgressCtrl(this);
        initProgressBar();
        // The slot is a pointer to a virtual member, so a click reaches an override of reject() if
        // the base has one, just as a direct call would.
        QObject::connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Row 0 holds the headings. Row 1 matches the field Name to the source column "Full name"
        // in column 3, and clearing that cell leaves the dialog with nothing matched.
        match.cells = {{QString(), QStringLiteral("Field"), QStringLiteral("Kind"), QStringLiteral("Source")},
                       {QString(), QStringLiteral("Name"), QStringLiteral("String"), QStringLiteral("Full name")}};
        // Row 0 is the heading, so the records are rows 1 and 2, the same two the default
        // selection names.
        source.cells = {{QStringLiteral("Full name")}, {QStringLiteral("Ann")}, {QStringLiteral("Bo")}};
    }

    GridText match;
    GridText source;
    std::vector<int> selection{1, 2};
    int unlisted = 0;
    // The -1 means the worker has not run. An empty list could not say so, because a run without a
    // list also leaves it empty.
    std::vector<int> selectionSeenByWorker{-1};
    // Called on the worker's thread, and its result becomes the result of the run. The tests
    // capture locals by reference, which holds only because OnBnClickedBtnImport() does not return
    // before the run has ended.
    std::function<bool(TestImportDialog &)> work;
    bool workerSawGrid = false;
    std::thread::id workerThread;

    // Children of the dialog, which deletes them.
    QPushButton *m_import, *m_cancel, *m_other, *m_wasDisabled;
    CTextProgressCtrl *m_bar;

    using CImportDialogBase::m_committed;
    using CImportDialogBase::m_errors;
    using CImportDialogBase::m_runState;

protected:
    const ImportGridText &matchGrid() const override { return match; }
    const ImportGridText *sourceGrid() const override { return &source; }
    std::vector<int> selectedSourceRows() const override { return selection; }
    int unlistedSelectionRows() const override { return unlisted; }
    // Notes what the worker was given before handing over to work, so the notes are there even
    // when work fails. With no work set the run counts as a success.
    bool runImport() override
    {
        selectionSeenByWorker = m_selectedRows;
        workerThread = std::this_thread::get_id();
        // The snapshot is asked for a cell only once it is known to be valid. Row 2, column 0 is
        // "Bo", so a match shows that the heading row was kept and the records were not shifted.
        workerSawGrid = m_snapshot.isValid() && m_snapshot.GetSourceCellText(2, 0) == QStringLiteral("Bo");
        return work ? work(*this) : true;
    }
    QPushButton *importButton() const override { return m_import; }
    QPushButton *cancelButton() const override { return m_cancel; }
    CTextProgressCtrl *progressBar() const override { return m_bar; }
};

// Answers prompts with Ok unless a test says otherwise, and swaps the report window for a counter
// that keeps the summary text, so no modal window waits for a user.
class ImportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_prompt.setAnswer(PromptButton::Ok);
        SetImportResultRunnerForTests([this](CImportResultDlg &dialog) {
            ++m_reports;
            m_reportSummary = dialog.summaryLabel()->text();
        });
    }
    // The runner holds a pointer to this fixture and is stored outside it, so it has to go before
    // the fixture does.
    void TearDown() override { SetImportResultRunnerForTests({}); }

    RecordingPrompt m_prompt;
    // Declared after m_prompt so that it is destroyed first and never refers to a dead prompt.
    Prompts::ScopedService m_scoped{&m_prompt};
    int m_reports = 0;
    QString m_reportSummary;
};

// Waits on the worker until the dialog's thread has asked to cancel.
bool waitForCancel(TestImportDialog &dialog)
{
    // Gives up after 500 waits of 10 ms, about 5 seconds, so a cancel that never comes ends the
    // worker instead of hanging the test.
    for (int i = 0; i < 500 && !dialog.m_runState.cancelRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // False whether the cancel came or the wait ran out, since neither is a finished import.
    // Callers tell the two apart with cancelRequested().
    return false;
}

// The first two cases answer Ok and still get no run, so those prompts are refusals, not
// questions. Only the third depends on the answer.
TEST_F(ImportDialogTest, RefusalsBeforeTheRun)
{
    struct Case
    {
        const char *name;
        bool matched;
        std::vector<int> selection;
        PromptButton confirm;
        QStringList keys;
    };
    const Case cases[] = {
        {"noMatchedField", false, {1}, PromptButton::Ok, {QStringLiteral("M0010")}},
        {"noSelectedRow", true, {}, PromptButton::Ok, {QStringLiteral("M0064")}},
        {"confirmationDeclined", true, {1, 2}, PromptButton::Cancel, {QStringLiteral("M0069")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt lives as long as the fixture, so without this the keys of one case would be
        // counted in the next.
        m_prompt.clear();
        m_prompt.setAnswer(c.confirm);
        TestImportDialog dialog;
        if (!c.matched)
            dialog.match.cells[1][3].clear();
        dialog.selection = c.selection;
        bool ran = false;
        dialog.work = [&](TestImportDialog &) { return ran = true; };
        dialog.OnBnClickedBtnImport();
        EXPECT_EQ(m_prompt.keys(), c.keys);
        EXPECT_FALSE(ran);
        EXPECT_TRUE(dialog.m_import->isEnabled());
        EXPECT_TRUE(dialog.m_cancel->isEnabled());
        EXPECT_EQ(m_reports, 0);
    }
    // Looks at the last case, whose selection {1, 2} gives the count 2. A case added after it
    // would change what is checked here.
    EXPECT_EQ(m_prompt.requests().last().arguments, QStringList{QStringLiteral("2")}) << "the count is confirmed";
}

// A grid that reports selected rows it cannot list: the confirmation names its row
// count (header included) and the run gets no list, which takes every row.
TEST_F(ImportDialogTest, UnlistedSelectionIsConfirmedAndTakesEveryRow)
{
    for (const PromptButton answer : {PromptButton::Cancel, PromptButton::Ok}) {
        SCOPED_TRACE(answer == PromptButton::Ok ? "confirmed" : "declined");
        m_prompt.clear();
        m_prompt.setAnswer(answer);
        TestImportDialog dialog;
        dialog.selection.clear();
        dialog.unlisted = 3;
        dialog.OnBnClickedBtnImport();
        ASSERT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0069")});
        EXPECT_EQ(m_prompt.requests()[0].arguments, QStringList{QStringLiteral("3")});
        // After Ok the worker has overwritten the marker with an empty list. After Cancel the
        // marker {-1} is still there, which shows that no run took place.
        EXPECT_EQ(dialog.selectionSeenByWorker,
                  answer == PromptButton::Ok ? std::vector<int>{} : std::vector<int>{-1});
    }
}

TEST_F(ImportDialogTest, SuccessfulRunReportsRefreshesAndEnds)
{
    TestImportDialog dialog;
    int refreshes = 0;
    // The comma counts the call first and then returns true.
    dialog.setRefreshViews([&] { return ++refreshes, true; });
    std::vector<bool> enabledDuringRun;
    dialog.work = [&](TestImportDialog &d) {
        d.m_runState.setProgress(100);
        // Keeps the run going past the 40 ms timer below, so the buttons are sampled while it is
        // under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        d.m_committed = {2, 2};
        return true;
    };
    // Fires only if the dialog's thread goes on handling events during the run. If that thread
    // were blocked, the list would still be empty at the check and the comparison would fail.
    QTimer::singleShot(40, &dialog, [&] {
        enabledDuringRun = {dialog.m_import->isEnabled(), dialog.m_other->isEnabled(), dialog.m_cancel->isEnabled()};
    });
    dialog.OnBnClickedBtnImport();
    EXPECT_NE(dialog.workerThread, std::this_thread::get_id());
    EXPECT_TRUE(dialog.workerSawGrid) << "the worker reads the snapshot";
    EXPECT_EQ(enabledDuringRun, (std::vector<bool>{false, false, true})) << "only Cancel stays enabled";
    EXPECT_EQ(dialog.m_bar->pos(), 100);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(m_reports, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.m_other->isEnabled());
    EXPECT_FALSE(dialog.m_wasDisabled->isEnabled()) << "a control disabled before the run stays so";
}

// The worker returns false in all three cases, so what was committed decides the rest: with {0, 0}
// there is neither report nor refresh, with {100, 100} there is one of each.
TEST_F(ImportDialogTest, CancelByButtonOrClose)
{
    struct Case
    {
        const char *name;
        bool byClose;
        ImportCommitted kept;
        int reports;
        int refreshes;
    };
    const Case cases[] = {
        {"buttonNothingKept", false, {0, 0}, 0, 0},
        {"closeNothingKept", true, {0, 0}, 0, 0},
        {"buttonAfterCommittedBatches", false, {100, 100}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the English texts, which the wording of the summary below relies on.
        const ProgramTexts texts(0);
        // The report count belongs to the fixture and would add up over the cases, while refreshes
        // starts anew in each.
        m_reports = 0;
        TestImportDialog dialog;
        // Shown explicitly, because the run is started by a direct call and the visibility check
        // afterwards would otherwise fail.
        dialog.show();
        int refreshes = 0;
        dialog.setRefreshViews([&] { return ++refreshes, true; });
        dialog.work = [&](TestImportDialog &d) {
            d.m_committed = c.kept;
            return waitForCancel(d);
        };
        // The click or close arrives from the event loop while the worker sits in waitForCancel,
        // as a user's would.
        QTimer::singleShot(30, &dialog, [&] {
            if (c.byClose)
                dialog.close();
            else
                dialog.m_cancel->click();
        });
        dialog.OnBnClickedBtnImport();
        EXPECT_TRUE(dialog.m_runState.cancelRequested());
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open after a cancel";
        EXPECT_EQ(m_reports, c.reports);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_TRUE(dialog.m_import->isEnabled());
        if (c.reports > 0) {
            EXPECT_TRUE(m_reportSummary.startsWith(QStringLiteral("The import stopped. 100 record(s) were kept, up to source row 100;")))
                << m_reportSummary.toStdString();
        }
    }
}

// Nothing was committed here, yet a report is due because an error was logged. A cancelled run
// with nothing kept and no errors gets none.
TEST_F(ImportDialogTest, FailedRunReportsItsProblems)
{
    TestImportDialog dialog;
    dialog.work = [](TestImportDialog &d) {
        d.m_errors.AddImportError(1, QString(), QString(), QStringLiteral("db_insert_failed"),
                                  QStringLiteral("InsertRecord failed"));
        return false;
    };
    dialog.OnBnClickedBtnImport();
    EXPECT_EQ(m_reports, 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.lastRunSucceeded());
}

// Notes which thread each step is called on, and readable chooses whether the reading succeeds.
class FakeSource : public ImportSource
{
public:
    bool readSource(const QString &path) override
    {
        readThread = std::this_thread::get_id();
        readPath = path;
        return readable;
    }
    bool SetInfo(const QString &) override
    {
        setInfoThread = std::this_thread::get_id();
        return true;
    }
    bool readable = true;
    QString readPath;
    // A default id equals that of no running thread, so a step that was never called compares
    // unequal to the test's thread.
    std::thread::id readThread, setInfoThread;
};

TEST_F(ImportDialogTest, LauncherReadsOffTheDialogThreadThenRunsTheDialog)
{
    int runs = 0;
    // Takes the place of showing the dialog. It returns the number of runs, so the 1 expected from
    // the first launch is this value handed back by the launcher.
    SetImportDialogRunnerForTests([&](CImportDialogBase &) { return ++runs; });
    for (bool readable : {true, false}) {
        SCOPED_TRACE(readable);
        TestImportDialog dialog;
        FakeSource source;
        source.readable = readable;
        const int result = LaunchImportDialog(dialog, source, QStringLiteral("/cards/staff.csv"));
        EXPECT_EQ(source.readPath, QStringLiteral("/cards/staff.csv"));
        EXPECT_NE(source.readThread, std::this_thread::get_id());
        EXPECT_EQ(result, readable ? 1 : 0);
        // Holds both ways: for a readable source SetInfo runs on the dialog's thread, and for an
        // unreadable one it is not called, which leaves the default id.
        EXPECT_EQ(source.setInfoThread == std::this_thread::get_id(), readable);
    }
    EXPECT_EQ(runs, 1) << "a source that cannot be read opens no dialog";
    // The runner refers to the local runs, so it must not outlast this test.
    SetImportDialogRunnerForTests({});
}

namespace {

// The text import's reading of a real file, its records kept until the dialog would show.
class TextFileSource : public ImportSource
{
public:
    // The result stays in the source, so the records of a successful reading take up memory until
    // the next reading assigns over them or the source is destroyed.
    bool readSource(const QString &path) override
    {
        read = TextRecordReader::readFile(path);
        return read.ok();
    }
    bool SetInfo(const QString &) override { return true; }
    Result<TextRecords> read = TextRecords();
};

} // namespace

// A source within every limit of the reader that still does not fit the memory left (a
// small office PC under an address-space limit): the operator is told which file could not
// be held, not the bare name of the allocation failure, no dialog shows, the failure is
// logged, and what the reading took is given back.
TEST_F(ImportDialogTest, ASourceTheMemoryCannotHoldIsToldWithItsFile)
{
    TempFolder folder;
    const QString path = folder.path() + QStringLiteral("/rows.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray row = "aaaaaaaaa,bbbbbbbbb,ccccccccc,ddddddddd,eeeeeeeee,fffffffff,ggggggggg,hhhhhhhhh\n";
        // A row is 8 fields of 9 letters, 7 commas and a newline, 80 bytes. 10000 rows make a
        // block of 800000 bytes, and 80 blocks make 64000000 bytes after the first row.
        const QByteArray block = row.repeated(10000);
        ASSERT_GT(file.write(row), 0);
        for (int i = 0; i < 80; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    // Switched on before the child starts, since the child looks for the failure in the program
    // log.
    Utils::SetLogSwitch(true);
    // The address-space limit is set inside a child process, so it ends there and does not starve
    // the tests that follow.
    ChildProcess::expectPasses([&] {
        const OffGuiThread::InlineForTests inlineWork;
        int runs = 0;
        SetImportDialogRunnerForTests([&](CImportDialogBase &) { return ++runs; });
        TestImportDialog dialog;
        TextFileSource source;
        m_prompt.clear();
        // Room for a few blocks of the file, not for its 64 MB of records kept as text.
        ASSERT_TRUE(AddressSpaceLimit::allowMore(48 << 20));
        EXPECT_EQ(LaunchImportDialog(dialog, source, path), 0);
        EXPECT_EQ(runs, 0) << "a dialog showed";
        ASSERT_EQ(m_prompt.keys(), QStringList{QStringLiteral("IMPORT_SOURCE_NO_MEMORY")});
        EXPECT_EQ(m_prompt.requests().first().arguments, QStringList{path});
        EXPECT_TRUE(programLogText(Places::logFolder()).contains(QStringLiteral("NOT ENOUGH MEMORY TO READ %1").arg(path)));
        // The same source again: refused the same way, nothing left held from the first.
        m_prompt.clear();
        EXPECT_EQ(LaunchImportDialog(dialog, source, path), 0);
        EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("IMPORT_SOURCE_NO_MEMORY")});
    });
    Utils::SetLogSwitch(false);
    SetImportDialogRunnerForTests({});
}

// Works on the real grid control through FlexGridText, where the other tests use a text table: a
// refused save, a good one, a load into a second grid, then a load and a save that fail.
TEST_F(ImportDialogTest, BindingButtonsOnAGridControl)
{
    TempFolder folder;
    TestImportDialog dialog;
    CVSFlexGrid grid;
    grid.setRows(3);
    grid.setCols(5);
    FlexGridText matching(grid);
    const QString project = folder.path() + QStringLiteral("/");

    // Column 3 is still blank in both field rows, which is refused with the same message as an
    // import with nothing matched.
    dialog.OnBindingSave(matching, BindingMemCopyMgr::Text, project, QStringLiteral("Staff"));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0010")}) << "nothing matched, nothing saved";
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Staff.Text.bnd"))));

    grid.setTextMatrix(1, 3, QStringLiteral("Full name"));
    dialog.OnBindingSave(matching, BindingMemCopyMgr::Text, project, QStringLiteral("Staff"));
    QFile saved(folder.file(QStringLiteral("Staff.Text.bnd")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A byte order mark, then one line for each row below the heading. Row 1 gives its source
    // column, and row 2, which has none, is written as NULL.
    EXPECT_EQ(saved.readAll(), QByteArray("\xEF\xBB\xBF" "Full name\nNULL\n"));

    CVSFlexGrid other;
    other.setRows(3);
    other.setCols(5);
    FlexGridText otherMatching(other);
    // Drops the refusal of the first save, so the silent load can be checked and the final list
    // holds only the two failures.
    m_prompt.clear();
    dialog.OnBindingLoad(otherMatching, BindingMemCopyMgr::Text, project, QStringLiteral("Staff"));
    EXPECT_TRUE(m_prompt.keys().isEmpty());
    EXPECT_EQ(other.textMatrix(1, 3), QStringLiteral("Full name"));
    // Column 4 was never set in the grid that was saved, so the load fills it from the same single
    // name as column 3.
    EXPECT_EQ(other.textMatrix(1, 4), QStringLiteral("Full name"));

    // No binding was saved under this name, and the next line saves into a folder that was never
    // made. Each gives one message, in this order.
    dialog.OnBindingLoad(otherMatching, BindingMemCopyMgr::Text, project, QStringLiteral("Nobody"));
    dialog.OnBindingSave(matching, BindingMemCopyMgr::Text, folder.file(QStringLiteral("gone")), QStringLiteral("Staff"));
    EXPECT_EQ(m_prompt.keys(), (QStringList{QStringLiteral("M0090"), QStringLiteral("IMPORT_BINDING_NOT_SAVED")}));
}

} // namespace
