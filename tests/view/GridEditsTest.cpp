// The property pane's edits written by the view: the typed text read, limited and
// applied to every selected object in one step; unreadable values change nothing.

#include "EditFixture.h"

#include "view/GridEdits.h"

namespace {

class GridEditsTest : public EditFixture
{
protected:
    bool edit(int item, const QString &text) { return GridEdits::OnGridNotify(model(), GridEdits::ValueChanged, item, text); }
};

TEST_F(GridEditsTest, TypedRotationsAndLaserAnglesAreBroughtIntoRange)
{
    const std::pair<int, int> rotations[] = {{100, 90}, {-90, 270}, {359, 270}, {720, 0}, {45, 0}};
    for (const auto &[typed, stored] : rotations)
        EXPECT_EQ(GridEdits::quarterRotation(typed), stored) << typed;
    const std::pair<int, int> angles[] = {{10, 20}, {-5, -20}, {50, 35}, {0, 0}, {-40, -35}, {25, 25}};
    for (const auto &[typed, stored] : angles)
        EXPECT_EQ(GridEdits::laserAngle(typed), stored) << typed;

    CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 400, 340});
    select({rect});
    ASSERT_TRUE(edit(1370, QStringLiteral("100")));
    EXPECT_EQ(el(rect).rotation, 90);
    EXPECT_EQ((std::array<int, 4>{el(rect).x, el(rect).y, el(rect).width, el(rect).height}),
              (std::array<int, 4>{330, 270, 40, 100}));
    ASSERT_TRUE(edit(1370, QStringLiteral("-90")));
    EXPECT_EQ(el(rect).rotation, 270);
    EXPECT_EQ(el(rect).width, 40) << "90 to 270 is a half turn: no swap";
    ASSERT_TRUE(edit(1363, QStringLiteral("10")));
    EXPECT_EQ(el(rect).laserAngle, 20);
}

TEST_F(GridEditsTest, MalformedValuesAndUnknownItemsLoseNothing)
{
    CWObj *rect = add(ObjectType::Rectangle, RECT{300, 300, 400, 340});
    CWObj *line = add(ObjectType::Line, RECT{0, 0, 100, 0});
    select({rect, line});
    const QByteArray before = fingerprint();
    for (const auto &[item, text] : {std::pair{1354, "12; 300; 4"}, std::pair{1357, "red"}, std::pair{1357, "1;2"},
                                     std::pair{9999, "5"}, std::pair{1353, "x"}}) {
        SCOPED_TRACE(std::to_string(item) + " " + text);
        EXPECT_FALSE(edit(item, QString::fromLatin1(text)));
        EXPECT_EQ(fingerprint(), before);
        EXPECT_TRUE(undo().undoList().empty());
    }
    // Numbers that do not read take the item's own default.
    ASSERT_TRUE(edit(1361, QStringLiteral("thick")));
    EXPECT_EQ(el(rect).lineWidth, 1);
    ASSERT_TRUE(edit(1367, QStringLiteral("abc")));
    EXPECT_EQ(el(line).x, 0);
    ASSERT_TRUE(edit(1354, QStringLiteral("1; 2; 3")));
    EXPECT_EQ(el(rect).fillColor, COLORREF(0x030201));
    EXPECT_TRUE(edit(1372, QStringLiteral("-5")));
    EXPECT_EQ(el(rect).width, 1) << "at least one dot";

    DesignSelection::ClearSelection(design());
    EXPECT_FALSE(edit(1367, QStringLiteral("5"))) << "nothing selected";
}

} // namespace
