// A card a printer had when the program was killed is never printed a second time without
// a word: the next open marks its record as printed, whichever copies the operator chose
// after the unclean end, and names it in one box with its printer and the way to print it
// again; Print Cards refuses it until its mark is cleared by hand. A card whose result
// reached the print log is neither marked nor named.

#include "AssembledProgram.h"
#include "DatedLogs.h"
#include "JourneySteps.h"
#include "OperatorHands.h"
#include "PrintedMarksRefused.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include "database/CVantaDB.h"
#include "database/HandedCardsFile.h"
#include "database/ui/CBackupDlg.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/MessageBoxes.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"

#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665, kSave = 1179, kDatabaseTab = 2356, kMarkAsPrinted = 1173, kClearPrintedMark = 1174;
constexpr int kNameColumn = 3;
constexpr int kCards = 4;
constexpr uint32_t kPrinted = 0xC0F4FA;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;
const QString kDirect = u"Corvel VANTA-11 Card Printer"_s;
const char *const kKilledRunEnv = "KALVIO_KILLED_RUN_PROJECT";
const char *const kKillPointEnv = "KALVIO_KILLED_RUN_POINT";

// Where the third card's run ends: at a status read of the printer library, or on the
// mark writer's thread at a point of the card's result.
struct KillPoint
{
    const char *name;
    QString printer;
    QByteArray printerKeys;
    enum class Writer { None, AfterPrintingMark, AfterFailWritten, AfterFailCleared, BeforeFailCleared } writer =
        Writer::None;
};

const KillPoint kKillPoints[] = {
    {"right after the third card's hand-over", kPrinter, "PrintReads=10\nCardFaults=VantaComm_GetStatus=sigkill@3\n"},
    // The direct models mark a card before its print call.
    {"the direct model, after the third card's mark", kDirect, "PrintReads=10\n",
     KillPoint::Writer::AfterPrintingMark},
    // The direct model settles each card before the next: the cards before have theirs.
    {"right after the third card's FAIL was logged", kDirect, "Hopper=2\n", KillPoint::Writer::AfterFailWritten},
    // Armed when the second card starts printing: the third card's print call.
    {"the third card listed, not handed over yet", kPrinter, "PrintReads=10\nCardFaults=VantaDCL_Print=sigkill@2:print\n"},
    // The third card failed, its mark cleared, its FAIL not yet logged.
    {"right after the third card's failed mark was cleared", kDirect, "Hopper=2\n", KillPoint::Writer::AfterFailCleared},
    // The third card failed and is noted so on its list, its mark not cleared yet.
    {"the third card's failure listed, its mark not yet cleared", kDirect, "Hopper=2\n",
     KillPoint::Writer::BeforeFailCleared},
};
constexpr int kFailListedPoint = 5;
constexpr qint64 kThirdCard = 3;


// The project printed in a child of this binary until the kill point ends the process,
// as a power cut would; true when it was killed.
bool killedRun(const QString &projectFile, TempFolder &keep, int killPoint = 0)
{
    return Steps::killedChild(u"KilledRunChild.PrintsUntilKilled"_s,
                              {{QString::fromLatin1(kKilledRunEnv), projectFile},
                               {QString::fromLatin1(kKillPointEnv), QString::number(killPoint)}},
                              keep.path());
}

// The held card's row chosen, Clear Printed Mark clicked, then Print Cards on the
// printer: true once the card printed and its record is marked again.
bool clearedMarkPrintsAgain(AssembledProgram &run, SpreadList &grid, const QString &held, const QString &printer)
{
    Steps::clickCell(grid, Steps::rowNamed(grid, held), kNameColumn);
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    if (!Hands::click(run.ribbon(), kClearPrintedMark))
        return false;
    EXPECT_EQ(Steps::printedMarksByName().value(held), QString()) << run.prompt.keys().join(u',').toStdString();
    Steps::clickCell(grid, Steps::rowNamed(grid, held), kNameColumn);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, printer);
    return window && Steps::printInWindow(*window) && Steps::printedMarksByName().value(held) == u"*"_s;
}

// File → Exit, the program started again and the project opened: nothing more is told
// of cards at a printer and their list is gone.
void toldOnce(AssembledProgram &run, const QString &projectFile)
{
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    EXPECT_FALSE(run.prompt.keys().contains(u"CARDS_AT_PRINTER_AT_OPEN"_s)) << run.prompt.keys().join(u',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(theVantaDB.handedCardsPath()));
    run.prompt.setAnswer(PromptButton::Ok);
    run.frame().close();
    run.end();
}

} // namespace

