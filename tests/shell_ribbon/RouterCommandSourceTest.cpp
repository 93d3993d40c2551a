/*
 * Checks the link between a command router and a ribbon bar, in both directions. States flow from
 * the command maps through the router's update pass to the controls, and clicks flow from a
 * control through the router to a handler. Changes need router.invalidate() and then a turn of the
 * event loop before they show on the ribbon. The fixture wires both ends together, and each test
 * adds its own commands and controls.
 */
#include "foundation/commands/CommandRouter.h"
#include "shell/ribbon/ui/RouterCommandSource.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using Ribbon::ButtonStyle;
using Ribbon::ControlType;

namespace {

// Member order matters: source refers to router and bar, so it is declared last, built after them
// and destroyed before them.
struct RouterFixture : ::testing::Test
{
    RouterFixture()
    {
        // The lambda hands out pointers to the fixture's own maps, so commands that a test adds
        // later are found without setting the chain again.
        router.setChain([this] { return QList<const CommandMap *>{&frame, &view}; });
        group = bar.addTab(2341, QStringLiteral("Home"))->addGroup(2352, QStringLiteral("Project"));
    }

    // Lets the event loop wait once, which is when the router runs its update pass.
    static void idle()
    {
        // The 20 ms timer ends the loop, which leaves it time to run out of events and wait before
        // quitting.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }

    RibbonControl *add(int id) { return group->addControl(id, ControlType::Button, ButtonStyle::Automatic); }

    CommandRouter router;
    CommandMap frame, view;
    RibbonBar bar;
    RibbonGroup *group;
    RouterCommandSource source{router, bar};
};

} // namespace

TEST_F(RouterFixture, IdlePassGivesTheRibbonTheRoutersStates)
{
    // The update handlers capture these two by reference, so changing them later alters what the
    // next pass reports.
    bool viewAllows = false;
    bool gridShown = true;
    frame.add(1177, [] {});
    frame.add(1178, [] {}, [](CommandState &s) { s.enabled = false; });
    view.add(1179, [] {}, [&](CommandState &s) { s.enabled = viewAllows; });
    view.add(1450, [] {}, [&](CommandState &s) { s.checked = gridShown; });
    struct Case
    {
        int id;
        bool enabled;
        bool checked;
        const char *why;
    };
    const std::vector<Case> cases{
        {1177, true, false, "run handler without an update handler"},
        {1178, false, false, "the frame's update handler disables it"},
        {1179, false, false, "the view's update handler disables it"},
        {1450, true, true, "checked by its update handler"},
        {57607, false, false, "no target handles it"},
    };
    // Only 1450 expects a check mark, so it is the only control made checkable.
    for (const Case &c : cases)
        add(c.id)->setCheckable(c.checked);

    router.invalidate();
    idle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        RibbonControl *control = bar.findControl(2341, 2352, c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->isEnabled(), c.enabled);
        EXPECT_EQ(control->isChecked(), c.checked);
    }

    // A later change reaches the ribbon at the next idle moment, not before.
    viewAllows = true;
    gridShown = false;
    router.invalidate();
    // Invalidating alone must not touch the control; 1179 stays disabled until the loop has run.
    EXPECT_FALSE(bar.findControl(2341, 2352, 1179)->isEnabled());
    idle();
    EXPECT_TRUE(bar.findControl(2341, 2352, 1179)->isEnabled());
    EXPECT_FALSE(bar.findControl(2341, 2352, 1450)->isChecked()) << "the check mark goes away again";
}

TEST_F(RouterFixture, ManualUpdateControlsKeepWhatTheHostSet)
{
    // Ribbon states switch some controls by hand; the router must not undo that.
    RibbonControl *manual = add(1070);
    // Both controls start enabled and neither has a target. The flag is the only difference, so it
    // alone explains why 1070 stays enabled and 1072 does not.
    manual->setFlags(Ribbon::ManualUpdate);
    manual->setEnabled(true);
    RibbonControl *routed = add(1072);
    routed->setEnabled(true);

    router.invalidate();
    idle();
    EXPECT_TRUE(manual->isEnabled());
    EXPECT_FALSE(routed->isEnabled()) << "no target handles 1072";
}

TEST_F(RouterFixture, ClicksRunThroughTheRouterAndTheStateFollows)
{
    std::vector<int> ran;
    bool snap = false;
    bool snapLocked = false;
    // With snapLocked set, the handler still records its run but leaves snap as it was, which
    // makes the command's state differ from the button's own toggle.
    view.add(1320, [&] {
        ran.push_back(1320);
        if (!snapLocked)
            snap = !snap;
    }, [&](CommandState &s) { s.checked = snap; });
    frame.add(1086, [&] { ran.push_back(1086); }, [](CommandState &s) { s.enabled = false; });
    RibbonControl *toggle = add(1320);
    toggle->setCheckable(true);
    RibbonControl *refused = add(1086);
    router.invalidate();
    idle();

    toggle->action()->trigger();
    EXPECT_EQ(ran, std::vector<int>{1320});
    idle();
    EXPECT_TRUE(toggle->isChecked());

    // The button toggles itself when clicked; the router's state wins at the next pass.
    snapLocked = true;
    // The first click set snap to true. This one unchecks the button, but snap stays true because
    // of the lock, so the next pass checks it again.
    toggle->action()->trigger();
    EXPECT_FALSE(toggle->isChecked());
    idle();
    EXPECT_TRUE(toggle->isChecked()) << "the command left the switch on";

    // A control enabled by hand still cannot run a command the router refuses.
    refused->setEnabled(true);
    // The list still holds just the two runs of 1320, so the handler of 1086 was not called.
    refused->action()->trigger();
    EXPECT_EQ(ran, (std::vector<int>{1320, 1320}));
}

TEST(RouterCommandSource, LeavesTheBarWithoutSourceWhenDestroyedFirst)
{
    CommandRouter router;
    CommandMap frame;
    int runs = 0;
    frame.add(1177, [&] { ++runs; });
    router.setChain([&] { return QList<const CommandMap *>{&frame}; });
    RibbonBar bar;
    {
        // The inner block ends the source's life while the bar and the router live on.
        RouterCommandSource source(router, bar);
        bar.runCommand(1177);
        EXPECT_EQ(runs, 1);
    }
    // Both calls must do nothing, so runs stays at 1.
    bar.runCommand(1177);
    bar.updateCommandStates();
    EXPECT_EQ(runs, 1) << "the bar no longer reaches a destroyed source";
}
