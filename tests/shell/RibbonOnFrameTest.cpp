// The ribbon and panes of the running main frame: in every language at the usual
// screen sizes no two controls overlap and every caption is shown whole, at the
// smallest size every command is still there (some inside the popups of collapsed
// groups); the panes' width and side; key tips; the quick-access menu; the program's
// own icon.

#include "FakeFrameParts.h"
#include "RibbonFrameFixture.h"
#include "ProfileScope.h"
#include "WidgetShot.h"

#include "foundation/Places.h"
#include "foundation/controls/ui/SRulerBar.h"
#include "foundation/texts/BusyState.h"
#include "foundation/texts/LanguageTable.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/ItemGallery.h"
#include "platform/ui/GalleryComboBox.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonKeyTips.h"
#include "platform/ui/RibbonTab.h"
#include "foundation/settings/RegistryOptions.h"
#include "shell/ribbon/RibbonIconStrips.h"
#include "shell/ribbon/RibbonText.h"
#include "shell/ribbon/ui/WorkspacePanes.h"
#include "shell/ui/CAboutDesignDlg.h"
#include "shell/ui/FrameLanguage.h"
#include "shell/ui/ProgramRecordPane.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "shell/ui/LoadingDlg.h"
#include "shell/ui/ProgramIcon.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace {

struct Part
{
    QString name;
    QWidget *widget;
};

// What a group shows: its controls and its caption, or its one button when collapsed.
QList<Part> visibleParts(RibbonGroup *group)
{
    QList<Part> parts;
    const QString prefix = u"group %1 "_s.arg(group->id());
    if (group->mode() == RibbonGroup::Mode::Collapsed) {
        parts.append({prefix + u"collapsed"_s, group->collapsedButton()});
        return parts;
    }
    for (RibbonControl *control : group->controls())
        parts.append({prefix + u"control %1"_s.arg(control->id()), control->widget()});
    parts.append({prefix + u"caption"_s, group->captionLabel()});
    return parts;
}

QString describe(const QString &name, const QRect &rect)
{
    return u"%1 at %2,%3 %4x%5"_s.arg(name).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The caption of a part as it is drawn, line by line, against the room it has.
void expectWholeCaption(const Part &part)
{
    SCOPED_TRACE(part.name.toStdString());
    if (auto *button = qobject_cast<RibbonButton *>(part.widget)) {
        const QFontMetrics metrics = button->fontMetrics();
        const QStringList lines = button->captionLines();
        for (int i = 0; i < lines.size(); ++i) {
            const QRect room = button->captionLineRect(i);
            EXPECT_LE(metrics.horizontalAdvance(lines[i]), room.width()) << lines[i].toStdString();
            EXPECT_TRUE(button->rect().contains(room)) << describe(lines[i], room).toStdString();
        }
        return;
    }
    for (QLabel *label : part.widget->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->isVisible()) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
        }
    }
    if (auto *label = qobject_cast<QLabel *>(part.widget))
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
}

// No two parts intersect and each lies inside the area that shows them.
void expectLaidOut(const QList<Part> &parts, QWidget *area)
{
    QList<QRect> rects;
    for (const Part &part : parts) {
        ASSERT_TRUE(part.widget->isVisible()) << part.name.toStdString();
        const QRect rect(part.widget->mapTo(area, QPoint(0, 0)), part.widget->size());
        EXPECT_TRUE(area->rect().contains(rect)) << describe(part.name, rect).toStdString() << " outside "
                                                 << area->width() << "x" << area->height();
        rects.append(rect);
        expectWholeCaption(part);
    }
    for (int i = 0; i < rects.size(); ++i)
        for (int j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j]))
                << describe(parts[i].name, rects[i]).toStdString() << " overlaps "
                << describe(parts[j].name, rects[j]).toStdString();
}

class RibbonOnFrameTest : public RibbonFrameFixture
{
};

