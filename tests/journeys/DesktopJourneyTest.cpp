// The program on a desktop with a window manager, where maximising and painting are
// the window manager's and the X server's: the frame opens maximised and stays so,
// with its ribbon and design on the screen, through start-up, a new project, a
// cancelled question, an open, a language switch and a reopening from the recent list.
// A frame the operator left smaller opens at that size again, painted, at every start;
// a ribbon button shows no pressed frame behind the dialog it opened.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"
#include "VirtualDesktop.h"

#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "foundation/RegistryStore.h"
#include "foundation/controls/ui/SStatusBar.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "printer/CDocDevManager.h"
#include "shell/backstage/ui/CBackStageRecent.h"
#include "shell/core/LastWindow.h"
#include "shell/ui/CMainFrame.h"
#include "view/ui/CDView.h"
#include "view/ui/CPrintDesignDlg.h"
#include "view/ui/DesignWorkspace.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kToolGallery = 1161, kRectangle = 1438;
constexpr int kOpen = 1178, kRecentPage = 1155, kExit = 57665;
constexpr int kLanguage = 1315, kEnglish = 1228, kJapanese = 1234;
constexpr int kPrint = 57607, kHomeTab = 2341;

struct FrameOnScreen
{
    bool maximised = false;
    QSize frame, available;
    QRect central;
    int below = 0, beside = 0;
    double ribbonBlack = 1, designBlack = 1, ribbonAgrees = 0, designAgrees = 0;

    bool good() const
    {
        return maximised && frame == available && below <= 2 && beside <= 16 && ribbonBlack < 0.05
               && designBlack < 0.05 && ribbonAgrees > 0.9 && designAgrees > 0.9;
    }
};

FrameOnScreen look(AssembledProgram &run)
{
    CMainFrame &frame = run.frame();
    FrameOnScreen seen;
    seen.maximised = frame.isMaximized();
    seen.frame = frame.frameGeometry().size();
    seen.available = frame.screen()->availableGeometry().size();
    // The central widget reaches down to the status bar and across to the panes.
    QWidget *central = frame.centralWidget();
    seen.central = QRect(central->mapTo(&frame, QPoint(0, 0)), central->size());
    const int bottom = frame.statusBar() && frame.statusBar()->isVisible() ? frame.statusBar()->geometry().top()
                                                                            : frame.height();
    seen.below = bottom - seen.central.bottom() - 1;
    int panes = 0;
    for (const QDockWidget *dock : frame.findChildren<QDockWidget *>())
        if (dock->isVisible() && !dock->isFloating())
            panes += dock->width();
    seen.beside = frame.width() - seen.central.width() - panes;
    // What the X server shows where the ribbon and the card are, against their own painting.
    QWidget *ribbon = &run.ribbon();
    QWidget *design = run.program().design().view().viewport();
    const QImage ribbonShown = VirtualDesktop::screenPicture(ribbon);
    const QImage designShown = VirtualDesktop::screenPicture(design);
    seen.ribbonBlack = VirtualDesktop::blackShare(ribbonShown);
    seen.designBlack = VirtualDesktop::blackShare(designShown);
    seen.ribbonAgrees = VirtualDesktop::agreement(ribbonShown, ribbon->grab().toImage());
    seen.designAgrees = VirtualDesktop::agreement(designShown, design->grab().toImage());
    return seen;
}

void expectMaximisedAndPainted(AssembledProgram &run, const QString &after)
{
    SCOPED_TRACE(after.toStdString());
    FrameOnScreen seen;
    // The window manager and the X server answer in their own time.
    const bool good = Hands::waitFor([&] {
        seen = look(run);
        return seen.good();
    });
    QScreen *screen = run.frame().screen();
    QDir().mkpath(WidgetShot::folder());
    const QString shot = WidgetShot::folder() + u"/desktop_"_s + after + u".png"_s;
    screen->grabWindow(0).save(shot);
    EXPECT_TRUE(good) << "see " << shot.toStdString();
    EXPECT_TRUE(seen.maximised) << "the frame is not maximised";
    EXPECT_EQ(seen.frame, seen.available) << "the frame does not fill the screen";
    EXPECT_LE(seen.below, 2) << "the central widget ends " << seen.below << " pixels above the status bar";
    EXPECT_LE(seen.beside, 16) << "the central widget and the panes leave " << seen.beside << " pixels";
    EXPECT_LT(seen.ribbonBlack, 0.05) << "the ribbon is black on the screen";
    EXPECT_LT(seen.designBlack, 0.05) << "the design is black on the screen";
    EXPECT_GT(seen.ribbonAgrees, 0.9) << "the screen shows a stale ribbon";
    EXPECT_GT(seen.designAgrees, 0.9) << "the screen shows a stale design";
}

