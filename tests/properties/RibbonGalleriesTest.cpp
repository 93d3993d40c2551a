// The ribbon's formatting galleries: the colour gallery's sections, sizes and item
// drawing, the colour popups taking the place of their commands' menu items and
// reporting a choice, the face combo's list types and the size combo's number.

#include "WidgetShot.h"

#include "platform/ui/ItemGallery.h"
#include "platform/ui/RibbonControl.h"
#include "properties/ColorTables.h"
#include "properties/ui/CFontFaceCombo.h"
#include "properties/ui/CFontSizeCombo.h"
#include "properties/ui/ColourPopups.h"
#include "properties/ui/GalleryItems.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// A popup control with the kit's menu items, as the ribbon builds it.
std::unique_ptr<RibbonControl> popupWith(int id, std::initializer_list<int> items)
{
    // The items enter the menu in the order given, and the tests rely on it when they index
    // menuControls.
    auto popup = std::make_unique<RibbonControl>(id, Ribbon::ControlType::Popup, Ribbon::ButtonStyle::Automatic);
    for (int item : items)
        popup->addMenuControl(item)->setCaption(QStringLiteral("Item %1").arg(item));
    return popup;
}

QColor pixel(const QImage &image, QPoint p)
{
    return image.pixelColor(p);
}

TEST(RibbonGalleries, ColourGalleryHasThemeAndStandardSections)
{
    // The gallery has 72 entries: a label at 0, six rows of ten theme colours at 1 to 60, a label
    // at 61 and ten standard colours at 62 to 71. Item counts leave the labels out, entry indexes
    // take them in.
    ItemGallery gallery;
    GalleryItems::fillColours(gallery);
    EXPECT_EQ(gallery.itemCount(), 70);
    EXPECT_EQ(gallery.labelCount(), 2);
    EXPECT_TRUE(gallery.entry(0).label);
    EXPECT_TRUE(gallery.entry(61).label) << "the standard colours follow the sixty theme items";
    // The base row stands apart: 17 high with both gaps, the shades 15, 13, 13, 13, 15.
    const int heights[] = {17, 15, 13, 13, 13, 15};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        // The first item of a row is at 1 + row * 10, so row 5 starts at entry 51. The item id is
        // the colour value itself, and a choice can be reported without a further look-up.
        const ItemGallery::Item &item = gallery.entry(1 + row * 10);
        EXPECT_EQ(item.size, QSize(17, heights[row]));
        EXPECT_EQ(COLORREF(item.id), ColorTables::themeColor(0, row));
    }
    EXPECT_EQ(gallery.entry(1 + 5 * 10).caption, QStringLiteral("White, Background 1, Darker 50%"));
    EXPECT_EQ(gallery.entry(62).caption, QStringLiteral("Dark Red"));
    EXPECT_EQ(COLORREF(gallery.entry(62).id), RGB(192, 0, 0));
    // Ten items to a row.
    EXPECT_EQ(gallery.entryRect(10).top(), gallery.entryRect(1).top());
    EXPECT_GT(gallery.entryRect(11).top(), gallery.entryRect(10).top());
}

TEST(RibbonGalleries, ColourItemsAreOutlinedWhenHotOrChecked)
{
    ItemGallery gallery;
    GalleryItems::fillColours(gallery);
    // At its preferred size the gallery has room for its items, so the pixels read below lie
    // inside the picture.
    gallery.resize(gallery.sizeHint());
    const int red = gallery.indexOfId(int(RGB(255, 0, 0)));
    const int blue = gallery.indexOfId(int(RGB(0, 112, 192)));
    // Both colours must be found before their indexes are used to ask for rectangles.
    ASSERT_GE(red, 0);
    ASSERT_GE(blue, 0);
    // The checked item is set by id, the hot one by index. Using two different items keeps the two
    // outlines apart: 239, 72, 16 for checked and 242, 148, 54 for hot.
    gallery.setCheckedId(int(RGB(255, 0, 0)));
    gallery.setHotIndex(blue);
    const QImage image = WidgetShot::grab(&gallery);
    // 2 pixels in from the left, 2 down for the gap: the outline; one further in, the inner line.
    const QRect redRect = gallery.entryRect(red).adjusted(2, 2, -2, -2);
    EXPECT_EQ(pixel(image, redRect.topLeft()), QColor(239, 72, 16));
    EXPECT_EQ(pixel(image, redRect.topLeft() + QPoint(1, 1)), QColor(255, 226, 148));
    // The outline takes up just the edge, and the middle keeps the item's own colour.
    EXPECT_EQ(pixel(image, redRect.center()), QColor(255, 0, 0));
    const QRect blueRect = gallery.entryRect(blue).adjusted(2, 2, -2, -2);
    EXPECT_EQ(pixel(image, blueRect.topLeft()), QColor(242, 148, 54));
    // An idle item has grey sides only.
    const QRect idle = gallery.entryRect(blue + 1).adjusted(2, 2, -2, -2);
    EXPECT_EQ(pixel(image, idle.topLeft()), QColor(197, 197, 197));
    EXPECT_EQ(pixel(image, idle.center()), QColor(0, 32, 96));
}

