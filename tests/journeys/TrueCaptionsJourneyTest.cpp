// Captions and boxes that tell the truth after the operator's last step: the font size
// unit drop-down names the loaded design's unit, the properties pane holds nothing of a
// design that was left, the property grid's values speak Japanese, and the template
// wizard names each printer once.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "document/CGBase.h"
#include "document/CWObj.h"
#include "document/DesignState.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonControl.h"
#include "printer/CDocDevManager.h"
#include "properties/ui/CObjPropertiesPane.h"
#include "foundation/controls/ui/CImageButton.h"
#include "properties/ui/CImageViewer.h"
#include "shell/templates/ui/CTemplateDesignDlg.h"
#include "shell/templates/ui/CTemplateDlg.h"
#include "shell/templates/ui/CTemplateEncodeDlg.h"
#include "shell/templates/ui/CTemplateFinishDlg.h"
#include "shell/ui/CMainFrame.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QEventLoop>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kHomeTab = 2341, kFontUnit = 2370, kUnitPoints = 2369;
constexpr int kLanguage = 1315, kEnglish = 1228, kJapanese = 1234;
constexpr int kToolGallery = 1161, kRectangle = 1438, kTemplate = 1053, kSave = 1179, kOpenProject = 1178;
constexpr int kFillPopup = 1254, kLinePopup = 1260;
constexpr int kWidthItem = 1372, kSideItem = 1368, kLineStyleItem = 1360, kFillItem = 1355, kFillColourItem = 1354;

// The font size unit drop-down as the Home tab shows it.
RibbonButton *fontUnitButton(AssembledProgram &run)
{
    if (!Hands::showTab(run.ribbon(), kHomeTab))
        return nullptr;
    RibbonControl *control = Hands::reveal(run.ribbon(), kFontUnit);
    return control ? qobject_cast<RibbonButton *>(control->widget()) : nullptr;
}

QString fontUnitCaption(AssembledProgram &run)
{
    RibbonButton *button = fontUnitButton(run);
    return button ? button->caption() : u"<not shown>"_s;
}

// The test card design saved with the font size unit (96 pixels, 72 points).
QString designIn(AssembledProgram &run, const QString &name, int unit)
{
    DesignState state;
    TestCardDesign::build(state);
    state.FontSizeUnit = unit;
    const QString path = run.documents.file(name);
    return TestCardDesign::writeState(path, state) ? path : QString();
}

void drawRectangle(AssembledProgram &run, QPoint from, QPoint to)
{
    CDView &view = run.program().design().view();
    ASSERT_TRUE(Hands::clickGalleryItem(run.ribbon(), kToolGallery, kRectangle));
    const POINT card = view.cardOriginClient();
    Hands::drag(view.viewport(), QPoint(card.x, card.y) + from, QPoint(card.x, card.y) + to);
}

QTreeWidget &paneTree(AssembledProgram &run)
{
    return *run.frame().propertiesPane()->findChild<PropertyGrid *>()->tree();
}

// The pane's row of the item, found by the caption the pane shows for it.
QTreeWidgetItem *paneRow(AssembledProgram &run, int item)
{
    PropertyGrid *grid = run.frame().propertiesPane()->findChild<PropertyGrid *>();
    PropertyGridItem *found = grid->findItem(item);
    return found ? found->treeItem() : nullptr;
}

// The value a row shows, as the operator reads it.
QString shownValue(AssembledProgram &run, int item)
{
    QTreeWidgetItem *row = paneRow(run, item);
    return row ? row->text(1) : u"<no row>"_s;
}

// A click on a row's value, as the operator starts to change it.
void clickValue(AssembledProgram &run, int item)
{
    QTreeWidget &tree = paneTree(run);
    QTreeWidgetItem *row = paneRow(run, item);
    ASSERT_NE(row, nullptr);
    tree.scrollToItem(row);
    const QRect cell = tree.visualItemRect(row);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(tree.columnViewportPosition(1) + 10, cell.center().y()));
}

