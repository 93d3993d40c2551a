/*
 * Checks ribbon building, relabelling and state changes, and the switch between two workspaces, on
 * real Qt widgets. In the fixture tests a text function answers each id, ProgramRibbon::build()
 * fills a RibbonBar from those answers, and the test then reads the bar back by tab, group and
 * control id. Overrides placed before build() decide what gets created; later ones show only after
 * a refresh call. The panes test and the screenshot test set up their own windows and text
 * functions, and both write images through WidgetShot.
 */
#include "TsvTexts.h"
#include "WidgetShot.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"
#include "shell/ribbon/RibbonLayoutTable.h"
#include "shell/ribbon/ui/ProgramRibbon.h"
#include "shell/ribbon/ui/WorkspacePanes.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>

#include <gtest/gtest.h>

#include <map>

namespace {

// Texts by id; every tab, group and control gets "tip <id>,cap <id>,k" unless set.
struct Texts
{
    // An override wins even when it is empty, so "set to nothing" differs from "not set". Without
    // an override, id 1177 gives "tip 1177,cap 1177,k", whose three comma-separated parts the
    // tests read back as tooltip, caption and key tip.
    QString operator()(int id) const
    {
        const auto it = overrides.find(id);
        if (it != overrides.end())
            return it->second;
        return QStringLiteral("tip %1,cap %1,k").arg(id);
    }
    std::map<int, QString> overrides;
};

struct RibbonFixture : ::testing::Test
{
    // The lambda reads texts through this on each call, so overrides added after build() reach the
    // ribbon at its next refresh. A test that wants to change what is created must fill
    // texts.overrides before calling this. The function has to return void because ASSERT_TRUE
    // does a plain return on failure.
    void build()
    {
        window.resize(1400, 600);
        bar = new RibbonBar(&window);
        window.setMenuWidget(bar);
        ribbon = std::make_unique<ProgramRibbon>(bar, [this](int id) { return texts(id); });
        ASSERT_TRUE(ribbon->build());
    }
    // Members are destroyed in reverse order, so ribbon goes first, while the window with its bar
    // and the texts its lambda reads still exist. Keep this order when adding members.
    Texts texts;
    QMainWindow window;
    // Null until build() runs; afterwards the window owns it as its Qt parent, so it is not
    // deleted here.
    RibbonBar *bar = nullptr;
    std::unique_ptr<ProgramRibbon> ribbon;
};

// The same id can sit on several tabs, and this returns only the first match. It gives null for an
// id that is not on the bar, and the tests dereference the result directly, so pass ids that the
// build has created.
RibbonControl *control(RibbonBar *bar, int id)
{
    const QList<RibbonControl *> found = bar->findControls(id);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

TEST_F(RibbonFixture, BuildsEveryTabGroupAndControlOfTheTable)
{
    build();
    ASSERT_EQ(bar->tabs().size(), 8);
    int groups = 0;
    int controls = 0;
    for (const RibbonTab *tab : bar->tabs()) {
        groups += int(tab->groups().size());
        for (const RibbonGroup *group : tab->groups())
            controls += int(group->controls().size());
    }
    EXPECT_EQ(groups, 42);
    EXPECT_EQ(controls, 167);
    EXPECT_EQ(bar->tabBar()->tabText(0), QStringLiteral("cap 2341"));
    EXPECT_EQ(bar->systemButton()->caption(), QStringLiteral("cap 2338"));
    EXPECT_EQ(bar->quickAccessIds(), (QList<int>{57643, 57644, 57607}));
    EXPECT_EQ(bar->quickAccessDefaults(), bar->quickAccessIds());
    EXPECT_EQ(bar->tabRowControls().size(), 2);
    EXPECT_EQ(bar->backstage()->entries().size(), 11);
    EXPECT_NE(bar->backstage()->page(1050), nullptr);
    EXPECT_EQ(ribbon->databaseTabId(), 2321);
    // A second group of the same id on one tab.
    EXPECT_NE(bar->findControl(2336, 2343, 1209), nullptr);
    // Full texts on buttons; only the caption on the formatting places.
    RibbonControl *open = bar->findControl(2341, 2352, 1177);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->caption(), QStringLiteral("cap 1177"));
    EXPECT_EQ(open->toolTip(), QStringLiteral("tip 1177"));
    EXPECT_EQ(open->keyTip(), QStringLiteral("k"));
    // The text function also supplies "tip 1271" for this id, so an empty tooltip shows that the
    // build drops that part here, not that the text lacked it.
    RibbonControl *face = bar->findControl(2341, 2339, 1271);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->caption(), QStringLiteral("cap 1271"));
    EXPECT_TRUE(face->toolTip().isEmpty());
    EXPECT_FALSE(open->action()->icon().isNull()) << "drawn icons are registered before the build";
}

