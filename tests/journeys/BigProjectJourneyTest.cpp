// A project whose card database is large enough that reading, digesting and copying it
// for the backup takes a noticeable while: the window keeps answering while File → Open
// and Save do that work, and what they write is what they wrote when the work held the
// window.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "DatedLogs.h"
#include "TestCardDesign.h"

#include "database/CVantaDB.h"
#include "foundation/OffGuiThread.h"
#include "foundation/Places.h"
#include "foundation/ProgramLog.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "printer/CDocDevManager.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintMessages.h"
#include "printqueue/VantaPrintJob.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSave = 1179;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The GUI thread's longest stay away from its loop, and how often it was served while it
// waited on a worker: a timer fires every 2 ms, and each firing may do a step of the
// test in the middle of the operation.
class GapWatch
{
public:
    explicit GapWatch(std::function<void()> step = {}) : m_step(std::move(step))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double t = now();
            m_longest = std::max(m_longest, t - m_last);
            m_last = t;
            if (OffGuiThread::waiting())
                ++m_servedWhileWaiting;
            if (m_step)
                m_step();
        });
    }
    // Runs the action with the timer going; the longest gap in milliseconds.
    double during(const std::function<void()> &action)
    {
        m_longest = 0;
        m_servedWhileWaiting = 0;
        m_last = now();
        m_timer.start();
        action();
        const double t = now();
        m_longest = std::max(m_longest, t - m_last);
        m_timer.stop();
        return m_longest * 1000;
    }
    // The firings of the last action that came while the GUI thread waited on its work.
    int servedWhileWaiting() const { return m_servedWhileWaiting; }

private:
    QTimer m_timer;
    std::function<void()> m_step;
    double m_last = 0;
    double m_longest = 0;
    int m_servedWhileWaiting = 0;
};

// Statements run on the card database through a connection of the test's own.
bool onDatabase(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    for (const QString &sql : statements) {
        char *error = nullptr;
        if (ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << (error ? error : "?");
            ok = false;
        }
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return ok;
}

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray("unreadable");
}

// The program log's lines from `from` on, without their time stamps; the print
// manager's own lines (results that came from elsewhere) left out.
QStringList logLinesFrom(qsizetype from)
{
    QStringList lines;
    const QStringList all = programLogText(Places::logFolder()).mid(from).split(u"\r\n"_s, Qt::SkipEmptyParts);
    for (const QString &line : all) {
        const qsizetype tag = line.indexOf(u" - ["_s);
        QString text = tag < 0 ? line : line.mid(tag + 3);
        // Addresses (of loaded libraries) differ from run to run.
        text.replace(QRegularExpression(u"0x[0-9A-Fa-f]+"_s), u"0x…"_s);
        if (!text.startsWith(u"[CPrintManager::"_s))
            lines << text;
    }
    return lines;
}

