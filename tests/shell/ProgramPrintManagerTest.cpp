// The frame's print manager lives as long as the frame and takes the frame's wait
// cursor down before a print question.

#include "shell/ui/ProgramPrintManager.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/JobStatusTarget.h"
#include "printqueue/PrintQueueState.h"
#include "printqueue/ui/CPrintContDlg.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "printer/CDocDevManager.h"
#include "printer/LaserCalibration.h"
#include "printer/PrintRequest.h"
#include "printer/SelectedPrinterText.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/PrintJobStatus.h"
#include "printqueue/VantaPrintJob.h"
#include "foundation/controls/ui/SpreadList.h"

#include "database/CVantaDB.h"
#include "database/RecordCellView.h"

#include "LogCapture.h"
#include "FieldlessDesignSdk.h"
#include "TempFolder.h"
#include "tests/printer/SimProgramFolder.h"

#include "foundation/Places.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "platform/win/WindowMessage.h"

#include "RecordingPrompt.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QMap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WaitCursorFrame : public QWidget
{
public:
    bool event(QEvent *event) override
    {
        if (WindowMessage *message = WindowMessage::from(event); message && message->id() == 0x1638)
            ++endWaits;
        return QWidget::event(event);
    }
    int endWaits = 0;
};

TEST(ProgramPrintManager, LivesWithTheFrameAndTakesItsWaitCursorDown)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    CVantaDB database;
    ProgramPrintManager host(database);
    EXPECT_EQ(host.manager(), nullptr);
    WaitCursorFrame frame;
    host.create(&frame);
    ASSERT_NE(host.manager(), nullptr);
    host.manager()->endWait();
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(frame.endWaits, 1);
    // A printer asked for gets its print window over the frame; an unknown one is told.
    int slot = -1;
    EXPECT_EQ(host.manager()->RunPrintApp(QStringLiteral("No Such Printer"), slot), -1);
    ASSERT_EQ(host.manager()->printWindowCount(), 1);
    EXPECT_EQ(host.manager()->printWindow(0)->printerName(), QStringLiteral("No Such Printer"));
    // Command 1176 shows the print queue window with the printer listed.
    ASSERT_NE(host.queueDialog(), nullptr);
    EXPECT_FALSE(host.queueDialog()->isVisible());
    // ... centred over the frame at its own size, and says so in the program log.
    LogCapture log;
    frame.setGeometry(100, 60, 800, 600);
    host.queueDialog()->resize(400, 300);
    host.ShowPrintQueueDlg();
    EXPECT_TRUE(host.queueDialog()->isVisible());
    EXPECT_EQ(host.queueDialog()->pos(), QPoint(300, 210));
    EXPECT_EQ(host.queueDialog()->size(), QSize(400, 300));
    const QString logged = log.programLog();
    EXPECT_TRUE(logged.contains(QStringLiteral("QueueDlg Open!!"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("x = 300, y = 210"))) << logged.toStdString();
    EXPECT_EQ(host.queueDialog()->printerList()->count(), 1);
    host.destroy();
    EXPECT_EQ(host.manager(), nullptr);
    EXPECT_EQ(host.queueDialog(), nullptr);
}

} // namespace