// A width item is a black bar as high as its width, centred, 4 pixels in from the
// sides; a style item a one-pixel line across the middle.
TEST(RibbonGalleries, LineItemsDrawTheirWidthAndStyle)
{
    ItemGallery widths;
    GalleryItems::fillLineWidths(widths);
    widths.resize(widths.sizeHint());
    const QImage image = WidgetShot::grab(&widths);
    for (int i = 0; i < widths.entryCount(); ++i) {
        SCOPED_TRACE(i);
        const QRect r = widths.entryRect(i);
        // Black pixels are counted down the middle column. The id of an item is its line width, so
        // the count has to equal the id.
        int black = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            black += pixel(image, QPoint(r.center().x(), y)) == QColor(Qt::black) ? 1 : 0;
        EXPECT_EQ(black, widths.entry(i).id);
        // The item's frame is 2 pixels in; the bar 4 further.
        const int y = r.top() + (r.height() - widths.entry(i).id) / 2;
        // Here y is the top row of the centred bar: in an item 17 high, a width of 4 leaves (17 -
        // 4) / 2 = 6 rows above it. Column 6 is the first black one and column 5 is still
        // background, which pins down the left end.
        EXPECT_EQ(pixel(image, QPoint(r.left() + 6, y)), QColor(Qt::black));
        EXPECT_NE(pixel(image, QPoint(r.left() + 5, y)), QColor(Qt::black));
    }
    ItemGallery styles;
    GalleryItems::fillLineStyles(styles);
    styles.resize(styles.sizeHint());
    const QImage lines = WidgetShot::grab(&styles);
    const auto blackAlongMiddle = [&](int index) {
        const QRect r = styles.entryRect(index);
        int black = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            black += lines.pixelColor(x, r.center().y()) == QColor(Qt::black) ? 1 : 0;
        return black;
    };
    // The 4 is the frame, 2 pixels on each side, and the 8 is the bar's inset, 4 on each side. An
    // item 170 wide has a solid line of 158 pixels.
    EXPECT_EQ(blackAlongMiddle(0), styles.entryRect(0).width() - 4 - 8) << "solid: 4 pixels in from each end";
    EXPECT_LT(blackAlongMiddle(2), blackAlongMiddle(1)) << "dots leave more gaps than dashes";
    // Without this check, a dotted item that draws nothing would also pass the comparison above.
    EXPECT_GT(blackAlongMiddle(2), 0);
}

TEST(RibbonGalleries, ColourPopupsReplaceTheirCommandsItems)
{
    // The control 1254 is the popup and 1253 its colour command. The gallery is added in front of
    // the item for 1253, which is hidden but not removed, so three items become four actions and
    // the indexes of menuControls stay valid.
    auto fill = popupWith(1254, {1253, 1255, 1256});
    CObjectBackColorPopup popup(fill.get());
    QSignalSpy chosen(&popup, &ColourPopupGallery::chosen);
    const QList<QAction *> actions = fill->menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_NE(qobject_cast<QWidgetAction *>(actions[0]), nullptr) << "the gallery stands where 1253 stood";
    EXPECT_FALSE(fill->menuControls()[0]->action()->isVisible());
    EXPECT_TRUE(fill->menuControls()[1]->action()->isVisible());
    // Sending the gallery's signal stands in for a click. It carries an entry index, which the
    // popup turns into the command 1253 and the colour value.
    Q_EMIT popup.gallery()->itemChosen(popup.gallery()->indexOfId(int(RGB(255, 192, 0))));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1253);
    EXPECT_EQ(COLORREF(chosen[0][1].toInt()), RGB(255, 192, 0));

    // The line popup's style and width galleries sit in its two sub-menus.
    auto line = popupWith(1260, {1261, 1262, 1263});
    // The sub-menu and the item inside it share one id, and the gallery takes the place of that
    // inner item.
    line->addSubMenu(1264, QStringLiteral("Style"))->addMenuControl(1264);
    line->addSubMenu(1265, QStringLiteral("Width"))->addMenuControl(1265);
    CObjectLinePopup linePopup(line.get());
    QSignalSpy lineChosen(&linePopup, &ColourPopupGallery::chosen);
    EXPECT_EQ(linePopup.styleGallery()->itemCount(), 5);
    EXPECT_EQ(linePopup.widthGallery()->itemCount(), 6);
    EXPECT_EQ(linePopup.widthGallery()->entry(0).size, QSize(170, 17));
    // Each gallery sits in its sub-menu, not in the popup's own menu.
    for (const auto &[sub, gallery] : {std::pair{3, linePopup.styleGallery()}, std::pair{4, linePopup.widthGallery()}}) {
        // Controls 0 to 2 are the plain items 1261 to 1263, so the two sub-menus are at 3 and 4.
        // For an empty menu value(0) gives null, which the next assertion catches.
        const auto *shown = qobject_cast<QWidgetAction *>(line->menuControls()[sub]->menu()->actions().value(0));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->defaultWidget(), gallery);
    }
    // The report carries the item's id, not its index: entry 3 of the width gallery is the width
    // 4, while for the style entry 2 both are 2. The width is chosen first and is therefore the
    // first signal recorded.
    Q_EMIT linePopup.widthGallery()->itemChosen(3);
    Q_EMIT linePopup.styleGallery()->itemChosen(2);
    ASSERT_EQ(lineChosen.size(), 2);
    EXPECT_EQ(lineChosen[0][0].toInt(), 1265);
    EXPECT_EQ(lineChosen[0][1].toInt(), 4);
    EXPECT_EQ(lineChosen[1][0].toInt(), 1264);
    EXPECT_EQ(lineChosen[1][1].toInt(), 2);

    for (auto &[name, menu] : {std::pair{"popup_fill_colour", fill->menu()}, std::pair{"popup_line", line->menu()}}) {
        menu->adjustSize();
        EXPECT_FALSE(WidgetShot::save(menu, QString::fromLatin1(name)).isNull());
    }
}