// A rectangle dragged on the card with the Home tab's gallery.
void drawRectangle(AssembledProgram &run)
{
    CDView &view = run.program().design().view();
    ASSERT_TRUE(Hands::clickGalleryItem(run.ribbon(), kToolGallery, kRectangle));
    const POINT card = view.cardOriginClient();
    Hands::drag(view.viewport(), QPoint(card.x + 40, card.y + 40), QPoint(card.x + 160, card.y + 100));
}

// A frame closed at this size, not maximised, as the profile keeps it.
const QSize kSmallerFrame(1200, 850);
void leaveSmallerFrame()
{
    auto profile = RegistryStore::profile();
    ASSERT_NE(profile, nullptr);
    LastWindow::write(*profile, false, RECT{120, 60, 120 + kSmallerFrame.width(), 60 + kSmallerFrame.height()});
}

} // namespace

TEST(DesktopJourney, TheFrameStaysMaximisedAndPainted)
{
    if (!VirtualDesktop::onDesktop()) {
        VirtualDesktop::runCurrentTestOnIt();
        return;
    }
    AssembledProgram run;
    run.keepPlacement = true;
    ASSERT_TRUE(run.start());
    expectMaximisedAndPainted(run, u"startup"_s);

    ASSERT_TRUE(Steps::newProject(run, u"Desk"_s));
    const QString project = theVantaDB.m_projectFilePath;
    expectMaximisedAndPainted(run, u"new_project"_s);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));

    // A changed design without a project; Open asks to save it, Cancel lets it go, and
    // the project chosen opens.
    ASSERT_TRUE(run.start());
    drawRectangle(run);
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.files.files << project;
    ASSERT_TRUE(Hands::click(run.ribbon(), kOpen));
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0045"_s});
    ASSERT_EQ(g_docDevManager.m_open_state, CDocDevManager::Open);
    expectMaximisedAndPainted(run, u"cancelled_question_and_open"_s);

    ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
    expectMaximisedAndPainted(run, u"japanese"_s);
    ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kEnglish));
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));

    // Started again, the project from the File tab's recent list.
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kRecentPage));
    auto *recent = qobject_cast<CBackStageRecent *>(run.ribbon().backstage()->page(kRecentPage));
    ASSERT_NE(recent, nullptr);
    QListWidget *list = recent->list();
    ASSERT_GE(list->count(), 1);
    const QPoint entry = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    ASSERT_TRUE(Hands::waitFor([] { return g_docDevManager.m_open_state == CDocDevManager::Open; }));
    expectMaximisedAndPainted(run, u"open_recent"_s);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// The frame closed at 1200 by 850 pixels, not maximised: it opens at that size, painted