// The frame is built once; each language is switched to and the frame resized.
TEST_F(RibbonOnFrameTest, EveryTabFitsInEveryLanguageAtTheUsualSizes)
{
    RibbonBar *bar = m_frame->ribbonBar();
    std::set<int> stripCommands;
    for (const RibbonIconStrip &strip : RibbonIconStrips::strips())
        stripCommands.insert(strip.commands.begin(), strip.commands.end());
    for (const LanguageRow &row : LanguageTable::rows()) {
        const QString code = QString::fromUtf16(row.code);
        SCOPED_TRACE(code.toStdString());
        ASSERT_TRUE(m_frame->SetLanguage(row.commandId));
        for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
            m_frame->resize(size);
            QApplication::processEvents();
            QTabBar *tabs = bar->tabBar();
            for (int i = 0; i < tabs->count(); ++i)
                EXPECT_LE(tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)), tabs->tabRect(i).width())
                    << tabs->tabText(i).toStdString();
            for (RibbonTab *tab : bar->tabs()) {
                SCOPED_TRACE(tab->id());
                showTab(tab);
                QList<Part> parts;
                for (RibbonGroup *group : tab->groups()) {
                    parts.append(visibleParts(group));
                    for (RibbonControl *control : group->controls())
                        if (stripCommands.count(control->iconId()) != 0)
                            EXPECT_FALSE(control->action()->icon().isNull()) << control->id();
                }
                expectLaidOut(parts, tab);
                if (size.width() == 1280)
                    WidgetShot::save(m_frame.get(), u"ribbon_%1_tab_%2"_s.arg(code.toLower()).arg(tab->id()));
            }
        }
        // The File tab's entries show their captions whole (three were cut in Japanese).
        bar->showBackstage();
        QApplication::processEvents();
        for (const QToolButton *entry : bar->backstage()->findChildren<QToolButton *>()) {
            if (entry->defaultAction() && entry->isVisible())
                EXPECT_GE(entry->width(), entry->sizeHint().width()) << entry->text().toStdString();
        }
        if (row.commandId == LanguageTable::Japanese)
            WidgetShot::save(m_frame.get(), u"backstage_jpn"_s);
        bar->backstage()->close();
    }
}

// On a small screen the groups at the end of a tab collapse into popups; every
// command is still reached, in the tab or in a popup, and nothing is cut.
TEST_F(RibbonOnFrameTest, AtTheSmallestScreenEveryCommandIsStillThere)
{
    RibbonBar *bar = m_frame->ribbonBar();
    for (int language : {LanguageTable::English, LanguageTable::Japanese, 1222, 1236}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(m_frame->SetLanguage(language));
        m_frame->resize(1024, 768);
        QApplication::processEvents();
        for (RibbonTab *tab : bar->tabs()) {
            SCOPED_TRACE(tab->id());
            showTab(tab);
            QList<Part> parts;
            for (RibbonGroup *group : tab->groups())
                parts.append(visibleParts(group));
            expectLaidOut(parts, tab);
            // Groups shrink from the end: after a collapsed group, every group is
            // collapsed too, or collapsing it would not have made it narrower.
            bool collapsedSeen = false;
            for (RibbonGroup *group : tab->groups()) {
                SCOPED_TRACE(group->id());
                if (collapsedSeen && group->mode() != RibbonGroup::Mode::Collapsed)
                    EXPECT_GE(group->widthFor(RibbonGroup::Mode::Collapsed), group->widthFor(group->mode()));
                if (group->mode() != RibbonGroup::Mode::Collapsed) {
                    for (RibbonControl *control : group->controls())
                        EXPECT_TRUE(control->widget()->isVisible()) << control->id();
                    continue;
                }
                collapsedSeen = true;
                group->showPopup();
                ASSERT_TRUE(group->isPopupShown());
                QList<Part> inPopup;
                for (RibbonControl *control : group->controls())
                    inPopup.append({u"control %1"_s.arg(control->id()), control->widget()});
                inPopup.append({u"caption"_s, group->captionLabel()});
                expectLaidOut(inPopup, group->popup());
                if (language == LanguageTable::English)
                    WidgetShot::save(group->popup(), u"ribbon_1024_popup_%1_%2"_s.arg(tab->id()).arg(group->id()));
                group->hidePopup();
            }
            if (language == LanguageTable::English)
                WidgetShot::save(m_frame.get(), u"ribbon_1024_tab_%1"_s.arg(tab->id()));
        }
    }
}

} // namespace