// Run by the tests below in a child of this binary: the project printed until the run
// ends at the kill point.
TEST(KilledRunChild, PrintsUntilKilled)
{
    const QString project = qEnvironmentVariable(kKilledRunEnv);
    if (project.isEmpty())
        GTEST_SKIP() << "run by KilledRunJourney";
    const KillPoint &point = kKillPoints[qEnvironmentVariableIntValue(kKillPointEnv)];
    Steps::StandingPrintClock clock;
    AssembledProgram run(point.printerKeys, clock);
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, project));
    ASSERT_EQ(theVantaDB.m_projectFilePath, project) << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *records = Steps::recordGrid(run);
    ASSERT_NE(records, nullptr);
    Steps::chooseRows(*records, 2, kCards + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, point.printer);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; }));
    PrintResultRecorder &recorder = run.program().printManager().manager()->recorder();
    const auto third = [](const PrintedMarkWriter::Entry &entry) { return entry.recordIndex == kThirdCard; };
    if (point.writer == KillPoint::Writer::AfterPrintingMark) {
        recorder.setAfterMarkHook([third](const PrintedMarkWriter::Entry &entry) {
            if (third(entry) && entry.mark == u"*"_s && entry.logEntry.isEmpty())
                ::kill(::getpid(), SIGKILL);
        });
    } else if (point.writer == KillPoint::Writer::AfterFailCleared) {
        recorder.setAfterMarkHook([third](const PrintedMarkWriter::Entry &entry) {
            if (third(entry) && entry.mark.isEmpty() && !entry.logEntry.isEmpty())
                ::kill(::getpid(), SIGKILL);
        });
    } else if (point.writer == KillPoint::Writer::BeforeFailCleared) {
        recorder.setBeforeCommitHook([third](const PrintedMarkWriter::Entry &entry) {
            if (third(entry) && entry.mark.isEmpty() && !entry.logEntry.isEmpty())
                ::kill(::getpid(), SIGKILL);
        });
    } else if (point.writer == KillPoint::Writer::AfterFailWritten) {
        recorder.setAfterEntryHook([third](const PrintedMarkWriter::Entry &entry) {
            if (third(entry) && entry.mark.isEmpty() && !entry.logEntry.isEmpty())
                ::kill(::getpid(), SIGKILL);
        });
    }
    Steps::printInWindow(*window);
    if (point.writer != KillPoint::Writer::None)
        recorder.waitUntilWritten();
    ADD_FAILURE() << "the run was not killed";
}

