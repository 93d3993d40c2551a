/*
 * Drives a ribbon backstage inside a real main window and checks how it opens, switches pages,
 * runs commands and closes. The fixture fills it with commands and pages, and the tests then act
 * through the system button, entry actions, the Escape key or direct calls. Results are read from
 * the current page, the checked entries, the geometry and the ids recorded by the fake command
 * source. A page that can refuse activation covers the handshake between the backstage and its
 * pages.
 */
#include "FakeCommandSource.h"

#include "platform/ui/BackstagePage.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"

#include "WidgetShot.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The command source is declared before the window, so it is destroyed after it and outlives the
// bar that points to it. The bar is a child of the window, hence the plain pointers.
struct BackstageFixture : ::testing::Test
{
    BackstageFixture()
    {
        window.resize(800, 500);
        bar = new RibbonBar(&window);
        window.setMenuWidget(bar);
        bar->setCommandSource(&source);
        backstage = bar->backstage();
        backstage->addCommand(1177)->setCaption(QStringLiteral("Open"));
        // The last argument marks the default page. It decides what opens first, even though a
        // command entry stands before this page.
        backstage->addPage(57607, new QLabel(QStringLiteral("print page")), true)->setCaption(QStringLiteral("Print"));
        backstage->addPage(1050, new QLabel(QStringLiteral("database page")))->setCaption(QStringLiteral("Database"));
        backstage->addCommand(57665)->setCaption(QStringLiteral("Exit"));
        window.show();
        QApplication::processEvents();
    }
    FakeCommandSource source;
    QMainWindow window;
    RibbonBar *bar;
    RibbonBackstage *backstage;
};

} // namespace

TEST_F(BackstageFixture, SystemButtonOpensItOverTheWindowAtTheDefaultPage)
{
    bar->setCurrentTab(0);
    QTest::mouseClick(bar->systemButtonWidget(), Qt::LeftButton);
    EXPECT_TRUE(backstage->isVisible());
    // The geometry is relative to the parent, so equality with the window's own rectangle means
    // the ribbon is covered too.
    EXPECT_EQ(backstage->geometry(), window.rect());
    EXPECT_EQ(backstage->currentPage(), 57607);
    EXPECT_TRUE(backstage->findEntry(57607)->isChecked());
    WidgetShot::save(&window, QStringLiteral("ribbon_backstage"));

    backstage->findEntry(1050)->action()->trigger();
    EXPECT_EQ(backstage->currentPage(), 1050);
    EXPECT_FALSE(backstage->findEntry(57607)->isChecked());
    EXPECT_TRUE(source.runs.isEmpty()) << "a page tab is no command";
}

TEST_F(BackstageFixture, CommandClosesTheBackstageAndRuns)
{
    bar->showBackstage();
    // Starts as true so that the test also fails if commandTriggered is never emitted. The lambda
    // samples visibility at the moment of the signal, not after the trigger returns.
    bool visibleWhenRun = true;
    QObject::connect(bar, &RibbonBar::commandTriggered, [&] { visibleWhenRun = backstage->isVisible(); });
    backstage->findEntry(1177)->action()->trigger();
    EXPECT_EQ(source.runs, QList<int>{1177});
    EXPECT_FALSE(visibleWhenRun) << "the backstage is gone before the command opens anything";
}

TEST_F(BackstageFixture, EscapeClosesIt)
{
    bar->showBackstage();
    int closed = 0;
    QObject::connect(backstage, &RibbonBackstage::closed, [&closed] { ++closed; });
    QTest::keyClick(backstage, Qt::Key_Escape);
    EXPECT_FALSE(backstage->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(BackstageFixture, ClearRemovesEntriesAndPagesForARebuild)
{
    // A QPointer becomes null when its widget is destroyed. No events run between clear() and the
    // check, so the page must be deleted at once rather than by deleteLater.
    QPointer<QWidget> page = backstage->page(1050);
    backstage->clear();
    EXPECT_TRUE(backstage->entries().isEmpty());
    EXPECT_TRUE(page.isNull());
    // The bar can look up backstage commands by id as well, so clearing must also take them out of
    // that lookup.
    EXPECT_TRUE(bar->findControls(1177).isEmpty());
    backstage->addPage(1155, new QLabel(QStringLiteral("recent")), true);
    bar->showBackstage();
    EXPECT_EQ(backstage->currentPage(), 1155);
}

TEST_F(BackstageFixture, WindowResizeKeepsItCovered)
{
    bar->showBackstage();
    window.resize(640, 480);
    QApplication::processEvents();
    EXPECT_EQ(backstage->geometry(), window.rect());
}

namespace {

// A page that can refuse to be shown and counts what it is told.
class GuardedPage : public QLabel, public BackstagePage
{
public:
    bool activatePage() override
    {
        // Counts attempts, so a refused activation is included.
        ++activations;
        return accept;
    }
    void deactivatePage() override { ++deactivations; }
    bool accept = true;
    int activations = 0;
    int deactivations = 0;
};

} // namespace

TEST_F(BackstageFixture, PageMayRefuseAndIsToldWhenLeft)
{
    auto *guarded = new GuardedPage;
    backstage->addPage(1155, guarded)->setCaption(QStringLiteral("Recent"));
    bar->showBackstage();
    // The guarded page was added without the default mark, so opening still lands on 57607.
    ASSERT_EQ(backstage->currentPage(), 57607);

    guarded->accept = false;
    backstage->findEntry(1155)->action()->trigger();
    EXPECT_EQ(backstage->currentPage(), 57607) << "the refused page is not shown";
    EXPECT_TRUE(backstage->findEntry(57607)->isChecked());
    EXPECT_FALSE(backstage->findEntry(1155)->isChecked());

    guarded->accept = true;
    backstage->findEntry(1155)->action()->trigger();
    EXPECT_EQ(backstage->currentPage(), 1155);
    backstage->findEntry(1050)->action()->trigger();
    // The count of exactly 1 also shows that the earlier refusal did not deactivate the guarded
    // page, since it was never shown.
    EXPECT_EQ(guarded->deactivations, 1) << "left for another page";
    backstage->findEntry(1155)->action()->trigger();
    backstage->close();
    EXPECT_EQ(guarded->deactivations, 2) << "the backstage closed over it";
    // The three calls are the refused attempt, the first accepted one and the return from page
    // 1050.
    EXPECT_EQ(guarded->activations, 3);
}
