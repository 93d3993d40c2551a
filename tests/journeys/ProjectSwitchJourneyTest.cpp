// Leaving a project or a drawing for another, as the operator does it. While a print run
// has cards to go, every way to another project (Open, Recent, New Project, the Template
// Wizard, a dropped project file) and a discard are refused with M0046 before anything
// else and change nothing, and every card ends with its mark and its print log entry in
// its own project. A result of a card of one project never lands in the next. An unsaved
// drawing is asked for before anything replaces it; only the save question's Cancel
// button lets work go, Escape and the box's close button change nothing. A project open
// in another copy of the program is not opened a second time.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "DatedLogs.h"
#include "tests/printer/PrinterHold.h"
#include "TestCardDesign.h"
#include "TestPaths.h"
#include "RecordingPrompt.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CBackupDlg.h"
#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/ui/MessageBoxPrompt.h"
#include "platform/ui/RibbonBar.h"
#include "printer/CDocDevManager.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintClock.h"
#include "printqueue/PrintMessages.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/VantaPrintJob.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/backstage/ui/CBackStageRecent.h"
#include "shell/project/ui/CNewProjectDlg.h"
#include "shell/templates/ui/CTemplateDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QLockFile>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>


#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kNew = 1177, kOpen = 1178, kSave = 1179, kTemplate = 1053, kExit = 57665;
constexpr int kHomeTab = 2341, kDatabaseTab = 2356, kCloseDatabase = 1072, kToolGallery = 1161, kRectangle = 1438;
constexpr int kLanguage = 1315, kJapanese = 1234;
constexpr int kCards = 10;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;

CDView &designView(AssembledProgram &run)
{
    return run.program().design().view();
}

// A rectangle dragged with the Home tab's gallery.
void drawRectangle(AssembledProgram &run)
{
    CDView &view = designView(run);
    ASSERT_TRUE(Hands::clickGalleryItem(run.ribbon(), kToolGallery, kRectangle));
    const POINT card = view.cardOriginClient();
    const QPoint origin(card.x, card.y);
    Hands::drag(view.viewport(), origin + QPoint(40, 40), origin + QPoint(200, 120));
}

// A file dragged from the desktop and dropped on the card.
void dropOnCard(AssembledProgram &run, const QString &path)
{
    QWidget *viewport = designView(run).viewport();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPointF at = QPointF(viewport->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QApplication::processEvents();
}

// Every modal dialog that shows while it lives is noted and closed: a refused command
// opens none.
class DialogWatch
{
public:
    DialogWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                m_shown << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        m_timer.start(20);
    }
    QStringList shown() const { return m_shown; }

private:
    QTimer m_timer;
    QStringList m_shown;
};

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QString person(int n)
{
    return u"Card-%1"_s.arg(n, 2, 10, QChar(u'0'));
}

} // namespace

