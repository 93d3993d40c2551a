// Print & Continue: where a card side's page is drawn in its preview, the printer shown,
// Print starting the run only after the window hid, Cancel starting nothing, the window
// the laser run's end goes to, and the window in English and Japanese.

#include "WorkerFixture.h"

#include "printqueue/PrintEndWindow.h"
#include "printqueue/ui/CPrintContDlg.h"

#include "foundation/controls/ui/ControlIds.h"
#include "foundation/texts/LanguagePack.h"

#include "WidgetShot.h"
#include "TestPaths.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks the geometry alone, calling previewRect without building a dialog, so no window or
// language pack can influence the result.
TEST(PrintContinueDialog, PagesAreDrawnInTheirPreviewAreas)
{
    struct Case
    {
        const char *name;
        QSize page;
        QSize area;
        QRect expected;
    };
    // A portrait page takes its width from the full area height, before the pixel at top and
    // bottom comes off: 150 * 100 / 200 = 75 wide and 148 high, with x = (300 - 75) / 2 = 112
    // after rounding down. Scaling from 148 would give 74 and fail. The square follows the same
    // path: 100 wide, 98 high, x = 50. An empty expected rect stands for a page with a zero side.
    const Case cases[] = {
        {"portrait: as high as the area less a pixel each side, centred", {100, 200}, {300, 150}, {112, 1, 75, 148}},
        {"landscape: stretched over the whole area", {1012, 636}, {200, 126}, {0, 0, 200, 126}},
        {"square counts as portrait", {50, 50}, {200, 100}, {50, 1, 100, 98}},
        {"no width: nothing drawn", {0, 636}, {200, 126}, {}},
        {"no height: nothing drawn", {1012, 0}, {200, 126}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPrintContDlg::previewRect(c.page, c.area), c.expected);
    }
}

// Builds a landscape page, which the preview stretches over its whole area, so a fraction of the
// page's width is the same fraction of the preview's. The coloured block covers x 100 to 499 and y
// 100 to 399; the white around it makes a misplaced page visible to a pixel check.
QImage cardPage(QColor colour)
{
    QImage page(1012, 636, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.fillRect(100, 100, 400, 300, colour);
    return page;
}

// The dialog gets the run as a callback, so the test can count the starts and look at the window's
// visibility at the very moment of the start.
TEST(PrintContinueDialog, PrintHidesTheWindowThenStartsTheRun)
{
    struct Case
    {
        const char *name;
        bool print;
        int runs;
        int result;
    };
    const Case cases[] = {{"Print", true, 1, 0}, {"Cancel", false, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        bool hiddenAtRun = false;
        std::array<CPrintContDlg::Side, 4> sides{};
        // The callback captures this pointer by reference and reads it only on the click, once the
        // assignment is done. A run started from inside the constructor would find it still null.
        std::unique_ptr<CPrintContDlg> dialog;
        dialog = std::make_unique<CPrintContDlg>(
            QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]"), sides, [&] {
                ++runs;
                hiddenAtRun = !dialog->isVisible();
            });
        // Checked before show(), so the constructor itself has to register the window.
        EXPECT_EQ(g_printEndWindow, dialog.get()) << "a laser run's end is told to the open window";
        EXPECT_EQ(dialog->printerEdit()->text(), QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]"));
        EXPECT_TRUE(dialog->printButton()->isDefault());
        dialog->show();
        (c.print ? dialog->printButton() : dialog->cancelButton())->click();
        EXPECT_EQ(runs, c.runs);
        // On Cancel the flag keeps its initial false because the callback does not run, which is
        // why one comparison serves both cases.
        EXPECT_EQ(hiddenAtRun, c.print);
        EXPECT_FALSE(dialog->isVisible());
        // Both buttons end with 0, so a caller cannot tell Print from Cancel by the result; only
        // the callback does.
        EXPECT_EQ(dialog->result(), c.result);
        dialog.reset();
        EXPECT_EQ(g_printEndWindow, nullptr) << "cleared when the window goes";
    }
}

