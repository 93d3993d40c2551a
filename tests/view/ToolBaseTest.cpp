// The mouse tools' base: the gesture's button and modifier state, mouse capture, the
// rulers' markers and cursor pane, scroll correction and snapping, and nothing at all
// before a view exists.

#include "ViewFakes.h"

#include "view/CToolBase.h"
#include "view/ToolViewHost.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the view behind the mouse tools. The public fields are the test's inputs (Alt key,
// pointer, card origin, scroll), read back at the moment a tool asks; the counters and the menu
// list record what the tool did in return.
class FakeToolView : public ToolViewHost
{
public:
    void captureMouse() override { ++captures; }
    void releaseMouse() override { ++releases; }
    bool altKeyDown() const override { return alt; }
    POINT cursorClientPosition() const override { return cursor; }
    POINT cardOrigin() const override { return origin; }
    POINT scrollPositionInDesign() const override { return scroll; }
    QSize cardSize() const override { return {1012, 636}; }
    FrameServices *frameServices() const override { return frame; }
    void showObjectContextMenu(POINT design) override { menus.push_back(design); }

    int captures = 0;
    int releases = 0;
    bool alt = false;
    POINT cursor{0, 0};
    POINT origin{0, 0};
    POINT scroll{0, 0};
    FrameServices *frame = nullptr;
    std::vector<POINT> menus;
};

class ToolBaseTest : public ViewTestBase
{
protected:
    // The base constructor has already reset ViewGlobals when this body runs, so the view is
    // hooked in here and not earlier. The frame is reached through the view, as tools ask it for
    // frameServices().
    ToolBaseTest()
    {
        view.frame = &frame;
        ViewGlobals::instance().ToolView = &view;
    }
    FakeToolView view;
    FakeFrameServices frame;
};

} // namespace

TEST_F(ToolBaseTest, ButtonsCaptureAndKeepTheModifiers)
{
    CToolBase &tool = ViewGlobals::instance().SelectTool();
    struct Case {
        const char *name;
        unsigned flags;
        bool alt;
        int keyState;
    };
    const Case cases[] = {
        {"plain", MouseFlags::LeftButton, false, 0},
        {"shift", MouseFlags::LeftButton | MouseFlags::Shift, false, ToolKeys::Shift},
        {"ctrl", MouseFlags::LeftButton | MouseFlags::Control, false, ToolKeys::Control},
        {"ctrl and shift", MouseFlags::LeftButton | MouseFlags::Control | MouseFlags::Shift, false,
         ToolKeys::Control | ToolKeys::Shift},
        {"alt from the keyboard", MouseFlags::LeftButton, true, ToolKeys::Alt},
    };
    // One tool runs through the whole table, so the release at the end of a round must clear the
    // button and key state or the next case would start with leftover modifiers.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.alt = c.alt;
        // The counters run on across the cases, so the press is measured against the count taken
        // just before it.
        const int captures = view.captures;
        tool.OnLButtonDown(c.flags, POINT{1, 2});
        EXPECT_EQ(view.captures, captures + 1);
        EXPECT_TRUE(tool.buttonDown());
        // Shift and Control arrive in the mouse flags, but Alt has no flag here: the last case
        // passes the plain left button and the bit comes from altKeyDown().
        EXPECT_EQ(tool.keyState(), c.keyState);
        EXPECT_EQ(tool.lastFlags(), c.flags);
        tool.OnLButtonUp(0, POINT{1, 2});
        EXPECT_FALSE(tool.buttonDown());
        // In the Alt case view.alt is still true at this point, so the release clears the state
        // without asking the keyboard again.
        EXPECT_EQ(tool.keyState(), 0);
        EXPECT_EQ(view.releases, view.captures);
    }
}