// The value rows that show something.
QStringList valuesShown(AssembledProgram &run)
{
    QStringList shown;
    for (QTreeWidgetItemIterator it(&paneTree(run)); *it; ++it)
        if (!(*it)->text(1).isEmpty())
            shown << (*it)->text(0) + u" = "_s + (*it)->text(1);
    return shown;
}

// The program waits for the operator once: the idle pass of the command states and
// the pane runs.
void idle()
{
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// At start-up and after every design opened, the font size unit drop-down names the
// unit of the design on the card (the Home tab relabelled without asking it read
// "Size in Points" over a design in pixels), in English and in Japanese.
TEST(TrueCaptions, FontUnitDropDownNamesTheLoadedDesignsUnit)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    const QString pixels = designIn(run, u"Pixels.vdz"_s, 96);
    const QString points = designIn(run, u"Points.vdz"_s, 72);
    ASSERT_FALSE(pixels.isEmpty());
    ASSERT_FALSE(points.isEmpty());

    ASSERT_EQ(DesignState::current().FontSizeUnit, 96);
    EXPECT_EQ(fontUnitCaption(run).toStdString(), "Size in Pixels") << "a new design measures in pixels";
    ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kFontUnit, kUnitPoints));
    EXPECT_EQ(fontUnitCaption(run).toStdString(), "Size in Points");

    // The unit chosen changed the empty design: it is let go at each open.
    run.prompt.setAnswer(PromptButton::Cancel);
    const struct
    {
        const QString &design;
        int unit;
        QString english, japanese;
    } loads[] = {{pixels, 96, u"Size in Pixels"_s, u"ピクセル単位のサイズ"_s},
                 {points, 72, u"Size in Points"_s, u"ポイント単位のサイズ"_s},
                 {pixels, 96, u"Size in Pixels"_s, u"ピクセル単位のサイズ"_s}};
    for (const auto &load : loads) {
        SCOPED_TRACE(load.design.toStdString());
        ASSERT_TRUE(Steps::openFile(run, load.design));
        ASSERT_EQ(DesignState::current().FontSizeUnit, load.unit);
        EXPECT_EQ(fontUnitCaption(run).toStdString(), load.english.toStdString());
    }
    WidgetShot::save(&run.ribbon(), u"captions_font_unit_pixels_eng"_s);

    ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
    EXPECT_EQ(fontUnitCaption(run).toStdString(), "ピクセル単位のサイズ") << "the language switch keeps the design's unit";
    for (const auto &load : loads) {
        SCOPED_TRACE(load.design.toStdString());
        ASSERT_TRUE(Steps::openFile(run, load.design));
        EXPECT_EQ(fontUnitCaption(run).toStdString(), load.japanese.toStdString());
    }
    RibbonButton *button = fontUnitButton(run);
    ASSERT_NE(button, nullptr);
    EXPECT_GE(button->width(), button->sizeHint().width()) << "the caption is cut";
    WidgetShot::save(&run.ribbon(), u"captions_font_unit_pixels_jpn"_s);
    WidgetShot::save(button, u"captions_font_unit_button_jpn"_s);
    run.frame().close();
}

