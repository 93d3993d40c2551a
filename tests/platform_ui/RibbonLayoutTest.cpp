/*
 * Builds ribbons out of tabs, groups and controls and checks where the widgets land, what the
 * lookups return, which texts reach the widgets and which colours a screenshot holds. Tests about
 * geometry put the bar into a window and must call show before they measure, since positions are
 * settled only once the events have run. The other tests use a bare bar that is never shown.
 * Positions are mapped to a common ancestor, so that widgets with different parents can be
 * compared.
 */
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include "WidgetShot.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

using Ribbon::ButtonStyle;
using Ribbon::ControlType;

namespace {

// Gives the widget's top-left corner in the ancestor's coordinates. The ancestor must be a direct
// or indirect parent of the widget, as mapTo requires.
QPoint posIn(QWidget *widget, QWidget *ancestor)
{
    return widget->mapTo(ancestor, QPoint(0, 0));
}

// An image of one flat colour, which the screenshot test can find again by exact comparison.
QImage solid(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A window with one ribbon, laid out offscreen.
struct RibbonWindow
{
    RibbonWindow()
    {
        window.resize(900, 400);
        bar = new RibbonBar(&window);
        // The main window takes ownership of its menu widget and lays it across its top, so the
        // bar's width follows the window's.
        window.setMenuWidget(bar);
    }
    void show()
    {
        window.show();
        // Layout requests travel as posted events; until these are handled the widgets do not have
        // their final positions.
        QApplication::processEvents();
    }
    QMainWindow window;
    // Belongs to the window, so it is not deleted here.
    RibbonBar *bar;
};

} // namespace

// Expected columns from left to right: 101 to 103 stacked, then 104, then 105, then the large 106.
// The list counts from 0, so at(3) is control 104 and at(5) is 106.
TEST(RibbonLayout, SmallControlsStackThreeToAColumnAndABeginStartsANewOne)
{
    RibbonWindow w;
    RibbonGroup *group = w.bar->addTab(1, QStringLiteral("Home"))->addGroup(10, QStringLiteral("Edit"));
    // 101..104: four in a row, the fourth spills; 105 begins a small group of its own.
    QList<RibbonControl *> c;
    for (int id : {101, 102, 103, 104})
        c.append(group->addControl(id, ControlType::Button, ButtonStyle::Automatic));
    // The last argument begins a small group. The column of 104 still has two free places, but 105
    // must not take one of them.
    c.append(group->addControl(105, ControlType::Button, ButtonStyle::Automatic, true));
    c.append(group->addControl(106, ControlType::Button, ButtonStyle::IconCaptionBelow));
    for (RibbonControl *control : c)
        control->setCaption(QStringLiteral("Cmd %1").arg(control->id()));
    w.show();

    auto at = [&](int i) { return posIn(c[i]->widget(), group); };
    EXPECT_EQ(at(0).x(), at(1).x());
    EXPECT_EQ(at(1).x(), at(2).x());
    EXPECT_LT(at(0).y(), at(1).y());
    EXPECT_LT(at(1).y(), at(2).y());
    EXPECT_GT(at(3).x(), at(0).x()) << "a fourth small control starts a new column";
    EXPECT_EQ(at(3).y(), at(0).y());
    EXPECT_GT(at(4).x(), at(3).x()) << "a control that begins a group starts a new column";
    EXPECT_GT(at(5).x(), at(4).x());
    // A small button takes one of three places in a column, so more than twice its height means
    // that the large one spans the column instead of one place.
    EXPECT_GT(c[5]->widget()->height(), 2 * c[0]->widget()->height()) << "a large button takes the group's height";
}

// With rows mode on, a control that begins a small group starts a new row instead of a new column.
// The two combos share the first row, 1276 and 1277 the second, and 2370 stands alone in the
// third.
TEST(RibbonLayout, RowsModeMakesEachSmallGroupARow)
{
    RibbonWindow w;
    RibbonGroup *group = w.bar->addTab(1, QStringLiteral("Home"))->addGroup(2339, QStringLiteral("Font"));
    group->setRowsMode(true);
    RibbonControl *face = group->addCombo(1271, 120);
    RibbonControl *size = group->addCombo(1274, 50);
    RibbonControl *bold = group->addControl(1276, ControlType::Button, ButtonStyle::Automatic, true);
    RibbonControl *italic = group->addControl(1277, ControlType::Button, ButtonStyle::Automatic);
    RibbonControl *option = group->addControl(2370, ControlType::Popup, ButtonStyle::CaptionOnly, true);
    w.show();

    auto at = [&](RibbonControl *control) { return posIn(control->widget(), group); };
    EXPECT_EQ(at(face).y(), at(size).y());
    EXPECT_LT(at(face).x(), at(size).x());
    EXPECT_GT(at(bold).y(), at(face).y());
    EXPECT_EQ(at(bold).y(), at(italic).y());
    EXPECT_GT(at(option).y(), at(bold).y());
    // Rows begin at the same left edge, whatever the widths of the controls above.
    EXPECT_EQ(at(option).x(), at(bold).x());
}

// findControl wants the tab, group and control ids to match together, while findControls takes the
// control id alone and gathers matches from the whole bar. Id 1189 is placed four times: in the
// first Size group, in Panels, in a submenu and on the quick-access bar.
TEST(RibbonLayout, LookupByTabGroupAndId)
{
    RibbonBar bar;
    RibbonTab *home = bar.addTab(2341, QStringLiteral("Home"));
    RibbonTab *view = bar.addTab(2358, QStringLiteral("View"));
    // Two groups of the same id in one tab; the id also sits on another tab, in a
    // popup's menu and on the quick-access bar.
    RibbonGroup *first = home->addGroup(2343, QStringLiteral("Size"));
    RibbonGroup *second = home->addGroup(2343, QStringLiteral("Size"));
    RibbonControl *inFirst = first->addControl(1189, ControlType::Button, ButtonStyle::Automatic);
    RibbonControl *inSecond = second->addControl(1197, ControlType::Button, ButtonStyle::Automatic);
    RibbonControl *onView = view->addGroup(2350, QStringLiteral("Panels"))
                                ->addControl(1189, ControlType::Button, ButtonStyle::IconCaptionBelow);
    // Panels was added inline above without keeping its pointer, so it is fetched again by its id.
    RibbonControl *popup = view->findGroup(2350)->addControl(1260, ControlType::Popup, ButtonStyle::Automatic);
    RibbonControl *menuItem = popup->addMenuControl(1261);
    // The submenu lies between the popup and the inner 1189, so findControls has to descend two
    // menu levels to reach that control.
    RibbonControl *sub = popup->addSubMenu(0, QStringLiteral("Style"));
    RibbonControl *subItem = sub->addMenuControl(1189);
    RibbonControl *quick = bar.addQuickAccessControl(1189);

    EXPECT_EQ(bar.findControl(2341, 2343, 1189), inFirst);
    EXPECT_EQ(bar.findControl(2341, 2343, 1197), inSecond) << "the second group of the same id is searched too";
    EXPECT_EQ(bar.findControl(2358, 2350, 1189), onView);
    // Group 2343 exists, but on the Home tab; a match on another tab does not count.
    EXPECT_EQ(bar.findControl(2358, 2343, 1189), nullptr);
    EXPECT_EQ(bar.findControl(9999, 2343, 1189), nullptr);
    EXPECT_EQ(bar.findTab(2358), view);
    EXPECT_EQ(bar.findTab(1), nullptr);
    EXPECT_EQ(bar.findControls(1261), QList<RibbonControl *>{menuItem});
    const QList<RibbonControl *> all = bar.findControls(1189);
    EXPECT_EQ(all.size(), 4);
    EXPECT_TRUE(all.contains(quick));
    EXPECT_TRUE(all.contains(subItem));
}

TEST(RibbonLayout, TextSettersReachWidgetsAndTabs)
{
    RibbonBar bar;
    RibbonTab *tab = bar.addTab(2341, QStringLiteral("Home"));
    RibbonControl *control = tab->addGroup(1, QStringLiteral("G"))
                                 ->addControl(1002, ControlType::Button, ButtonStyle::IconAndCaption);
    // The text and tooltip are read from the real widget, because the control could remember a
    // caption that never reached the screen.
    auto *button = qobject_cast<QToolButton *>(control->widget());
    ASSERT_NE(button, nullptr);

    control->setCaption(QStringLiteral("Print & Encode"));
    EXPECT_EQ(control->caption(), QStringLiteral("Print & Encode"));
    EXPECT_EQ(button->text(), QStringLiteral("Print && Encode")) << "an ampersand is shown, not taken as a mnemonic";
    EXPECT_EQ(button->toolTip(), QStringLiteral("Print & Encode")) << "without a tooltip the caption is shown";
    control->setToolTip(QStringLiteral("Print the selected cards"));
    control->setKeyTip(QStringLiteral("P"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Print the selected cards"));
    EXPECT_EQ(control->keyTip(), QStringLiteral("P"));

    tab->setCaption(QStringLiteral("Start"));
    // The only tab of this bar has index 0, and its new caption has to reach the tab bar as well.
    EXPECT_EQ(bar.tabBar()->tabText(0), QStringLiteral("Start"));
    bar.systemButton()->setCaption(QStringLiteral("File"));
    EXPECT_EQ(bar.systemButtonWidget()->text(), QStringLiteral("File"));
}

TEST(RibbonLayout, TabsSwitchPages)
{
    RibbonBar bar;
    bar.addTab(2341, QStringLiteral("Home"));
    bar.addTab(2356, QStringLiteral("Database"));
    QList<int> shown;
    // Connected after both tabs were added, so a change of page while they are added is not
    // recorded, only what setCurrentTab causes.
    QObject::connect(&bar, &RibbonBar::currentTabChanged, [&shown](int id) { shown.append(id); });
    bar.setCurrentTab(2356);
    EXPECT_EQ(bar.currentTabId(), 2356);
    bar.setCurrentTab(4711);
    EXPECT_EQ(bar.currentTabId(), 2356) << "an unknown tab id changes nothing";
    // A single entry means that the refused id 4711 sent no signal either.
    EXPECT_EQ(shown, QList<int>{2356});
}

// The same two widgets are measured before and after the direction changes, and each has to move
// to the other half of the bar.
TEST(RibbonLayout, RightToLeftMirrorsTheTabRow)
{
    RibbonWindow w;
    w.bar->addTab(1, QStringLiteral("Home"));
    w.bar->systemButton()->setCaption(QStringLiteral("File"));
    w.bar->addTabRowControl(57664, Ribbon::RightAligned)->setCaption(QStringLiteral("Help"));
    w.show();
    QWidget *system = w.bar->systemButtonWidget();
    QWidget *help = w.bar->tabRowControls().first()->widget();
    EXPECT_LT(posIn(system, w.bar).x(), w.bar->width() / 2);
    EXPECT_GT(posIn(help, w.bar).x(), w.bar->width() / 2);

    w.bar->setRightToLeft(true);
    // The change of direction moves the widgets through posted events, so these must run before
    // measuring again.
    QApplication::processEvents();
    EXPECT_TRUE(w.bar->isRightToLeft());
    EXPECT_GT(posIn(system, w.bar).x(), w.bar->width() / 2) << "the system button moves to the right end";
    EXPECT_LT(posIn(help, w.bar).x(), w.bar->width() / 2);
}

// Each icon has a colour of its own, so finding that exact colour within a widget's area shows
// that the icon was drawn there. Blended edge pixels do not match; at least one pixel must carry
// the pure colour.
TEST(RibbonLayout, ScreenshotShowsIconsCaptionsAndGallery)
{
    RibbonWindow w;
    RibbonIconSet &icons = w.bar->icons();
    icons.add(1177, QPixmap::fromImage(solid(32, QColor(200, 30, 30))));
    icons.add(1276, QPixmap::fromImage(solid(16, QColor(30, 160, 30))));
    icons.add(1438, QPixmap::fromImage(solid(32, QColor(30, 30, 200))));
    w.bar->systemButton()->setCaption(QStringLiteral("File"));
    RibbonTab *tab = w.bar->addTab(2341, QStringLiteral("Home"));
    w.bar->addTab(2335, QStringLiteral("Insert"));
    RibbonGroup *group = tab->addGroup(2352, QStringLiteral("Project"));
    RibbonControl *open = group->addControl(1177, ControlType::Button, ButtonStyle::IconCaptionBelow);
    open->setCaption(QStringLiteral("Open"));
    RibbonGroup *font = tab->addGroup(2339, QStringLiteral("Font"));
    font->setRowsMode(true);
    font->addCombo(1271, 120)->setEditText(QStringLiteral("Tahoma"));
    RibbonControl *bold = font->addControl(1276, ControlType::Button, ButtonStyle::Automatic, true);
    bold->setCaption(QStringLiteral("Bold"));
    RibbonControl *galleryControl = tab->addGroup(2335, QStringLiteral("Draw"))
                                        ->addGallery(1161, QSize(128, 64), QSize(32, 32), 4);
    auto *gallery = qobject_cast<RibbonGallery *>(galleryControl->widget());
    ASSERT_NE(gallery, nullptr);
    gallery->addItem(1438, QStringLiteral("Rectangle"), icons.icon(1438));
    w.bar->addQuickAccessControl(1276);
    w.show();

    const QImage shot = WidgetShot::save(w.bar, QStringLiteral("ribbon_kit"));
    // Searches the widget's area in the bar's coordinates. The same numbers index the screenshot,
    // so this relies on one image pixel for each logical pixel.
    auto colourInside = [&shot, &w](QWidget *widget, QColor colour) {
        const QRect area(posIn(widget, w.bar), widget->size());
        // QRect's bottom and right are the last row and column inside the area, hence the
        // comparison with <=.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(colourInside(open->widget(), QColor(200, 30, 30))) << "large icon drawn in its button";
    EXPECT_TRUE(colourInside(bold->widget(), QColor(30, 160, 30))) << "small icon drawn in its button";
    EXPECT_TRUE(colourInside(gallery, QColor(30, 30, 200))) << "gallery item drawn";
    EXPECT_TRUE(colourInside(w.bar->quickAccessControls().first()->widget(), QColor(30, 160, 30)));
    // The counter-check: the red of the Open icon must not turn up in Bold, or the searches above
    // would prove little.
    EXPECT_FALSE(colourInside(bold->widget(), QColor(200, 30, 30)));
}
