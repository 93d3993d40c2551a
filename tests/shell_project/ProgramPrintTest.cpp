// Database prints through the running program on the simulated printers, as an operator
// issues staff cards: the Unprinted list, one card at a time and then two together,
// each card with its own person's photo, name and staff number, each result on its own
// record; the print queue window's removals while the printer holds a card.

#include "DatedLogs.h"
#include "ProgramFixture.h"

#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "shell/project/ProgramProjectParts.h"
#include "shell/project/SdkDesignRefresh.h"

#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"

#include "document/CGTxt.h"
#include "document/CardRenderer.h"
#include "document/FieldList.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QMessageBox>
#include <QDirIterator>
#include <QContextMenuEvent>
#include <QProcess>
#include <QStandardPaths>


namespace {

using namespace ProgramTesting;
using namespace Qt::StringLiterals;

constexpr int kPrintQueue = 1176;
constexpr int kShowUnprinted = 1172;

struct Person
{
    const char *name;
    const char *staffNo;
    QRgb quadrants[4]; // the photo's top left, top right, bottom left, bottom right
};

const Person kStaff[] = {
    {"Ann Avery", "S-1001", {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(230, 230, 40)}},
    {"Ben Brook", "S-1002", {qRgb(30, 200, 200), qRgb(200, 30, 200), qRgb(120, 60, 10), qRgb(10, 10, 10)}},
    {"Cy Cole", "S-1003", {qRgb(250, 140, 0), qRgb(0, 90, 40), qRgb(90, 0, 140), qRgb(160, 160, 160)}},
    {"Dee Dunn", "S-1004", {qRgb(10, 120, 250), qRgb(250, 250, 250), qRgb(140, 0, 30), qRgb(60, 200, 100)}},
    {"Eve Eder", "S-1005", {qRgb(240, 100, 150), qRgb(40, 40, 100), qRgb(200, 200, 120), qRgb(0, 160, 160)}},
};
constexpr int kStaffCount = int(std::size(kStaff));

// A portrait photo of four coloured quarters with fine noise, as a camera's JPEG or a
// PNG of a few hundred kilobytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QByteArray photoOf(const Person &person, const char *format)
{
    QImage image(480, 640, QImage::Format_RGB32);
    uint32_t noise = 12345;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb base = person.quadrants[(y >= image.height() / 2 ? 2 : 0) + (x >= image.width() / 2 ? 1 : 0)];
            noise = noise * 1103515245u + 12345u;
            const int d = int((noise >> 16) % 7) - 3;
            image.setPixel(x, y, qRgb(std::clamp(qRed(base) + d, 0, 255), std::clamp(qGreen(base) + d, 0, 255),
                                      std::clamp(qBlue(base) + d, 0, 255)));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The colour panel's name frame as the design draws that name: what the card must show.
QImage nameAreaOf(const QString &name)
{
    DesignState state;
    TestCardDesign::buildStaffCard(state);
    CGFld *field = FieldList::find(state, 0);
    field->setValue(name);
    auto *text = static_cast<CGTxt *>(state.LayerObjectLists[0][CardLayer::ColourAndBlack][0]->element());
    text->UpdateFromField(state);
    QImage image(CardRenderer::cardSize(state), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    CardRenderer::drawLayer(painter, state, 0, CardLayer::ColourAndBlack, Panel::Colour, false);
    painter.end();
    const RECT &f = TestCardDesign::NameFrame;
    return image.copy(f.left, f.top, f.right - f.left, f.bottom - f.top);
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24 &&
           std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// The person's photo in a card picture's photo frame (each quarter's middle); the
// picture may be the card at another scale (a preview).
void expectPhotoOf(const QImage &card, const Person &person)
{
    ASSERT_FALSE(card.isNull());
    const double scale = card.width() / 1012.0;
    const RECT &f = TestCardDesign::PhotoFrame;
    const int w = f.right - f.left, h = f.bottom - f.top;
    for (int q = 0; q < 4; ++q) {
        const QPoint at(qRound((f.left + w / 4 + (q % 2) * w / 2) * scale), qRound((f.top + h / 4 + (q / 2) * h / 2) * scale));
        EXPECT_TRUE(near(card.pixel(at), person.quadrants[q]))
            << person.name << ": photo quarter " << q << " shows " << std::hex << card.pixel(at);
    }
}

// What a printed colour panel shows of the person: their photo and their name.
void expectCardOf(const QImage &panel, const Person &person)
{
    ASSERT_NO_FATAL_FAILURE(expectPhotoOf(panel, person));
    const RECT &n = TestCardDesign::NameFrame;
    EXPECT_EQ(panel.copy(n.left, n.top, n.right - n.left, n.bottom - n.top), nameAreaOf(QString::fromUtf8(person.name)))
        << person.name << ": the name on the card";
}

class ProgramPrintTest : public ProgramFixture
{
protected:
    // A new project for the staff card on printer, five staff records with their photos,
    // shown in the database workspace.
    // The design in the printer libraries shows each record on the pane's previews, as in
    // the program, from the project's start.
    void useDesignLibraries(ProgramRun &run)
    {
        theVantaDB.setDesignFieldSdk(&m_designFields);
        m_sdkDesign.setPreviews(run.records.cardPreview());
        theVantaDB.setPreviewHooks(&m_sdkDesign);
        ProjectParts parts = run.projects.parts();
        parts.sdk = &m_sdkDesign;
        parts.fields = &m_fieldChecks;
        run.projects.setParts(parts);
    }
    void staffProject(ProgramRun &run, const QString &printer)
    {
        useDesignLibraries(run);
        newProject(run);
        ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        run.frame().resize(1280, 800);
        chosen.file = projects.file(u"Staff.vdz"_s);
        DesignState design;
        TestCardDesign::buildStaffCard(design);
        design.DocDevModeRecord.setDeviceName(printer);
        ASSERT_TRUE(TestCardDesign::writeState(chosen.file, design));
        run.frame().router().route(kReplaceDesign);

        SQLiteWrapper &cards = theVantaDB.cardDatabase();
        const QString table = SqlText::quoteIdentifier(theVantaDB.m_tableName);
        for (const char *column : {"NAME TEXT", "STAFFNO TEXT", "PHOTO BLOB", "PHOTO_CONFIG TEXT"})
            ASSERT_TRUE(cards.PrepareQuery(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(table, QLatin1String(column))));
        for (int i = 0; i < kStaffCount; ++i) {
            ASSERT_TRUE(cards.PrepareQuery(
                u"INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO, NAME, STAFFNO, PHOTO, PHOTO_CONFIG) VALUES (?, '', '', ?, ?, ?, '')"_s
                    .arg(table),
                {i + 1, QString::fromUtf8(kStaff[i].name), QString::fromUtf8(kStaff[i].staffNo),
                 photoOf(kStaff[i], i % 2 == 0 ? "JPG" : "PNG")}));
        }
        // Written past the database manager: what it read of the table before is stale.
        theVantaDB.recordsChanged();
        ASSERT_TRUE(theVantaDB.CheckDBFieldInfo());
        theVantaDB.m_bindings = {{u"NAME"_s, u"NAME"_s, 120, 10, 10, 0},
                                 {u"STAFFNO"_s, u"STAFFNO"_s, 120, 10, 10, 0},
                                 {u"PHOTO"_s, u"PHOTO"_s, 120, 11, 11, 0}};
        theVantaDB.m_vdzFields = u"NAME|STAFFNO|PHOTO"_s;
        theVantaDB.m_tblFields = u"NAME|STAFFNO|PHOTO"_s;
        run.frame().ribbonBar()->setCurrentTab(kDatabaseTab);
        ASSERT_NE(run.records.view(), nullptr);
        theVantaDB.ShowBindingInGrid();
        theVantaDB.m_currentRow = 2;
        ASSERT_TRUE(theVantaDB.LoadDBData());
    }
    void TearDown() override
    {
        theVantaDB.setPreviewHooks(nullptr);
        theVantaDB.setDesignFieldSdk(nullptr);
    }

    // Clicks record grid rows: the first alone, the others added with Ctrl.
    static void selectRows(ProgramRun &run, const QList<int> &rows)
    {
        SpreadList &grid = run.records.view()->page().grid();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QPoint at = grid.cellRect(rows[i], 3).center() - grid.viewport()->geometry().topLeft();
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, at);
            QApplication::processEvents();
        }
    }
    // Print on the ribbon, the printer chosen in its dialog: the printer's print window.
    CVantaPrintDlg *choosePrinter(ProgramRun &run, const QString &printer)
    {
        SelectPrinterDialog::setRunner([&](CSelPrinterDlg &dialog) {
            const int found = dialog.printerList()->findText(printer, Qt::MatchStartsWith);
            EXPECT_GE(found, 0) << printer.toStdString();
            dialog.printerList()->setCurrentIndex(found);
            dialog.confirmButton()->click();
            return dialog.result();
        });
        const bool clicked = clickCommand(run, ShellIds::ID_PRINT_RECORDS);
        SelectPrinterDialog::setRunner({});
        EXPECT_TRUE(clicked) << "Print is on the ribbon";
        auto *window = dynamic_cast<CVantaPrintDlg *>(run.printing->manager()->currentPrintWindow());
        EXPECT_TRUE(window && window->isVisible());
        return window;
    }
    // Print in the print window, then waits until the run ended and its results are in.
    static void printAndWait(ProgramRun &run, CVantaPrintDlg &window)
    {
        QSignalSpy ended(window.engine(), &PrintProcess::workerFinished);
        QTest::mouseClick(window.printButton(), Qt::LeftButton);
        ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
        QCoreApplication::sendPostedEvents(run.printing->manager());
        run.printing->manager()->recorder().waitUntilWritten();
        QApplication::processEvents();
    }

    // Each person's printed mark and the number of print log entries with their name.
    QList<std::pair<QString, int>> marksAndEntries() const
    {
        QList<std::pair<QString, int>> list;
        const QString log = printLogText(theVantaDB.projectFolder());
        SQLiteWrapper &cards = theVantaDB.cardDatabase();
        cards.ExcuseQuery(u"SELECT NAME, PRTMARK FROM %1 ORDER BY INDEX_"_s.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)),
                          [&](const QStringList &, const QStringList &row) {
                              list.append({row.value(1), int(log.count(u"[Value] "_s + row.value(0) + u"\r"_s)) +
                                                             int(log.count(u"[Value] "_s + row.value(0) + u"\n"_s))});
                          });
        return list;
    }
    // Printed people: a mark and one log entry each; everybody else neither.
    void expectPrinted(const QSet<int> &printed)
    {
        const QList<std::pair<QString, int>> found = marksAndEntries();
        ASSERT_EQ(found.size(), kStaffCount);
        for (int i = 0; i < kStaffCount; ++i) {
            const bool is = printed.contains(i);
            EXPECT_EQ(found[i].first, is ? u"*"_s : QString()) << kStaff[i].name << ": printed mark";
            EXPECT_EQ(found[i].second, is ? 1 : 0) << kStaff[i].name << ": print log entries";
        }
    }
    // The colour panels of the cards printed so far, in printing order.
    static QStringList panels(const SimProgramFolder &printer)
    {
        const QDir folder(printer.file(u"printed"_s));
        QStringList files = folder.entryList({u"card*_side0_colour.png"_s}, QDir::Files, QDir::Name);
        for (QString &file : files)
            file = folder.filePath(file);
        return files;
    }