TEST(PrintContinueDialog, OnScreenInEnglishAndJapanese)
{
    struct Language
    {
        const char *shot;
        QString pack;
        const char16_t *title;
    };
    const Language languages[] = {
        {"print_continue_eng", QString(), u"Print & Continue"},
        {"print_continue_jpn", TestPaths::japanesePack(), u"印刷して続行"},
    };
    // Front and back of card 1 in use (the back without a page yet), card 2 not.
    const std::array<CPrintContDlg::Side, 4> sides{
        {{true, cardPage(Qt::red)}, {true, QImage()}, {false, cardPage(Qt::blue)}, {false, QImage()}}};
    for (const Language &language : languages) {
        SCOPED_TRACE(language.shot);
        // Built anew in each round and before the dialog, so it outlives the window whose texts
        // are checked. An empty path skips the load, and the title is then expected in English.
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        CPrintContDlg dialog(QStringLiteral("Corvel VANTA-31 Card Printer  [Connection:(USB 0001)]"), sides, [] {});
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(language.title));
        const QImage shot = WidgetShot::save(&dialog, QString::fromLatin1(language.shot));
        ASSERT_FALSE(shot.isNull());
        // The first control is compared with the red page of sides[0], the second with the blue
        // page of sides[2], whose in-use flag is false although it carries an image.
        auto *front = ControlIds::find(&dialog, 1878);
        auto *unused = ControlIds::find(&dialog, 1880);
        ASSERT_NE(front, nullptr);
        ASSERT_NE(unused, nullptr);
        // Picks the point that shows page pixel (300, 318), inside the coloured block. In a
        // preview 200 wide, x is 200 * 300 / 1012 = 59. The point is mapped to the dialog because
        // the shot covers the whole window.
        const QPoint frontCentre = front->mapTo(&dialog, QPoint(front->width() * 300 / 1012, front->height() / 2));
        EXPECT_EQ(shot.pixel(frontCentre), qRgb(255, 0, 0)) << "card 1's front page";
        const QPoint unusedCentre = unused->mapTo(&dialog, QPoint(unused->width() * 300 / 1012, unused->height() / 2));
        EXPECT_NE(shot.pixel(unusedCentre), qRgb(0, 0, 255)) << "a side the design does not use shows nothing";
    }
}

// In laser mode Print starts an engine that works on while the window stays open; the test follows
// it to its end and then reads the simulated printer's journal.
TEST(PrintContinueDialog, ALaserRunEndsWithTheWindowClosedAndThePrinterReleased)
{
    SimProgramFolder folder("[P]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\nModules=0x40,0x62\n");
    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    const QString design = folder.file(QStringLiteral("card.vdz"));
    ASSERT_TRUE(TestCardDesign::write(design));
    ThreadStepClock clock;
    // The flag is shared by the process; clearing it first makes the true read later the work of
    // this run.
    PrintProcess::printFinished() = false;
    {
        // The run callback fails the test if called, since in laser mode the click must go to the
        // engine instead.
        CPrintContDlg dialog(QStringLiteral("Corvel VANTA-60 Laser 95"), {}, [] { FAIL() << "no queued run in laser mode"; });
        dialog.setLaserMode({folder.path(), design, &clock});
        dialog.show();
        dialog.printButton()->click();
        ASSERT_NE(dialog.laserEngine(), nullptr);
        EXPECT_TRUE(dialog.isVisible()) << "the window stays open while the engine prints";
        // The spy has to exist before events are served: wait() returns true only for a signal
        // emitted while it waits, and false after 20 seconds without one.
        QSignalSpy finished(&dialog, &QDialog::finished);
        ASSERT_TRUE(finished.wait(20000)) << "the engine's end closes the window";
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_TRUE(PrintProcess::printFinished().load());
    }
    // Read after the inner block has destroyed the dialog, so calls made during its teardown are
    // in the journal too.
    const QString journal = folder.journal();
    EXPECT_EQ(journal.count(QStringLiteral("Vanta60_PrintDocument |")), 1) << qPrintable(journal);
    const qsizetype opened = journal.lastIndexOf(QStringLiteral("Vanta60DCL_OpenDevice"));
    // A missing open gives -1, and any close at all would then pass the comparison that follows.
    ASSERT_GE(opened, 0) << qPrintable(journal);
    EXPECT_GT(journal.lastIndexOf(QStringLiteral("Vanta60DCL_CloseDevice")), opened)
        << "the printer is released after the run";
    EXPECT_TRUE(prompt.printerErrors().isEmpty());
    PrintProcess::resetForTests();
}

} // namespace
