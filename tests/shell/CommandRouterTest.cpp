/*
 * Checks how a command number finds its handler along a chain of command maps: frame, then view,
 * then document. The first map with a run handler takes the command, while the state of a command
 * comes from update handlers along the same chain and can stop it from running. Bound controls are
 * refreshed in one pass once the event loop is idle. Further tests cover the command number kept
 * after an exception and handlers for a range of numbers.
 */
#include "foundation/commands/CommandRouter.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Frame, view and document as the router sees them, each with a journal of what ran.
class CommandRouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The chain is a function and not a fixed list, so a change of m_viewActive counts from
        // the next command on. An inactive view leaves a null entry, which the router has to skip.
        m_router.setChain([this] { return QList<const CommandMap *>{&m_frame, m_viewActive ? &m_view : nullptr, &m_document}; });
    }
    // Makes a run handler that writes down who ran. It keeps the bare pointer, so pass string
    // literals or text that outlives the handler.
    CommandMap::Run note(const char *who)
    {
        return [this, who] { m_ran.push_back(who); };
    }
    // Lets the event loop wait once, which is when the update pass runs.
    static void idle()
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }

    CommandRouter m_router;
    CommandMap m_frame, m_view, m_document;
    bool m_viewActive = true;
    std::vector<std::string> m_ran;
};

TEST_F(CommandRouterTest, FirstTargetOfTheChainRunsTheCommand)
{
    // 10 and 20 each have two takers, which shows that the first one in the chain wins and the
    // second is not called as well.
    m_frame.add(10, note("frame"));
    m_view.add(10, note("view"));
    m_view.add(20, note("view"));
    m_document.add(20, note("document"));
    m_document.add(30, note("document"));

    EXPECT_TRUE(m_router.route(10));
    EXPECT_TRUE(m_router.route(20));
    EXPECT_TRUE(m_router.route(30));
    EXPECT_FALSE(m_router.route(40)) << "nobody handles 40";
    // With the view gone, 20 falls through to the document; that is the fourth entry in the list
    // below.
    m_viewActive = false;
    EXPECT_TRUE(m_router.route(20));
    EXPECT_EQ(m_ran, (std::vector<std::string>{"frame", "view", "document", "document"}));
}

TEST_F(CommandRouterTest, UpdateHandlersDecideStateAndWhetherACommandRuns)
{
    bool allowed = false;
    // The handler reads allowed by reference at each call, so the test can switch the command on
    // later without registering it again. It also sets the check mark while disabled: the two
    // states are independent.
    m_view.add(50, note("view"), [&](CommandState &s) {
        s.enabled = allowed;
        s.checked = true;
    });
    // An update handler alone, in front of the target that runs the command.
    m_frame.addUpdate(60, [](CommandState &s) { s.checked = true; });
    m_document.add(60, note("document"));
    m_document.add(70, note("document"));

    // For 60 the check mark comes from the frame and the run handler from the document, so an
    // update handler without a run handler must not end the search for one. For 80 nothing is
    // found and the state is disabled.
    const struct {
        const char *name;
        int id;
        bool enabled, checked;
    } cases[] = {
        {"disabled by its update handler", 50, false, true},
        {"update handler of an earlier target", 60, true, true},
        {"run handler without update handler: enabled", 70, true, false},
        {"no handler: disabled", 80, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandState state = m_router.stateOf(c.id);
        EXPECT_EQ(state.enabled, c.enabled);
        EXPECT_EQ(state.checked, c.checked);
    }
    // route() asks for the state itself and does not rely on a control being greyed out. That is
    // why the list at the end holds a single view entry for two calls.
    EXPECT_FALSE(m_router.route(50)) << "a disabled command does not run";
    allowed = true;
    EXPECT_TRUE(m_router.route(50));
    EXPECT_TRUE(m_router.route(60));
    EXPECT_EQ(m_ran, (std::vector<std::string>{"view", "document"}));
}

TEST_F(CommandRouterTest, BoundControlsFollowInOneIdlePass)
{
    bool enabled = true;
    m_frame.add(90, note("frame"), [&](CommandState &s) { s.enabled = enabled; });
    QAction action;
    QAction toggle;
    // Without this the action would ignore the checked state that the update pass sets.
    toggle.setCheckable(true);
    bool checked = false;
    // The command changes the variable and the update handler reports it. The control is not set
    // by the command directly, so it follows with the next pass.
    m_frame.add(91, [&] { checked = !checked; }, [&](CommandState &s) { s.checked = checked; });
    m_router.bind(90, &action);
    m_router.bind(91, &toggle);
    // Binding alone is not enough; the first pass brings the controls to the state of their
    // commands.
    idle();
    EXPECT_TRUE(action.isEnabled());

    // The count is taken after the first pass, so exactly one more is expected for the three
    // requests that follow.
    const int passes = m_router.updatePassCount();
    enabled = false;
    m_router.invalidate();
    m_router.invalidate();
    m_router.invalidate();
    EXPECT_TRUE(action.isEnabled()) << "nothing changes before the loop is idle";
    idle();
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(m_router.updatePassCount(), passes + 1) << "requests are coalesced";

    // Triggering a control routes its command; the state follows after the command.
    toggle.trigger();
    idle();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(toggle.isChecked());
    // A disabled QAction ignores trigger(), so it is enabled by hand to let the request through to
    // the router, which has to refuse it on its own.
    action.setEnabled(true);
    action.trigger();
    EXPECT_TRUE(m_ran.empty()) << "the frame's update handler disables 90";
}

TEST_F(CommandRouterTest, CommandLeftByAnExceptionIsRemembered)
{
    m_frame.add(1500, [] { throw std::invalid_argument("bad"); });
    m_frame.add(1501, [] {});
    // The exception passes through route() to the caller, and the number of the command stays
    // behind for a report.
    EXPECT_THROW(m_router.route(1500), std::invalid_argument);
    EXPECT_EQ(m_router.takeInterruptedCommand(), 1500);
    // Taking the number also clears it, so one failure cannot be blamed on a later command.
    EXPECT_EQ(m_router.takeInterruptedCommand(), 0);
    // A command that returns normally leaves nothing behind.
    m_router.route(1501);
    EXPECT_EQ(m_router.takeInterruptedCommand(), 0);
}

} // namespace

TEST_F(CommandRouterTest, ARangeHandlerIsToldWhichCommandRan)
{
    std::vector<int> ran;
    // Both ends belong to the range: 40000 and 50000 run, 39999 and 50001 do not. The handler gets
    // the number because one function serves them all.
    m_view.addRange(40000, 50000, [&](int id) { ran.push_back(id); });
    // Lies inside the range of the view, but the frame comes first in the chain. The range must
    // not take the command from it.
    m_frame.add(40002, note("frame"));
    EXPECT_TRUE(m_router.route(40000));
    EXPECT_TRUE(m_router.route(40001));
    EXPECT_TRUE(m_router.route(40000)) << "a command asked for again";
    EXPECT_TRUE(m_router.route(50000));
    EXPECT_TRUE(m_router.route(40002)) << "an earlier target keeps its own command";
    EXPECT_FALSE(m_router.route(50001));
    EXPECT_FALSE(m_router.route(39999));
    EXPECT_EQ(ran, (std::vector<int>{40000, 40001, 40000, 50000}));
    EXPECT_EQ(m_ran, (std::vector<std::string>{"frame"}));
    // 45000 was not registered on its own; a range without an update handler enables each number
    // in it.
    EXPECT_TRUE(m_router.stateOf(45000).enabled);
}