// A program killed right after the third card went to the printer, two cards out. At the
// next open, after the unclean-end box and the chooser, whichever card database was
// chosen, the third person's record is marked as printed and one box names the card
// with its printer, says it may not have come out and how to print it again; with the
// Backup copy chosen, the cards that came out are marked again and named first. Print
// Cards refuses them; Clear Printed Mark, then Print Cards prints the held one. The open
// after says nothing more.
TEST(KilledRunJourney, ACardAtThePrinterIsMarkedAndNamedWhicheverCopiesAreChosen)
{
    for (const bool backupDatabase : {false, true}) {
        SCOPED_TRACE(backupDatabase ? "the Backup card database chosen" : "the working files kept");
        AssembledProgram run;
        const QString projectFile = Steps::savedProject(run, kCards, backupDatabase ? u"KilledB"_s : u"Killed"_s);
        ASSERT_FALSE(projectFile.isEmpty());
        TempFolder keep;
        ASSERT_TRUE(killedRun(projectFile, keep));
        const QString held = Steps::personName(3);

        ASSERT_TRUE(run.start());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        Steps::answerTheChooser(backupDatabase);
        ASSERT_TRUE(Steps::openFile(run, projectFile));
        const QStringList keys = run.prompt.keys();
        ASSERT_EQ(keys.count(u"CARDS_AT_PRINTER_AT_OPEN"_s), 1) << keys.join(u',').toStdString();
        ASSERT_TRUE(keys.contains(u"M0120"_s)) << keys.join(u',').toStdString();
        EXPECT_GT(keys.indexOf(u"CARDS_AT_PRINTER_AT_OPEN"_s), keys.indexOf(u"M0120"_s))
            << keys.join(u',').toStdString();
        const QString text = Steps::boxText(run, u"CARDS_AT_PRINTER_AT_OPEN"_s);
        EXPECT_TRUE(text.contains(u"Record 3: "_s + held)) << text.toStdString();
        EXPECT_TRUE(text.contains(kPrinter)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Clear Printed Mark"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(Steps::personName(1))) << "a card with its result recorded is named";
        EXPECT_EQ(Steps::printedMarksByName().value(held), u"*"_s) << "the card at the printer is not marked";
        // The cards that came out keep their marks: the Backup copy, made before the run,
        // has them unmarked, and the open names each one it marks again.
        for (const int person : {1, 2})
            EXPECT_EQ(Steps::printedMarksByName().value(Steps::personName(person)), u"*"_s) << person;
        const QString kept = Steps::boxText(run, u"RESTORE_MARKS_KEPT"_s);
        EXPECT_EQ(kept.contains(u"Record 1: "_s + Steps::personName(1)), backupDatabase) << kept.toStdString();
        EXPECT_TRUE(kept.contains(u"Clear Printed Mark"_s) || !backupDatabase) << kept.toStdString();
        if (backupDatabase) {
            EXPECT_LT(keys.indexOf(u"RESTORE_MARKS_KEPT"_s), keys.indexOf(u"CARDS_AT_PRINTER_AT_OPEN"_s));
        }

        ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
        SpreadList *grid = Steps::recordGrid(run);
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(Hands::waitFor([&] { return grid->GetRowBackColor(Steps::rowNamed(*grid, held)) == kPrinted; }));
        for (const QString &name : {held, Steps::personName(1)})
            EXPECT_EQ(Steps::printCardsOf(run, *grid, name), QStringList{u"M0001"_s}) << "a second card of " << name.toStdString();

        // The operator looked: it did not come out. Its mark cleared, it prints.
        EXPECT_TRUE(clearedMarkPrintsAgain(run, *grid, held, kPrinter));
        toldOnce(run, projectFile);
    }
}

// The other kill points, the working files kept at the chooser. The direct model killed
// after its third card's mark, and a run killed with the third card listed but not yet
// given to the printer: the card is marked and named as one that may not have come out.
// A run killed right after the third card's FAIL reached the print log, right after its
// failure cleared its mark, or with its failure listed and its mark not yet cleared: the
// open neither marks nor names it. The cards before whose results were written are not
// named either (the failure's result may come in one commit with the card before it).
TEST(KilledRunJourney, OnlyACardWithoutAResultIsMarkedAndNamed)
{
    const struct
    {
        int point;
        bool heldNamed;
        bool resultsBeforeWritten;
    } cases[] = {{1, true, true}, {2, false, true}, {3, true, false}, {4, false, true}, {kFailListedPoint, false, false}};
    for (const auto &[point, heldNamed, resultsBeforeWritten] : cases) {
        const KillPoint &kill = kKillPoints[point];
        SCOPED_TRACE(kill.name);
        AssembledProgram run;
        const QString projectFile = Steps::savedProject(run, kCards, u"Killed"_s + QChar(u'A' + point));
        ASSERT_FALSE(projectFile.isEmpty());
        TempFolder keep;
        ASSERT_TRUE(killedRun(projectFile, keep, point));
        const QString held = Steps::personName(3);

        ASSERT_TRUE(run.start());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        Steps::answerTheChooser(false);
        ASSERT_TRUE(Steps::openFile(run, projectFile));
        const QStringList keys = run.prompt.keys();
        const QString text = Steps::boxText(run, u"CARDS_AT_PRINTER_AT_OPEN"_s);
        if (heldNamed || resultsBeforeWritten)
            ASSERT_EQ(keys.count(u"CARDS_AT_PRINTER_AT_OPEN"_s), heldNamed ? 1 : 0)
                << keys.join(u',').toStdString() << ": " << text.toStdString();
        EXPECT_EQ(text.contains(u"Record 3: "_s + held), heldNamed) << text.toStdString();
        EXPECT_EQ(Steps::printedMarksByName().value(held), heldNamed ? u"*"_s : QString());
        if (resultsBeforeWritten) {
            for (const int person : {1, 2}) {
                EXPECT_FALSE(text.contains(Steps::personName(person))) << "a card with its result recorded is named";
                EXPECT_EQ(Steps::printedMarksByName().value(Steps::personName(person)), u"*"_s) << person;
            }
        }
        if (heldNamed) {
            EXPECT_TRUE(text.contains(kill.printer)) << text.toStdString();
            EXPECT_TRUE(text.contains(u"Clear Printed Mark"_s)) << text.toStdString();
            ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
            SpreadList *grid = Steps::recordGrid(run);
            ASSERT_NE(grid, nullptr);
            ASSERT_TRUE(Hands::waitFor([&] { return grid->GetRowBackColor(Steps::rowNamed(*grid, held)) == kPrinted; }));
            EXPECT_EQ(Steps::printCardsOf(run, *grid, held), QStringList{u"M0001"_s}) << "a second card could be printed";
            EXPECT_TRUE(clearedMarkPrintsAgain(run, *grid, held, kill.printer));
        }
        toldOnce(run, projectFile);
    }
}

// The list a run killed between a failed card's listing and its clear leaves, the third
// card's record still marked, and the card database refusing marks at the next open: the
// open's box says the failed card's record stays marked, with the database's reason and
// Clear Printed Mark as the way to print it, and names it as no card that may have come
// out; Print Cards refuses it. With the refusal gone, the open after clears the mark and
// says nothing of it.
TEST(KilledRunJourney, AFailedCardWhoseMarkTheOpenCannotClearIsToldUntilItCan)
{
    AssembledProgram run;
    const QString projectFile = Steps::savedProject(run, kCards, u"KilledFail"_s);
    ASSERT_FALSE(projectFile.isEmpty());
    const QString folder = QFileInfo(projectFile).path(), database = folder + u"/KilledFail.db"_s;
    const QString held = Steps::personName(3);
    QString table; // the one that holds the printed marks
    {
        SQLiteWrapper file(SQLiteWrapper::Role::Other);
        ASSERT_TRUE(file.Open(database, QString()));
        ASSERT_TRUE(file.SelectRows(u"SELECT m.name FROM sqlite_master m WHERE m.type = 'table' AND EXISTS "
                                    "(SELECT 1 FROM pragma_table_info(m.name) WHERE name = 'PRTMARK')"_s,
                                    {}, [&](const QVariantList &row) { table = row.value(0).toString(); }, nullptr));
        ASSERT_FALSE(table.isEmpty());
        ASSERT_TRUE(file.PrepareQuery(u"UPDATE %1 SET PRTMARK = '*' WHERE INDEX_ = 3"_s.arg(SqlText::quoteIdentifier(table))));
    }
    HandedCardsFile::Card failed{3, kPrinter, {held}, 1, 1, {{u"NAME"_s, held}}};
    failed.failed = true;
    ASSERT_TRUE(HandedCardsFile::write(folder, HandedCardsFile::pathFor(folder, u"KilledFail"_s), {failed}));
    ASSERT_TRUE(refusePrintedMarks(database, table, u"marks refused here"_s));

    ASSERT_TRUE(run.start());
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    const QString text = Steps::boxText(run, u"FAILED_CARDS_NOT_CLEARED_AT_OPEN"_s);
    EXPECT_TRUE(text.contains(u"Record 3: "_s + held) && text.contains(u"marks refused here"_s)
                && text.contains(u"Clear Printed Mark"_s))
        << run.prompt.keys().join(u',').toStdString() << ": " << text.toStdString();
    EXPECT_EQ(run.prompt.keys(), QStringList{u"FAILED_CARDS_NOT_CLEARED_AT_OPEN"_s});
    EXPECT_EQ(Steps::printedMarksByName().value(held), u"*"_s);
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Steps::printCardsOf(run, *grid, held), QStringList{u"M0001"_s}) << "a second card could be printed";
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_FALSE(run.frame().isVisible());
    {
        SQLiteWrapper file(SQLiteWrapper::Role::Other);
        ASSERT_TRUE(file.Open(database, table) && file.PrepareQuery(u"DROP TRIGGER no_marks"_s));
    }

    ASSERT_TRUE(run.start());
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    EXPECT_TRUE(run.prompt.keys().isEmpty()) << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(Steps::printedMarksByName().value(held), QString());
    EXPECT_FALSE(QFileInfo::exists(theVantaDB.handedCardsPath()));
    // Its card prints now, once.
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    grid = Steps::recordGrid(run);
    ASSERT_NE(grid, nullptr);
    Steps::clickCell(*grid, Steps::rowNamed(*grid, held), kNameColumn);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr) << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(Steps::printInWindow(*window));
    EXPECT_EQ(Steps::printedMarksByName().value(held), u"*"_s);
    EXPECT_EQ(Steps::resultsLogged(printLogText(folder), held), QStringList{u"SUCCECSS"_s});
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
}

