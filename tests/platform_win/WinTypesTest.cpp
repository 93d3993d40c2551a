/*
 * Checks Windows-style integer scaling, rectangle geometry and colour packing against fixed
 * answers. The scaling cases run from one table, while the rectangle and colour checks stand
 * alone, and no state passes between the tests.
 */
#include "platform/win/WinTypes.h"

#include <gtest/gtest.h>

TEST(MulDiv, RoundsLikeWindows)
{
    struct Case {
        const char *name;
        int number, numerator, denominator, expected;
    };
    // Halves round away from zero: -5 * 1 / 2 is -2.5 and gives -3. The product needs 64 bits,
    // since 2000000000 * 3 is 6000000000 before the division by 4. Refused input answers -1, which
    // can also be a real result.
    const Case cases[] = {
        {"exact", 10, 3, 5, 6},
        {"half rounds up", 5, 1, 2, 3},
        {"below half rounds down", 4, 1, 3, 1},
        {"negative half rounds away from zero", -5, 1, 2, -3},
        {"negative denominator half", 5, 1, -2, -3},
        {"both negative", -5, -1, 2, 3},
        {"negative below half", -4, 1, 3, -1},
        {"points to dots", 12, 300, 72, 50},
        {"64-bit intermediate", 2000000000, 3, 4, 1500000000},
        {"zero denominator", 7, 1, 0, -1},
        {"overflow", 2147483647, 2, 1, -1},
        {"negative limit is refused", -2147483647 - 1, 1, 1, -1},
        {"largest positive", 2147483647, 1, 1, 2147483647},
        {"zero", 0, -5, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected);
    }
}

TEST(Rect, RightAndBottomAreExclusive)
{
    const RECT r{10, 20, 30, 40};
    EXPECT_EQ(r.width(), 20);
    EXPECT_EQ(r.height(), 20);
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_FALSE(r.contains({30, 25}));
    EXPECT_FALSE(r.contains({15, 40}));
    EXPECT_TRUE((RECT{5, 5, 5, 9}).isEmpty());
}

TEST(Rect, UnionIgnoresEmptyAndIntersectClearsDisjoint)
{
    const RECT a{0, 0, 10, 10};
    const RECT empty{50, 50, 50, 60};
    // Plain minimum and maximum would stretch the result to 50, 60, so the empty operand has to be
    // left out.
    EXPECT_EQ(unionRect(a, empty), a);
    EXPECT_EQ(unionRect(empty, empty), RECT{});
    EXPECT_EQ(unionRect(a, RECT{5, -5, 20, 3}), (RECT{0, -5, 20, 10}));
    EXPECT_EQ(intersectRect(a, RECT{5, 5, 20, 20}), (RECT{5, 5, 10, 10}));
    EXPECT_EQ(intersectRect(a, RECT{10, 0, 20, 10}), RECT{});
}

TEST(Colorref, RedIsTheLowByte)
{
    const COLORREF c = RGB(0x12, 0x34, 0x56);
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
}