    SdkDesignFields m_designFields;
    InertProjectParts m_inert;
    SdkDesignRefresh m_sdkDesign{theVantaDB, m_inert};
    DatabaseFieldChecks m_fieldChecks{theVantaDB};
};

struct Family
{
    const char *printer;
    const char *section;
};

const Family kFamilies[] = {
    {"Corvel VANTA-20 Card Printer", "Model=VANTA-20\n"},
    {"Corvel VANTA-31 Card Printer", "Model=VANTA-31\n"},
    {"Corvel VANTA-32 Card Printer", "Model=VANTA-32\n"},
    {"Corvel VANTA-71 Card Printer", "Model=VANTA-71\n"},
    {"Corvel VANTA-60 Card Printer", "Model=VANTA-60\nModules=0x10,0x40,0x60\n"},
};

} // namespace

// The Unprinted list one card at a time, three times, then two cards together, on a
// printer of each family: every card is its own person's, with their photo and name,
// and its mark and single log entry go to that person's record, never to the person
// printed before on the same grid row.
TEST_F(ProgramPrintTest, UnprintedListCardsCarryTheirOwnPersonAndResult)
{
    for (const Family &family : kFamilies) {
        const QString printerName = QString::fromUtf8(family.printer);
        SCOPED_TRACE(family.printer);
        // Each printer's project is made anew.
        ASSERT_TRUE(QDir(projects.file(u"Members"_s)).removeRecursively());
        // Each card prints for a few status reads: the next card is sent while the one
        // before it prints, as on the desk, where a card takes far longer to print than
        // the next one takes to fill in.
        SimProgramFolder printer("[A]\nPrinterName=" + QByteArray(family.printer) + "\nPrintReads=8\n" + family.section);
        ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), printer.file(u"VANTA.db"_s)));
        // Each printer's program starts as the program does: the last one left its
        // project open when the operator cancelled its closing.
        const ProgramStateScope state(printer.path());
        ThreadStepClock clock;
        ProgramRun run(nullptr, &clock);
        ASSERT_TRUE(run.start({}));
        ASSERT_NO_FATAL_FAILURE(staffProject(run, printerName));
        SpreadList &grid = run.records.view()->page().grid();

        QList<int> order; // the people in the order their cards came out
        QSet<int> printed;
        const auto unprintedFirst = [&](int count) {
            // The operator shows the Unprinted list again: the next people are on top.
            EXPECT_TRUE(clickCommand(run, kShowUnprinted));
            QList<int> rows;
            for (int r = 0; r < count; ++r)
                rows.append(2 + r);
            selectRows(run, rows);
            QList<int> people;
            for (int row : rows) {
                const QString name = grid.textMatrix(row, 3);
                for (int i = 0; i < kStaffCount; ++i) {
                    if (name == QString::fromUtf8(kStaff[i].name))
                        people.append(i);
                }
            }
            EXPECT_EQ(people.size(), count) << "the Unprinted list shows the unprinted people";
            return people;
        };
        for (const int together : {1, 1, 1, 2}) {
            const QList<int> people = unprintedFirst(together);
            ASSERT_EQ(people.size(), together);
            prompt.clear();
            CVantaPrintDlg *window = choosePrinter(run, printerName);
            ASSERT_NE(window, nullptr);
            // The pane follows the first person sent, not the row they were on.
            EXPECT_EQ(run.records.fieldPane()->fieldGrid().textMatrix(1, 0), QString::fromUtf8(kStaff[people.first()].name));
            ASSERT_NO_FATAL_FAILURE(printAndWait(run, *window));
            EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u',').toStdString();
            for (int person : people) {
                order.append(person);
                printed.insert(person);
            }
            expectPrinted(printed);
            const QStringList cards = panels(printer);
            ASSERT_EQ(cards.size(), order.size()) << "one card per printed person";
            for (qsizetype c = 0; c < cards.size(); ++c)
                expectCardOf(QImage(cards[c]), kStaff[order[c]]);
        }
        EXPECT_EQ(printer.journal().count(u"| VantaDCL_Print |"_s) + printer.journal().count(u"| Vanta60DCL_Print2 |"_s), 5)
            << "five cards went to the printer";
        if (family.printer == kFamilies[1].printer) {
            // Two people's cards, to be looked at.
            const QStringList cards = panels(printer);
            QImage(cards[0]).save(QDir(WidgetShot::folder()).filePath(u"e2e_printed_card_first.png"_s));
            QImage(cards[1]).save(QDir(WidgetShot::folder()).filePath(u"e2e_printed_card_second.png"_s));
        }
        prompt.setAnswer(PromptButton::Cancel);
        run.frame().close();
        prompt.setAnswer(PromptButton::Ok);
    }
    Places::setProgramFolderForTests(QString());
}

