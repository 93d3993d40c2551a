// A print run of forty cards on the simulated VANTA-31 (a spooled run) in the assembled
// program, on the real clock with the printer's own print time, with every sync the
// program makes returning half a second late, as on a loaded network share: SQLite's
// through a VFS of the benchmark's own made the process default (it wraps the real one,
// so the program does not know of it), the file layer's through its sync observer. Every
// record carries a camera's photo (3000 x 4000, about 4.5 MB).
// While the cards print the operator goes on in the Database tab: a record clicked in
// the grid every 0.3 s, twice Mark as Printed on records the run does not print (chosen
// in the grid, the ribbon's command, its question answered OK), once a name edited in
// place on another of them, once Add Card (a name typed into its form, Add and Close) and
// once Delete Card on another (its question answered OK); the pointer moves over the grid
// all along.
// Measured: the GUI thread's longest block from the Print click until a second after the
// run ended and every mark is in the card database; for each click, the time until the
// pane shows the clicked record's name; how long a pointer move made over the grid took
// to reach it (one that never arrived counts until the end of the run); the longest block
// of Add Card and of Delete Card, from the click until it returned; the operator's writes
// that did not succeed (a box besides the questions, a chosen record left unmarked, the
// edited or added name not in the card database, the deleted one still there); the run's
// cards left unmarked.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_print_on_slow_syncs [--rounds=<n>] [--cards=<n>]
// KALVIO_BLOCK_STACKS=<ms> writes where the GUI thread is while it blocks longer.

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "HeldSyncVfs.h"

#include "bench/common/BesideDiskWriter.h"
#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/PhotoProject.h"
#include "bench/printqueue/OperatorPrintRun.h"

#include "database/ui/CAddCardDlg.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "database/ui/CardForm.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/win/NoLinkFile.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/ProgramRecordPane.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

int kCards = 40; // --cards sets another count, to try the benchmark quickly
constexpr int kPrintMs = 1500; // the shipped device file's print time
constexpr int kFeedMs = 1200;  // the simulated printers feed each card before printing it
constexpr auto kSyncLate = std::chrono::milliseconds(500);
constexpr int kWatchAfterMs = 1000;
constexpr int kClickEveryMs = 300;
constexpr int kRowsClicked = 12; // at most: the rows clicked are among the run's cards
constexpr int kMarkedEachTime = 3; // records chosen for each Mark as Printed
constexpr int kPointerEveryMs = 20; // a pointer move over the grid
constexpr int kNameShownLimitMs = 10000; // a click's name waited for at most this long
constexpr int kMarkPrinted = 1173;
constexpr int kAddCard = 1166;
constexpr int kDeleteCard = 1167;
constexpr int kNameColumn = 3;
constexpr int kRunTimeoutMs = 30 * 60 * 1000;
constexpr int kMarksTimeoutMs = 5 * 60 * 1000;
const QString kPrinter = u"Corvel VANTA-31 Card Printer"_s;
const QString kMarkQuestion = u"M0049"_s;

// The card holders the run prints are 1 to kCards; those after them are marked by the
// operator, the one after those has the name edited in place, and the last is deleted.
int peopleInProject()
{
    return kCards + 2 * kMarkedEachTime + 2;
}

QString holder(int n)
{
    return u"Card holder %1"_s.arg(n);
}

QString editedName()
{
    return u"Edited in place"_s;
}

QString addedName()
{
    return u"Added during the run"_s;
}

int markedBy(const QMap<QString, QString> &marks, int firstPerson, int lastPerson)
{
    int marked = 0;
    for (int person = firstPerson; person <= lastPerson; ++person)
        marked += marks.value(holder(person)) == u"*"_s;
    return marked;
}