// A run of ten cards on a simulated VANTA-31 that holds the fourth card before it
// starts: three cards printed, the fourth sent, the rest queued, none printing. Between
// those two cards File → Open, a Recent entry, New Project, the Template Wizard, a
// project file dropped on the card, File → Save Project answered with Cancel, File →
// Exit and the window's close box are each refused with M0046, asked first: no file
// dialog, no save question, no wizard; the project stays open and nothing closes.
// Released, the run ends with every card's printed mark and its one print log entry.
TEST(ProjectSwitchJourney, APrintRunKeepsItsProjectOpen)
{
    PrinterHold hold(4);
    Steps::StandingPrintClock clock;
    AssembledProgram run("PrintReads=2\n" + hold.keys(), clock);
    ASSERT_TRUE(run.start());
    RibbonBar &ribbon = run.ribbon();
    ASSERT_NE(Steps::projectWithRecords(run, u"Other"_s, "NAME\nOla\n"), nullptr);
    const QString other = theVantaDB.m_projectFilePath;
    QByteArray csv = "NAME\n";
    for (int n = 1; n <= kCards; ++n)
        csv += person(n).toUtf8() + '\n';
    run.prompt.setAnswer(PromptButton::Ok);
    SpreadList *records = Steps::projectWithRecords(run, u"Printing"_s, csv);
    ASSERT_NE(records, nullptr);
    const QString printing = theVantaDB.m_projectFilePath;
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    ASSERT_EQ(records->rows(), kCards + 2);

    Steps::chooseRows(*records, 2, kCards + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; }));
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    CPrintManager *manager = run.program().printManager().manager();
    const auto sent = [&] { return Steps::cardsSentToPrinter(run); };
    ASSERT_TRUE(Hands::waitFor([&] { return sent() == 4 && !manager->hasPrintingJob() && manager->hasCardInRun(); }))
        << sent() << " cards sent; a card printing: " << manager->hasPrintingJob();
    int drawnObjects = -1;

    // Each refusal is logged under the refused command's own tag, not the close's.
    struct LogOn
    {
        LogOn() { Utils::SetLogSwitch(true); }
        ~LogOn() { Utils::SetLogSwitch(false); }
    } logOn;
    const struct
    {
        const char *way;
        std::function<void()> take;
        QStringList asked;
        QString loggedUnder;
    } ways[] = {
        {"File → Open", [&] { Steps::openFile(run, other); }, {u"M0046"_s}, u"CMainFrame::OnHomeOpenProject"_s},
        {"a Recent entry", [&] { Steps::openRecent(run, other); }, {u"M0046"_s}, u"CMainFrame::OpenProject"_s},
        {"New Project", [&] { Hands::clickBackstage(ribbon, kNew); }, {u"M0046"_s}, u"CMainFrame::OnHomeNewProject"_s},
        {"the Template Wizard", [&] { Hands::clickBackstage(ribbon, kTemplate); }, {u"M0046"_s},
         u"CMainFrame::OnTemplateWizard"_s},
        {"a project file dropped on the card", [&] { dropOnCard(run, other); }, {u"M0046"_s}, u"CMainFrame::OpenProject"_s},
        // The project was never saved: its question says Cancel saves too.
        {"a change, then File → Save Project, Cancel", [&] {
             ASSERT_TRUE(Hands::showTab(ribbon, kHomeTab));
             drawRectangle(run);
             drawnObjects = Steps::objectsOnFront();
             run.prompt.setAnswer(PromptButton::Cancel);
             Hands::click(ribbon, kSave);
         }, {u"SAVE_QUESTION_NO_BACKUP"_s, u"M0046"_s}, u"CMainFrame::SaveProject"_s},
        {"File → Exit", [&] { Hands::clickBackstage(ribbon, kExit); }, {u"M0046"_s}, u"CMainFrame::OnClose"_s},
        {"the window's close box", [&] { run.frame().close(); }, {u"M0046"_s}, u"CMainFrame::OnClose"_s},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        ASSERT_TRUE(manager->hasCardInRun()) << "the run ended before the step";
        ASSERT_FALSE(manager->hasPrintingJob()) << "the run is no longer between two cards";
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        run.files.files.clear();
        DialogWatch dialogs;
        const qsizetype logged = programLogText(Places::logFolder()).size();
        way.take();
        QApplication::processEvents();
        EXPECT_EQ(run.prompt.keys(), way.asked);
        const QString log = programLogText(Places::logFolder()).mid(logged);
        EXPECT_TRUE(log.contains(u"[%1] HAS PRINTING DATA"_s.arg(way.loggedUnder))) << log.toStdString();
        if (way.loggedUnder != u"CMainFrame::OnClose"_s)
            EXPECT_FALSE(log.contains(u"[CMainFrame::OnClose]"_s)) << log.toStdString();
        EXPECT_EQ(dialogs.shown(), QStringList()) << "a dialog opened";
        EXPECT_EQ(theVantaDB.m_projectFilePath, printing);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        ASSERT_TRUE(run.frame().isVisible()) << "the program closed between two cards";
        if (ribbon.backstage()->isVisible())
            ribbon.backstage()->close();
    }
    EXPECT_EQ(sent(), 4) << "the held card let the run go on";

    hold.release();
    ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    QApplication::processEvents();
    const QMap<QString, QString> marks = Steps::printedMarksByName(table);
    const QString printLog = printLogText(folder);
    ASSERT_EQ(marks.size(), kCards);
    EXPECT_EQ(Steps::objectsOnFront(), drawnObjects) << "the refused discard restored the design";
    for (int n = 1; n <= kCards; ++n) {
        SCOPED_TRACE(person(n).toStdString());
        EXPECT_EQ(marks.value(person(n)), u"*"_s);
        EXPECT_EQ(Steps::timesPrintLogged(printLog, person(n)), 1);
    }

    // Once the run is over the other project opens.
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    window->close();
    ASSERT_TRUE(Steps::openFile(run, other));
    EXPECT_EQ(theVantaDB.m_projectFilePath, other) << run.prompt.keys().join(u',').toStdString();
    EXPECT_FALSE(run.prompt.keys().contains(u"M0046"_s));
    run.prompt.setAnswer(PromptButton::Ok);
    run.frame().close();
}

