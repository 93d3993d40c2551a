// The spin edit as a window: arrow keys and the spin step it, focus loss snaps it, and
// the owner hears of changes only when its notification rules say so.

#include "foundation/controls/ui/CSpinEdit.h"
#include "foundation/controls/ui/CSpinWnd.h"

#include "WidgetShot.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with a spin edit and a second field to take the focus. The unique_ptr owns the window,
// and the window owns both edits as its children, so the raw pointers are valid only as long as
// the struct.
struct SpinDialog
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    CSpinEdit *edit = nullptr;
    QLineEdit *other = nullptr;

    SpinDialog()
    {
        window->resize(200, 80);
        // Created before the other field, because Qt's default tab order follows creation; Tab
        // therefore leaves the spin edit for the plain one.
        edit = new CSpinEdit(window.get());
        edit->setGeometry(10, 10, 80, 22);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 40, 80, 22);
        SpinValueModel &m = edit->model();
        m.minimum = 0;
        m.maximum = 100;
        m.step = 5;
        m.unitCode = SpinValueModel::Millimetre;
        window->show();
        // Keyboard focus needs an active window, and the events must be processed before a test
        // sends keys or relies on a focus change.
        window->activateWindow();
        edit->setFocus();
        QApplication::processEvents();
    }
};

} // namespace

TEST(SpinEdit, ArrowKeysStepAndSelectTheNumber)
{
    SpinDialog d;
    d.edit->setText(QStringLiteral("12 mm"));
    QTest::keyClick(d.edit, Qt::Key_Up);
    // A step goes to the next multiple of 5, not 5 further: 12 becomes 15, not 17. The two Down
    // keys then lead over 10 to 5.
    EXPECT_EQ(d.edit->text(), QStringLiteral("15 mm"));
    EXPECT_EQ(d.edit->selectedText(), QStringLiteral("15"));
    QTest::keyClick(d.edit, Qt::Key_Down);
    QTest::keyClick(d.edit, Qt::Key_Down);
    EXPECT_EQ(d.edit->text(), QStringLiteral("5 mm"));
}

TEST(SpinEdit, SpinSitsAtTheRightEdgeAndSteps)
{
    SpinDialog d;
    CSpinWnd *spin = d.edit->spin();
    ASSERT_NE(spin, nullptr);
    // QRect::right() is the last column inside, 10 + 80 - 1 = 89, so the spin starts at 90,
    // directly beside the edit. It is a child of the window because a child of the edit would be
    // clipped there.
    EXPECT_EQ(spin->geometry(), QRect(d.edit->geometry().right() + 1, 10, 11, 22));
    EXPECT_EQ(spin->parentWidget(), d.window.get());

    // The focus is moved away first, so that the later check proves the click on the spin brought
    // it back.
    d.other->setFocus();
    d.edit->setText(QStringLiteral("20 mm"));
    // The spin is 22 pixels high: y 3 is in its upper half and steps up, y 18 below is in the
    // lower half and steps down.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(d.edit->text(), QStringLiteral("25 mm"));
    EXPECT_TRUE(d.edit->hasFocus()) << "the spin gives the edit the focus";
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(5, 18));
    EXPECT_EQ(d.edit->text(), QStringLiteral("20 mm"));

    d.edit->move(30, 12);
    EXPECT_EQ(spin->geometry().left(), d.edit->geometry().right() + 1);
    d.edit->hide();
    EXPECT_FALSE(spin->isVisible());
    d.edit->show();
    EXPECT_TRUE(spin->isVisible());

    WidgetShot::save(d.window.get(), QStringLiteral("spin_edit"));
}

TEST(SpinEdit, OwnerIsToldAfterStepsTabAndFocusLossButNotPerKey)
{
    SpinDialog d;
    QSignalSpy changes(d.edit, &CSpinEdit::changeNotified);
    d.edit->setText(QStringLiteral("1")); // first change always reaches the owner
    EXPECT_EQ(changes.count(), 1);
    QTest::keyClicks(d.edit, QStringLiteral("23"));
    EXPECT_EQ(changes.count(), 1) << "typing is not told";
    QTest::keyClick(d.edit, Qt::Key_Up);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(d.edit->text(), QStringLiteral("100 mm")) << "123 reads as the maximum";

    d.edit->clear();
    QTest::keyClicks(d.edit, QStringLiteral("37"));
    // Taken after clearing and typing, so notifications from those don't count towards the Tab
    // check.
    const int beforeTab = int(changes.count());
    QTest::keyClick(d.edit, Qt::Key_Tab);
    EXPECT_GT(changes.count(), beforeTab) << "Tab tells the owner";
    EXPECT_EQ(d.edit->text(), QStringLiteral("35 mm")) << "focus loss snaps";
}

TEST(SpinEdit, FocusLossOfAnEmptyTextLeavesTheUnit)
{
    SpinDialog d;
    d.edit->clear();
    d.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(d.edit->text(), QStringLiteral(" mm"));
    EXPECT_EQ(d.edit->GetValue(), 0.0f);
}

TEST(SpinEdit, SetPosKeepsThePositionValue)
{
    SpinDialog d;
    d.edit->model().decimals = 1;
    d.edit->model().displayDecimals = 0;
    d.edit->SetPos(125);
    // With one decimal, position 125 stands for 12.5. No decimals are displayed, so the text reads
    // 12, while GetValue still returns the full 12.5.
    EXPECT_EQ(d.edit->text(), QStringLiteral("12 mm"));
    EXPECT_EQ(d.edit->GetValue(), 12.5f);
    EXPECT_EQ(d.edit->alignment() & Qt::AlignRight, Qt::AlignRight);
}
