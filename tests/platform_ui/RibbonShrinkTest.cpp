// Whole captions and groups that fit: large captions wrap to two lines, and a tab too
// narrow for its groups shrinks them from its end, first to small buttons, then into
// popups.

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QApplication>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>

#include <gtest/gtest.h>

using Ribbon::ButtonStyle;
using Ribbon::ControlType;
using Mode = RibbonGroup::Mode;

namespace {

// Calls wrapCaption directly with metrics of a known font. The break is expected where the two
// lines come out most even: "Size Barcode" over "to Frame", not "Size" over "Barcode to Frame". A
// single word stays on one line, and an empty caption gives no line at all, not one empty line.
TEST(RibbonCaptions, LargeCaptionsWrapToTwoEvenLinesKeepingWordsWhole)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text widths independent of the screen's resolution, which a size
    // in points would not.
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const struct {
        const char *caption;
        QStringList lines;
    } cases[] = {
        {"Print", {QStringLiteral("Print")}},
        {"Save Project", {QStringLiteral("Save"), QStringLiteral("Project")}},
        {"Invert Fluorescent", {QStringLiteral("Invert"), QStringLiteral("Fluorescent")}},
        {"Size Barcode to Frame", {QStringLiteral("Size Barcode"), QStringLiteral("to Frame")}},
        // Without spaces: a katakana word or a compound stays whole where it can.
        {"\u30EC\u30FC\u30B6\u30FC\u8A2D\u5B9A", {QStringLiteral("\u30EC\u30FC\u30B6\u30FC"), QStringLiteral("\u8A2D\u5B9A")}},
        {"\u30D7\u30ED\u30B8\u30A7\u30AF\u30C8\u3092\u4FDD\u5B58",
         {QStringLiteral("\u30D7\u30ED\u30B8\u30A7\u30AF\u30C8"), QStringLiteral("\u3092\u4FDD\u5B58")}},
        // Korean words are whole between spaces, though any two syllables may break.
        {"\uB370\uC774\uD130\uBCA0\uC774\uC2A4 \uAD00\uB9AC",
         {QStringLiteral("\uB370\uC774\uD130\uBCA0\uC774\uC2A4"), QStringLiteral("\uAD00\uB9AC")}},
        {"", {}},
    };
    for (const auto &c : cases) {
        // The captions are narrow literals holding UTF-8, so they are decoded before they are
        // measured or compared.
        const QString caption = QString::fromUtf8(c.caption);
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(RibbonButton::wrapCaption(caption, metrics), c.lines);
    }
}

// A large button sized by its hint shows every line of its caption, the menu arrow
// beside the last line included; a small one shows its caption beside its icon.
TEST(RibbonCaptions, ButtonsMakeRoomForTheirWholeCaption)
{
    QMainWindow window;
    QWidget area(&window);
    // Declared after the window, so it is destroyed first and has left the window by the time the
    // window deletes its children.
    window.setCentralWidget(&area);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::darkBlue);
    const struct {
        const char *caption;
        bool large;
        bool menu;
    } cases[] = {
        {"Go", true, false},           {"Invert Fluorescent", true, true},
        {"Print Queue", true, true},   {"Contrast Down More", false, false},
        {"Size in Points", false, true}, {"\u30D5\u30A3\u30FC\u30EB\u30C9 \u30DE\u30CD\u30FC\u30B8\u30E3\u30FC", true, false},
    };
    window.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        RibbonButton button(&area);
        QAction action(QIcon(QPixmap::fromImage(picture)), QString::fromUtf8(c.caption), nullptr);
        QMenu menu;
        // Only the cases marked for it get a menu, and with it an arrow that needs room beside the
        // caption.
        if (c.menu)
            action.setMenu(&menu);
        button.setDefaultAction(&action);
        button.setLarge(c.large);
        // No layout manages the area, so the button is given its hinted size by hand. This is the
        // size in which the whole caption has to fit.
        button.resize(button.sizeHint());
        const QStringList lines = button.captionLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), c.large ? 2 : 1);
        // A line break takes the place of a space, so both sides are compared without spaces:
        // "Invert" and "Fluorescent" must add up to "InvertFluorescent".
        EXPECT_EQ(lines.join(u' ').remove(u' '), QString::fromUtf8(c.caption).remove(u' ')) << "nothing is cut";
        for (int i = 0; i < lines.size(); ++i) {
            const QRect room = button.captionLineRect(i);
            // The text has to fit its line's rectangle and the rectangle has to lie within the
            // button; either check alone would miss a caption that runs over the edge.
            EXPECT_LE(button.fontMetrics().horizontalAdvance(lines[i]), room.width()) << lines[i].toStdString();
            EXPECT_TRUE(button.rect().contains(room));
        }
    }
}