// A card's result that came in while its project was open and was not handled yet, and
// one of its cards whose result comes only after another project was opened: the first
// marks its own record and logs into its own project; neither touches the second
// project's records (the same INDEX_ values) or its print log.
TEST(ProjectSwitchJourney, AResultOfOneProjectChangesNothingInTheNext)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Second"_s, "NAME\nCy\nDi\n"), nullptr);
    const QString second = theVantaDB.m_projectFilePath;
    const QString secondFolder = theVantaDB.projectFolder();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_NE(Steps::projectWithRecords(run, u"First"_s, "NAME\nAnn\nBen\n"), nullptr);
    const QString first = theVantaDB.m_projectFilePath;
    const QString firstFolder = theVantaDB.projectFolder();

    // A print window of the printer, so the result has an engine to log through.
    SpreadList *records = &run.program().records().view()->page().grid();
    Steps::chooseRows(*records, 2, 2);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    window->close();
    CPrintManager *manager = run.program().printManager().manager();
    const int32_t pid = window->engine()->pid();
    const QString printer = window->printerName();

    // Ann's card (INDEX_ 1) printed: its result is queued, not handled yet, when File →
    // Open is clicked. Ben's card (INDEX_ 2) was queued in First too.
    const auto card = [&](int64_t index, const QString &name) {
        auto job = std::make_shared<VantaPrintJob>(printer, index, 1);
        job->addFieldItem(std::make_unique<JobFieldItem>(u"NAME"_s, name, 1));
        job->setRow(int32_t(index + 1));
        job->setProject(manager->currentProject());
        return job;
    };
    const PrintJobRef ann = card(1, u"Ann"_s);
    const PrintJobRef ben = card(2, u"Ben"_s);
    manager->printResult({2, PrintMessage::RESULT_PRINTSUCCESS, pid}, ann);
    ASSERT_EQ(manager->pendingResults(), 1);
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::openFile(run, second));
    ASSERT_EQ(theVantaDB.m_projectFilePath, second);
    // Ben's result arrives now, in Second.
    manager->printResult({3, PrintMessage::RESULT_PRINTSUCCESS, pid}, ben);
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    QTest::qWait(50);

    EXPECT_EQ(Steps::printedMarksByName(theVantaDB.m_tableName), (QMap<QString, QString>{{u"Cy"_s, QString()}, {u"Di"_s, QString()}}));
    EXPECT_EQ(printLogText(secondFolder), QString());

    ASSERT_TRUE(Steps::openFile(run, first));
    ASSERT_EQ(theVantaDB.m_projectFilePath, first);
    EXPECT_EQ(Steps::printedMarksByName(theVantaDB.m_tableName), (QMap<QString, QString>{{u"Ann"_s, u"*"_s}, {u"Ben"_s, QString()}}));
    const QString firstLog = printLogText(firstFolder);
    EXPECT_EQ(Steps::timesPrintLogged(firstLog, u"Ann"_s), 1) << firstLog.toStdString();
    EXPECT_EQ(Steps::timesPrintLogged(firstLog, u"Ben"_s), 0);
    EXPECT_FALSE(run.prompt.keys().contains(u"PRINT_MARK_NOT_SAVED"_s)) << run.prompt.keys().join(u',').toStdString();
    run.prompt.setAnswer(PromptButton::Ok);
    run.frame().close();
}

