// Quarter turns shared by the rotate commands and the property dialog: the frame
// about its centre, the image's fit mode and its alignment byte.

#include "document/CGImg.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/FrameRotation.h"

#include <gtest/gtest.h>

// An odd quarter turn exchanges width and height about the centre. For 100 x 40 at the origin the
// centre is (50, 20), so the new 40 x 100 frame runs from 50 - 20 = 30 to 70 across and from 20 -
// 50 = -30 to 70 down. In the odd case, 31 x 10 at (10, 10), the corner moves by 21 / 2 = 10 right
// and 10 up, giving (20, 0); rounding down would give -1 for the top.
TEST(FrameRotation, AnOddQuarterTurnSwapsTheFrameAboutItsCentre)
{
    struct Case {
        const char *name;
        RECT frame;
        int angle;
        RECT expected;
    };
    const Case cases[] = {
        {"100 x 40 at the corner, 90", {0, 0, 100, 40}, 90, {30, -30, 70, 70}},
        {"270 turns the same way", {0, 0, 100, 40}, 270, {30, -30, 70, 70}},
        {"180 keeps the frame", {0, 0, 100, 40}, 180, {0, 0, 100, 40}},
        {"an odd width halves towards zero", {10, 10, 41, 20}, 90, {20, 0, 30, 31}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Colour, 0, ObjectType::Rectangle, c.frame, LineSettings{},
                                               FillSettings{});
        const RECT got = GetRotatedFrameRect(*obj, c.angle, true);
        EXPECT_EQ(got, c.expected);
        const CGBase &e = *obj->element();
        EXPECT_EQ((RECT{e.x, e.y, e.x + e.width, e.y + e.height}), c.expected) << "the element took it";
        // The new edges are already in order, so taking them must not toggle a flip.
        EXPECT_EQ(e.flipX, 0);
    }
}

// The low digit is horizontal (0 left, 1 centre, 2 right) and the high digit vertical (0 top, 1
// middle, 2 bottom). The expected quarter turn makes the old horizontal digit the new vertical
// one, and 2 minus the old vertical digit the new horizontal one: 0x02 becomes 0x22. Digits
// outside 0 to 2, as in 0x34, pass unchanged.
TEST(FrameRotation, ImageAlignmentTurnsWithThePicture)
{
    struct Case {
        const char *name;
        int alignment;
        int quarter;
        int expected;
    };
    const Case cases[] = {
        {"no turn", 0x21, 0, 0x21},
        {"left/top, quarter: top/right", 0x00, 1, 0x02},
        {"right/top, quarter: right/bottom", 0x02, 1, 0x22},
        {"right/bottom, quarter: bottom/left", 0x22, 1, 0x20},
        {"left/bottom, quarter: left/top", 0x20, 1, 0x00},
        {"centre/middle stays", 0x11, 3, 0x11},
        {"half a turn: left/top to right/bottom", 0x00, 2, 0x22},
        {"three quarters: left/top to bottom/left", 0x00, 3, 0x20},
        {"portrait alignment survives", 0x34, 1, 0x34},
        {"portrait alignment, half a turn", 0x34, 2, 0x34},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageAlignmentTurn::turned(c.alignment, c.quarter), c.expected);
    }
    // Four quarter turns come back to the start.
    for (int a : {0x00, 0x01, 0x02, 0x10, 0x12, 0x20, 0x21, 0x22}) {
        int turned = a;
        for (int i = 0; i < 4; ++i)
            turned = ImageAlignmentTurn::turned(turned, 1);
        EXPECT_EQ(turned, a) << a;
    }
}

// Methods 0 and 1 change places at 90 and 270 degrees and stay at 180; 2 and 3 do not depend on
// the direction.
TEST(FrameRotation, AQuarterTurnSwapsFittingToWidthAndHeight)
{
    struct Case {
        int method;
        int angle;
        int expected;
    };
    for (const Case &c : {Case{0, 90, 1}, Case{1, 270, 0}, Case{0, 180, 0}, Case{2, 90, 2}, Case{3, 90, 3}}) {
        SCOPED_TRACE(std::to_string(c.method) + " by " + std::to_string(c.angle));
        OwnedPtr<CWObj> obj = CreateCardObject(0, Panel::Colour, 0, ObjectType::Image, RECT{0, 0, 100, 50},
                                               LineSettings{}, FillSettings{});
        auto &img = static_cast<CGImg &>(*obj->element());
        img.zoomMethod = std::uint8_t(c.method);
        SwapFitModeForRotation(img, c.method, c.angle);
        img.ProcessImage();
        // Read after ProcessImage, so the exchanged mode must also survive the processing.
        EXPECT_EQ(img.zoomMethod, c.expected);
    }
}