// All three overrides must be in place before build(), which chooses by the text what to create.
// An empty text removes a tab or a group together with its controls, so 8 tabs become 7, while a
// control with an empty text is still created.
TEST_F(RibbonFixture, EmptyTextsSuppressTabsAndGroups)
{
    texts.overrides[2358] = QString();     // the View tab
    texts.overrides[2343] = QString();     // both size groups of the Edit tab
    texts.overrides[1177] = QString();     // a control: created with an empty caption
    build();
    EXPECT_EQ(bar->tabs().size(), 7);
    EXPECT_EQ(bar->findTab(2358), nullptr);
    EXPECT_TRUE(bar->findControls(1461).isEmpty()) << "controls of a missing tab are not added";
    EXPECT_EQ(bar->findTab(2336)->findGroup(2343), nullptr);
    EXPECT_TRUE(bar->findControls(1209).isEmpty());
    ASSERT_NE(bar->findControl(2341, 2352, 1177), nullptr);
    EXPECT_TRUE(bar->findControl(2341, 2352, 1177)->caption().isEmpty());
    // Groups of the same id on other tabs stay.
    EXPECT_NE(bar->findTab(2341)->findGroup(2350), nullptr);
}

TEST_F(RibbonFixture, StateThreeThenTwo)
{
    build();
    // State 3 comes first so that the later checks prove a change: 1070 starts disabled and must
    // become enabled, and 1170 is checked by hand so that state 2 has something to clear.
    ribbon->setRibbonState(3);
    EXPECT_TRUE(control(bar, 1173)->isEnabled());
    EXPECT_FALSE(control(bar, 1070)->isEnabled());
    control(bar, 1170)->setChecked(true);
    ribbon->setRibbonState(2);
    EXPECT_TRUE(control(bar, 1070)->isEnabled());
    for (int id : {1173, 1174, 1170, 1171, 1172, 1181, 1183, 1182, 1180, 1166, 1168, 1167}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(control(bar, id)->isEnabled());
        EXPECT_TRUE(control(bar, id)->isManualUpdate());
    }
    EXPECT_FALSE(control(bar, 1170)->isChecked());
    for (RibbonControl *c : bar->findControls(1179))
        EXPECT_TRUE(c->isEnabled()) << "1179 stays enabled everywhere it sits";
}

// Control 1188 is under manual update straight after the build. State 3 must clear that flag and
// still leave the control disabled, so the two properties are checked separately.
TEST_F(RibbonFixture, StateThreeGivesEncoderButtonBackToUpdates)
{
    build();
    EXPECT_TRUE(control(bar, 1188)->isManualUpdate());
    ribbon->setRibbonState(3);
    EXPECT_FALSE(control(bar, 1188)->isEnabled());
    EXPECT_FALSE(control(bar, 1188)->isManualUpdate());
    EXPECT_FALSE(control(bar, 2211)->isEnabled());
    EXPECT_FALSE(control(bar, 2208)->isEnabled());
}

// Text 2317 is the word to replace and 2320 its replacement for type 9. The case of each
// occurrence is kept: "overlay" becomes "varnish", "Overlay" becomes "Varnish" and "OVERLAY"
// becomes "VARNISH". Type 1 afterwards must bring the original wording back.
TEST_F(RibbonFixture, PanelTermsFollowTheRibbonType)
{
    texts.overrides[2317] = QStringLiteral("Overlay");
    texts.overrides[2320] = QStringLiteral("Varnish");
    texts.overrides[1295] = QStringLiteral("Print the overlay,Overlay,O");
    texts.overrides[1458] = QStringLiteral("INVERT OVERLAY,Invert Overlay,V");
    build();
    ribbon->updatePanelTerms(9);
    for (RibbonControl *c : bar->findControls(1295)) {
        EXPECT_EQ(c->caption(), QStringLiteral("Varnish"));
        EXPECT_EQ(c->toolTip(), QStringLiteral("Print the varnish"));
    }
    EXPECT_EQ(control(bar, 1458)->toolTip(), QStringLiteral("INVERT VARNISH"));
    ribbon->updatePanelTerms(1);
    EXPECT_EQ(control(bar, 1458)->caption(), QStringLiteral("Invert Overlay"));
    EXPECT_EQ(control(bar, 1295)->toolTip(), QStringLiteral("Print the overlay"));
}