namespace {

// Answers OK, and hands a print result in as the question is answered.
class ResultAtQuestion : public RecordingPrompt
{
public:
    explicit ResultAtQuestion(std::function<int()> result) : m_result(std::move(result)) {}
    PromptButton prompt(const PromptRequest &request) override
    {
        pendingAtQuestion = m_result();
        return RecordingPrompt::prompt(request);
    }
    int pendingAtQuestion = -1;

private:
    std::function<int()> m_result;
};

} // namespace

// A card's result queued, not handled yet, when Close Database is clicked: its mark is in
// the card database file once the command returns, not left to a later open.
TEST(ProjectSwitchJourney, AResultQueuedAtCloseDatabaseIsMarkedBeforeTheDatabaseCloses)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Closing"_s, "NAME\nAnn\nBen\n"), nullptr);
    const QString databaseFile = theVantaDB.m_databasePath;
    const QString table = theVantaDB.m_tableName;
    SpreadList *records = &run.program().records().view()->page().grid();
    Steps::chooseRows(*records, 2, 2);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, kPrinter);
    ASSERT_NE(window, nullptr);
    window->close();
    CPrintManager *manager = run.program().printManager().manager();
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));

    // Ann's card comes out while the operator answers the question.
    auto job = std::make_shared<VantaPrintJob>(window->printerName(), 1, 1);
    job->addFieldItem(std::make_unique<JobFieldItem>(u"NAME"_s, u"Ann"_s, 1));
    job->setRow(2);
    job->setProject(manager->currentProject());
    ResultAtQuestion prompt([&] {
        manager->printResult({2, PrintMessage::RESULT_PRINTSUCCESS, window->engine()->pid()}, job);
        return manager->pendingResults();
    });
    {
        const Prompts::ScopedService answering(&prompt);
        ASSERT_TRUE(Hands::click(run.ribbon(), kCloseDatabase));
    }
    ASSERT_EQ(prompt.keys(), QStringList{u"M0054"_s});
    ASSERT_EQ(prompt.pendingAtQuestion, 1) << "the result was not queued when the question was answered";
    ASSERT_FALSE(theVantaDB.cardDatabase().isOpen());

    SQLiteWrapper file;
    ASSERT_TRUE(file.OpenReadOnly(databaseFile, table));
    QString mark;
    file.PrepareQueryGeString(u"SELECT PRTMARK FROM %1 WHERE NAME = 'Ann';"_s.arg(SqlText::quoteIdentifier(table)), mark, {});
    file.Close();
    EXPECT_EQ(mark, u"*"_s) << "the queued result was not written before the card database closed";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A project open in another copy of the program, started as the operator starts it