// The project of the card holders, each record with the camera's photo, saved and closed:
// its project file, empty when a step failed.
QString photoProject(AssembledProgram &program, const QString &name)
{
    const QString photo = program.documents.file(name + u".jpg"_s);
    const std::optional<PhotoProject::Made> made =
        PhotoProject::writeCameraPhoto(photo, 7) ? PhotoProject::make(program, name, photo) : std::nullopt;
    QFile photoFile(photo);
    const QByteArray photoBytes = photoFile.open(QIODevice::ReadOnly) ? photoFile.readAll() : QByteArray();
    if (!made)
        return {};
    sqlite3 *raw = nullptr;
    const bool filled = sqlite3_open(QFile::encodeName(made->databasePath).constData(), &raw) == SQLITE_OK
                        && PhotoProject::copyFirstRecord(raw, *made, peopleInProject())
                        && PhotoProject::giveEveryRecordThePhoto(raw, *made, photoBytes);
    sqlite3_close(raw);
    return filled ? made->projectFile : QString();
}

// The program started on the project, the Database tab shown; false (said) when a step failed.
bool startOn(AssembledProgram &program, const QString &projectFile)
{
    if (program.start() && Steps::openFile(program, projectFile)
        && Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab) && Steps::recordGrid(program))
        return true;
    std::printf("the project could not be opened\n");
    return false;
}

// Whether the record pane shows the name (in its value rows).
bool paneShows(AssembledProgram &program, const QString &name)
{
    CVantaDBPaneDlg *pane = program.program().records().fieldPane();
    if (!pane)
        return false;
    const SpreadList &rows = pane->fieldGrid();
    for (int row = 0; row < rows.rows(); ++row)
        if (rows.textMatrix(row, 0) == name)
            return true;
    return false;
}

// Pointer moves over the grid, posted from a thread of their own every kPointerEveryMs as
// the window system hands them over; each one's way to the grid is timed on its arrival.
// A move that never arrives is held until the end.
class PointerMoves : public QObject
{
public:
    explicit PointerMoves(QWidget *target) : m_target(target)
    {
        // A move with no button pressed reaches only a widget that tracks the pointer.
        target->setMouseTracking(true);
        target->installEventFilter(this);
        m_mover = std::thread([this] {
            while (!m_stop.load()) {
                {
                    const std::lock_guard lock(m_mutex);
                    if (m_target) {
                        m_sent.push_back(GuiBlockMeter::now());
                        const QPointF at(10 + double(m_sent.size() % 50), 10);
                        QCoreApplication::postEvent(m_target.data(),
                                                    new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton,
                                                                    Qt::NoButton, Qt::NoModifier));
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kPointerEveryMs));
            }
        });
    }
    ~PointerMoves() override { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_mover.joinable())
            m_mover.join();
    }
    // The longest a move took to arrive, ms, those not arrived counted until `end`.
    double longestHeldMs(double end)
    {
        const std::lock_guard lock(m_mutex);
        double longest = 0;
        for (std::size_t i = 0; i < m_sent.size(); ++i) {
            const double arrived = i < m_arrived.size() ? m_arrived[i] : end;
            longest = std::max(longest, (arrived - m_sent[i]) * 1000);
        }
        return longest;
    }
    int sent()
    {
        const std::lock_guard lock(m_mutex);
        return int(m_sent.size());
    }

private:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_target && event->type() == QEvent::MouseMove && !event->spontaneous()) {
            const std::lock_guard lock(m_mutex);
            // Posted events of one receiver arrive in their order: the next one sent arrived.
            if (m_arrived.size() < m_sent.size())
                m_arrived.push_back(GuiBlockMeter::now());
        }
        return false;
    }

    QPointer<QWidget> m_target;
    std::mutex m_mutex;
    std::vector<double> m_sent, m_arrived; // under the mutex
    std::atomic<bool> m_stop{false};
    std::thread m_mover;
};

