/*
 * Checks how ribbon controls and the command source work together in both directions. An update
 * pass pulls enabled and checked states from the source into the controls, and triggering a
 * control sends its id to the source, which records it in order. The fixture gives each test a bar
 * with one tab and one group to fill. The last test covers a gallery's item checks and captions
 * without running a command.
 */
#include "FakeCommandSource.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using Ribbon::ButtonStyle;
using Ribbon::ControlType;

namespace {

// The source is declared before the bar, so it is destroyed after the bar that points to it. The
// group is reached through a plain pointer and belongs to the bar's tab.
struct CommandFixture : ::testing::Test
{
    CommandFixture()
    {
        bar.setCommandSource(&source);
        group = bar.addTab(1, QStringLiteral("Home"))->addGroup(2, QStringLiteral("G"));
    }
    FakeCommandSource source;
    RibbonBar bar;
    RibbonGroup *group;
};

} // namespace

TEST_F(CommandFixture, UpdatePassTakesStatesButLeavesManualControlsAlone)
{
    RibbonControl *routed = group->addControl(1070, ControlType::Button, ButtonStyle::IconCaptionBelow);
    RibbonControl *manual = group->addControl(1072, ControlType::Button, ButtonStyle::IconCaptionBelow);
    RibbonControl *popup = group->addControl(1254, ControlType::Popup, ButtonStyle::Automatic);
    // This item sits inside the popup's menu rather than directly in the group, so the update pass
    // has to reach nested controls too.
    RibbonControl *item = popup->addMenuControl(1253);
    RibbonControl *toggle = group->addControl(1461, ControlType::Button, ButtonStyle::Automatic);
    manual->setFlags(Ribbon::ManualUpdate);
    // Enabled by hand while the source says disabled for 1072, so the two disagree and the check
    // below shows which one wins.
    manual->setEnabled(true);
    // The first value of a state is enabled and the second is checked, so {true, true} for 1461
    // means usable with a check mark.
    source.states[1070] = {false, false};
    source.states[1072] = {false, false};
    source.states[1253] = {false, false};
    source.states[1461] = {true, true};

    // States are pulled only when asked for here: changing the source's table does nothing to the
    // controls until the next pass.
    bar.updateCommandStates();
    EXPECT_FALSE(routed->isEnabled());
    EXPECT_TRUE(manual->isEnabled()) << "a manual-update control keeps what the host set";
    EXPECT_FALSE(item->isEnabled()) << "menu items are updated like buttons";
    EXPECT_TRUE(toggle->isChecked());

    source.states[1461] = {true, false};
    bar.updateCommandStates();
    EXPECT_FALSE(toggle->isChecked()) << "a check mark goes away again";
}

TEST_F(CommandFixture, EveryKindOfControlRunsItsCommand)
{
    RibbonControl *button = group->addControl(1177, ControlType::Button, ButtonStyle::IconCaptionBelow);
    RibbonControl *split = group->addControl(2211, ControlType::SplitButton, ButtonStyle::IconCaptionBelow);
    RibbonControl *menuItem = split->addMenuControl(2212);
    RibbonControl *edit = group->addEdit(1484, 130);
    // The gallery has its own id, 1161, but picking an item runs the item's id. That is why 1438
    // appears in the expected list and 1161 does not.
    RibbonControl *galleryControl = group->addGallery(1161, QSize(128, 64), QSize(32, 32), 4);
    auto *gallery = qobject_cast<RibbonGallery *>(galleryControl->widget());
    gallery->addItem(1438, QStringLiteral("Rectangle"));
    RibbonControl *quick = bar.addQuickAccessControl(57643);
    RibbonControl *right = bar.addTabRowControl(1163, Ribbon::RightAligned | Ribbon::ManualUpdate);

    QTest::mouseClick(qobject_cast<QToolButton *>(button->widget()), Qt::LeftButton);
    split->action()->trigger();
    menuItem->action()->trigger();
    // Setting the text by code runs nothing; the Return key does. If both ran the command, 1484
    // would appear twice in the list below.
    edit->setEditText(QStringLiteral("Card 12"));
    QTest::keyClick(edit->lineEdit(), Qt::Key_Return);
    gallery->itemAction(1438)->trigger();
    quick->action()->trigger();
    right->action()->trigger();
    // Compares the whole list, so a missing, repeated or misordered run fails. The ids stand in
    // the order in which the controls were triggered above.
    EXPECT_EQ(source.runs, (QList<int>{1177, 2211, 2212, 1484, 1438, 57643, 1163}));
    EXPECT_EQ(edit->editText(), QStringLiteral("Card 12"));
}

TEST_F(CommandFixture, DisabledControlDoesNotRun)
{
    RibbonControl *button = group->addControl(1179, ControlType::Button, ButtonStyle::IconCaptionBelow);
    source.states[1179] = {false, false};
    // The pass must come before the click, because it carries the disabled state from the source
    // to the button. A disabled QToolButton then ignores the mouse.
    bar.updateCommandStates();
    QTest::mouseClick(qobject_cast<QToolButton *>(button->widget()), Qt::LeftButton);
    EXPECT_TRUE(source.runs.isEmpty());
}

TEST_F(CommandFixture, GalleryChecksOneItemOrNone)
{
    RibbonControl *control = group->addGallery(1161, QSize(128, 64), QSize(32, 32), 4);
    RibbonGallery *gallery = group->gallery(1161);
    // The lookup by id on the group and the control's own widget must be the same gallery object.
    ASSERT_EQ(gallery, control->widget());
    for (int id : {1438, 1429, 1439})
        gallery->addItem(id, QString::number(id));
    gallery->setCheckedItem(1429);
    EXPECT_EQ(gallery->checkedItem(), 1429);
    // Checking 1439 has to clear 1429, since the gallery keeps at most one item checked.
    gallery->setCheckedItem(1439);
    EXPECT_EQ(gallery->checkedItem(), 1439);
    EXPECT_FALSE(gallery->itemAction(1429)->isChecked());
    // No item has the id 0, so passing it clears the check, and checkedItem reports the same 0
    // when nothing is checked.
    gallery->setCheckedItem(0);
    EXPECT_EQ(gallery->checkedItem(), 0) << "the select tool checks no item";
    gallery->setItemCaption(1438, QStringLiteral("Rectangle"));
    EXPECT_EQ(gallery->itemCaption(1438), QStringLiteral("Rectangle"));
}
