// The property grid: edits through the in-place editors reach the owner once, with the
// item; read-only items, categories and list texts outside the list are refused; the
// owner's colour editor decides colour items; removing a category removes its items.

#include "platform/ui/PropertyGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Kind = PropertyGridItem::Kind;

// Builds a visible grid with one category, a sub-category row and one item each of the number,
// enumeration and colour kinds. The members are plain pointers to items the grid made, so after a
// category is removed the pointers to it and its items must no longer be followed.
struct ShownGrid {
    PropertyGrid grid;
    PropertyGridItem *category;
    PropertyGridItem *width;
    PropertyGridItem *style;
    PropertyGridItem *colour;
    ShownGrid()
    {
        category = grid.addCategory(10, QStringLiteral("Common"));
        category->addSubCategory(QStringLiteral("Position"));
        width = category->addChildItem(Kind::Number, 11, QStringLiteral("Width"));
        style = category->addChildItem(Kind::Enumeration, 12, QStringLiteral("Line"));
        style->addConstraint(QStringLiteral("Solid"), 0);
        style->addConstraint(QStringLiteral("No Border"), 255);
        colour = category->addChildItem(Kind::Colour, 13, QStringLiteral("Colour"));
        // Expanding, showing and processing events come before any test opens an editor, so the
        // rows are laid out and the in-place editors have a visible cell to open in.
        category->expand();
        grid.resize(300, 300);
        grid.show();
        QCoreApplication::processEvents();
    }
};

TEST(PropertyGridTest, TypedValueIsReportedOnceWithItsItem)
{
    ShownGrid shown;
    shown.width->setValue(QStringLiteral("20"));
    // The spy starts after the first setValue, so the single signal counted below can only come
    // from the typed edit.
    QSignalSpy notified(&shown.grid, &PropertyGrid::itemNotify);
    QTreeWidget *tree = shown.grid.tree();
    // Column 1 holds the value. The editor is created somewhere below the tree, which is why a
    // recursive findChild on the tree finds it.
    tree->editItem(shown.width->treeItem(), 1);
    auto *edit = tree->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    // Selecting everything makes the typed digits replace the old 20 rather than join it. The 3
    // and 5 are taken and the x is dropped, which leaves 35.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("35x"));  // the letter is no number
    QTest::keyClick(edit, Qt::Key_Return);
    // Lets whatever the Return key queued, such as a delayed commit, run before the signals are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0][0].toInt(), PropertyGrid::ValueChanged);
    EXPECT_EQ(notified[0][1].value<PropertyGridItem *>(), shown.width);
    EXPECT_EQ(shown.width->value(), QStringLiteral("35"));
    EXPECT_TRUE(shown.width->isChanged());
    // The owner showing a value again clears the mark and reports nothing.
    shown.width->setValue(QStringLiteral("35"));
    EXPECT_FALSE(shown.width->isChanged());
    EXPECT_EQ(notified.size(), 1);
}

TEST(PropertyGridTest, ListPicksOfferTheConstraintsOnly)
{
    ShownGrid shown;
    QSignalSpy notified(&shown.grid, &PropertyGrid::itemNotify);
    QTreeWidget *tree = shown.grid.tree();
    tree->editItem(shown.style->treeItem(), 1);
    auto *combo = tree->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    // Changing the index only selects the entry "No Border"; the Return key that follows finishes
    // the edit.
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(shown.style->value(), QStringLiteral("No Border"));
    // findConstraint gives a position that constraintAt takes. The data is separate from that
    // position: "No Border" is the second entry, yet it carries 255.
    EXPECT_EQ(shown.style->constraintAt(shown.style->findConstraint(QStringLiteral("No Border")))->data, 255);
    // Goes straight to commitValue with a text that is not among the constraints. The call returns
    // false and the signal count stays at 1.
    EXPECT_FALSE(shown.grid.commitValue(shown.style, QStringLiteral("Wavy")));
    EXPECT_EQ(notified.size(), 1);
}

TEST(PropertyGridTest, RefusedEdits)
{
    ShownGrid shown;
    QSignalSpy notified(&shown.grid, &PropertyGrid::itemNotify);
    shown.width->setReadOnly(true);
    // Calling commitValue directly shows that the refusal does not depend on an editor being
    // blocked: the grid itself turns down a read-only item, and likewise a category.
    EXPECT_FALSE(shown.grid.commitValue(shown.width, QStringLiteral("5")));
    EXPECT_FALSE(shown.grid.commitValue(shown.category, QStringLiteral("5")));
    // A read-only item opens no editor.
    shown.grid.tree()->editItem(shown.width->treeItem(), 1);
    EXPECT_EQ(shown.grid.tree()->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(notified.size(), 0);
    // Width was never given a value here, so an empty text proves that the refused commit left
    // nothing behind.
    EXPECT_EQ(shown.width->value(), QString());
}

TEST(PropertyGridTest, ColourItemsTakeTheOwnersEditorsChoice)
{
    ShownGrid shown;
    QSignalSpy notified(&shown.grid, &PropertyGrid::itemNotify);
    std::optional<COLORREF> answer = RGB(10, 20, 30);
    // Starts at a value other than RGB(1, 2, 3), so the check on it fails if the colour editor is
    // never called or is handed the wrong colour.
    COLORREF offered = 1;
    // The lambda holds answer by reference, so resetting answer later turns the same editor into
    // one that cancels.
    shown.grid.setColourEditor([&](COLORREF current, QWidget *) {
        offered = current;
        return answer;
    });
    shown.colour->setColour(RGB(1, 2, 3));
    shown.grid.openEditor(shown.colour);
    EXPECT_EQ(offered, RGB(1, 2, 3));
    // No events are processed after openEditor, so the choice must be committed and reported
    // before that call returns.
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(shown.colour->value(), QStringLiteral("10; 20; 30"));
    EXPECT_EQ(shown.colour->colour(), RGB(10, 20, 30));
    answer.reset(); // cancelled
    shown.grid.openEditor(shown.colour);
    EXPECT_EQ(notified.size(), 1);
}

TEST(PropertyGridTest, FindAndRemove)
{
    ShownGrid shown;
    EXPECT_EQ(shown.grid.findItem(12), shown.style);
    EXPECT_EQ(shown.grid.findItem(10), shown.category);
    EXPECT_EQ(shown.grid.findItem(0), nullptr) << "sub-category rows have no id";
    shown.grid.removeCategory(10);
    // Only the id is looked up after the removal; the item behind shown.style went with its
    // category.
    EXPECT_EQ(shown.grid.findItem(12), nullptr);
    EXPECT_EQ(shown.grid.tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(shown.grid.categories().isEmpty());
}

} // namespace