// A file dropped on the card as the desktop delivers it: the drag enters the card, then
// the file is let go.
void dropOnCard(AssembledProgram &run, const QString &path)
{
    QWidget *card = run.program().design().view().viewport();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(card->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &enter);
    QDropEvent drop(QPointF(card->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &drop);
}

struct Pass
{
    double openGapMs = 0;
    double saveGapMs = 0;
    int openServed = 0; // the timer's firings while the work of the open ran on a worker
    int saveServed = 0;
    std::map<QString, QByteArray> digests; // working and backup files after the save
    QStringList log;
    int saveQuestions = 0;
    bool clicked = false;       // Save was clicked again while the save waited
    bool clickedEnabled = false; // and was there to click
    QString printMark;
    QString encodedValue;
};

class BigProjectJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Utils::SetLogSwitch(true);
        // The project, made through File → New on the test card design with three
        // records imported, then a card database padded to its size.
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(Steps::projectWithRecords(run, u"Staff"_s, "NAME\nAnn1\nBob1\nCid1\n"));
        projectFile = theVantaDB.m_projectFilePath;
        working = {theVantaDB.m_vdz_path, theVantaDB.m_projectFilePath, theVantaDB.m_databasePath};
        copies = {theVantaDB.m_backupDesignPath, theVantaDB.m_backupProjectFilePath, theVantaDB.m_backupDatabasePath};
        run.prompt.setAnswer(PromptButton::Ok);
        run.end();
        ASSERT_TRUE(onDatabase(working[2],
                               {u"CREATE TABLE pad (b BLOB)"_s,
                                u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO pad SELECT zeroblob(1048576) FROM n"_s.arg(padMegabytes())}));
        // A clean end: the copies are the working files and the project file trusts them.
        for (qsizetype i = 0; i < working.size(); ++i) {
            QFile::remove(copies[i]);
            ASSERT_TRUE(QFile::copy(working[i], copies[i]));
            QFile::remove(kept(i));
            ASSERT_TRUE(QFile::copy(working[i], kept(i)));
        }
        ASSERT_GT(QFileInfo(working[2]).size(), padMegabytes() * 1000000LL);
    }
    // The card database's size, in MiB of padding.
    virtual int padMegabytes() const { return 128; }
    void TearDown() override { Utils::SetLogSwitch(false); }

    QString kept(qsizetype i) const { return run.documents.file(u"pristine%1"_s.arg(i)); }

    // The working files and their copies as the clean end left them.
    void restore()
    {
        for (qsizetype i = 0; i < working.size(); ++i) {
            QFile::remove(working[i]);
            QFile::remove(copies[i]);
            EXPECT_TRUE(QFile::copy(kept(i), working[i]) && QFile::copy(kept(i), copies[i]));
        }
    }
    // The project opened through File → Open, then one record changed to a text of the
    // same length behind the program's back; the ribbon's Save, nullptr when missing.
    QWidget *openAndChange(double *openGapMs = nullptr, int *openServed = nullptr)
    {
        run.prompt.setAnswer(PromptButton::Ok);
        GapWatch openWatch;
        const double gap = openWatch.during([&] { EXPECT_TRUE(Steps::openFile(run, projectFile)); });
        if (openGapMs)
            *openGapMs = gap;
        if (openServed)
            *openServed = openWatch.servedWhileWaiting();
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open) << run.prompt.keys().join(u',').toStdString();
        // The operator sees the first record's card in the pane before going on.
        EXPECT_TRUE(Hands::waitFor([] { return theVantaDB.showsIdle(); })) << "the pane never showed the first record";
        EXPECT_TRUE(onDatabase(working[2], {u"UPDATE \"%1\" SET NAME = 'Bob2' WHERE INDEX_ = 2"_s.arg(theVantaDB.m_tableName)}));
        RibbonControl *save = Hands::reveal(run.ribbon(), kSave);
        EXPECT_TRUE(save && save->widget()) << "no Save button";
        return save ? save->widget() : nullptr;
    }

    // Open, one record changed, Save: the gaps, the files and the log. With visitors, a
    // click on Save, a print result and a plug-in's value in the middle of the save's
    // copy of the database.
    Pass runPass(bool withVisitors)
    {
        Pass pass;
        restore();
        const qsizetype logStart = programLogText(Places::logFolder()).size();
        if (!run.start()) {
            ADD_FAILURE() << "the program did not start";
            return pass;
        }
        QWidget *saveButton = openAndChange(&pass.openGapMs, &pass.openServed);
        if (!saveButton)
            return pass;
        CPrintManager *manager = run.program().printManager().manager();
        std::thread printer;
        // While the save copies the database (its temporary is there, the connection
        // closed): Save clicked again, a card's result and a plug-in's value come in.
        GapWatch saveWatch([&] {
            if (!withVisitors || pass.clicked || !OffGuiThread::waiting()
                || QDir(QFileInfo(copies[2]).path()).entryList({u".Staff.db.*.tmp"_s}, QDir::Files | QDir::Hidden).isEmpty())
                return;
            pass.clicked = true;
            pass.clickedEnabled = saveButton->isVisible() && saveButton->isEnabled();
            QTest::mouseClick(saveButton, Qt::LeftButton);
            printer = std::thread([manager] {
                auto job = std::make_shared<VantaPrintJob>(u"Corvel VANTA-31 Card Printer"_s, 1, 1);
                manager->addItem(1, 2, u"NAME"_s, u"Ann9"_s);
                manager->printResult({2, PrintMessage::RESULT_PRINTSUCCESS, 100}, job);
            });
        });
        run.prompt.clear();
        pass.saveGapMs = saveWatch.during([&] { QTest::mouseClick(saveButton, Qt::LeftButton); });
        pass.saveServed = saveWatch.servedWhileWaiting();
        // What the save wrote, before anything held back during it is handled.
        for (const QStringList *files : {&working, &copies})
            for (const QString &file : *files)
                pass.digests[file] = digestOf(file);
        pass.log = logLinesFrom(logStart);
        pass.saveQuestions = int(run.prompt.keys().count(u"M0045"_s));
        if (printer.joinable())
            printer.join();
        Steps::resultsRecorded(*manager);
        QTest::qWait(50);
        theVantaDB.cardDatabase().ExcuseQuery(
            u"SELECT PRTMARK, NAME FROM \"%1\" WHERE INDEX_ = 1"_s.arg(theVantaDB.m_tableName),
            [&](const QStringList &, const QStringList &row) {
                pass.printMark = row.value(0);
                pass.encodedValue = row.value(1);
            });
        run.prompt.setAnswer(PromptButton::Ok);
        run.end();
        return pass;
    }

    AssembledProgram run;
    QString projectFile;
    QStringList working;
    QStringList copies;
};

// The open's and the save's reads, digests and copy hold the window when they run on
// it (the project is large enough for that); on a worker the window's timer is served
// while the work runs (how long the window waits at most is bench_project_backup's to
// measure), the files and log lines are the same, a click on Save during the save is
// dropped, and a print result and a plug-in's value that come in while the database is
// closed for its copy are written once it is open again.
TEST_F(BigProjectJourney, OpenAndSaveKeepTheWindowAnswering)
{
    Pass onWindow;
    {
        const OffGuiThread::InlineForTests inlineWork;
        onWindow = runPass(false);
    }
    const Pass onWorker = runPass(true);

    std::printf("longest gaps: open %.0f ms, save %.0f ms on the window; open %.0f ms, save %.0f ms on a worker\n",
                onWindow.openGapMs, onWindow.saveGapMs, onWorker.openGapMs, onWorker.saveGapMs);
    // The timer firing while the work runs on a worker shows the work outlasts it; not
    // firing at all when the same work runs on the window shows that it held the window.
    EXPECT_EQ(onWindow.openServed + onWindow.saveServed, 0) << "served while nothing ran on a worker";
    EXPECT_GE(onWorker.openServed, 1) << "the open's work held the window throughout";
    EXPECT_GE(onWorker.saveServed, 1) << "the save's work held the window throughout";

    EXPECT_EQ(onWorker.digests, onWindow.digests);
    for (const QString &file : copies)
        EXPECT_EQ(onWorker.digests.at(file), onWorker.digests.at(working[copies.indexOf(file)])) << file.toStdString();
    EXPECT_TRUE(onWorker.log == onWindow.log) << "on a worker:\n"
                                              << onWorker.log.join(u'\n').toStdString() << "\n\non the window:\n"
                                              << onWindow.log.join(u'\n').toStdString();
    EXPECT_TRUE(onWorker.log.contains(u"[CMainFrame::SaveProject] SAVE PROJECT"_s)) << onWorker.log.join(u'\n').toStdString();

    EXPECT_TRUE(onWorker.clicked) << "the save never copied the database";
    EXPECT_TRUE(onWorker.clickedEnabled);
    EXPECT_EQ(onWorker.saveQuestions, 1) << "the Save clicked during the save ran";
    EXPECT_EQ(onWorker.printMark, u"*"_s);
    EXPECT_EQ(onWorker.encodedValue, u"Ann9"_s);
}

// A close asked for while the save waits for its files (the window system's close box
// is not held back as clicks are): the frame stays, the save ends as it would, and the
// close follows it.
class SmallProjectJourney : public BigProjectJourney
{
protected:
    int padMegabytes() const override { return 8; }
};

TEST_F(SmallProjectJourney, ACloseDuringTheSaveWaitsForIt)
{
    restore();
    const qsizetype logStart = programLogText(Places::logFolder()).size();
    ASSERT_TRUE(run.start());
    QWidget *saveButton = openAndChange();
    ASSERT_TRUE(saveButton);
    bool closeAsked = false;
    bool openWhileSaving = false;
    GapWatch saveWatch([&] {
        if (closeAsked || !OffGuiThread::waiting())
            return;
        closeAsked = true;
        run.frame().close();
        openWhileSaving = run.frame().isVisible() && g_docDevManager.m_open_state == CDocDevManager::Open;
    });
    saveWatch.during([&] { QTest::mouseClick(saveButton, Qt::LeftButton); });
    ASSERT_TRUE(closeAsked) << "the save never waited";
    EXPECT_TRUE(openWhileSaving);
    EXPECT_TRUE(run.frame().isVisible()) << "the frame closed in the middle of the save";
    for (qsizetype i = 0; i < working.size(); ++i)
        EXPECT_EQ(digestOf(copies[i]), digestOf(working[i])) << copies[i].toStdString();
    EXPECT_TRUE(Hands::waitFor([&] { return !run.frame().isVisible(); })) << "the close did not follow the save";
    const QStringList log = logLinesFrom(logStart);
    const auto at = [&log](const QString &line) { return log.indexOf(line); };
    EXPECT_GE(at(u"[CMainFrame::SaveProject] SAVE PROJECT"_s), 0);
    EXPECT_GT(at(u"[CMainFrame::OnClose] ################# VANTA LUMIDESK CLOSE #################"_s),
              at(u"[CMainFrame::SaveProject] SAVE PROJECT"_s))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(log.count(u"[CMainFrame::OnClose] ################# VANTA LUMIDESK CLOSE #################"_s), 1);
    run.end();
}

// A design file dropped on the card while the save waits for its files: no open starts
// inside the save (it would close the project under it); the save ends as it would, the
// project stays open and the operator is told the file was not opened.
TEST_F(SmallProjectJourney, ADropDuringTheSaveIsRefusedAndTold)
{
    restore();
    const QString other = run.documents.file(u"Other.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(other));
    const qsizetype logStart = programLogText(Places::logFolder()).size();
    ASSERT_TRUE(run.start());
    QWidget *saveButton = openAndChange();
    ASSERT_TRUE(saveButton);
    run.prompt.clear();
    bool dropped = false;
    GapWatch saveWatch([&] {
        if (dropped || !OffGuiThread::waiting())
            return;
        dropped = true;
        dropOnCard(run, other);
    });
    saveWatch.during([&] { QTest::mouseClick(saveButton, Qt::LeftButton); });
    ASSERT_TRUE(dropped) << "the save never waited";
    EXPECT_TRUE(Hands::waitFor([&] { return run.prompt.keys().contains(u"DROP_WHILE_BUSY"_s); }))
        << run.prompt.keys().join(u',').toStdString();
    EXPECT_EQ(theVantaDB.m_projectFilePath, projectFile);
    EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    for (qsizetype i = 0; i < working.size(); ++i)
        EXPECT_EQ(digestOf(copies[i]), digestOf(working[i])) << copies[i].toStdString();
    const QStringList log = logLinesFrom(logStart);
    EXPECT_EQ(log.count(u"[CMainFrame::OpenProject] OPEN PROJECT"_s), 1) << log.join(u'\n').toStdString();
    EXPECT_GE(log.indexOf(u"[CMainFrame::SaveProject] SAVE PROJECT"_s), 0);
    run.prompt.setAnswer(PromptButton::Ok);
    run.end();
}

// A picture dropped on the card while an open (of the project on the card, again) or a
// save waits for its files: placed, it would land in the design the open replaces (lost
// without a word) or change the design under the save. It is refused and the operator
// told, as a dropped project is; the design is what the file holds, unchanged. (The
// large project: the open of a small one can end between two firings of the timer.)
TEST_F(BigProjectJourney, APictureDroppedDuringAWaitIsRefusedAndTold)
{
    const QString picture = run.documents.file(u"Photo.png"_s);
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(picture));
    const QString lone = run.documents.file(u"Lone.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(lone));
    int objectsOpened = -1;
    // The save first: its plain open tells how many objects the project's design holds.
    for (const bool duringSave : {true, false}) {
        SCOPED_TRACE(duringSave ? "dropped during the save" : "dropped during the open");
        restore();
        const qsizetype logStart = programLogText(Places::logFolder()).size();
        ASSERT_TRUE(run.start());
        bool dropped = false;
        GapWatch watch([&] {
            if (dropped || !OffGuiThread::waiting())
                return;
            dropped = true;
            dropOnCard(run, picture);
        });
        run.prompt.setAnswer(PromptButton::Ok);
        if (duringSave) {
            // The project open on the card, then saved.
            QWidget *saveButton = openAndChange();
            ASSERT_TRUE(saveButton);
            objectsOpened = Steps::objectsOnFront();
            run.prompt.clear();
            watch.during([&] { QTest::mouseClick(saveButton, Qt::LeftButton); });
        } else {
            // A lone design on the card, then the project opened in its place.
            ASSERT_TRUE(Steps::openFile(run, lone));
            run.prompt.clear();
            watch.during([&] { EXPECT_TRUE(Steps::openFile(run, projectFile)); });
        }
        ASSERT_TRUE(dropped) << "the work never waited";
        EXPECT_TRUE(Hands::waitFor([&] { return run.prompt.keys().contains(u"DROP_WHILE_BUSY"_s); }))
            << run.prompt.keys().join(u',').toStdString();
        EXPECT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
        EXPECT_EQ(theVantaDB.m_projectFilePath, projectFile);
        EXPECT_GT(objectsOpened, 0);
        EXPECT_EQ(Steps::objectsOnFront(), objectsOpened);
        EXPECT_FALSE(run.program().design().view().model().isModified());
        EXPECT_GE(logLinesFrom(logStart).indexOf(u"[CMainFrame::OnDropFiles] WORK RUNS: %1 NOT TAKEN"_s.arg(picture)), 0);
        run.prompt.setAnswer(PromptButton::Ok);
        run.end();
    }
}

} // namespace
