// A card a printer had when the program was killed is never printed a second time without
// a word: the next open marks its record as printed, whichever copies the operator chose
// after the unclean end, and names it in one box with its printer and the way to print it
// again; Print Cards refuses it until its mark is cleared by hand.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"
#include "TempFolder.h"

#include "database/CVantaDB.h"
#include "database/ui/CBackupDlg.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/texts/MessageBoxes.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665, kSave = 1179, kDatabaseTab = 2356, kClearPrintedMark = 1174;
constexpr int kNameColumn = 3;
constexpr int kCards = 4;
constexpr uint32_t kPrinted = 0xC0F4FA;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;
const char *const kKilledRunEnv = "KALVIO_KILLED_RUN_PROJECT";

// The project file of a new project of kCards people, saved and closed; empty on failure.
QString savedProject(AssembledProgram &run, const QString &name)
{
    if (!run.start() || !Steps::projectWithRecords(run, name, Steps::peopleCsv(kCards)))
        return {};
    const QString projectFile = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    if (!Hands::click(run.ribbon(), kSave) || !Hands::clickBackstage(run.ribbon(), kExit))
        return {};
    run.end();
    return projectFile;
}

// The project printed in a child of this binary until the printer library ends the
// process, as a power cut would; true when it was killed.
bool killedRun(const QString &projectFile, TempFolder &keep)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kKilledRunEnv), projectFile);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // A killed child cannot remove its private temporary folder: keep it in ours.
    environment.insert(u"TMPDIR"_s, keep.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=KilledRunChild.PrintsUntilKilled"_s});
    // A child that does not end is killed and the test fails.
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished(10000);
        ADD_FAILURE() << "the killed run hung";
        return false;
    }
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    return child.exitStatus() == QProcess::CrashExit;
}

// The chooser after the unclean end: the Backup copy of the card database chosen, or
// the working files kept, then OK.
void answerTheChooser(bool backupDatabase)
{
    Hands::whenModal<CBackupDlg>([backupDatabase](CBackupDlg &dialog) {
        if (QRadioButton *copy = dialog.backupButton(CVantaDB::ProjectFileKind::Database);
            backupDatabase && copy && copy->isEnabled())
            QTest::mouseClick(copy, Qt::LeftButton);
        if (QPushButton *ok = ControlIds::find<QPushButton>(&dialog, CBackupDlg::kOkId))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
}

} // namespace

// Run by the tests below in a child of this binary: the project printed on the VANTA-31
// until the printer library ends the process at the first status read after the third
// card's hand-over.
TEST(KilledRunChild, PrintsUntilKilled)
{
    const QString project = qEnvironmentVariable(kKilledRunEnv);
    if (project.isEmpty())
        GTEST_SKIP() << "run by KilledRunJourney";
    Steps::StandingPrintClock clock;
    AssembledProgram run("PrintReads=10\nCardFaults=VantaComm_GetStatus=sigkill@3\n", clock);
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, project));
    ASSERT_EQ(theVantaDB.m_projectFilePath, project) << run.prompt.keys().join(u',').toStdString();
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
    SpreadList *records = Steps::recordGrid(run);
    ASSERT_NE(records, nullptr);
    Steps::chooseRows(*records, 2, kCards + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; }));
    Steps::printInWindow(*window);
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
        const QString projectFile = savedProject(run, backupDatabase ? u"KilledB"_s : u"Killed"_s);
        ASSERT_FALSE(projectFile.isEmpty());
        TempFolder keep;
        ASSERT_TRUE(killedRun(projectFile, keep));
        const QString held = Steps::personName(3);

        ASSERT_TRUE(run.start());
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        answerTheChooser(backupDatabase);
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
        EXPECT_EQ(kept.contains(u"Record 1: on the card "_s + Steps::personName(1)), backupDatabase) << kept.toStdString();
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
        Steps::clickCell(*grid, Steps::rowNamed(*grid, held), kNameColumn);
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::click(run.ribbon(), kClearPrintedMark));
        ASSERT_EQ(Steps::printedMarksByName().value(held), QString()) << run.prompt.keys().join(u',').toStdString();
        Steps::clickCell(*grid, Steps::rowNamed(*grid, held), kNameColumn);
        CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Steps::printInWindow(*window));
        EXPECT_EQ(Steps::printedMarksByName().value(held), u"*"_s);

        // Told once: the open after has nothing to say of it.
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
}