// The combo starts with font faces, where a label stands before Arial and Tahoma and another
// before the names that follow. The barcode lists have no such label at the front, so there an
// entry index is also the index of the name.
TEST(RibbonGalleries, FaceComboListTypes)
{
    CFontFaceCombo combo;
    EXPECT_EQ(combo.listType(), CFontFaceCombo::FontFaces);
    const ItemGallery *gallery = combo.gallery();
    ASSERT_GE(gallery->entryCount(), 4);
    EXPECT_TRUE(gallery->entry(0).label);
    EXPECT_EQ(gallery->entry(1).caption, QStringLiteral("Arial"));
    EXPECT_EQ(gallery->entry(2).caption, QStringLiteral("Tahoma"));
    EXPECT_TRUE(gallery->entry(3).label);
    EXPECT_EQ(combo.popupSize().height(), 460);

    combo.SetListType(CFontFaceCombo::OneDimensionalBarcodes);
    EXPECT_EQ(combo.names().size(), 12);
    EXPECT_EQ(combo.names().last(), QStringLiteral("Codabar"));
    // The hot index serves as a marker: filling the list again would lose it, so finding it still
    // at 4 shows that the repeated call did nothing.
    combo.gallery()->setHotIndex(4);
    combo.SetListType(CFontFaceCombo::OneDimensionalBarcodes);
    EXPECT_EQ(combo.gallery()->hotIndex(), 4) << "the same type leaves the list as it is";
    combo.SetListType(CFontFaceCombo::TwoDimensionalBarcodes);
    EXPECT_EQ(combo.names(), (QStringList{QStringLiteral("PDF 417"), QStringLiteral("MicroPDF 417"),
                                          QStringLiteral("DataMatrix"), QStringLiteral("QR Code"), QStringLiteral("MaxiCode")}));
    EXPECT_EQ(combo.popupSize(), QSize(280, 100)) << "the width stays";

    // Choosing an item puts its name in the field and activates the combo.
    QSignalSpy activated(&combo, &QComboBox::activated);
    // Entry 3 is the fourth name, QR Code. Setting the text of a combo box from code does not send
    // activated, so the combo has to send it itself for a gallery choice to reach its listeners.
    Q_EMIT combo.gallery()->itemChosen(3);
    EXPECT_EQ(combo.currentText(), QStringLiteral("QR Code"));
    EXPECT_EQ(activated.size(), 1);
}

// Leading blanks are skipped and reading stops at the first character that is not a digit, so 14pt
// gives 14. A text that does not begin with a number, pt14 and the empty text included, falls back
// to 12.
TEST(RibbonGalleries, SizeComboReadsTheNumberTheTextStartsWith)
{
    CFontSizeCombo combo;
    EXPECT_EQ(combo.gallery()->itemCount(), 22);
    EXPECT_EQ(combo.popupResizable(), Qt::Vertical);
    const struct {
        const char *text;
        int size;
    } cases[] = {{"abc", 12}, {"14pt", 14}, {"", 12}, {" 9", 9}, {"72", 72}, {"pt14", 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The text is put straight into the edit field and need not match a gallery item.
        combo.setEditText(QString::fromLatin1(c.text));
        EXPECT_EQ(combo.GetFontSize(), c.size);
    }
}

TEST(RibbonGalleries, FaceAndSizePopupsOnScreen)
{
    CFontFaceCombo face;
    // The combo is shown first, so that its popup opens from a widget that is on screen.
    face.show();
    face.showPopup();
    EXPECT_TRUE(face.isPopupVisible());
    EXPECT_FALSE(WidgetShot::save(face.popup(), QStringLiteral("popup_font_face")).isNull());
    // The first popup is closed before the second combo opens its own, so the two are not open at
    // the same time.
    face.hidePopup();
    CFontSizeCombo size;
    size.show();
    size.showPopup();
    EXPECT_FALSE(WidgetShot::save(size.popup(), QStringLiteral("popup_font_size")).isNull());
    size.hidePopup();
    EXPECT_FALSE(size.isPopupVisible());
}

} // namespace