TEST_F(ToolBaseTest, KeysCountRepeatsAndEscapeStopsTheGesture)
{
    CToolBase &tool = ViewGlobals::instance().DrawTool();
    tool.OnLButtonDown(MouseFlags::LeftButton, POINT{0, 0});
    tool.OnKeyDown(ToolKeyCodes::Shift, 1, 0);
    // A second press of the same key raises the count to 2; the different key after it starts
    // again at 1, while the Shift bit stays set beside Control.
    tool.OnKeyDown(ToolKeyCodes::Shift, 1, 0);
    EXPECT_EQ(tool.repeatCount(), 2);
    tool.OnKeyDown(ToolKeyCodes::Control, 1, 0);
    EXPECT_EQ(tool.repeatCount(), 1);
    EXPECT_EQ(tool.lastKey(), ToolKeyCodes::Control);
    EXPECT_EQ(tool.keyState(), ToolKeys::Shift | ToolKeys::Control);
    // Releasing Shift removes its own bit and sets the last key to 0, although Control is still
    // held and the drag goes on.
    tool.OnKeyUp(ToolKeyCodes::Shift, 1, 0);
    EXPECT_EQ(tool.keyState(), ToolKeys::Control);
    EXPECT_EQ(tool.lastKey(), 0);
    EXPECT_TRUE(tool.buttonDown());
    tool.OnKeyUp(ToolKeyCodes::Escape, 1, 0);
    EXPECT_FALSE(tool.buttonDown()) << "Escape released stops a drag";
}

TEST_F(ToolBaseTest, MouseMoveMarksTheRulersAndTheCursorPane)
{
    // The markers are measured from the card's origin: 250 - 40 = 210 and 130 - 30 = 100. The
    // point handed to OnMouseMove is (0, 0), so these values can come only from the view's cursor
    // position.
    view.cursor = POINT{250, 130};
    view.origin = POINT{40, 30};
    ViewGlobals::instance().SelectTool().OnMouseMove(0, POINT{0, 0});
    ASSERT_EQ(frame.markers.size(), 1u);
    EXPECT_EQ(frame.markers[0].x, 210);
    EXPECT_EQ(frame.markers[0].y, 100);
    ASSERT_EQ(frame.cursorPane.size(), 1u);
    EXPECT_EQ(frame.cursorPane[0].x, 250) << "the pane gets the client point";
}

TEST_F(ToolBaseTest, ScrollCorrectionAndSnapping)
{
    // Scroll is subtracted: 150 - 100 = 50 and 50 - 40 = 10. The function is static, so it finds
    // this scroll through the ToolView pointer the fixture set.
    view.scroll = POINT{100, 40};
    const POINT corrected = CToolBase::ScrollToDesign(POINT{150, 50});
    EXPECT_EQ(corrected.x, 50);
    EXPECT_EQ(corrected.y, 10);
    POINT p = CToolBase::SnapPoint(POINT{9, 15});
    EXPECT_EQ(p.x, 9) << "snapping is off";
    // With the switch on, x goes from 1010 to 1011, one less than the fake card's width of 1012,
    // and y from 15 to 16.
    ViewGlobals::instance().SnapToGrid = true;
    p = CToolBase::SnapPoint(POINT{1010, 15});
    EXPECT_EQ(p.x, 1011);
    EXPECT_EQ(p.y, 16);
}

TEST_F(ToolBaseTest, TheContextMenuOpensOnTheToolsButton)
{
    // The select tool opens its menu on the press, the draw tool on the release. After both
    // presses there is therefore one menu, and the second one carries the release point.
    ViewGlobals::instance().SelectTool().OnRButtonDown(MouseFlags::RightButton, POINT{5, 6});
    ViewGlobals::instance().DrawTool().OnRButtonDown(MouseFlags::RightButton, POINT{7, 8});
    ASSERT_EQ(view.menus.size(), 1u) << "the draw tool opens it on button up";
    ViewGlobals::instance().DrawTool().OnRButtonUp(0, POINT{7, 8});
    ASSERT_EQ(view.menus.size(), 2u);
    EXPECT_EQ(view.menus[1].x, 7);
}

TEST_F(ToolBaseTest, WithoutAViewTheButtonsDoNothing)
{
    // The fake view still exists but the tools can no longer reach it, so its untouched counters
    // show that the calls stopped early. The markers stay empty too, since the frame is reached
    // through the view.
    ViewGlobals::instance().ToolView = nullptr;
    CToolBase &tool = ViewGlobals::instance().SelectTool();
    tool.OnLButtonDown(MouseFlags::LeftButton, POINT{0, 0});
    tool.OnRButtonDown(MouseFlags::RightButton, POINT{0, 0});
    EXPECT_FALSE(tool.buttonDown());
    EXPECT_EQ(view.captures, 0);
    EXPECT_TRUE(view.menus.empty());
    tool.OnMouseMove(0, POINT{0, 0});
    EXPECT_TRUE(frame.markers.empty());
}