// with the project on its command line: this copy does not open it again (the box names
// it, the open project stays). Once the other copy has ended, even killed without a
// word, the project opens here.
TEST(ProjectSwitchJourney, AProjectOpenInAnotherCopyIsNotOpenedAgain)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Shared"_s, "NAME\nEve\n"), nullptr);
    const QString shared = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::newProject(run, u"Mine"_s));
    const QString mine = theVantaDB.m_projectFilePath;
    const auto lockOf = [](const QString &project) {
        const QFileInfo info(project);
        return info.path() + u"/."_s + info.completeBaseName() + u".lock"_s;
    };
    ASSERT_FALSE(QFileInfo::exists(lockOf(shared))) << "the program kept the lock of a project it closed";

    // The other copy: the program itself, from a program folder of its own.
    const QString program = run.programFolder() + u"/kalvio-id-design"_s;
    ASSERT_TRUE(QFile::remove(program));
    ASSERT_TRUE(QFile::copy(TestPaths::programDir() + u"/kalvio-id-design"_s, program));
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(program, {shared});
    ASSERT_TRUE(other.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(lockOf(shared)) && waited.elapsed() < 60000 && other.state() == QProcess::Running)
        QTest::qWait(50);
    ASSERT_TRUE(QFileInfo::exists(lockOf(shared))) << "the other copy did not open the project";
    // The lock comes first in its open; the project file says it is in use (Backup=FALSE)
    // once its open has taken the Backup copies: only then does a kill leave it unclean.
    const auto saysInUse = [&] {
        QFile file(shared);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("Backup=FALSE");
    };
    while (!saysInUse() && waited.elapsed() < 60000 && other.state() == QProcess::Running)
        QTest::qWait(50);
    ASSERT_TRUE(saysInUse()) << "the other copy did not finish opening the project";

    for (const auto &[way, open] : {std::pair<const char *, std::function<void()>>{"File → Open", [&] { Steps::openFile(run, shared); }},
                                    {"a Recent entry", [&] { Steps::openRecent(run, shared); }},
                                    {"a dropped file", [&] { dropOnCard(run, shared); }}}) {
        SCOPED_TRACE(way);
        run.prompt.clear();
        open();
        EXPECT_EQ(run.prompt.keys(), QStringList{u"PROJECT_OPEN_ELSEWHERE"_s});
        ASSERT_FALSE(run.prompt.requests().isEmpty());
        EXPECT_TRUE(Utils::PromptText(run.prompt.requests().first()).contains(QDir::toNativeSeparators(shared)));
        EXPECT_EQ(theVantaDB.m_projectFilePath, mine);
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        if (run.ribbon().backstage()->isVisible())
            run.ribbon().backstage()->close();
    }
    // And this copy's own lock keeps others out of Mine.
    QLockFile intruder(lockOf(mine));
    EXPECT_FALSE(intruder.tryLock(0));

    // The other copy ends without closing anything: its lock is left behind.
    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(lockOf(shared)));
    run.prompt.clear();
    // The killed copy never ended the project cleanly: the open offers the backup
    // dialog, where the operator keeps the working files.
    bool offered = false;
    Hands::whenModal<CBackupDlg>([&](CBackupDlg &dialog) {
        offered = true;
        QPushButton *ok = ControlIds::find<QPushButton>(&dialog, CBackupDlg::kOkId);
        if (ok && ok->isVisible())
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_TRUE(Steps::openFile(run, shared));
    EXPECT_EQ(theVantaDB.m_projectFilePath, shared) << run.prompt.keys().join(u',').toStdString();
    EXPECT_TRUE(offered) << "the project left open by the killed copy was not compared with its Backup";
    // Mine, closed, is free again.
    EXPECT_TRUE(intruder.tryLock(0));
    intruder.unlock();
    run.prompt.setAnswer(PromptButton::Ok);
    run.frame().close();
}

// A drawing made with nothing open is asked for before Recent, a dropped file or the
// Template Wizard replaces it. OK is answered by the New Project dialog: cancelled there,
// nothing else happens and the drawing stays; Cancel lets it go and the step goes on.
TEST(ProjectSwitchJourney, ADrawingIsAskedForBeforeAnythingReplacesIt)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Steps::newProject(run, u"Target"_s));
    const QString target = theVantaDB.m_projectFilePath;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
    ASSERT_TRUE(run.start());

    const struct
    {
        const char *way;
        std::function<void()> take;
        const char *dialogAfterCancel; // what the step shows once the drawing is let go
    } ways[] = {
        {"a Recent entry", [&] { Steps::openRecent(run, target); }, nullptr},
        {"a dropped project file", [&] { dropOnCard(run, target); }, nullptr},
        {"File → Open", [&] {
             run.files.files = {target};
             Hands::clickBackstage(run.ribbon(), kOpen);
         }, nullptr},
        {"the Template Wizard", [&] { Hands::clickBackstage(run.ribbon(), kTemplate); }, "CTemplateDlg"},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        if (g_docDevManager.m_open_state == CDocDevManager::Open) {
            run.prompt.setAnswer(PromptButton::Ok);
            ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
            ASSERT_TRUE(run.start());
        }
        drawRectangle(run);
        ASSERT_EQ(Steps::objectsOnFront(), 1);

        // OK, then the New Project dialog cancelled with its button.
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        bool offered = false;
        Hands::whenModal<CNewProjectDlg>([&](CNewProjectDlg &dialog) {
            offered = true;
            EXPECT_TRUE(Hands::clickId(dialog, 1530));
        });
        way.take();
        QApplication::processEvents();
        EXPECT_TRUE(offered) << "OK did not offer the drawing a project";
        EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s});
        EXPECT_NE(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(Steps::objectsOnFront(), 1) << "the drawing is gone";
        EXPECT_TRUE(designView(run).model().isModified());
        EXPECT_EQ(run.files.files.size(), std::strcmp(way.way, "File → Open") == 0 ? 1 : 0)
            << "the Open dialog followed";
        if (run.ribbon().backstage()->isVisible())
            run.ribbon().backstage()->close();

        // Cancel lets the drawing go; the step goes on.
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Cancel);
        QString shown;
        if (way.dialogAfterCancel)
            Hands::whenModal(way.dialogAfterCancel, [&](QDialog &dialog) {
                shown = QString::fromLatin1(dialog.metaObject()->className());
                // The wizard cancelled: the drawing is still before the operator.
                dialog.reject();
            });
        way.take();
        QApplication::processEvents();
        EXPECT_EQ(run.prompt.keys().value(0), u"M0045"_s);
        if (way.dialogAfterCancel) {
            EXPECT_EQ(shown, QString::fromLatin1(way.dialogAfterCancel));
            EXPECT_EQ(Steps::objectsOnFront(), 1) << "the cancelled wizard dropped the drawing";
        } else {
            EXPECT_EQ(theVantaDB.m_projectFilePath, target) << run.prompt.keys().join(u',').toStdString();
        }
        if (run.ribbon().backstage()->isVisible())
            run.ribbon().backstage()->close();
    }
    run.prompt.setAnswer(PromptButton::Ok);
    run.frame().close();
}

