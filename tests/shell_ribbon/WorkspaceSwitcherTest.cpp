/*
 * Drives the workspace switcher against a recording host, so that each switch can be compared as
 * an ordered list of view and pane calls. The switcher starts in workspace 2; setWorkspace(false)
 * leads to 1 and setWorkspace(true) back to 2. The host's set of closed panes feeds back into the
 * switcher, which decides from it whether a pane still has to be closed.
 */
#include "shell/ribbon/WorkspaceSwitcher.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <set>

namespace {

// Records what the switch asks of the window; panes start as the program starts them:
// properties shown, "Preview / Fields" closed.
class FakeHost : public WorkspaceHost
{
public:
    void showView(int kind) override { calls << QStringLiteral("view %1").arg(kind); }
    bool isPaneClosed(int paneId) const override { return closed.count(paneId) != 0; }
    void closePane(int paneId) override
    {
        closed.insert(paneId);
        calls << QStringLiteral("close %1").arg(paneId);
    }
    void showPane(int paneId) override
    {
        closed.erase(paneId);
        calls << QStringLiteral("show %1").arg(paneId);
    }
    // Pane 300 starts closed and 1280 open, which is the layout that belongs to workspace 2.
    std::set<int> closed{300};
    QStringList calls;
};

} // namespace

TEST(WorkspaceSwitcher, SwitchesViewsAndPanesBothWays)
{
    FakeHost host;
    WorkspaceSwitcher switcher(host);
    EXPECT_EQ(switcher.workspace(), 2);

    EXPECT_EQ(switcher.setWorkspace(false), 1);
    EXPECT_EQ(switcher.workspace(), 1);
    // The list comparison fixes the order too: view first, then the pane to close, then the pane
    // to show.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("view 1"), QStringLiteral("close 1280"), QStringLiteral("show 300")}));

    host.calls.clear();
    switcher.setWorkspace(true);
    EXPECT_EQ(switcher.workspace(), 2);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("view 2"), QStringLiteral("close 300"), QStringLiteral("show 1280")}));
}

TEST(WorkspaceSwitcher, AskingForTheCurrentWorkspaceChangesNothing)
{
    FakeHost host;
    WorkspaceSwitcher switcher(host);
    // The result is 1 even though nothing is switched, so it cannot be used to tell whether a
    // change took place.
    EXPECT_EQ(switcher.setWorkspace(true), 1);
    EXPECT_TRUE(host.calls.isEmpty());
    switcher.setWorkspace(false);
    host.calls.clear();
    EXPECT_EQ(switcher.setWorkspace(false), 1) << "the second switch to the database workspace";
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(switcher.workspace(), 1);
}

TEST(WorkspaceSwitcher, PaneTheOperatorClosedIsNotClosedAgain)
{
    FakeHost host;
    host.closed.insert(1280); // the operator closed the properties pane
    WorkspaceSwitcher switcher(host);
    switcher.setWorkspace(false);
    // Without "close 1280" in the list, the switcher must have asked isPaneClosed first.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("view 1"), QStringLiteral("show 300")}));
}