// A value of the pane being changed when another project is opened from the Home tab:
// the pane shows nothing of the design that went (it kept the drawn rectangle's
// values), the Fill and Line drop-downs are off with nothing selected, and a rectangle
// drawn in the opened project shows its own values.
TEST(TrueCaptions, PropertiesPaneStartsEmptyAfterAnOpen)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Steps::newProject(run, u"Alpha"_s));
    const QString alpha = theVantaDB.m_projectFilePath;
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    ASSERT_TRUE(Steps::newProject(run, u"Beta"_s));

    ASSERT_TRUE(Hands::showTab(run.ribbon(), kHomeTab));
    drawRectangle(run, QPoint(40, 40), QPoint(200, 120));
    ASSERT_EQ(DesignState::current().SelectionList.size(), 1u);
    const QString drawnWidth = shownValue(run, kWidthItem);
    ASSERT_FALSE(drawnWidth.isEmpty());
    clickValue(run, kWidthItem);
    ASSERT_TRUE(run.frame().propertiesPane()->findChild<PropertyGrid *>()->isEditing());

    run.prompt.setAnswer(PromptButton::Cancel);
    run.files.files << alpha;
    ASSERT_TRUE(Hands::click(run.ribbon(), kOpenProject));
    ASSERT_EQ(theVantaDB.m_projectFilePath, alpha);
    ASSERT_TRUE(DesignState::current().SelectionList.empty());
    EXPECT_EQ(valuesShown(run).join(u" | "_s).toStdString(), "") << "the pane shows the rectangle of the project left";
    for (int popup : {kFillPopup, kLinePopup})
        for (RibbonControl *control : run.ribbon().findControls(popup))
            EXPECT_FALSE(control->widget() && control->widget()->isEnabled()) << popup << " on with nothing selected";
    WidgetShot::save(&run.frame(), u"captions_pane_after_open"_s);

    // The second rectangle, in the opened project, is the pane's.
    drawRectangle(run, QPoint(60, 60), QPoint(300, 200));
    ASSERT_EQ(DesignState::current().SelectionList.size(), 1u);
    EXPECT_FALSE(shownValue(run, kWidthItem).isEmpty());
    EXPECT_NE(shownValue(run, kWidthItem).toStdString(), drawnWidth.toStdString());
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// In Japanese the property grid's values are Japanese (they stayed "Front", "Solid",
// "True"), and a value chosen from a list in Japanese does what its English one did: no
// fill takes the fill away (the Japanese word was taken for "fill on").
TEST(TrueCaptions, JapanesePropertyGridValuesAreJapanese)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
    ASSERT_TRUE(Hands::showTab(run.ribbon(), kHomeTab));
    drawRectangle(run, QPoint(40, 40), QPoint(200, 120));
    ASSERT_EQ(DesignState::current().SelectionList.size(), 1u);
    const CGBase &rectangle = *DesignState::current().SelectionList.front()->element();
    // A new rectangle is filled, with a solid line.
    ASSERT_EQ(rectangle.fill, 1);
    ASSERT_EQ(rectangle.lineStyle, 0);
    ASSERT_TRUE(Hands::waitFor([&] { return !shownValue(run, kSideItem).isEmpty(); }));
    EXPECT_EQ(shownValue(run, kSideItem).toStdString(), "表面");
    EXPECT_EQ(shownValue(run, kFillItem).toStdString(), "はい");
    EXPECT_EQ(shownValue(run, kLineStyleItem).toStdString(), "実線");
    for (const QString &english : {u"Front"_s, u"Color"_s, u"Solid"_s, u"True"_s, u"False"_s, u"NOT USE"_s})
        for (const QString &shown : valuesShown(run))
            EXPECT_FALSE(shown.endsWith(u" = "_s + english)) << shown.toStdString();
    WidgetShot::save(run.frame().propertiesPane(), u"captions_property_grid_jpn"_s);

    // いいえ picked from the fill row's list.
    clickValue(run, kFillItem);
    auto *list = paneTree(run).viewport()->findChild<QComboBox *>();
    ASSERT_NE(list, nullptr) << "no list opened on the fill row";
    const int no = list->findText(u"いいえ"_s);
    ASSERT_GE(no, 0);
    list->showPopup();
    QAbstractItemView *entries = list->view();
    ASSERT_TRUE(Hands::waitFor([entries] { return entries->isVisible(); }));
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualRect(list->model()->index(no, 0)).center());
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(Hands::waitFor([&] { return rectangle.fill == 0; })) << "no fill left the fill on";
    EXPECT_TRUE(Hands::waitFor([&] { return shownValue(run, kFillItem) == u"いいえ"_s; }));
    idle();
    EXPECT_TRUE(run.frame().propertiesPane()->isItemReadOnly(kFillColourItem)) << "no fill leaves no fill colour";
    WidgetShot::save(run.frame().propertiesPane(), u"captions_property_grid_no_fill_jpn"_s);
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// The template wizard's printers: each once, the laser module's among them (the
// installed laser module was listed again after the printers found).
TEST(TrueCaptions, WizardListsEachPrinterOnce)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    QStringList offered;
    Hands::whenModal<CTemplateDlg>([&](CTemplateDlg &wizard) {
        Hands::clickId(wizard, 1577);
        const QList<CImageButton *> kinds = wizard.encodePage()->tiles()->buttons();
        if (!kinds.isEmpty())
            QTest::mouseClick(kinds.first(), Qt::LeftButton);
        Hands::clickId(wizard, 1577);
        const QList<CImageButton *> tiles = wizard.designPage()->tiles()->buttons();
        if (!tiles.isEmpty())
            QTest::mouseClick(tiles.first(), Qt::LeftButton);
        Hands::clickId(wizard, 1577);
        QComboBox *printers = wizard.finishPage()->printers();
        if (printers->isVisible()) {
            for (int i = 0; i < printers->count(); ++i)
                offered << printers->itemText(i);
        }
        WidgetShot::save(&wizard, u"captions_wizard_printers"_s);
        wizard.reject();
    });
    ASSERT_TRUE(Hands::clickBackstage(run.ribbon(), kTemplate));
    ASSERT_FALSE(offered.isEmpty()) << "the printer list was not shown";
    QStringList once = offered;
    once.removeDuplicates();
    EXPECT_EQ(offered.join(u" | "_s).toStdString(), once.join(u" | "_s).toStdString());
    EXPECT_EQ(offered.count(u"Corvel VANTA-60 Laser 95"_s), 1) << offered.join(u" | "_s).toStdString();
    run.frame().close();
}