// Every sync of SQLite and of the file layer returns late for as long as it lives.
class SlowSyncs
{
public:
    SlowSyncs() : m_sqliteBefore(HeldSyncVfs::lateSyncs())
    {
        HeldSyncVfs::setSyncDelay(kSyncLate);
        NoLinkFile::setSyncObserver([this](const QString &) {
            ++m_files;
            std::this_thread::sleep_for(kSyncLate);
        });
    }
    ~SlowSyncs()
    {
        NoLinkFile::setSyncObserver({});
        HeldSyncVfs::setSyncDelay(std::chrono::milliseconds(0));
    }
    SlowSyncs(const SlowSyncs &) = delete;
    SlowSyncs &operator=(const SlowSyncs &) = delete;

    // The syncs made late so far: SQLite's, and the file layer's.
    int sqlite() const { return HeldSyncVfs::lateSyncs() - m_sqliteBefore; }
    int files() const { return m_files; }

private:
    const int m_sqliteBefore;
    std::atomic<int> m_files{0};
};

struct Round
{
    bool done = false, allMarked = false;
    double seconds = 0, markedAfter = 0;
    double block = -1, clickBlock = -1, markBlock = -1, addBlock = -1, deleteBlock = -1; // ms
    double longestClick = 0; // the longest a click took to return, ms
    double longestNameShown = 0; // the longest from a click until the pane showed its name, ms
    double inputHeld = 0; // the longest a pointer move took to reach the grid, ms
    int namesNotShown = 0;
    int clicks = 0;
    int marksAsked = 0;
    bool edited = false, added = false, deleted = false;
    int sqliteSyncs = 0, fileSyncs = 0; // made late from the Print click until the marks were written
    // When each click and each Mark as Printed was made (from, to), on the meter's clock.
    std::vector<std::pair<double, double>> clickTimes, markTimes, addTimes, deleteTimes;
};

// Mark as Printed on the next kMarkedEachTime people after the run's: chosen in the grid,
// the ribbon's command, the question answered OK (the recording prompt's answer).
void markOthers(AssembledProgram &program, SpreadList &grid, Round &round)
{
    const int first = kCards + 1 + round.marksAsked * kMarkedEachTime;
    const int firstRow = Steps::rowNamed(grid, holder(first));
    const int lastRow = Steps::rowNamed(grid, holder(first + kMarkedEachTime - 1));
    ++round.marksAsked;
    if (firstRow < 0 || lastRow < 0)
        return;
    grid.scrollTo(grid.model()->index(firstRow, kNameColumn));
    Steps::chooseRows(grid, firstRow, lastRow);
    Hands::click(program.ribbon(), kMarkPrinted);
}

// The name of the record after the marked ones edited in place: a click, a double click,
// the new name typed over the editor's text, Return.
void editInPlace(SpreadList &grid, Round &round)
{
    const int row = Steps::rowNamed(grid, holder(kCards + 2 * kMarkedEachTime + 1));
    round.edited = true;
    if (row < 0) {
        std::fprintf(stderr, "the edit in place: no row shows %s\n", qPrintable(holder(kCards + 2 * kMarkedEachTime + 1)));
        return;
    }
    grid.scrollTo(grid.model()->index(row, kNameColumn));
    QApplication::processEvents();
    Steps::editCellInPlace(grid, row, kNameColumn, editedName());
}

// Add Card: the name typed into the form's first row, Add and Close.
void addCard(AssembledProgram &program, Round &round)
{
    round.added = true;
    Hands::whenModal<CAddCardDlg>([](CAddCardDlg &dialog) {
        SpreadList *form = dialog.stringGrid();
        Steps::editCellInPlace(*form, CardForm::kFirstRow, CardForm::ValueCol, addedName());
        auto *addAndClose = ControlIds::find<QPushButton>(&dialog, CAddCardDlg::AddCloseId);
        if (addAndClose && form->textMatrix(CardForm::kFirstRow, CardForm::ValueCol) == addedName())
            QTest::mouseClick(addAndClose, Qt::LeftButton);
        else
            dialog.reject();
    });
    Hands::click(program.ribbon(), kAddCard);
}