// The save question in English and in Japanese, asked by a project closed right after it
// was opened: its words claim no change, and it keeps its two buttons. Escape and the
// box's close button leave everything as it was and the program open; the Cancel button
// lets the session's work go. M0046 is shown in both languages too.
TEST(ProjectSwitchJourney, TheSaveQuestionIsTrueAndOnlyItsCancelButtonDiscards)
{
    const struct
    {
        const char *code;
        bool japanese;
        QString cancel;
        QString says;
    } languages[] = {
        {"eng", false, u"Cancel"_s,
         u"Save your work? OK saves it. Cancel discards any changes made since it was last saved (a new design that was never saved is discarded)."_s},
        {"jpn", true, u"キャンセル"_s,
         u"作業内容を保存しますか? [OK] で保存します。[キャンセル] で最後に保存した後の変更をすべて破棄します (一度も保存していない新しいデザインは破棄されます)。"_s},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        AssembledProgram run;
        ASSERT_TRUE(run.start());
        if (language.japanese)
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
        ASSERT_TRUE(Steps::newProject(run, u"Quick"_s));
        const QString project = theVantaDB.m_projectFilePath;
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        ASSERT_TRUE(run.start());
        if (language.japanese)
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
        ASSERT_TRUE(Steps::openFile(run, project));
        ASSERT_EQ(theVantaDB.m_projectFilePath, project);

        MessageBoxPrompt boxes;
        Prompts::ScopedService shown(&boxes);
        // Opened and closed at once: the question is asked, in words true of it.
        int asked = 0;
        Hands::whenModal<QMessageBox>([&](QMessageBox &box) {
            ++asked;
            EXPECT_EQ(box.text(), language.says);
            QStringList captions;
            for (const QAbstractButton *button : box.buttons())
                captions << button->text().remove(u'&');
            EXPECT_EQ(captions.size(), 2) << captions.join(u'|').toStdString();
            EXPECT_TRUE(captions.contains(language.cancel)) << captions.join(u'|').toStdString();
            WidgetShot::save(&box, u"switch_save_question_%1"_s.arg(QLatin1String(language.code)));
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(run.frame().isVisible()) << "Escape closed the program";

        // A change, then Escape: nothing saved, nothing restored, the program open.
        drawRectangle(run);
        const QString design = theVantaDB.m_vdz_path;
        const QByteArray before = digestOf(design);
        Hands::whenModal<QMessageBox>([&](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); });
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_TRUE(run.frame().isVisible()) << "Escape closed the program";
        EXPECT_EQ(Steps::objectsOnFront(), 1) << "Escape restored the design";
        EXPECT_EQ(digestOf(design), before) << "Escape saved the design";

        // The close button: the same.
        Hands::whenModal<QMessageBox>([&](QMessageBox &box) { box.close(); });
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_TRUE(run.frame().isVisible()) << "the close button closed the program";
        EXPECT_EQ(Steps::objectsOnFront(), 1) << "the close button restored the design";
        EXPECT_EQ(digestOf(design), before);

        // The Cancel button lets the rectangle go and the program closes.
        Hands::whenModal<QMessageBox>([&](QMessageBox &box) {
            if (!Hands::clickButton(box, language.cancel))
                box.reject();
        });
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        EXPECT_FALSE(run.frame().isVisible());
        EXPECT_EQ(digestOf(design), before);

        // M0046 as the operator reads it.
        const QString refusal = Utils::PromptText({PromptKind::Error, u"M0046"_s, {}});
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Error, refusal);
        box->show();
        QApplication::processEvents();
        EXPECT_FALSE(refusal.isEmpty());
        WidgetShot::save(box.get(), u"switch_printing_refusal_%1"_s.arg(QLatin1String(language.code)));
    }
}