// Person-2 marked with Mark as Printed and saved, so the Backup copy holds the mark; opened
// again, Person-1 marked by hand and Person-2's mark cleared (a spoiled card to print again), and
// the program ends without its close. At the next open the Backup card database is chosen:
// one box says Person-1 was marked as printed in the working card database (no card is
// said to have been printed) and marks it again, and names Person-2 as cleared there but
// marked in the copy, the copy's mark kept, with Clear Printed Mark as the way to print.
TEST(KilledRunJourney, TheBackupChoiceNamesAHandMadeMarkAndAClearedOne)
{
    AssembledProgram run;
    const QString projectFile = Steps::savedProject(run, kCards, u"HandMarks"_s);
    ASSERT_FALSE(projectFile.isEmpty());
    SpreadList *grid = nullptr;
    const auto opened = [&] {
        run.prompt.setAnswer(PromptButton::Ok);
        if (!run.start() || !Steps::openFile(run, projectFile) || !Hands::showTab(run.ribbon(), kDatabaseTab))
            return false;
        grid = Steps::recordGrid(run);
        return grid != nullptr;
    };
    const auto command = [&](int person, int id) {
        Steps::clickCell(*grid, Steps::rowNamed(*grid, Steps::personName(person)), kNameColumn);
        run.prompt.setAnswer(PromptButton::Ok);
        return Hands::click(run.ribbon(), id);
    };
    ASSERT_TRUE(opened());
    ASSERT_TRUE(command(2, kMarkAsPrinted));
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    // Opened again: the Backup copy made at the open holds Person-2's mark.
    ASSERT_TRUE(opened());
    ASSERT_TRUE(command(1, kMarkAsPrinted));
    ASSERT_TRUE(command(2, kClearPrintedMark));
    ASSERT_EQ(Steps::printedMarksByName().value(Steps::personName(1)), u"*"_s);
    ASSERT_EQ(Steps::printedMarksByName().value(Steps::personName(2)), QString());
    run.end();

    ASSERT_TRUE(run.start());
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    Steps::answerTheChooser(true);
    ASSERT_TRUE(Steps::openFile(run, projectFile));
    ASSERT_TRUE(run.prompt.keys().contains(u"M0120"_s)) << run.prompt.keys().join(u',').toStdString();
    const QString box = Steps::boxText(run, u"RESTORE_MARKS_KEPT"_s);
    const auto lineOf = [&](int person) {
        for (const QString &line : box.split(u'\n')) {
            if (line.startsWith(u"Record %1"_s.arg(person)))
                return line;
        }
        return QString();
    };
    EXPECT_TRUE(box.contains(u"marked as printed in the working card database"_s)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"Mark as Printed"_s)) << box.toStdString();
    EXPECT_FALSE(box.contains(u"were printed since"_s)) << "a hand-made mark called a printed card: " << box.toStdString();
    EXPECT_TRUE(lineOf(1).contains(Steps::personName(1))) << box.toStdString();
    const qsizetype cleared = box.indexOf(u"had their printed mark cleared in the working card database"_s);
    ASSERT_GE(cleared, 0) << box.toStdString();
    EXPECT_GT(box.indexOf(u"Record 2"_s, cleared), cleared) << box.toStdString();
    EXPECT_GT(box.indexOf(u"Clear Printed Mark"_s, cleared), cleared) << box.toStdString();
    EXPECT_LT(box.indexOf(u"Record 1"_s), cleared) << "the hand-made mark named among the cleared ones";
    const QMap<QString, QString> marks = Steps::printedMarksByName();
    EXPECT_EQ(marks.value(Steps::personName(1)), u"*"_s);
    EXPECT_EQ(marks.value(Steps::personName(2)), u"*"_s) << "the copy's mark was not kept";
    EXPECT_EQ(marks.value(Steps::personName(3)), QString());
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