// Three groups of three large buttons in a window whose width is set to what a
// given set of modes needs.
struct ShrinkFixture : ::testing::Test
{
    void SetUp() override
    {
        window.resize(2000, 300);
        bar = new RibbonBar(&window);
        window.setMenuWidget(bar);
        tab = bar->addTab(1, QStringLiteral("Home"));
        // The ids encode the position: group g holds 100 + 10 * g up to 102 + 10 * g, so the last
        // group has 120 to 122.
        for (int g = 0; g < 3; ++g) {
            RibbonGroup *group = tab->addGroup(10 + g, QStringLiteral("Group %1").arg(g));
            for (int b = 0; b < 3; ++b)
                group->addControl(100 + 10 * g + b, ControlType::Button, ButtonStyle::IconCaptionBelow)
                    ->setCaption(QStringLiteral("Command number %1").arg(100 + 10 * g + b));
            groups.append(group);
        }
        window.show();
        QApplication::processEvents();
    }
    // The tab's width for the modes: margins, groups and the line after each.
    int widthFor(const QList<Mode> &modes) const
    {
        // The margins take 4 pixels and each group adds 2 for its line, so three groups add 10 to
        // their own widths. These numbers must agree with the tab's layout, since the tests below
        // depend on the result to the pixel. The list needs one mode for each group.
        int width = 4;
        for (int i = 0; i < groups.size(); ++i)
            width += groups[i]->widthFor(modes[i]) + 2;
        return width;
    }
    // Resizes the window, lets the layout run and returns the modes the groups settled in. Some
    // callers ignore the result and use it only to bring the groups into a state.
    QList<Mode> modesAt(int width)
    {
        window.resize(width, 300);
        QApplication::processEvents();
        QList<Mode> modes;
        for (const RibbonGroup *group : groups)
            modes.append(group->mode());
        return modes;
    }
    QMainWindow window;
    RibbonBar *bar = nullptr;
    RibbonTab *tab = nullptr;
    QList<RibbonGroup *> groups;
};

// The table follows the order of shrinking: large groups turn small from the last to the first,
// and only when all are small do they collapse, again from the last. Each width is tested at its
// edge, exactly enough for the modes and then one pixel short.
TEST_F(ShrinkFixture, GroupsShrinkFromTheEndOfTheTab)
{
    const QList<Mode> large{Mode::Large, Mode::Large, Mode::Large};
    // The cases make sense only if each step saves width, so this is asserted first, on the first
    // group.
    ASSERT_LT(groups[0]->widthFor(Mode::Small), groups[0]->widthFor(Mode::Large)) << "small buttons are narrower";
    ASSERT_LT(groups[0]->widthFor(Mode::Collapsed), groups[0]->widthFor(Mode::Small));
    const struct {
        const char *name;
        QList<Mode> sizedFor;
        QList<Mode> expected;
    } cases[] = {
        {"room for all", large, large},
        {"the last small", {Mode::Large, Mode::Large, Mode::Small}, {Mode::Large, Mode::Large, Mode::Small}},
        {"the last two small", {Mode::Large, Mode::Small, Mode::Small}, {Mode::Large, Mode::Small, Mode::Small}},
        {"all small", {Mode::Small, Mode::Small, Mode::Small}, {Mode::Small, Mode::Small, Mode::Small}},
        {"then the last collapsed", {Mode::Small, Mode::Small, Mode::Collapsed},
         {Mode::Small, Mode::Small, Mode::Collapsed}},
        {"the last two collapsed", {Mode::Small, Mode::Collapsed, Mode::Collapsed},
         {Mode::Small, Mode::Collapsed, Mode::Collapsed}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modesAt(widthFor(c.sizedFor)), c.expected);
        // One pixel less no longer fits those modes.
        EXPECT_NE(modesAt(widthFor(c.sizedFor) - 1), c.expected);
    }
}

// Follows the last group through a full cycle: collapsed, opened as a popup, closed by a command,
// and back in the tab once there is room.
TEST_F(ShrinkFixture, ACollapsedGroupOpensItsControlsInAPopup)
{
    modesAt(widthFor({Mode::Small, Mode::Small, Mode::Collapsed}));
    RibbonGroup *last = groups.last();
    ASSERT_EQ(last->mode(), Mode::Collapsed);
    // isVisible is true only if all the parents are visible too, so this depends on the window
    // having been shown in SetUp.
    EXPECT_TRUE(last->collapsedButton()->isVisible());
    EXPECT_EQ(last->collapsedButton()->caption(), QStringLiteral("Group 2"));
    for (RibbonControl *control : last->controls())
        EXPECT_FALSE(control->widget()->isVisible());

    int ran = 0;
    QObject::connect(bar, &RibbonBar::commandTriggered, [&ran](int id) { ran = id; });
    // The next line checks the popup straight after the click, so opening it must not block in an
    // event loop of its own.
    last->collapsedButton()->click();
    ASSERT_TRUE(last->isPopupShown());
    for (RibbonControl *control : last->controls()) {
        EXPECT_TRUE(control->widget()->isVisible());
        EXPECT_TRUE(qobject_cast<RibbonButton *>(control->widget())->isLarge()) << "full size in the popup";
    }
    // The second control of group 2 has the id 100 + 10 * 2 + 1 = 121.
    last->controls()[1]->action()->trigger();
    EXPECT_EQ(ran, 121);
    EXPECT_FALSE(last->isPopupShown()) << "a command run from the popup closes it";

    // Wide again: the group shows its own controls.
    modesAt(widthFor({Mode::Large, Mode::Large, Mode::Large}));
    EXPECT_EQ(last->mode(), Mode::Large);
    // The widgets were shown in the popup in the meantime, so this also checks that they came back
    // to the group.
    for (RibbonControl *control : last->controls())
        EXPECT_TRUE(control->widget()->isVisible());
    EXPECT_FALSE(last->collapsedButton()->isVisible());
}

} // namespace