namespace {

// The panes take a fifth of the frame once it has its size (maximised or resized),
// show their whole title, and move to the left in right-to-left languages.
TEST_F(RibbonOnFrameTest, PanesTakeAFifthOfTheFrameAndMoveLeftForRightToLeft)
{
    QDockWidget *properties = m_frame->workspaces()->pane(1280);
    QDockWidget *preview = m_frame->workspaces()->pane(300);
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(preview, nullptr);
    QWidget *view = m_frame->workspaces()->viewArea();
    const struct {
        const char *name;
        int language;
        QSize size;
        Qt::DockWidgetArea area;
    } steps[] = {
        {"English 1280", LanguageTable::English, {1280, 800}, Qt::RightDockWidgetArea},
        {"English 1920", LanguageTable::English, {1920, 1080}, Qt::RightDockWidgetArea},
        {"Arabic 1920", 1222, {1920, 1080}, Qt::LeftDockWidgetArea},
        {"Persian 1280", 1238, {1280, 800}, Qt::LeftDockWidgetArea},
        {"Japanese 1024", LanguageTable::Japanese, {1024, 768}, Qt::RightDockWidgetArea},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(m_frame->SetLanguage(step.language));
        m_frame->resize(step.size);
        QApplication::processEvents();
        EXPECT_EQ(m_frame->dockWidgetArea(properties), step.area);
        EXPECT_EQ(m_frame->dockWidgetArea(preview), step.area);
        EXPECT_TRUE(properties->isVisible());
        EXPECT_FALSE(preview->isVisible()) << "the database workspace's pane stays closed";
        EXPECT_NEAR(properties->width(), step.size.width() / 5, 3);
        EXPECT_LE(properties->fontMetrics().horizontalAdvance(properties->windowTitle()), properties->width() / 2);
        const int paneX = properties->mapTo(m_frame.get(), QPoint(0, 0)).x();
        const int viewX = view->mapTo(m_frame.get(), QPoint(0, 0)).x();
        EXPECT_EQ(paneX < viewX, step.area == Qt::LeftDockWidgetArea);
        EXPECT_EQ(m_frame->topRuler()->layoutDirection(),
                  step.area == Qt::LeftDockWidgetArea ? Qt::RightToLeft : Qt::LeftToRight);
    }
    WidgetShot::save(m_frame.get(), u"frame_panes_jpn_1024"_s);

    // The database workspace: its pane takes the same width, on the same side.
    m_frame->SetWorkspace(false);
    QApplication::processEvents();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_NEAR(preview->width(), 1024 / 5, 3);
    m_frame->SetWorkspace(true);
}

} // namespace