// The staff numbers on the printed cards read back, with an independent barcode reader,
// as each person's own.
TEST_F(ProgramPrintTest, PrintedBarcodesReadAsEachPersonsStaffNumber)
{
    const QString zbarimg = QStandardPaths::findExecutable(u"zbarimg"_s);
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg (Debian package zbar-tools) is not installed: the printed barcodes cannot be read";
    const QString printerName = u"Corvel VANTA-31 Card Printer"_s;
    SimProgramFolder printer("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nPrintReads=2\nModel=VANTA-31\n");
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), printer.file(u"VANTA.db"_s)));
    Places::setProgramFolderForTests(printer.path());
    ThreadStepClock clock;
    ProgramRun run(nullptr, &clock);
    ASSERT_TRUE(run.start({}));
    ASSERT_NO_FATAL_FAILURE(staffProject(run, printerName));
    // Dee, then Ben added with Ctrl: the cards come out in the grid's order.
    selectRows(run, {5, 3});
    CVantaPrintDlg *window = choosePrinter(run, printerName);
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(printAndWait(run, *window));
    const QStringList cards = panels(printer);
    ASSERT_EQ(cards.size(), 2);
    const Person *expected[] = {&kStaff[1], &kStaff[3]};
    for (int c = 0; c < 2; ++c) {
        // The card is the person's, and its barcode reads as their own staff number.
        expectCardOf(QImage(cards[c]), *expected[c]);
        QProcess reader;
        reader.start(zbarimg, {u"--raw"_s, u"-q"_s, cards[c]});
        ASSERT_TRUE(reader.waitForFinished(20000));
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), QString::fromUtf8(expected[c]->staffNo))
            << "card " << c + 1;
    }
    prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
    Places::setProgramFolderForTests(QString());
}