// Tools → Language, a language chosen and the pointer gone on to the card: the Language
// button stands as the others do, neither pressed nor framed, in both directions, with its
// caption whole.
TEST(TrueCaptions, LanguageButtonUnpressedAfterAChoice)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    for (const auto &[choice, code] : {std::pair{kJapanese, "jpn"}, std::pair{kEnglish, "eng"}}) {
        SCOPED_TRACE(code);
        // A structured binding is not captured by a lambda in every compiler this builds with.
        const auto language = choice;
        RibbonControl *control = Hands::reveal(run.ribbon(), kLanguage);
        ASSERT_NE(control, nullptr);
        auto *button = qobject_cast<RibbonButton *>(control->widget());
        ASSERT_NE(button, nullptr);
        QPointer<QMenu> menu = control->menu();
        QTest::mouseMove(button, button->rect().center());
        bool chosen = false;
        // The press opens the menu; the release of the click that chooses lands on the menu.
        QTimer::singleShot(0, [&] {
            if (!Hands::waitFor([&] { return menu && menu->isVisible(); }))
                return;
            QTest::mouseMove(menu, menu->rect().center());
            chosen = Hands::clickInMenu(*menu, language);
        });
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        idle();
        ASSERT_TRUE(chosen);
        QWidget *card = run.program().design().view().viewport();
        QTest::mouseMove(card, card->rect().center());
        idle();
        EXPECT_FALSE(button->isDown());
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(button->underMouse()) << "framed as under the pointer";
        EXPECT_GE(button->width(), button->sizeHint().width()) << "the caption is cut";
        WidgetShot::save(button, u"captions_language_button_%1"_s.arg(QLatin1String(code)));
        WidgetShot::save(&run.ribbon(), u"captions_language_ribbon_%1"_s.arg(QLatin1String(code)));
    }
    run.frame().close();
}
