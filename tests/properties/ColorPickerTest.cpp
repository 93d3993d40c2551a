/*
 * Drives the colour popup with synthetic mouse and key events and checks the three things a caller
 * reads back: the dialog result, the colour and the has-colour flag. A picker gets its colour, its
 * flag and, in the fixture, its position first, then prepare(), then show(), because prepare()
 * marks the current cell from those values. Cells are found through the picker's own accessors and
 * hit at their centres. The colour dialog behind "More Colors" is replaced by a service object
 * that gives a scripted or timed answer.
 */
#include "PropertyFixture.h"

#include "properties/ColorTables.h"
#include "properties/ObjPropIds.h"
#include "properties/ui/CDlgGalleryColor.h"
#include "properties/ui/CXTPColorButton.h"
#include "properties/ui/CXTPMenuButton.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace ObjPropIds;

class ColorPicker : public ::testing::Test
{
protected:
    // The ASSERT at the end leaves this helper alone, not the test that called it, so a popup that
    // fails to appear is reported here and the test body still runs on.
    void open(COLORREF color, bool hasColor)
    {
        picker.color = color;
        picker.hasColor = hasColor;
        picker.position = QPoint(50, 50);
        picker.prepare();
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    }
    // A missing widget gives a point far outside the popup, so the release hits no cell and the
    // test fails on its expectations instead of crashing on a null pointer.
    static QPoint centreOf(const QWidget *w) { return w ? w->geometry().center() : QPoint(-1000, -1000); }
    void releaseAt(const QPoint &pos)
    {
        // The move comes before the release, as with a real mouse, so the picker has seen the
        // pointer over the cell before the button comes up.
        QTest::mouseMove(&picker, pos);
        QTest::mouseRelease(&picker, Qt::LeftButton, {}, pos);
    }

    CDlgGalleryColor picker{nullptr};
};

// Starts without a colour, so the flag can turn true through the pick alone. The 40 % lighter
// shade of RGB(79, 129, 189) is RGB(149, 179, 215).
TEST_F(ColorPicker, CellReturnsItsColourWithTheFlag)
{
    open(RGB(1, 1, 1), false);
    // Accent 1 (fifth column), row 3: 40 % lighter.
    releaseAt(centreOf(picker.themeCell(4, 3)));
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.color, ColorTables::shade(RGB(79, 129, 189), 40));
    EXPECT_TRUE(picker.hasColor);
    EXPECT_EQ(picker.themeCell(4, 3)->toolTip(), QStringLiteral("Blue, Accent 1, Lighter 40%"));
    EXPECT_EQ(picker.themeCell(4, 3)->objectName(), QStringLiteral("393"));
}

TEST_F(ColorPicker, StandardCellsUseThePickersLightGreen)
{
    open(0, true);
    releaseAt(centreOf(picker.standardCell(4)));
    EXPECT_EQ(picker.color, RGB(130, 208, 80));
}

// "No Color" counts as an answer, hence Accepted, but it clears the flag alone: a caller must read
// hasColor before trusting color, which still holds the old value.
TEST_F(ColorPicker, NoColorKeepsTheColour)
{
    open(RGB(9, 8, 7), true);
    releaseAt(centreOf(picker.menuButton(ID_NO_COLOR)));
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_FALSE(picker.hasColor);
    EXPECT_EQ(picker.color, RGB(9, 8, 7));
}

TEST_F(ColorPicker, MoreColorsTakesTheDialogsColourOrCancels)
{
    {
        ScriptedColorDialog dialog(RGB(10, 20, 30));
        open(RGB(9, 8, 7), false);
        releaseAt(centreOf(picker.menuButton(ID_MORE_COLORS)));
        EXPECT_EQ(dialog.opened, 1);
        EXPECT_EQ(dialog.startedAt, RGB(9, 8, 7));
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.color, RGB(10, 20, 30));
        EXPECT_TRUE(picker.hasColor);
    }
    // A fresh picker is needed for the cancel case, as the first one has already finished with
    // Accepted.
    CDlgGalleryColor second(nullptr);
    ScriptedColorDialog cancelled(std::nullopt);
    second.color = RGB(9, 8, 7);
    second.hasColor = false;
    second.prepare();
    second.show();
    const QPoint more = second.menuButton(ID_MORE_COLORS)->geometry().center();
    QTest::mouseRelease(&second, Qt::LeftButton, {}, more);
    // QDialog::Rejected is 0, which is also the result before any answer, so this count is what
    // shows that the release reached the button.
    EXPECT_EQ(cancelled.opened, 1);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(second.color, RGB(9, 8, 7));
    EXPECT_FALSE(second.hasColor);
}