TEST_F(RibbonFixture, LanguageSwitchAndHomeTabRefresh)
{
    build();
    // The Home tab is found by its id whatever its caption says.
    bar->findTab(2341)->setCaption(QStringLiteral("something else"));
    texts.overrides[2341] = QStringLiteral("Start");
    texts.overrides[1177] = QString();
    texts.overrides[2368] = QStringLiteral("Pixels");
    texts.overrides[2369] = QStringLiteral("Points");
    // Captured by reference, so the later change to 96 is visible to the ribbon without setting
    // the source again. With 72 control 2370 takes text 2369, "Points"; with 96 it takes text
    // 2368, "Pixels".
    int unit = 72;
    ribbon->setFontUnitSource([&unit] { return unit; });
    ribbon->updateTabForId();
    EXPECT_EQ(bar->tabBar()->tabText(0), QStringLiteral("Start"));
    EXPECT_TRUE(bar->findControl(2341, 2352, 1177)->caption().isEmpty());
    EXPECT_EQ(bar->findControl(2341, 2339, 2370)->caption(), QStringLiteral("Points"));
    EXPECT_EQ(bar->findControl(2335, 2339, 2370)->caption(), QStringLiteral("cap 2368")) << "only the Home tab";
    // The design's unit as it is when the tab is relabelled.
    unit = 96;
    ribbon->updateTabForId();
    EXPECT_EQ(bar->findControl(2341, 2339, 2370)->caption(), QStringLiteral("Pixels"));

    texts.overrides[2338] = QStringLiteral("Datei");
    // With no comma the whole text becomes the caption, and the tooltip from the build, "tip
    // 1461", stays.
    texts.overrides[1461] = QStringLiteral("Lineale");
    texts.overrides[1438] = QStringLiteral("Viereck");
    ribbon->refreshRibbonTexts();
    ribbon->refreshPopupTexts();
    EXPECT_EQ(bar->systemButton()->caption(), QStringLiteral("Datei"));
    EXPECT_EQ(control(bar, 1461)->caption(), QStringLiteral("Lineale"));
    EXPECT_EQ(control(bar, 1461)->toolTip(), QStringLiteral("tip 1461")) << "a text without commas keeps the tooltip";
    EXPECT_EQ(bar->findTab(2341)->findGroup(2335)->gallery(1161)->itemCaption(1438), QStringLiteral("Viereck"));
    EXPECT_EQ(bar->backstage()->entries().size(), 11) << "the backstage is rebuilt, not added to";
}

TEST_F(RibbonFixture, FontCombosAndGallery)
{
    build();
    ribbon->setFontFaceText(QStringLiteral("Tahoma"));
    ribbon->setFontSizeText(12);
    EXPECT_EQ(ribbon->fontFaceText(2341), QStringLiteral("Tahoma"));
    EXPECT_EQ(ribbon->fontFaceText(2335), QStringLiteral("Tahoma"));
    // Setting the face through the ribbon fills the combos on both tabs; editing only this one
    // makes them differ, so the next checks can tell which combo is read.
    bar->findControl(2335, 2339, 1271)->setEditText(QStringLiteral("Arial"));
    EXPECT_EQ(ribbon->fontFaceText(2335), QStringLiteral("Arial"));
    EXPECT_EQ(ribbon->fontFaceText(2346), QStringLiteral("Arial")) << "any other tab reads the second combo";
    EXPECT_EQ(bar->findControl(2341, 2339, 1274)->editText(), QStringLiteral("12"));
    // Zero means no size: the field is emptied rather than showing "0".
    ribbon->setFontSizeText(0);
    EXPECT_TRUE(bar->findControl(2341, 2339, 1274)->editText().isEmpty());

    RibbonGallery *gallery = bar->findTab(2341)->findGroup(2335)->gallery(1161);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->itemCount(), 8);
    ribbon->updateDrawingToolGallery(2);
    EXPECT_EQ(gallery->checkedItem(), 1429);
    // -1 stands for no tool, so the item checked before is released and checkedItem() reports 0.
    ribbon->updateDrawingToolGallery(-1);
    EXPECT_EQ(gallery->checkedItem(), 0);
}