// The print queue window while the printer's worker holds a card it is filling in:
// Remove, Remove Selected and Remove All take the other cards out, never the held one,
// the window never waits for the worker, and the run ends with the held card and the
// cards left in the queue printed.
TEST_F(ProgramPrintTest, RemovingFromTheQueueWhileTheWorkerHoldsACard)
{
    const QString printerName = u"Corvel VANTA-31 Card Printer"_s;
    SimProgramFolder printer("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nPrintReads=2\nModel=VANTA-31\n");
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), printer.file(u"VANTA.db"_s)));
    Places::setProgramFolderForTests(printer.path());
    ThreadStepClock clock;
    ProgramRun run(nullptr, &clock);
    // A failed check never leaves the worker held: the program could not end.
    struct Release
    {
        ThreadStepClock &clock;
        ~Release() { clock.release(); }
    } release{clock};
    ASSERT_TRUE(run.start({}));
    ASSERT_NO_FATAL_FAILURE(staffProject(run, printerName));
    CVantaPrintQueueDlg *queue = run.printing->queueDialog();
    ASSERT_NE(queue, nullptr);

    // The queue window's row of a person's card.
    const auto queueRow = [&](int person) {
        for (int row = 1; row < queue->grid()->rows(); ++row) {
            if (queue->grid()->textMatrix(row, 4) == QString::fromUtf8(kStaff[person].name))
                return row;
        }
        return -1;
    };
    const auto documentCommand = [&](int command) {
        for (QAction *action : queue->documentMenu()->actions()) {
            if (action->data().toInt() == command && action->isEnabled()) {
                action->trigger();
                QApplication::processEvents();
                return true;
            }
        }
        return false;
    };

    // Every card; the worker holds Ann's while it fills it in.
    selectRows(run, {2, 3, 4, 5, 6});
    CVantaPrintDlg *window = choosePrinter(run, printerName);
    ASSERT_NE(window, nullptr);
    clock.arm();
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return clock.holding(); })) << "the worker took no card";
    ASSERT_TRUE(clickCommand(run, kPrintQueue)) << "the print queue window is on the ribbon";
    ASSERT_TRUE(queue->isVisible());
    ASSERT_EQ(queue->grid()->rows(), 6);

    // Remove on Cy's row (the row's popup), then Remove Selected over Ann's and Dee's.
    const int cy = queueRow(2);
    ASSERT_GT(cy, 0);
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the row's popup";
        for (QAction *action : menu->actions()) {
            if (action->data().toInt() == CVantaPrintQueueDlg::RemoveJobCommand)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint cyAt = queue->grid()->cellRect(cy, 2).center() - queue->grid()->viewport()->geometry().topLeft();
    QContextMenuEvent popup(QContextMenuEvent::Mouse, queue->grid()->viewport()->mapTo(queue, cyAt),
                            queue->grid()->viewport()->mapToGlobal(cyAt));
    QApplication::sendEvent(queue, &popup);
    EXPECT_EQ(queueRow(2), -1) << "Cy's card removed";
    queue->grid()->RestoreSelectedRows({queueRow(0), queueRow(3)});
    EXPECT_TRUE(documentCommand(CVantaPrintQueueDlg::RemoveSelectedCommand));
    EXPECT_GT(queueRow(0), 0) << "the held card stays";
    EXPECT_EQ(queueRow(3), -1) << "Dee's card removed";
    EXPECT_TRUE(clock.holding()) << "all of it while the worker held Ann's card";

    clock.release();
    ASSERT_TRUE(ended.wait(20000));
    QCoreApplication::sendPostedEvents(run.printing->manager());
    run.printing->manager()->recorder().waitUntilWritten();
    QApplication::processEvents();
    expectPrinted({0, 1, 4});
    QStringList cards = panels(printer);
    ASSERT_EQ(cards.size(), 3);
    expectCardOf(QImage(cards[0]), kStaff[0]);
    expectCardOf(QImage(cards[1]), kStaff[1]);
    expectCardOf(QImage(cards[2]), kStaff[4]);

    // Cy and Dee again; Remove All while Cy's card is held takes Dee's and the printed
    // ones out.
    EXPECT_TRUE(clickCommand(run, kShowUnprinted));
    selectRows(run, {2, 3});
    window = choosePrinter(run, printerName);
    ASSERT_NE(window, nullptr);
    clock.arm();
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return clock.holding(); }));
    ASSERT_TRUE(clickCommand(run, kPrintQueue));
    EXPECT_TRUE(documentCommand(CVantaPrintQueueDlg::RemoveAllCommand));
    EXPECT_EQ(queue->grid()->rows(), 2) << "only the held card is left";
    EXPECT_GT(queueRow(2), 0);
    clock.release();
    ASSERT_TRUE(ended.wait(20000));
    QCoreApplication::sendPostedEvents(run.printing->manager());
    run.printing->manager()->recorder().waitUntilWritten();
    QApplication::processEvents();
    expectPrinted({0, 1, 2, 4});
    cards = panels(printer);
    ASSERT_EQ(cards.size(), 4);
    expectCardOf(QImage(cards[3]), kStaff[2]);
    EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u',').toStdString();

    prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
    Places::setProgramFolderForTests(QString());
}