TEST_F(ColorPicker, PressOutsideGivesNothing)
{
    open(RGB(9, 8, 7), true);
    // The point lies 20 pixels beyond the lower right corner. Here the press itself closes the
    // popup, while choices inside it are made on release.
    QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(picker.width() + 20, picker.height() + 20));
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_EQ(picker.color, RGB(9, 8, 7));
    EXPECT_TRUE(picker.hasColor);
}

TEST_F(ColorPicker, ReleaseOverNoCellDoesNothing)
{
    open(RGB(9, 8, 7), true);
    // The "Theme Colors" caption and the thin border hold no cell.
    for (const QPoint pos : {QPoint(60, 8), QPoint(0, 40)}) {
        releaseAt(pos);
        // Visibility has to be checked as well, since a cancelled dialog and an unfinished one
        // both have the result 0.
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(picker.result(), 0);
    }
}

TEST_F(ColorPicker, HoverHighlightsOnlyTheCellUnderTheMouse)
{
    open(0, true);
    QTest::mouseMove(&picker, centreOf(picker.themeCell(1, 2)));
    int pushed = 0;
    for (CXTPColorButton *cell : picker.findChildren<CXTPColorButton *>())
        pushed += cell->isPushed() ? 1 : 0;
    EXPECT_EQ(pushed, 1);
    EXPECT_TRUE(picker.themeCell(1, 2)->isPushed());
}

TEST_F(ColorPicker, CurrentColourIsMarkedOrNoColorIsChecked)
{
    struct Case {
        const char *name;
        COLORREF color;
        bool hasColor;
        std::function<CXTPColorButton *(const CDlgGalleryColor &)> current; // null: none
    } cases[] = {
        {"a standard colour", RGB(0, 112, 192), true, [](const CDlgGalleryColor &p) { return p.standardCell(7); }},
        {"a theme base colour", RGB(192, 80, 77), true, [](const CDlgGalleryColor &p) { return p.themeCell(5, 0); }},
        {"no colour: nothing marked", RGB(0, 112, 192), false, {}},
        {"a colour of no cell", RGB(1, 2, 3), true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CDlgGalleryColor p(nullptr);
        p.color = c.color;
        p.hasColor = c.hasColor;
        // Marking happens in prepare(), so these pickers are examined without being shown.
        p.prepare();
        QList<CXTPColorButton *> current;
        for (CXTPColorButton *cell : p.findChildren<CXTPColorButton *>()) {
            if (cell->isCurrent())
                current << cell;
        }
        EXPECT_EQ(current, c.current ? QList<CXTPColorButton *>{c.current(p)} : QList<CXTPColorButton *>{});
        EXPECT_EQ(p.menuButton(ID_NO_COLOR)->GetChecked(), !c.hasColor);
        // Ten theme columns of six rows make 60 cells, and the standard row adds 10.
        EXPECT_EQ(p.findChildren<CXTPColorButton *>().size(), 70);
    }
}

} // namespace

namespace {

TEST(ColorPickerKeys, EscapeAndSystemKeysCancel)
{
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Alt}) {
        CDlgGalleryColor picker(nullptr);
        picker.color = RGB(5, 5, 5);
        picker.hasColor = true;
        picker.prepare();
        picker.show();
        QTest::keyClick(&picker, key, key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_EQ(picker.result(), QDialog::Rejected) << key;
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(picker.color, RGB(5, 5, 5));
    }
}

} // namespace

namespace {

// A colour service that shows a real modal window (closed by a timer) in front of the
// popup, as the system colour dialog does: the popup must survive it and take its answer.
class ModalColorDialog : public ColorDialogService
{
public:
    ModalColorDialog() { ColorDialogs::install(this); }
    // Uninstalling matters because the service lives on the test's stack; a pointer left behind
    // would outlive it.
    ~ModalColorDialog() override { ColorDialogs::install(nullptr); }
    std::optional<COLORREF> chooseColor(QWidget *parent, COLORREF) override
    {
        QDialog dialog(parent);
        // exec() blocks in its own event loop, so the closing timer must be started first; it
        // fires inside that loop after 50 ms.
        QTimer::singleShot(50, &dialog, &QDialog::accept);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return RGB(40, 50, 60);
    }
};

TEST(ColorPickerMoreColors, PopupOutlivesTheModalColourDialog)
{
    ModalColorDialog colours;
    QWidget owner;
    owner.show();
    CDlgGalleryColor picker(nullptr, &owner);
    picker.color = RGB(1, 1, 1);
    picker.hasColor = false;
    picker.prepare();
    const QPoint more = picker.menuButton(ID_MORE_COLORS)->geometry().center();
    // Queued before exec() and run by its event loop, once the popup is up. Capturing by reference
    // works because exec() returns before the locals go away.
    QTimer::singleShot(0, &picker, [&] { QTest::mouseRelease(&picker, Qt::LeftButton, {}, more); });
    EXPECT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_EQ(picker.color, RGB(40, 50, 60));
    EXPECT_TRUE(picker.hasColor);
}

} // namespace