// A design opened alone and left as it was asks nothing when New Project is chosen,
// though the program placed the frame for it. After a lone design is refused for its
// linked Backup, the title names no project that was closed on the way.
TEST(ProjectSwitchJourney, AnUntouchedLoneDesignAsksNothingAndTheTitleFollowsTheClose)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    const QString lone = run.documents.file(u"Lone.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(lone));
    run.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(Steps::openFile(run, lone));
    ASSERT_EQ(g_docDevManager.ProjectKind, CDocDevManager::DesignOnly);
    run.prompt.clear();
    ASSERT_TRUE(Steps::newProject(run, u"Fresh"_s));
    EXPECT_EQ(run.prompt.keys(), QStringList()) << "asked about an untouched design";

    // A project open, then a lone design beside a linked Backup: refused, the project
    // closed on the way, and the title says so.
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::newProject(run, u"Titled"_s));
    EXPECT_TRUE(run.frame().windowTitle().contains(u"Titled.vdq"_s)) << run.frame().windowTitle().toStdString();
    TempFolder elsewhere;
    const QString cards = run.documents.file(u"cards"_s);
    ASSERT_TRUE(QDir().mkpath(cards));
    ASSERT_TRUE(TestCardDesign::write(cards + u"/Badge.vdz"_s));
    ASSERT_TRUE(QFile::link(elsewhere.path(), cards + u"/Backup"_s));
    run.prompt.clear();
    ASSERT_TRUE(Steps::openFile(run, cards + u"/Badge.vdz"_s));
    EXPECT_EQ(run.prompt.keys(), (QStringList{u"SAVE_QUESTION_NO_BACKUP"_s, u"DESIGN_FOLDER_IS_LINK"_s}));
    EXPECT_NE(g_docDevManager.m_open_state, CDocDevManager::Open);
    EXPECT_FALSE(run.frame().windowTitle().contains(u"Titled"_s)) << run.frame().windowTitle().toStdString();
    EXPECT_FALSE(run.frame().windowTitle().contains(u"Badge"_s)) << run.frame().windowTitle().toStdString();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A drawing made with nothing open, and New Project told to import another design: the