namespace {

// The record grid's cells as the print manager writes them.
class RecordingCells : public RecordCellView
{
public:
    int rowCount() const override { return 10; }
    void setRowCount(int) override {}
    QList<int> selectedRows() const override { return {}; }
    void setCurrentRow(int) override {}
    void setRowColour(int row, std::uint32_t colour) override { colours.insert(row, colour); }
    void setRowHeight(int, int) override {}
    void setCellText(int row, int column, const QString &text) override { texts.insert({row, column}, text); }
    void setCellPicture(int, int, const QImage &) override {}
    QMap<std::pair<int, int>, QString> texts;
    QMap<int, std::uint32_t> colours;
};

// The project "Card" in the folder with its card table: INDEX_, PRTMARK, the field
// columns and the records given; each named field bound to its column, the records'
// order read.
bool openCardTable(CVantaDB &database, const QString &folder, const QString &fieldColumns, const QString &records,
                   const QStringList &bound)
{
    database.setProject(folder, QStringLiteral("Card"));
    database.SetProjectPaths();
    SQLiteWrapper &cards = database.cardDatabase();
    if (!database.OpenDatabase()
        || !cards.PrepareQuery(
            QStringLiteral("CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, %1)").arg(fieldColumns))
        || !cards.PrepareQuery(QStringLiteral("INSERT INTO Card_tbl VALUES %1").arg(records))
        || !database.CheckDBFieldInfo())
        return false;
    database.m_bindings.clear();
    for (const QString &field : bound)
        database.m_bindings.append({field, field, 80, 10, 10});
    return database.refreshIndexSnapshot();
}

TEST(ProgramPrintManager, APluginValueAndPrintStatesShowInTheRecordsGridRow)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    TempFolder project;
    CVantaDB database;
    ASSERT_TRUE(openCardTable(database, project.path(), QStringLiteral("NAME TEXT, TAG TEXT"),
                              QStringLiteral("(5, '', 'Ada', ''), (6, '', 'Bob', '')"),
                              {QStringLiteral("NAME"), QStringLiteral("TAG")}));
    RecordingCells cells;
    database.setRecordCells(&cells);
    FieldlessDesignSdk design;
    database.setDesignFieldSdk(&design);
    ProgramPrintManager host(database);
    QWidget frame;
    host.create(&frame);

    // The job printed grid row 9, but the grid now shows INDEX_ 6 in row 3, TAG in column 4.
    host.manager()->addItem(6, 9, QStringLiteral("TAG"), QStringLiteral("E200-3412"));
    EXPECT_EQ(cells.texts.value({3, 4}), QStringLiteral("E200-3412"));
    EXPECT_EQ(cells.texts.size(), 1);
    // The design shows that record again, with its new value.
    EXPECT_EQ(design.setValues, QStringList({QStringLiteral("NAME=Bob"), QStringLiteral("TAG=E200-3412")}));
    QStringList tags;
    database.cardDatabase().ExcuseQuery(QStringLiteral("SELECT TAG FROM Card_tbl ORDER BY INDEX_"),
                                        [&](const QStringList &, const QStringList &row) { tags.append(row.value(0)); });
    EXPECT_EQ(tags, QStringList({QString(), QStringLiteral("E200-3412")}));
    // A name the card table has no column of writes nothing and shows nothing.
    host.manager()->addItem(5, 2, QStringLiteral("\"; DROP TABLE Card_tbl; --"), QStringLiteral("x"));
    EXPECT_EQ(cells.texts.size(), 1);
    EXPECT_EQ(design.setValues, QStringList({QStringLiteral("NAME=Bob"), QStringLiteral("TAG=E200-3412")}))
        << "nothing written, nothing shown again";

    // A job's print state paints its record's row, found the same way; a record the
    // grid does not show paints nothing.
    QPointer<QObject> context;
    JobStatusTarget *target = nullptr;
    PrintQueueState::instance().statusTarget(context, target);
    ASSERT_NE(target, nullptr);
    target->paintRecordRow(6, 0x00FF00);
    target->paintRecordRow(99, 0x0000FF);
    EXPECT_EQ(cells.colours, (QMap<int, std::uint32_t>{{3, 0x00FF00}}));
    host.destroy();
    database.setDesignFieldSdk(nullptr);
    database.setRecordCells(nullptr);
    database.reset();
}