// and not maximised, again after a design is opened, and at the next start. The Print
// button of the Home tab is drawn up on the screen while its dialog is there and after.
TEST(DesktopJourney, ASmallerFrameOpensAtItsSize)
{
    if (!VirtualDesktop::onDesktop()) {
        VirtualDesktop::runCurrentTestOnIt();
        return;
    }
    const QSize size = kSmallerFrame;
    AssembledProgram run;
    run.keepPlacement = true;
    ASSERT_NO_FATAL_FAILURE(leaveSmallerFrame());
    const auto expectAtItsSize = [&](const QString &after) {
        SCOPED_TRACE(after.toStdString());
        CMainFrame &frame = run.frame();
        QWidget *ribbon = &run.ribbon();
        QWidget *design = run.program().design().view().viewport();
        double ribbonAgrees = 0, designAgrees = 0;
        const bool good = Hands::waitFor([&] {
            ribbonAgrees = VirtualDesktop::agreement(VirtualDesktop::screenPicture(ribbon), ribbon->grab().toImage());
            designAgrees = VirtualDesktop::agreement(VirtualDesktop::screenPicture(design), design->grab().toImage());
            return !frame.isMaximized() && frame.geometry().size() == size && ribbonAgrees > 0.9
                   && designAgrees > 0.9;
        });
        QDir().mkpath(WidgetShot::folder());
        const QString shot = WidgetShot::folder() + u"/desktop_smaller_"_s + after + u".png"_s;
        frame.screen()->grabWindow(0).save(shot);
        EXPECT_TRUE(good) << "see " << shot.toStdString();
        EXPECT_FALSE(frame.isMaximized());
        EXPECT_EQ(frame.geometry().size(), size);
        EXPECT_GT(ribbonAgrees, 0.9) << "the screen shows a stale or black ribbon";
        EXPECT_GT(designAgrees, 0.9) << "the screen shows a stale or black design";
    };

    ASSERT_TRUE(run.start());
    expectAtItsSize(u"startup"_s);

    QWidget *print = nullptr;
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kHomeTab));
    for (RibbonControl *control : run.ribbon().findControls(kPrint))
        if (control->widget() && control->widget()->isVisible())
            print = control->widget();
    ASSERT_NE(print, nullptr);
    // The pointer itself goes where the operator's hand goes: the button, then the
    // dialog's middle; the button as it looks with the pointer away is the reference.
    QCursor::setPos(run.frame().geometry().center());
    QTest::qWait(100);
    const QImage rest = print->grab().toImage();
    const auto buttonAgrees = [print](const QImage &painted) {
        return VirtualDesktop::agreement(VirtualDesktop::screenPicture(print), painted);
    };
    double during = 0;
    Hands::whenModal<CPrintDesignDlg>([&](CPrintDesignDlg &dialog) {
        Hands::waitFor([&] { return (during = buttonAgrees(print->grab().toImage())) > 0.99; });
        QCursor::setPos(dialog.geometry().center());
        QTest::qWait(100);
        dialog.reject();
    });
    QCursor::setPos(print->mapToGlobal(print->rect().center()));
    QTest::qWait(100);
    ASSERT_TRUE(Hands::click(run.ribbon(), kPrint));
    EXPECT_GT(during, 0.99) << "the screen showed the Print button pressed behind its dialog";
    double after = 0;
    const bool up = Hands::waitFor([&] { return (after = buttonAgrees(rest)) > 0.99; });
    print->grab().save(WidgetShot::folder() + u"/desktop_print_button_after.png"_s);
    VirtualDesktop::screenPicture(print).save(WidgetShot::folder() + u"/desktop_print_button_after_screen.png"_s);
    EXPECT_TRUE(up) << "the screen shows the Print button framed after its dialog: " << after;

    const QString lone = run.documents.file(u"Lone.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(lone));
    ASSERT_TRUE(Steps::openFile(run, lone));
    expectAtItsSize(u"design_opened"_s);
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));

    ASSERT_TRUE(run.start());
    expectAtItsSize(u"second_start"_s);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A frame left where it opened comes back there: its outer corner and its inside at the
// same places after two restarts, and the profile holds that outer corner. (The inside's
// corner was saved and applied as the frame's, so the window crept up by its title bar
// at each start.)
TEST(DesktopJourney, TheFrameComesBackWhereItWasLeft)
{
    if (!VirtualDesktop::onDesktop()) {
        VirtualDesktop::runCurrentTestOnIt();
        return;
    }
    const QSize size = kSmallerFrame;
    AssembledProgram run;
    run.keepPlacement = true;
    ASSERT_NO_FATAL_FAILURE(leaveSmallerFrame());
    struct Place
    {
        QPoint outer, inside;
        bool operator==(const Place &) const = default;
    };
    // Where the window manager shows the frame once it has framed it.
    const auto placeShown = [&] {
        CMainFrame &frame = run.frame();
        Place place;
        Hands::waitFor([&] {
            place = {frame.frameGeometry().topLeft(), frame.geometry().topLeft()};
            return frame.isVisible() && !frame.isMaximized() && frame.geometry().size() == size
                   && place.outer != place.inside;
        });
        // Let a late move of the window manager's land.
        QTest::qWait(300);
        return Place{frame.frameGeometry().topLeft(), frame.geometry().topLeft()};
    };

    ASSERT_TRUE(run.start());
    const Place left = placeShown();
    ASSERT_NE(left.outer, left.inside) << "the window manager drew no frame";
    for (const char *start : {"first restart", "second restart"}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kExit));
        {
            auto profile = RegistryStore::profile();
            EXPECT_EQ(profile->value(u"LastWindow/X"_s).toInt(), left.outer.x());
            EXPECT_EQ(profile->value(u"LastWindow/Y"_s).toInt(), left.outer.y());
        }
        ASSERT_TRUE(run.start());
        const Place back = placeShown();
        EXPECT_EQ(back.outer, left.outer) << "outer corner " << back.outer.x() << "," << back.outer.y();
        EXPECT_EQ(back.inside, left.inside) << "inside corner " << back.inside.x() << "," << back.inside.y();
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