// Add Card in a grid sorted by name, newest name first: the grid selects the person
// added where the sort put them, and the pane and the card preview show them, photo
// and all.
TEST_F(ProgramPrintTest, AddCardShowsTheAddedPersonInTheGridPaneAndPreview)
{
    const QString printerName = u"Corvel VANTA-31 Card Printer"_s;
    SimProgramFolder printer("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n");
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), printer.file(u"VANTA.db"_s)));
    Places::setProgramFolderForTests(printer.path());
    ThreadStepClock clock;
    ProgramRun run(nullptr, &clock);
    ASSERT_TRUE(run.start({}));
    ASSERT_NO_FATAL_FAILURE(staffProject(run, printerName));
    CVantaDBView *view = run.records.view();
    SpreadList &grid = view->page().grid();
    // The record's photo and card follow from the pane's worker.
    ASSERT_TRUE(QTest::qWaitFor([] { return theVantaDB.showsIdle(); }, 20000));
    expectPhotoOf(run.records.cardPreview().page(1), kStaff[0]);

    // Two clicks on the name's header: newest name first.
    for (int click = 0; click < 2; ++click) {
        const QPoint header = grid.cellRect(1, 3).center();
        QWidget *target = grid.childAt(header);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, header));
    }
    ASSERT_EQ(grid.textMatrix(2, 3), QString::fromUtf8(kStaff[4].name));

    const Person added = {"Bea Bell", "S-1006", {qRgb(255, 200, 0), qRgb(0, 0, 120), qRgb(120, 255, 255), qRgb(80, 0, 0)}};
    chosen.file = projects.file(u"bea.jpg"_s);
    {
        QFile photo(chosen.file);
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write(photoOf(added, "JPG"));
    }
    view->page().setMenuRunner([](QMenu &, const QPoint &) { return int(CVantaDBMainView::PopupAddCard); });
    FrameCardCommands::setDialogRunnerForTests([&](CAddCardDlg &dialog) {
        dialog.show();
        dialog.stringGrid()->setTextMatrix(CardForm::kFirstRow, CardForm::ValueCol, QString::fromUtf8(added.name));
        dialog.stringGrid()->setTextMatrix(CardForm::kFirstRow + 1, CardForm::ValueCol, QString::fromUtf8(added.staffNo));
        dialog.OpenImageDlg(CardForm::kFirstRow);
        ControlIds::find<QPushButton>(&dialog, CAddCardDlg::AddCloseId)->click();
    });
    const QPoint at = grid.cellRect(2, 3).center() - grid.viewport()->geometry().topLeft();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, at);
    FrameCardCommands::setDialogRunnerForTests({});
    QApplication::processEvents();

    // Eve, Dee, Cy, Ben, then Bea before Ann.
    ASSERT_EQ(grid.rows(), 2 + kStaffCount + 1);
    EXPECT_EQ(grid.textMatrix(6, 3), QString::fromUtf8(added.name));
    EXPECT_EQ(grid.GetSelectedRows(), QList<int>{6}) << "the person added, not the last row";
    EXPECT_EQ(run.records.fieldPane()->fieldGrid().textMatrix(1, 0), QString::fromUtf8(added.name));
    ASSERT_TRUE(QTest::qWaitFor([] { return theVantaDB.showsIdle(); }, 20000));
    expectPhotoOf(run.records.cardPreview().page(1), added);
    WidgetShot::save(&run.frame(), u"e2e_card_added_sorted"_s);
    EXPECT_TRUE(prompt.keys().isEmpty()) << prompt.keys().join(u',').toStdString();
    prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
    Places::setProgramFolderForTests(QString());
}