// Delete Card on the last person: chosen in the grid, the ribbon's command, its question
// answered OK.
void deleteCard(AssembledProgram &program, SpreadList &grid, Round &round)
{
    round.deleted = true;
    const int row = Steps::rowNamed(grid, holder(peopleInProject()));
    if (row < 0)
        return;
    grid.scrollTo(grid.model()->index(row, kNameColumn));
    Steps::chooseRows(grid, row, row);
    Hands::click(program.ribbon(), kDeleteCard);
}

// The operator's work in the Database tab until the run ends: a row clicked every
// kClickEveryMs (each time waiting at most that long for the pane to show its name), Mark
// as Printed a quarter and half-way through the printer's time, Add Card three-eighths
// and Delete Card five-eighths through, the edit in place three-quarters through.
bool workUntilEnded(AssembledProgram &program, QSignalSpy &ended, Round &round)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 expected = qint64(kCards) * (kPrintMs + kFeedMs);
    // A click whose name the pane has not shown yet: when it was made, and the name.
    std::optional<std::pair<double, QString>> awaited;
    const auto noteShown = [&] {
        if (awaited && paneShows(program, awaited->second)) {
            round.longestNameShown = std::max(round.longestNameShown, (GuiBlockMeter::now() - awaited->first) * 1000);
            awaited.reset();
        }
    };
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, noteShown);
    watch.start();
    while (ended.isEmpty() && clock.elapsed() < kRunTimeoutMs) {
        if (ended.wait(kClickEveryMs) || !ended.isEmpty())
            break;
        noteShown();
        if (awaited) {
            // Not shown within the pause: it is waited for, and counts from its click.
            QElapsedTimer waited;
            waited.start();
            while (awaited && waited.elapsed() < kNameShownLimitMs) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                noteShown();
            }
            if (awaited) {
                ++round.namesNotShown;
                awaited.reset();
            }
        }
        SpreadList *grid = Steps::recordGrid(program);
        if (!grid)
            continue;
        const double from = GuiBlockMeter::now();
        if (round.marksAsked < 2 && clock.elapsed() > expected * (round.marksAsked + 1) / 4) {
            markOthers(program, *grid, round);
            round.markTimes.emplace_back(from, GuiBlockMeter::now());
        } else if (!round.added && clock.elapsed() > expected * 3 / 8) {
            addCard(program, round);
            round.addTimes.emplace_back(from, GuiBlockMeter::now());
        } else if (!round.deleted && clock.elapsed() > expected * 5 / 8) {
            deleteCard(program, *grid, round);
            round.deleteTimes.emplace_back(from, GuiBlockMeter::now());
        } else if (!round.edited && clock.elapsed() > expected * 3 / 4) {
            editInPlace(*grid, round);
            round.markTimes.emplace_back(from, GuiBlockMeter::now());
        } else {
            const int row = 2 + round.clicks % std::min(kRowsClicked, kCards);
            grid->scrollTo(grid->model()->index(row, kNameColumn));
            const QString name = grid->textMatrix(row, kNameColumn);
            const double clicked = GuiBlockMeter::now();
            Steps::clickCell(*grid, row, kNameColumn);
            ++round.clicks;
            round.clickTimes.emplace_back(from, GuiBlockMeter::now());
            awaited = std::pair{clicked, name};
            noteShown();
        }
    }
    return !ended.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    // Before any connection opens: each one the program opens goes through it.
    HeldSyncVfs::install();
    QApplication app(argc, argv);
    int rounds = 1;
    if (!OperatorPrintRun::readArguments(app.arguments().mid(1), "bench_print_on_slow_syncs", rounds, kCards))
        return 2;
    // The printers take their shipped print time; the program's workers wait in real time.
    AssembledProgram program(QByteArrayLiteral("PrintMs=") + QByteArray::number(kPrintMs) + '\n', true);
    double longestBlock = 0, longestNameShown = 0, longestInputHeld = 0, longestAddBlock = 0, longestDeleteBlock = 0;
    int failedWrites = 0, unmarkedCards = 0, namesNotShown = 0;
    for (int r = 0; r < rounds; ++r) {
        // The project made at the disk's own pace: only the run is on the slow share.
        const QString projectFile = photoProject(program, u"Share%1"_s.arg(r));
        if (projectFile.isEmpty()) {
            std::printf("the project of camera photos could not be made\n");
            return 1;
        }
        if (!startOn(program, projectFile))
            return 1;
        SpreadList *grid = Steps::recordGrid(program);
        if (Steps::rowNamed(*grid, holder(1)) != 2 || Steps::rowNamed(*grid, holder(kCards)) != kCards + 1) {
            std::printf("the grid does not list the people in their order\n");
            return 1;
        }
        // Every sync late from the print's start until the marks are written; the end of the
        // program, which is not measured, at the disk's own pace.
        Round round;
        {
            const SlowSyncs slow;
            Steps::chooseRows(*grid, 2, kCards + 1);
            CVantaPrintDlg *window = Steps::printChosenRecords(program, kPrinter);
            if (!window || window->grid()->rows() != kCards + 1 || !window->engine()->spool()) {
                std::printf("the print window did not list the %d cards for a spooled run (asked: %s)\n", kCards,
                            qPrintable(program.prompt.keys().join(u',')));
                return 1;
            }
            program.prompt.clear();
            program.prompt.setAnswer(PromptButton::Ok);
            GuiBlockMeter meter;
            meter.settle();
            const int sqliteBefore = slow.sqlite(), filesBefore = slow.files();
            const double start = GuiBlockMeter::now();
            QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
            PointerMoves pointer(grid->viewport());
            QTest::mouseClick(window->printButton(), Qt::LeftButton);
            round.done = workUntilEnded(program, ended, round);
            const double end = GuiBlockMeter::now();
            pointer.stop();
            // The moves still on their way arrive now.
            QApplication::processEvents();
            round.inputHeld = pointer.longestHeldMs(GuiBlockMeter::now());
            // Read on a thread of its own, so that none of the reads is the window's. The
            // operator's commands have written theirs when their clicks returned.
            round.allMarked = round.done && waitOffGuiThread([] {
                return markedBy(Steps::printedMarksByName(), 1, kCards) == kCards;
            }, kMarksTimeoutMs);
            const double written = GuiBlockMeter::now();
            meter.settle(kWatchAfterMs);
            round.sqliteSyncs = slow.sqlite() - sqliteBefore;
            round.fileSyncs = slow.files() - filesBefore;
            round.seconds = end - start;
            round.markedAfter = written - end;
            round.block = meter.longestBlockMs(start, written + kWatchAfterMs / 1000.0);
            round.clickBlock = OperatorPrintRun::longestIn(meter, round.clickTimes);
            for (const auto &[from, to] : round.clickTimes)
                round.longestClick = std::max(round.longestClick, (to - from) * 1000);
            round.markBlock = OperatorPrintRun::longestIn(meter, round.markTimes);
            round.addBlock = OperatorPrintRun::longestIn(meter, round.addTimes);
            round.deleteBlock = OperatorPrintRun::longestIn(meter, round.deleteTimes);
        }
        if (!round.done || round.marksAsked < 2 || !round.added || !round.deleted) {
            std::printf("round %d: %s\n", r + 1,
                        !round.done ? "the run did not end"
                                    : "the run ended before Mark as Printed was chosen twice, Add Card and Delete Card");
            return 1;
        }
        const QMap<QString, QString> marks = Steps::printedMarksByName();
        const QStringList boxes = program.prompt.keys();
        const int questions = int(boxes.count(kMarkQuestion));
        // Delete Card's question has no key of its own: its text names the count.
        const int deleteQuestions = int(boxes.count(QString()));
        const int otherBoxes = int(boxes.size()) - questions - std::min(deleteQuestions, 1);
        const int othersUnmarked = 2 * kMarkedEachTime - markedBy(marks, kCards + 1, kCards + 2 * kMarkedEachTime);
        const bool editWritten = marks.contains(editedName());
        const bool addWritten = marks.contains(addedName());
        const bool deleteWritten = !marks.contains(holder(peopleInProject()));
        // A command whose question never came did nothing; a box besides it said it failed.
        const int roundFailed = std::max({2 - questions, otherBoxes, othersUnmarked > 0 ? 1 : 0}) + (editWritten ? 0 : 1)
                                + (addWritten ? 0 : 1) + (deleteWritten ? 0 : 1);
        const int roundUnmarked = kCards - markedBy(marks, 1, kCards);
        std::fprintf(stderr,
                     "round %d: the run took %.1f s, the cards' marks written %.1f s after (%s), %d rows clicked (the slowest "
                     "returned after %.0f ms), "
                     "longest GUI-thread block %.0f ms (around a click %.0f ms, a Mark as Printed or the edit %.0f ms, "
                     "Add Card %.0f ms, Delete Card %.0f ms); "
                     "a clicked name shown after %.0f ms at most (%d not within %d s); pointer moves held %.0f ms at "
                     "most; %d syncs of SQLite and %d of the file layer made 0.5 s late; "
                     "boxes: %s; %d of %d chosen records and %d of %d cards marked; the edit %s, the added record %s, "
                     "the deleted one %s\n",
                     r + 1, round.seconds, round.markedAfter, round.allMarked ? "all" : "not all", round.clicks,
                     round.longestClick, round.block, round.clickBlock, round.markBlock, round.addBlock,
                     round.deleteBlock, round.longestNameShown,
                     round.namesNotShown, kNameShownLimitMs / 1000, round.inputHeld, round.sqliteSyncs,
                     round.fileSyncs, qPrintable(boxes.join(u',')), 2 * kMarkedEachTime - othersUnmarked,
                     2 * kMarkedEachTime, kCards - roundUnmarked, kCards, editWritten ? "written" : "not written",
                     addWritten ? "written" : "not written", deleteWritten ? "gone" : "still there");
        longestBlock = std::max(longestBlock, round.block);
        longestAddBlock = std::max(longestAddBlock, round.addBlock);
        longestDeleteBlock = std::max(longestDeleteBlock, round.deleteBlock);
        longestNameShown = std::max(longestNameShown, round.longestNameShown);
        longestInputHeld = std::max(longestInputHeld, round.inputHeld);
        namesNotShown += round.namesNotShown;
        failedWrites += roundFailed;
        unmarkedCards += roundUnmarked;
        program.prompt.setAnswer(PromptButton::Ok);
        program.end();
    }
    GoalLine::report(GoalLine::format("longest GUI-thread block of a %d-card print run of camera-photo records on the "
                                      "VANTA-31 (spooled) on the real clock with every sync of the program 0.5 s late, "
                                      "a record clicked every 0.3 s, Mark as Printed on other records twice, a name "
                                      "edited in place, Add Card and Delete Card meanwhile, ms",
                                      kCards),
                     longestBlock, 100, 0);
    GoalLine::report("longest GUI-thread block of Add Card (a name typed, Add and Close) during that run, from the "
                     "click until it returned, ms",
                     longestAddBlock, 100, 0);
    GoalLine::report("longest GUI-thread block of Delete Card (its question answered OK) during that run, from the "
                     "click until it returned, ms",
                     longestDeleteBlock, 100, 0);
    GoalLine::report("longest time from a record clicked during that run until the pane showed its name, ms "
                     "(a name not shown within the limit counts as the limit)",
                     namesNotShown > 0 ? std::max(longestNameShown, double(kNameShownLimitMs)) : longestNameShown, 100, 0);
    GoalLine::report("longest a pointer move over the grid during that run took to reach it, ms", longestInputHeld, 100, 0);
    GoalLine::report("operator's writes that did not succeed during that run (Mark as Printed: a box besides its "
                     "question, or a chosen record left unmarked; the edit in place or the added record not in the card "
                     "database; the deleted record still there)",
                     failedWrites, 0, 0);
    GoalLine::report("cards of that run left without their printed mark", unmarkedCards, 0, 0);
    return GoalLine::exitCode();
}
