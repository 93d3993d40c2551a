// Walking the record grid with the keyboard through records of large photos: each key
// moved the grid only after the previous record's photo was read, decoded and laid out
// on the card, and every record passed over was decoded too (a camera photo took half a
// second, 60 rows chosen took minutes). Here a hook holds the first photo's decode: the
// grid and the pane's texts follow every key meanwhile, the passed-over records' photos
// are never read, and the last record's photo and card show once the hold ends.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TestCardDesign.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "foundation/controls/ui/SpreadList.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using namespace Qt::StringLiterals;

constexpr int kNameColumn = 3;

using Steps::nearColour;
using Person = Steps::ColouredPerson;
// More than a million pixels each, so the pane reads them on its worker.
constexpr QSize kPhotoSize(1400, 1000);
const auto &kPeople = Steps::kColouredPeople;

} // namespace

TEST(PhotoWalkJourney, KeysMoveOnWhileAPhotoDecodesAndPassedOverPhotosAreNeverRead)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::photoProject(run, u"Walk"_s, kPhotoSize), nullptr);
    CVantaDBPaneDlg *pane = run.program().records().fieldPane();
    ASSERT_NE(pane, nullptr);
    SpreadList &fields = pane->fieldGrid();
    const auto paneName = [&] { return fields.textMatrix(1, 0); };
    int photoRow = -1;
    for (int row = 0; row + 1 < fields.rows() && photoRow < 0; ++row)
        if (fields.textMatrix(row, 0) == u"PHOTO")
            photoRow = row + 1;
    ASSERT_GT(photoRow, 0);
    const auto paneShowsPhoto = [&](QRgb colour) {
        const QImage photo = fields.cellPicture(photoRow, 0);
        return !photo.isNull() && nearColour(photo.pixel(photo.width() / 2, photo.height() / 2), colour);
    };
    // The frame active again after the import's dialogs, as the desktop makes it.
    run.frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.frame()));
    SpreadList &grid = *Steps::recordGrid(run);
    const auto currentName = [&] { return grid.textMatrix(grid.row(), kNameColumn); };

    // Each person's card as a click on their row shows it.
    QMap<QString, QImage> cards;
    for (const Person &person : kPeople) {
        Steps::clickCell(grid, Steps::rowNamed(grid, person.name), kNameColumn);
        ASSERT_TRUE(Hands::waitFor([&] { return paneName() == person.name && paneShowsPhoto(person.colour); }))
            << person.name.toStdString();
        cards.insert(person.name, pane->shownPreview(0));
    }
    ASSERT_NE(cards.value(u"Ben"_s), cards.value(u"Eve"_s)) << "the preview does not tell the photos apart";

    // The records' keys are 1 to 6 in the order imported.
    std::mutex mutex;
    QMap<qint64, int> decoded;
    std::atomic<int> entered{0};
    QSemaphore release;
    theVantaDB.setRecordPhotoHook([&](qint64 index) {
        {
            const std::lock_guard lock(mutex);
            ++decoded[index];
        }
        ++entered;
        // Hang guard: a hold never released ends after a while and fails below.
        EXPECT_TRUE(release.tryAcquire(1, 30000)) << "the decode of record " << index << " was never released";
    });
    const auto decodes = [&](qint64 index) {
        const std::lock_guard lock(mutex);
        return decoded.value(index);
    };

    Steps::clickCell(grid, Steps::rowNamed(grid, u"Ann"_s), kNameColumn);
    ASSERT_TRUE(Hands::waitFor([&] { return entered == 1; }));
    release.release();
    ASSERT_TRUE(Hands::waitFor([&] { return paneShowsPhoto(kPeople[0].colour) && pane->shownPreview(0) == cards[u"Ann"_s]; }));

    // Down to Ben: his decode is held. Down, Shift+Down and Shift+Down go on at once.
    ASSERT_TRUE(Hands::press(Qt::Key_Down));
    ASSERT_TRUE(Hands::waitFor([&] { return entered == 2; }));
    struct Step
    {
        Qt::KeyboardModifiers modifiers;
        QString current;
        int chosen;
    };
    const Step steps[] = {{Qt::NoModifier, u"Cid"_s, 1}, {Qt::ShiftModifier, u"Dee"_s, 2}, {Qt::ShiftModifier, u"Eve"_s, 3}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.current.toStdString());
        ASSERT_TRUE(Hands::press(Qt::Key_Down, step.modifiers));
        EXPECT_EQ(currentName(), step.current);
        EXPECT_EQ(grid.GetSelectedRows().size(), step.chosen);
        EXPECT_TRUE(Hands::waitFor([&] { return paneName() == step.current; }))
            << "the pane shows " << paneName().toStdString();
    }
    EXPECT_EQ(entered, 2) << "a photo was read while the first was held";

    // Ben's decode goes on, and Eve's after it.
    release.release(2);
    EXPECT_TRUE(Hands::waitFor([&] { return paneShowsPhoto(kPeople[4].colour); })) << "Eve's photo is not shown";
    EXPECT_TRUE(Hands::waitFor([&] { return pane->shownPreview(0) == cards[u"Eve"_s]; })) << "Eve's card is not shown";
    EXPECT_EQ(paneName(), u"Eve"_s);
    EXPECT_EQ(decodes(2), 1) << "Ben";
    EXPECT_EQ(decodes(3), 0) << "Cid was passed over";
    EXPECT_EQ(decodes(4), 0) << "Dee was passed over";
    EXPECT_EQ(decodes(5), 1) << "Eve";
    theVantaDB.setRecordPhotoHook({});

    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
