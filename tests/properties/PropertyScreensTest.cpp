/*
 * Opens the colour picker and the object property dialog in English and Japanese, checks captions
 * and layout, and saves a picture of each page. For each language the text tables are loaded, and
 * the pack as well where there is one; then a card selection is filled, scanned and handed to a
 * dialog whose pages are shown one after another. The pack has to outlive the widgets that show
 * its texts, and the selection has to be scanned after its elements are set. Language, tables and
 * program folder are shared by the process and put back after each test.
 */
#include "PropertyFixture.h"

#include "WidgetShot.h"
#include "foundation/Places.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextDatabase.h"
#include "foundation/texts/TextLookup.h"
#include "foundation/texts/TextTables.h"
#include "platform/ui/RibbonIconSet.h"
#include "properties/ObjPropIds.h"
#include "properties/ui/CDlgGalleryColor.h"
#include "properties/ui/CObjPropDlg.h"
#include "properties/ui/CXTPMenuButton.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QIcon>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>

#include <functional>

namespace {

using namespace ObjPropIds;

// One pass of the language loops: how to switch to the language, and two captions that prove the
// switch worked. An empty pack path means that the text tables alone are enough.
struct Language {
    const char *suffix;
    int index;
    QString pack;
    QString dataTab;
    QString themeColors;
};

class PropertyScreens : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Utils::SetUiLanguageIndex(0);
        TextTables::instance().resetForTests();
        Places::setProgramFolderForTests({});
    }

    static std::vector<Language> languages()
    {
        return {{"eng", 0, QString(), QStringLiteral("Data"), QStringLiteral("Theme Colors")},
                {"jpn", 9, TestPaths::japanesePack(), QStringLiteral("データ"), QStringLiteral("テーマの色")}};
    }

    // The texts and dialog strings of one language; the pack stays loaded while it lives.
    static void useLanguage(const Language &language, LanguagePack &pack)
    {
        // The index is set before the tables are loaded, and the pack is loaded last. A failed
        // assertion leaves just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        Utils::SetUiLanguageIndex(language.index);
        ASSERT_TRUE(Utils::LoadTextTables());
        if (!language.pack.isEmpty()) {
            ASSERT_TRUE(pack.load(language.pack).ok());
        }
    }

    // The two picker icons from the icon theme, as the ribbon shows them.
    static RibbonIconSet pickerIcons()
    {
        // The pictures are read from the installed Breeze theme. Without it the pixmaps are null;
        // the checks look at names and widths, not at the icons.
        RibbonIconSet icons;
        const QString folder = QStringLiteral("/usr/share/icons/breeze/actions/16/");
        icons.add(ID_NO_COLOR, QIcon(folder + QStringLiteral("edit-none.svg")).pixmap(16));
        icons.add(ID_MORE_COLORS, QIcon(folder + QStringLiteral("color-management.svg")).pixmap(16));
        return icons;
    }

    // No visible child overlaps another of the same parent, and every label's text fits.
    static void expectTidy(QWidget *root)
    {
        // The search goes through all levels below root, while hidden widgets, such as those on
        // the tab pages not in front, are skipped. The dialog must therefore be on screen and laid
        // out before this is called, or nothing is checked. The expectations are not fatal, so one
        // run lists all the faults of a page.
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (auto *label = qobject_cast<QLabel *>(w)) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
            // Check boxes and radio buttons are abstract buttons too, so their captions are
            // measured here as well.
            if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            }
            // Geometry is relative to the parent, so only siblings can be compared. Both widgets
            // of a pair get their turn as w, which reports one overlap twice. Direct children of a
            // tab widget are left out because its bar and page area may overlap by design.
            for (QWidget *other : w->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (other != w && other->isVisible() && !other->isWindow() && other->parentWidget() == w->parentWidget()
                    && !qobject_cast<QTabWidget *>(w->parentWidget()) && w->geometry().intersects(other->geometry())) {
                    // A spin edit's buddy sits inside the edit's frame on purpose.
                    if (!w->inherits("CSpinWnd") && !other->inherits("CSpinWnd"))
                        ADD_FAILURE() << w->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
                }
            }
        }
    }
};