TEST(WorkspacePanes, ViewsAndPanesFollowTheWorkspace)
{
    QMainWindow frame;
    frame.resize(1000, 700);
    // Only id 1280 has a text, and its middle part becomes the properties title. The preview
    // pane's title must therefore appear even though the lookup returns an empty string.
    WorkspacePanes panes(&frame, [](int id) { return id == 1280 ? QStringLiteral("Tip,Properties,P") : QString(); });
    frame.setCentralWidget(panes.viewArea());
    auto *design = new QLabel(QStringLiteral("design"));
    panes.setDesignView(design);
    int created = 0;
    panes.setDatabaseViewFactory([&created](QWidget *parent) {
        ++created;
        return new QLabel(QStringLiteral("database"), parent);
    });
    // Starts true so that the first switch, which must report false, proves that the callback ran.
    bool rulers = true;
    panes.setRulersVisible([&rulers](bool shown) { rulers = shown; });
    QDockWidget *properties = panes.createPropertiesPane(new QLabel(QStringLiteral("grid")));
    QDockWidget *preview = panes.createPreviewFieldsPane(new QLabel(QStringLiteral("fields")));
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(properties->windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Preview / Fields"));
    EXPECT_TRUE(properties->isVisible());
    EXPECT_FALSE(preview->isVisible());

    panes.switcher().setWorkspace(false);
    QApplication::processEvents();
    ASSERT_NE(panes.databaseView(), nullptr);
    EXPECT_TRUE(panes.databaseView()->isVisible());
    EXPECT_FALSE(design->isVisible());
    // The pane id follows visibility: the view on show holds 0xE900 and the hidden design view
    // 59903, which is 0xE9FF. Switching back gives 0xE900 to the design view again.
    EXPECT_EQ(WorkspacePanes::paneIdOf(panes.databaseView()), 0xE900);
    EXPECT_EQ(WorkspacePanes::paneIdOf(design), 59903);
    EXPECT_FALSE(rulers);
    EXPECT_FALSE(properties->isVisible());
    EXPECT_TRUE(preview->isVisible());
    WidgetShot::save(&frame, QStringLiteral("workspace_database"));

    // Repeats the workspace already active before going back, so a factory call on each switch
    // would raise the counter above 1.
    panes.switcher().setWorkspace(false);
    panes.switcher().setWorkspace(true);
    QApplication::processEvents();
    EXPECT_EQ(created, 1) << "the database view is created once";
    EXPECT_TRUE(design->isVisible());
    EXPECT_FALSE(panes.databaseView()->isVisible());
    EXPECT_EQ(WorkspacePanes::paneIdOf(design), 0xE900);
    EXPECT_TRUE(rulers);
    EXPECT_TRUE(properties->isVisible());
    EXPECT_FALSE(preview->isVisible());

    // An index that belongs to neither view hides both of them.
    panes.showView(3);
    EXPECT_FALSE(design->isVisible());
    EXPECT_FALSE(panes.databaseView()->isVisible());
}

// Shots of every tab with the English texts of the text sources, kept as artefacts to
// look at; each must show its tab's caption and at least one group.
TEST(ProgramRibbonShots, EveryTabWithItsEnglishTexts)
{
    const QHash<int, QString> english = readTsvTexts(TestPaths::textSourcesDir(), 1);
    QMainWindow window;
    window.resize(1500, 300);
    auto *bar = new RibbonBar(&window);
    window.setMenuWidget(bar);
    window.setCentralWidget(new QWidget);
    // An id missing from the hash gives an empty string, which makes the build leave out that tab
    // or group. The hash is captured by reference and is declared before the ribbon, so it
    // outlives it.
    ProgramRibbon ribbon(bar, [&english](int id) { return english.value(id); });
    ASSERT_TRUE(ribbon.build());
    window.show();
    ASSERT_EQ(bar->tabs().size(), 8) << "every tab has its English text";
    for (int i = 0; i < bar->tabs().size(); ++i) {
        RibbonTab *tab = bar->tabs()[i];
        SCOPED_TRACE(tab->id());
        // The tab is selected by id but its caption is read by index, so the check relies on
        // tabs() and the tab bar having the same order. Events are processed before the shot so
        // that the new tab is laid out.
        bar->setCurrentTab(tab->id());
        QApplication::processEvents();
        EXPECT_FALSE(bar->tabBar()->tabText(i).isEmpty());
        EXPECT_FALSE(tab->groups().isEmpty());
        for (RibbonGroup *group : tab->groups())
            EXPECT_FALSE(group->caption().isEmpty());
        WidgetShot::save(&window, QStringLiteral("ribbon_tab_%1").arg(tab->id()));
    }
}