// imported design takes the drawing's place, and the question says so (the save
// question's OK promised a save it could not make, and asked again and again). Cancel and
// Escape return to the dialog with the drawing kept, once each; OK goes on and the project
// is made from the imported design, as the box said. The box in English and Japanese.
TEST(ProjectSwitchJourney, ANewProjectImportingADesignSaysTheDrawingGoes)
{
    constexpr int kNameEdit = 1825, kLocationEdit = 1824, kImportCheck = 1653, kImportButton = 1555, kOk = 1559,
                  kCancel = 1530;
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    const QString other = run.documents.file(u"Other.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(other));
    QByteArray imported;
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        imported = file.readAll();
    }
    drawRectangle(run);
    ASSERT_EQ(Steps::objectsOnFront(), 1);

    for (const PromptButton answer : {PromptButton::Cancel, PromptButton::Dismissed, PromptButton::Ok}) {
        SCOPED_TRACE(int(answer));
        run.prompt.clear();
        run.prompt.setAnswer(answer);
        bool stayed = false;
        Hands::whenModal<CNewProjectDlg>([&](CNewProjectDlg &dialog) {
            run.files.files = {other};
            const bool filled = Hands::typeInto(dialog, kNameEdit, u"Imported"_s)
                                && Hands::typeInto(dialog, kLocationEdit, run.documents.path())
                                && Hands::clickId(dialog, kImportCheck) && Hands::clickId(dialog, kImportButton);
            ASSERT_TRUE(filled);
            Hands::clickId(dialog, kOk);
            QApplication::processEvents();
            stayed = dialog.isVisible();
            if (stayed)
                Hands::clickId(dialog, kCancel);
        });
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kNew));
        QApplication::processEvents();
        // One question, never the save question.
        EXPECT_EQ(run.prompt.keys(), QStringList{u"IMPORT_REPLACES_DRAWING"_s});
        if (answer != PromptButton::Ok) {
            EXPECT_TRUE(stayed) << "the dialog went on without the drawing's answer";
            EXPECT_NE(g_docDevManager.m_open_state, CDocDevManager::Open);
            EXPECT_EQ(Steps::objectsOnFront(), 1) << "the drawing is gone";
            EXPECT_TRUE(designView(run).model().isModified());
        } else {
            EXPECT_FALSE(stayed);
            EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
            EXPECT_TRUE(theVantaDB.m_projectFilePath.endsWith(u"/Imported.vdq"_s)) << theVantaDB.m_projectFilePath.toStdString();
            // The drawing went, as the box said: the project's design is the imported one.
            QFile design(theVantaDB.m_vdz_path);
            ASSERT_TRUE(design.open(QIODevice::ReadOnly));
            EXPECT_EQ(design.readAll(), imported);
        }
        if (run.ribbon().backstage()->isVisible())
            run.ribbon().backstage()->close();
    }

    // The question as the operator reads it.
    for (const bool japanese : {false, true}) {
        if (japanese)
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
        const QString text = Utils::PromptText({PromptKind::Question, u"IMPORT_REPLACES_DRAWING"_s, {}});
        EXPECT_TRUE(text.contains(japanese ? u"VDZ ファイルをインポート"_s : u"Import VDZ File"_s)) << text.toStdString();
        const std::unique_ptr<QMessageBox> box = MessageBoxPrompt::createBox(PromptKind::Question, text);
        box->show();
        QApplication::processEvents();
        EXPECT_EQ(box->buttons().size(), 2);
        WidgetShot::save(box.get(), u"switch_import_replaces_drawing_%1"_s.arg(japanese ? u"jpn"_s : u"eng"_s));
    }
    run.prompt.setAnswer(PromptButton::Ok);
    run.frame().close();
}