// Close, confirmed, gives the window's records back to the grid white, except a card
// at the printer: it keeps "being printed", which Delete and Print Cards read.
TEST(ProgramPrintManager, AClosedPrintWindowLeavesTheCardAtThePrinterBeingPrinted)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    TempFolder project;
    CVantaDB database;
    ASSERT_TRUE(openCardTable(database, project.path(), QStringLiteral("NAME TEXT"),
                              QStringLiteral("(5, '', 'Ada'), (6, '', 'Bob'), (7, '', 'Cy')"), {QStringLiteral("NAME")}));
    RecordingCells cells;
    database.setRecordCells(&cells);
    ProgramPrintManager host(database);
    QWidget frame;
    host.create(&frame);
    int slot = -1;
    host.manager()->RunPrintApp(QStringLiteral("Test Printer"), slot);
    auto *window = dynamic_cast<CVantaPrintDlg *>(host.manager()->printWindow(0));
    ASSERT_NE(window, nullptr);

    // The window lists grid rows 2 to 4 (INDEX_ 5 to 7); Bob's card is at the printer,
    // Cy's waits in the queue.
    SpreadList &grid = *window->grid();
    grid.setCols(CVantaPrintDlg::FirstFieldColumn + 1);
    grid.SetRowCount(1);
    // Listed as a run lists them: each row's record first, then its values.
    for (int row = 1; row <= 3; ++row) {
        window->rememberRecord(row + 1, row + 4);
        window->fieldDataArrived({row + 1, {QString()}});
    }
    ASSERT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.textMatrix(2, 1), QStringLiteral("6")) << "RId shows the record's key";
    for (const auto &[record, status] : {std::pair{6, PrintJobStatus::PRINTING}, {7, PrintJobStatus::READY}}) {
        auto job = std::make_unique<VantaPrintJob>(window->printerName(), record, 1);
        VantaPrintJob *queued = job.get();
        window->engine()->appendJob(std::move(job));
        queued->SetStatus(int32_t(status));
    }
    QCoreApplication::processEvents();
    cells.colours.clear();
    prompt.clear();

    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0072")});
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(cells.colours, (QMap<int, std::uint32_t>{{2, 0xFFFFFF}, {3, 0x00FF00}, {4, 0xFFFFFF}}));
    host.destroy();
    database.setRecordCells(nullptr);
    database.reset();
}

} // namespace

namespace {

TEST(ProgramPrintManager, PrintAndContinueShowsTheChosenPrinterAndCancelStartsNoRun)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    CVantaDB database;
    ProgramPrintManager host(database);
    QWidget frame;
    host.create(&frame);
    PrintRequest request;
    request.setPrinterName(QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0002)]"));
    host.access()->setPrintRequest(request);
    QString shownPrinter;
    bool cancelled = false;
    PrintContinueDialog::setRunner([&](CPrintContDlg &dialog) {
        shownPrinter = dialog.printerEdit()->text();
        EXPECT_FALSE(dialog.isLaserMode());
        dialog.cancelButton()->click();
        cancelled = true;
        return dialog.result();
    });
    host.printAndContinue();
    PrintContinueDialog::setRunner({});
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(shownPrinter, QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0002)]"));
    EXPECT_EQ(host.manager()->printWindowCount(), 0) << "Cancel starts no run";
    // Without a frame of the program there is no printer choice to make.
    EXPECT_FALSE(host.selectPrinter());
    host.destroy();
}

} // namespace

// A print window the manager makes has an engine that sets the laser module up on a
// laser printer and sees the printer the operator chose in the printer selection.
TEST(ProgramPrintManager, PrintEnginesGetTheLaserSetUpAndThePrinterChoice)
{
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    SimProgramFolder folder("[L]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\nConnection=USB 0007\n");
    Places::setProgramFolderForTests(folder.path());
    g_docDevManager.reset();
    QFile::remove(LaserCalibration::calibrationFilePath());
    CVantaDB database;
    ProgramPrintManager host(database);
    QWidget frame;
    host.create(&frame);
    const QString laser = QStringLiteral("Corvel VANTA-60 Laser 95  [Connection:(USB 0007)]");
    g_selectedPrinterText.set(laser);
    int slot = -1;
    host.manager()->RunPrintApp(laser, slot);
    auto *window = dynamic_cast<CVantaPrintDlg *>(host.manager()->currentPrintWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(QFile::exists(LaserCalibration::calibrationFilePath())) << "the laser module was set up";
    const SelectedPrinterSource *selection = window->engine()->ports().selection;
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->selectedPrinterText(), laser);
    EXPECT_NE(window->engine()->ports().formatProgress, nullptr) << "a card format shows the Format window";
    host.destroy();
    g_selectedPrinterText.set(QString());
    QFile::remove(LaserCalibration::calibrationFilePath());
    g_docDevManager.reset();
    Places::setProgramFolderForTests({});
}