TEST_F(PropertyScreens, PickerPagesAndTextDialogInEnglishAndJapanese)
{
    Places::setProgramFolderForTests(TestPaths::programDir());
    for (const Language &language : languages()) {
        SCOPED_TRACE(language.suffix);
        // Declared before the picker and the dialog, the pack is destroyed after them.
        LanguagePack pack;
        ASSERT_NO_FATAL_FAILURE(useLanguage(language, pack));
        const QString suffix = QString::fromLatin1(language.suffix);

        // The picker and the dialog are given the address of this set, so it has to be declared
        // ahead of both.
        const RibbonIconSet icons = pickerIcons();
        CDlgGalleryColor picker(&icons);
        picker.color = RGB(0, 112, 192);
        picker.hasColor = true;
        // The colour and its flag are set first, so that prepare can take them into account.
        picker.prepare();
        EXPECT_EQ(picker.findChild<QLabel *>()->text(), language.themeColors);
        EXPECT_FALSE(picker.menuButton(ID_NO_COLOR)->accessibleName().isEmpty());
        EXPECT_GE(picker.menuButton(ID_MORE_COLORS)->width(), picker.menuButton(ID_MORE_COLORS)->sizeHint().width());
        EXPECT_FALSE(WidgetShot::save(&picker, QStringLiteral("color_picker_") + suffix).isNull());

        // A text without fill (the button shows the checkerboard) and a dashed red outline.
        CardSelection t;
        CGTxt &text = t.addAs<CGTxt>(ObjectType::Text, RECT{120, 80, 720, 230});
        text.text = QStringLiteral("Jane Doe");
        text.fill = 0;
        text.lineStyle = 1;
        text.lineColor = RGB(255, 0, 0);
        text.lineWidth = 5;
        // The scan comes after the last change to the element and before the dialog is built from
        // the state and the type bits.
        t.scan();
        CObjPropDlg dialog(t.state, nullptr, {}, &icons, t.selectedTypeBits());
        dialog.adjustSize();
        EXPECT_EQ(dialog.tabs()->tabText(0), language.dataTab);
        for (const int kind : {ObjPropPageKind::Data, ObjPropPageKind::FillLine, ObjPropPageKind::Size,
                               ObjPropPageKind::Laser}) {
            // The tabs depend on what is selected, so a page is found by its kind: its place in
            // this list is its tab index. The local keeps begin and end in the same container.
            const auto kinds = dialog.tabKinds();
            dialog.tabs()->setCurrentIndex(int(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin()));
            dialog.show();
            // Let the layouts settle after polishing, as the running dialog's event loop does.
            QCoreApplication::processEvents();
            expectTidy(&dialog);
            EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("objprop_text_tab%1_").arg(kind) + suffix).isNull());
            // Hiding the dialog makes the next page go through a full show and layout of its own.
            dialog.hide();
        }
        EXPECT_GE(dialog.width(), 460);
        EXPECT_GE(dialog.height(), 460);
    }
}

TEST_F(PropertyScreens, ContentPagesInEnglishAndJapanese)
{
    Places::setProgramFolderForTests(TestPaths::programDir());
    // The select function fills an empty selection, and kinds names the pages worth showing for
    // it, so a new content page needs just one more entry in the list.
    struct Shot {
        const char *name;
        std::function<void(CardSelection &)> select;
        std::vector<int> kinds;
    };
    const std::vector<Shot> shots = {
        {"text",
         [](CardSelection &t) {
             CGTxt &text = t.addAs<CGTxt>(ObjectType::Text);
             text.text = QStringLiteral("Jane Doe");
             text.textOptions = 5;
         },
         {ObjPropPageKind::Data, ObjPropPageKind::Text}},
        {"image",
         [](CardSelection &t) {
             CGImg &image = t.addAs<CGImg>(ObjectType::Image);
             image.zoomMethod = 3;
             image.alignment = 0x34;
         },
         {ObjPropPageKind::Image}},
        {"codabar",
         [](CardSelection &t) {
             CGBar &bar = t.addAs<CGBar>(ObjectType::Barcode);
             bar.typeTag = BarcodeTypeTable::tagOf(BarcodeType::Codabar);
             bar.data = QStringLiteral("A12345B");
             bar.flags = 0x1 | (1u << 24) | (2u << 28);
         },
         {ObjPropPageKind::Barcode}},
        {"maxicode",
         [](CardSelection &t) {
             CGBar &bar = t.addAs<CGBar>(ObjectType::Barcode);
             bar.typeTag = BarcodeTypeTable::tagOf(BarcodeType::MaxiCode);
             bar.data = QStringLiteral("MEMBER 0042");
             bar.postalCode = QStringLiteral("152382802");
             bar.option1 = 2;
         },
         {ObjPropPageKind::Data, ObjPropPageKind::Barcode}},
    };
    // Languages form the outer loop, so tables and pack are loaded once for all the shots of a
    // language.
    for (const Language &language : languages()) {
        SCOPED_TRACE(language.suffix);
        LanguagePack pack;
        ASSERT_NO_FATAL_FAILURE(useLanguage(language, pack));
        for (const Shot &shot : shots) {
            SCOPED_TRACE(shot.name);
            // A new selection for each shot keeps the objects of the previous one out of the type
            // bits, which would otherwise describe a mixed selection.
            CardSelection t;
            shot.select(t);
            t.scan();
            // No icon set is passed here, so the dialog is also built without one.
            CObjPropDlg dialog(t.state, nullptr, {}, nullptr, t.selectedTypeBits());
            dialog.adjustSize();
            for (const int kind : shot.kinds) {
                const auto kinds = dialog.tabKinds();
                dialog.tabs()->setCurrentIndex(int(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin()));
                dialog.show();
                QCoreApplication::processEvents();
                expectTidy(&dialog);
                // The name joins shot, page kind and language, so no picture overwrites another
                // one of this test.
                EXPECT_FALSE(WidgetShot::save(&dialog, QStringLiteral("objprop_%1_tab%2_%3")
                                                           .arg(QString::fromLatin1(shot.name))
                                                           .arg(kind)
                                                           .arg(QString::fromLatin1(language.suffix)))
                                 .isNull());
                dialog.hide();
            }
        }
    }
}

} // namespace
