// Walking the record grid with the keyboard in a project of 250 records, each with a
// camera's photo of its own (3000 x 4000, about 4.3 MB), in the assembled program: 60
// Down presses 30 ms apart from the first record, then 60 Shift+Down presses 30 ms
// apart from there, as an operator holding the key down chooses rows. Measured: the
// GUI thread's longest block from the first press until a second after the pane showed
// the last record (its name and its photo), and how long after the last press the pane
// showed it. The presses come on the GUI thread's timer, so a block delays them as it
// delays the keys of a real keyboard.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_photo_walk

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/PhotoProject.h"
#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRecords = 250;
constexpr int kPresses = 60;
constexpr double kPressGapSeconds = 0.030;
constexpr int kNameColumn = 3;
constexpr double kBlockGoalMs = 100;
constexpr double kShownGoalSeconds = 0.5;

struct Walk
{
    double longestBlockMs = 0;
    double shownAfterLastPress = 0; // seconds; negative when never shown
};

// The presses from the current row, each kPressGapSeconds after the one before as the
// event loop serves its timer; ends when the pane shows the record named `last`.
Walk walk(Qt::KeyboardModifiers modifiers, const std::function<bool()> &lastShown)
{
    GuiBlockMeter meter;
    meter.settle(50);
    int pressed = 0;
    double first = 0, lastPress = 0, shown = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = GuiBlockMeter::now();
        if (pressed < kPresses && (pressed == 0 || now >= first + pressed * kPressGapSeconds)) {
            if (pressed == 0)
                first = now;
            Hands::press(Qt::Key_Down, modifiers);
            if (++pressed == kPresses)
                lastPress = GuiBlockMeter::now();
        }
        if (lastPress > 0 && shown == 0 && lastShown())
            shown = GuiBlockMeter::now();
    });
    tick.start();
    QElapsedTimer guard;
    guard.start();
    while (shown == 0 && guard.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    tick.stop();
    meter.settle(1000);
    if (shown == 0)
        return {meter.longestBlockMs(first, GuiBlockMeter::now()), -1};
    return {meter.longestBlockMs(first, shown + 1.0), shown - lastPress};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;
    const QString photo = program.documents.file(QStringLiteral("camera.jpg"));
    const std::optional<PhotoProject::Made> made =
        PhotoProject::writeCameraPhoto(photo, 2024) ? PhotoProject::make(program, QStringLiteral("Walk"), photo) : std::nullopt;
    if (!made) {
        std::printf("the project could not be made\n");
        return 1;
    }
    const QString databasePath = made->databasePath;

    // Record 1 copied into records 2 to 250; each photo then gets a comment block naming
    // its record after its start marker (bytes of its own, the same picture).
    sqlite3 *raw = nullptr;
    bool filled = sqlite3_open(QFile::encodeName(databasePath).constData(), &raw) == SQLITE_OK
                  && PhotoProject::copyFirstRecord(raw, *made, kRecords);
    QFile photoFile(photo);
    const QByteArray photoBytes = photoFile.open(QIODevice::ReadOnly) ? photoFile.readAll() : QByteArray();
    filled = filled && PhotoProject::giveEveryRecordThePhoto(raw, *made, photoBytes);
    sqlite3_close(raw);
    if (!filled) {
        std::printf("the project's records could not be made\n");
        return 1;
    }
    std::printf("card table: %d records, each with a photo of its own of 3000 x 4000, %.2f MB; %.0f MB\n", kRecords,
                double(QFileInfo(photo).size()) / 1e6, double(QFileInfo(databasePath).size()) / 1e6);

    if (!program.start() || !Steps::openFile(program, made->projectFile)
        || !Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab) || !program.program().records().fieldPane()) {
        std::printf("the project could not be opened\n");
        return 1;
    }
    SpreadList &grid = program.program().records().view()->page().grid();
    SpreadList &fields = program.program().records().fieldPane()->fieldGrid();
    int photoRow = -1;
    for (int row = 0; row + 1 < fields.rows() && photoRow < 0; ++row)
        if (fields.textMatrix(row, 0) == u"PHOTO")
            photoRow = row + 1;
    const auto paneShows = [&](int record) {
        return fields.textMatrix(1, 0) == QStringLiteral("Card holder %1").arg(record)
               && !fields.cellPicture(photoRow, 0).isNull();
    };
    Hands::waitFor([&] { return !grid.textMatrix(2, kNameColumn).isEmpty(); });

    double longestBlock = 0, latestShown = 0;
    struct Start
    {
        int record;
        Qt::KeyboardModifiers modifiers;
        const char *what;
    };
    // The second walk goes on from the row the first ended on.
    for (const Start start : {Start{1, Qt::NoModifier, "Down"}, Start{1 + kPresses, Qt::ShiftModifier, "Shift+Down"}}) {
        if (start.record == 1)
            Steps::clickCell(grid, 2, kNameColumn);
        if (photoRow < 0 || !Hands::waitFor([&] { return paneShows(start.record); })) {
            std::printf("the pane did not show record %d\n", start.record);
            return 1;
        }
        const Walk result = walk(start.modifiers, [&] { return paneShows(start.record + kPresses); });
        if (result.shownAfterLastPress < 0) {
            std::printf("%s: the pane never showed record %d\n", start.what, start.record + kPresses);
            return 1;
        }
        std::printf("%d %s presses: longest block %.0f ms, last record shown %.0f ms after the last press, %d rows "
                    "chosen\n",
                    kPresses, start.what, result.longestBlockMs, result.shownAfterLastPress * 1e3,
                    int(grid.GetSelectedRows().size()));
        longestBlock = std::max(longestBlock, result.longestBlockMs);
        latestShown = std::max(latestShown, result.shownAfterLastPress);
    }
    GoalLine::report(GoalLine::format("longest GUI-thread block while %d Down and then %d Shift+Down presses 30 ms "
                                      "apart walk %d records of camera photos, ms",
                                      kPresses, kPresses, kRecords),
                     longestBlock, kBlockGoalMs, 0);
    GoalLine::report("the last record's name and photo in the pane after the walk's last press, s", latestShown,
                     kShownGoalSeconds, 2);
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    return GoalLine::exitCode();
}