// A project received with its generated folders as links to a folder of someone's files
// is not opened, and says why. Opened with its own folders and the links put in their
// place while it is open, a card printed and the program closed, saving: every file the
// links name keeps its bytes, nothing is added there, and the project's files stay.
TEST_F(ProgramPrintTest, LinkedGeneratedFoldersKeepWhatTheyNameThroughOpenPrintAndClose)
{
    const QString printerName = u"Corvel VANTA-31 Card Printer"_s;
    SimProgramFolder printer("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nPrintReads=2\nModel=VANTA-31\n");
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/VANTA.db"), printer.file(u"VANTA.db"_s)));
    Places::setProgramFolderForTests(printer.path());
    ThreadStepClock clock;
    QString projectFile;
    {
        ProgramRun run(nullptr, &clock);
        ASSERT_TRUE(run.start({}));
        ASSERT_NO_FATAL_FAILURE(staffProject(run, printerName));
        projectFile = theVantaDB.m_projectFilePath;
        prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(run.frame().close());
    }
    theVantaDB.reset();
    g_docDevManager.reset();

    const QString project = QFileInfo(projectFile).absolutePath() + u'/';
    TempFolder elsewhere;
    const QStringList generated{u"ImageTmp"_s, u"Preview"_s, u"PrintLog"_s, u"CaptureFiles"_s, u"Backup"_s};
    QMap<QString, QByteArray> before;
    for (const QString &name : generated) {
        // Names the program gives its own files there.
        for (const QString &file : {u"keep.txt"_s, u"PRT_img_temp_1.png"_s, u"resizeImg_1_1_1.png"_s,
                                    u"index_1_p1front.bmp"_s, u"Members.vdq"_s, u"Members.db"_s,
                                    Utils::PrintLogFileName(QDate::currentDate())}) {
            const QString path = elsewhere.write(name + u'/' + file, "someone's " + file.toUtf8());
            before.insert(path, fileBytes(path));
        }
    }
    const auto placeLinks = [&] {
        for (const QString &name : generated) {
            QDir(project + name).removeRecursively();
            ASSERT_TRUE(QFile::link(elsewhere.file(name), project + name)) << name.toStdString();
        }
    };
    const auto filesElsewhere = [&] {
        QStringList files;
        QDirIterator it(elsewhere.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    };
    const QStringList filesBefore = filesElsewhere();
    ASSERT_NO_FATAL_FAILURE(placeLinks());

    {
        ProgramRun run(nullptr, &clock);
        ASSERT_TRUE(run.start({}));
        useDesignLibraries(run);
        chosen.file = projectFile;
        prompt.clear();
        run.frame().router().route(kOpenProject);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::NothingOpen);
        ASSERT_EQ(prompt.keys(), QStringList{u"PROJECT_FOLDER_IS_LINK"_s});
        // The box as the operator sees it.
        const QString text = Utils::PromptText(prompt.requests().first());
        EXPECT_TRUE(text.startsWith(u"The project was not opened"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"/Members/"_s)) << text.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, text);
        box->show();
        QApplication::processEvents();
        WidgetShot::save(box.get(), u"project_folder_is_link"_s);
        box->close();

        for (const QString &name : generated)
            ASSERT_TRUE(QFile::remove(project + name));
        prompt.clear();
        run.frame().router().route(kOpenProject);
        ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open) << prompt.keys().join(u',').toStdString();
        // The pane's read of the first record makes its folders too: over before they are replaced.
        ASSERT_TRUE(QTest::qWaitFor([] { return theVantaDB.showsIdle(); }, 20000));
        ASSERT_NO_FATAL_FAILURE(placeLinks());
        run.frame().resize(1280, 800);
        run.frame().ribbonBar()->setCurrentTab(kDatabaseTab);
        ASSERT_NE(run.records.view(), nullptr);
        selectRows(run, {2});
        CVantaPrintDlg *window = choosePrinter(run, printerName);
        ASSERT_NE(window, nullptr);
        ASSERT_NO_FATAL_FAILURE(printAndWait(run, *window));
        EXPECT_EQ(panels(printer).size(), 1) << "the card printed";
        prompt.setAnswer(PromptButton::Ok);
        run.frame().close();
    }
    Places::setProgramFolderForTests(QString());

    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(fileBytes(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(filesElsewhere(), filesBefore) << "nothing was added or removed where the links point";
    for (const QString &name : generated)
        EXPECT_TRUE(QFileInfo(project + name).isSymLink()) << name.toStdString();
    for (const char *suffix : {".vdq", ".vdz", ".db"})
        EXPECT_TRUE(QFileInfo(project + u"Members"_s + QString::fromLatin1(suffix)).isFile()) << suffix;
}