namespace {

void pressAlt(QWidget *window)
{
    QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
}

void typeKeys(QWidget *window, const char *keys)
{
    for (const char *key = keys; *key; ++key)
        QTest::keyClick(window, *key);
}

// Alt, a tab's key tip, then a control's key tip runs the control's command through
// the router; Escape steps back a level at a time.
TEST_F(RibbonOnFrameTest, KeyTipsRunCommandsThroughTheRouter)
{
    ASSERT_TRUE(m_frame->SetLanguage(LanguageTable::English));
    m_frame->resize(1920, 1080); // every group at full size
    std::map<int, int> runs;
    for (int command : {57643, 1179, 57635, 57634, 1461, 1450, 1197})
        m_documentCommands.add(command, [&runs, command] { ++runs[command]; },
                               [](CommandState &state) { state.enabled = true; });
    m_frame->router().invalidate();
    QApplication::processEvents();
    RibbonKeyTips *tips = m_frame->ribbonBar()->keyTips();
    ASSERT_NE(tips, nullptr);

    const struct {
        const char *keys; // typed after Alt
        int command;
        int tab; // the tab the key tips chose
    } sequences[] = {
        {"1", 57643, 2341},  // the first quick-access command: Undo
        {"HS", 1179, 2341},  // Home, Save Project
        {"EX", 57635, 2336}, // Edit, Cut: the key tip of its text
        {"EC", 57634, 2336}, // Edit, Copy
        {"VR", 1461, 2358},  // View, Rulers
        {"VG", 1450, 2358},  // View, Grid
        {"EZI", 1197, 2336}, // Edit, Zoom In: a key tip of two letters
    };
    for (const auto &sequence : sequences) {
        SCOPED_TRACE(sequence.keys);
        runs.clear();
        m_frame->ribbonBar()->setCurrentTab(2341);
        pressAlt(m_frame.get());
        EXPECT_EQ(tips->level(), RibbonKeyTips::Level::Tabs);
        typeKeys(m_frame.get(), sequence.keys);
        QApplication::processEvents();
        EXPECT_EQ(runs[sequence.command], 1);
        EXPECT_EQ(runs.size(), 1u) << "no other command ran";
        EXPECT_EQ(tips->level(), RibbonKeyTips::Level::Off);
        EXPECT_EQ(m_frame->ribbonBar()->currentTabId(), sequence.tab);
    }

    // The badges, and Escape stepping back from the controls to the tabs to none.
    pressAlt(m_frame.get());
    WidgetShot::save(m_frame.get(), u"ribbon_keytips_tabs"_s);
    EXPECT_TRUE(tips->shownKeys().contains(u"H"_s));
    typeKeys(m_frame.get(), "H");
    EXPECT_EQ(tips->level(), RibbonKeyTips::Level::Controls);
    EXPECT_EQ(tips->keyTipOf(m_frame->ribbonBar()->findControls(1179).first()->widget()), u"S"_s);
    WidgetShot::save(m_frame.get(), u"ribbon_keytips_home"_s);
    QTest::keyClick(m_frame.get(), Qt::Key_Escape);
    EXPECT_EQ(tips->level(), RibbonKeyTips::Level::Tabs);
    QTest::keyClick(m_frame.get(), Qt::Key_Escape);
    EXPECT_EQ(tips->level(), RibbonKeyTips::Level::Off);
    // Alt with another key is a shortcut, not the key tips.
    QTest::keyPress(m_frame.get(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(m_frame.get(), Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(m_frame.get(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(tips->level(), RibbonKeyTips::Level::Off);
}

// At 1024 x 768 a collapsed group's key tip opens its popup with key tips of its own.
TEST_F(RibbonOnFrameTest, KeyTipsReachIntoCollapsedGroups)
{
    ASSERT_TRUE(m_frame->SetLanguage(LanguageTable::English));
    m_frame->resize(1024, 768);
    int inverted = 0;
    m_documentCommands.add(1458, [&inverted] { ++inverted; }, [](CommandState &state) { state.enabled = true; });
    m_frame->router().invalidate();
    QApplication::processEvents();
    RibbonTab *home = m_frame->ribbonBar()->findTab(2341);
    m_frame->ribbonBar()->setCurrentTab(2341);
    QApplication::processEvents();
    RibbonGroup *invert = home->findGroup(2353);
    ASSERT_NE(invert, nullptr);
    ASSERT_EQ(invert->mode(), RibbonGroup::Mode::Collapsed);
    RibbonKeyTips *tips = m_frame->ribbonBar()->keyTips();
    pressAlt(m_frame.get());
    typeKeys(m_frame.get(), "H");
    ASSERT_EQ(tips->level(), RibbonKeyTips::Level::Controls) << tips->shownKeys().join(u' ').toStdString();
    const QString groupKeys = tips->keyTipOf(invert->collapsedButton());
    ASSERT_FALSE(groupKeys.isEmpty());
    // Every control of the tab has a key tip of its own, and none is the start of another.
    const QList<QString> shown = tips->shownKeys();
    for (int i = 0; i < shown.size(); ++i)
        for (int j = 0; j < shown.size(); ++j)
            if (i != j)
                EXPECT_FALSE(shown[i].isEmpty() || shown[j].startsWith(shown[i])) << shown[i].toStdString();
    typeKeys(m_frame.get(), groupKeys.toLatin1().constData());
    EXPECT_EQ(tips->level(), RibbonKeyTips::Level::GroupPopup);
    EXPECT_TRUE(invert->isPopupShown());
    const QString controlKeys = tips->keyTipOf(invert->controls().first()->widget());
    ASSERT_FALSE(controlKeys.isEmpty());
    WidgetShot::save(invert->popup(), u"ribbon_keytips_popup"_s);
    typeKeys(invert->popup(), controlKeys.toLatin1().constData());
    EXPECT_EQ(inverted, 1);
    EXPECT_FALSE(invert->isPopupShown());
    EXPECT_EQ(tips->level(), RibbonKeyTips::Level::Off);
}

// The quick-access bar keeps its default set; its menu removes and adds those
// commands and resets the bar.
TEST_F(RibbonOnFrameTest, QuickAccessMenuAddsRemovesAndResets)
{
    RibbonBar *bar = m_frame->ribbonBar();
    const QList<int> defaults{57643, 57644, 57607};
    EXPECT_EQ(bar->quickAccessDefaults(), defaults);
    EXPECT_EQ(bar->quickAccessIds(), defaults);
    QMenu *menu = bar->quickAccessMenu();
    const auto menuItem = [menu](int index) {
        QList<QAction *> items;
        for (QAction *action : menu->actions())
            if (action->isCheckable())
                items.append(action);
        return items.value(index);
    };
    Q_EMIT menu->aboutToShow();
    ASSERT_NE(menuItem(1), nullptr);
    EXPECT_TRUE(menuItem(1)->isChecked());
    menuItem(1)->setChecked(false); // Redo off
    EXPECT_EQ(bar->quickAccessIds(), (QList<int>{57643, 57607}));
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(menuItem(1)->isChecked()) << "the menu shows what the bar shows";
    menuItem(0)->setChecked(false); // Undo off
    EXPECT_EQ(bar->quickAccessIds(), (QList<int>{57607}));
    menuItem(1)->setChecked(true); // Redo back
    EXPECT_EQ(bar->quickAccessIds(), (QList<int>{57644, 57607}));
    QAction *reset = menu->actions().last();
    reset->trigger();
    EXPECT_EQ(bar->quickAccessIds(), defaults);
}

} // namespace

namespace {

// The share of a picture's pixels close to the card icon's blue.
double cardBlueShare(const QImage &picture, const QRect &area)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            blue += c.alpha() > 128 && c.blue() > 140 && c.red() < 90 ? 1 : 0;
        }
    return double(blue) / (area.width() * area.height());
}

// The splash, the About box and the backstage show the program's own card icon.
TEST_F(RibbonOnFrameTest, TheProgramsOwnIconStandsOnSplashAboutAndBackstage)
{
    const QImage icon = ProgramIcon::pixmap(64).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_GT(cardBlueShare(icon, icon.rect()), 0.2) << "the built-in card picture is drawn";
    EXPECT_FALSE(m_frame->windowIcon().isNull());

    LoadingDlg splash;
    splash.show();
    const QImage splashShot = WidgetShot::save(&splash, u"splash"_s);
    EXPECT_GT(cardBlueShare(splashShot, QRect((splash.width() - 96) / 2, 60, 96, 96)), 0.2);
    splash.stop();

    CAboutDesignDlg about(m_frame.get());
    about.show();
    const auto *aboutIcon = about.findChild<QLabel *>(u"ProgramIcon"_s);
    ASSERT_NE(aboutIcon, nullptr);
    EXPECT_GT(cardBlueShare(aboutIcon->pixmap().toImage(), aboutIcon->pixmap().rect()), 0.2);
    WidgetShot::save(&about, u"about_box"_s);

    m_frame->resize(1280, 800);
    m_frame->ribbonBar()->showBackstage();
    QApplication::processEvents();
    const auto *backstageIcon = m_frame->findChild<QLabel *>(u"RibbonBackstageProgramIcon"_s);
    ASSERT_NE(backstageIcon, nullptr);
    EXPECT_TRUE(backstageIcon->isVisible());
    EXPECT_GT(cardBlueShare(backstageIcon->pixmap().toImage(), backstageIcon->pixmap().rect()), 0.2);
    // The backstage's commands carry the ribbon's icons.
    RibbonControl *newProject = m_frame->ribbonBar()->backstage()->findEntry(1177);
    ASSERT_NE(newProject, nullptr);
    EXPECT_FALSE(newProject->action()->icon().isNull());
    WidgetShot::save(m_frame.get(), u"backstage"_s);
    m_frame->ribbonBar()->backstage()->close();
}

// The File tab's Database entry shows the import and export page, also after a
// language switch rebuilt the backstage.
TEST_F(RibbonOnFrameTest, DatabaseEntryShowsTheImportAndExportPage)
{
    for (const int language : {LanguageTable::English, LanguageTable::Japanese}) {
        ASSERT_TRUE(m_frame->SetLanguage(language));
        RibbonBackstage *backstage = m_frame->ribbonBar()->backstage();
        m_frame->ribbonBar()->showBackstage();
        RibbonControl *database = backstage->findEntry(1050);
        ASSERT_NE(database, nullptr);
        database->action()->trigger();
        EXPECT_EQ(backstage->currentPage(), 1050);
        const QWidget *page = backstage->page(1050);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), u"2118"_s);
        EXPECT_TRUE(page->isVisible());
        backstage->close();
    }
}

} // namespace

namespace {

// Each drawing tool of the gallery has a key tip of its own and runs its command.
TEST_F(RibbonOnFrameTest, KeyTipsReachEveryDrawingTool)
{
    ASSERT_TRUE(m_frame->SetLanguage(LanguageTable::English));
    m_frame->resize(1920, 1080);
    int drawn = 0;
    m_documentCommands.add(1439, [&drawn] { ++drawn; }, [](CommandState &state) { state.enabled = true; });
    m_frame->router().invalidate();
    QApplication::processEvents();
    RibbonGroup *draw = m_frame->ribbonBar()->findTab(2341)->findGroup(2335);
    ASSERT_NE(draw, nullptr);
    RibbonGallery *gallery = draw->gallery(1161);
    ASSERT_NE(gallery, nullptr);
    RibbonKeyTips *tips = m_frame->ribbonBar()->keyTips();
    pressAlt(m_frame.get());
    typeKeys(m_frame.get(), "H");
    std::set<QString> keys;
    for (int i = 0; i < gallery->itemCount(); ++i) {
        const QString tip = tips->keyTipOf(gallery->itemWidget(gallery->itemId(i)));
        EXPECT_FALSE(tip.isEmpty()) << gallery->itemId(i);
        keys.insert(tip);
    }
    EXPECT_EQ(keys.size(), size_t(gallery->itemCount()));
    typeKeys(m_frame.get(), tips->keyTipOf(gallery->itemWidget(1439)).toLatin1().constData());
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(tips->level(), RibbonKeyTips::Level::Off);
}

} // namespace

// The database view on the frame follows a language switch: its filter captions come
// from the text database, and Persian lays it out right to left.
class DatabaseViewOnFrameTest : public RibbonOnFrameTest
{
protected:
    RecordPane *recordPane() override { return &m_programRecords; }
    QuietProjectOperations m_projectOperations;
    ProgramRecordPane m_programRecords{m_projectOperations.operations};
};

TEST_F(DatabaseViewOnFrameTest, LanguageSwitchRelabelsAndMirrorsTheView)
{
    m_frame->resize(1280, 800);
    m_frame->createDBView();
    m_frame->SetWorkspace(false);
    QApplication::processEvents();
    CVantaDBView *view = m_programRecords.view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    const struct {
        const char16_t *code;
        const char *shot;
        Qt::LayoutDirection direction;
    } languages[] = {{u"JPN", "frame_database_view_jpn", Qt::LeftToRight},
                     {u"PER", "frame_database_view_per", Qt::RightToLeft},
                     {u"ENG", "frame_database_view_eng", Qt::LeftToRight}};
    for (const auto &language : languages) {
        SCOPED_TRACE(QString::fromUtf16(language.code).toStdString());
        ASSERT_TRUE(m_frame->SetLanguage(LanguageTable::byCode(language.code)->commandId));
        QApplication::processEvents();
        CVantaDBMainView &page = view->page();
        EXPECT_EQ(page.filterLabel()->text(), Utils::GetMsgString(u"W0009"));
        EXPECT_EQ(page.addButton()->text(), Utils::GetMsgString(u"W0007"));
        EXPECT_EQ(page.applyButton()->text(), Utils::GetMsgString(u"W0008"));
        EXPECT_EQ(page.layoutDirection(), language.direction);
        const bool applyOnTheLeft = page.applyButton()->x() < page.width() / 2;
        EXPECT_EQ(applyOnTheLeft, language.direction == Qt::RightToLeft);
        EXPECT_LE(page.filterLabel()->fontMetrics().horizontalAdvance(page.filterLabel()->text()),
                  page.filterLabel()->width());
        WidgetShot::save(m_frame.get(), QString::fromLatin1(language.shot));
    }
    EXPECT_EQ(view->page().filterLabel()->text(), u"Filter"_s);
}

// The formatting popups of the Home and Draw tabs in English and Japanese: the colour
// popups open with their galleries (the frame's colour checked), the align popup with
// its order commands and sub-menus, the font option popup with both units. The menus
// are drawn whole and their captions come from the current language.
TEST_F(RibbonOnFrameTest, FormattingPopupsShowTheirGalleriesInEnglishAndJapanese)
{
    RibbonBar *bar = m_frame->ribbonBar();
    m_frame->resize(1280, 800);
    const struct {
        const char *code;
        int command;
        QString themeColours;
        QString recentFonts;
    } languages[] = {{"eng", LanguageTable::English, u"Theme Colors"_s, u"Recently Used Fonts"_s},
                     {"jpn", LanguageTable::Japanese, u"テーマの色"_s, u"最近使用したフォント"_s}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        ASSERT_TRUE(m_frame->SetLanguage(language.command));
        QApplication::processEvents();
        for (const int id : {1279, 1254, 1260, 2387, 2370}) {
            SCOPED_TRACE(id);
            const QList<RibbonControl *> controls = bar->findControls(id);
            ASSERT_FALSE(controls.isEmpty());
            QMenu *menu = controls.first()->menu();
            ASSERT_NE(menu, nullptr);
            menu->popup(QPoint(100, 100));
            QApplication::processEvents();
            EXPECT_TRUE(menu->isVisible());
            EXPECT_FALSE(WidgetShot::save(menu, u"popup_%1_%2"_s.arg(id).arg(QString::fromLatin1(language.code))).isNull());
            menu->hide();
        }
        // The size combo's number, as the format commands read it: none is 0.
        for (RibbonControl *size : bar->findControls(1274))
            size->setEditText(u"14pt"_s);
        EXPECT_EQ(m_frame->comboFontSize(), 14);
        for (RibbonControl *size : bar->findControls(1274))
            size->setEditText(u"abc"_s);
        EXPECT_EQ(m_frame->comboFontSize(), 0);
        // The font face gallery opens with its sections in the current language.
        auto *face = qobject_cast<GalleryComboBox *>(bar->findControls(1271).first()->widget());
        ASSERT_NE(face, nullptr);
        face->showPopup();
        EXPECT_EQ(face->gallery()->entry(0).caption, language.recentFonts);
        EXPECT_FALSE(WidgetShot::save(face->popup(), u"popup_1271_%1"_s.arg(QString::fromLatin1(language.code))).isNull());
        face->hidePopup();
        // The colour galleries head their sections in the current language.
        auto *fill = bar->findControls(1254).first()->menu()->findChild<ItemGallery *>(u"1253"_s);
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->entry(0).caption, language.themeColours);
        // The align popup heads its order commands with the current language's caption.
        QMenu *align = bar->findControls(2387).first()->menu();
        ASSERT_FALSE(align->actions().isEmpty());
        EXPECT_EQ(align->actions().first()->text(), RibbonText::parse(Utils::GetResString(2263)).caption);
    }
}
