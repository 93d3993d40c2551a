// The owner-drawn combos (records freed with their items, sample lines drawn in the
// right colours) and the in-place editor of list cells.

#include "foundation/controls/ui/CInlineEdit.h"
#include "foundation/controls/ui/CLineCombo.h"

#include "WidgetShot.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A record that counts how many of its kind are alive.
struct CountedItem : ComboItem
{
    // Shared by the tests of this file, so each test that counts sets it to 0 first.
    static inline int alive = 0;
    CountedItem() { ++alive; }
    ~CountedItem() override { --alive; }
};

// Counts exact matches only, so a pixel blended at a line's edge does not count. QRect's bottom()
// and right() are the last pixels inside, hence <=, and the area must lie within the image.
int countNear(const QImage &image, const QRect &area, const QColor &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

} // namespace

TEST(CustomCombo, OwnedRecordsAreFreedWithTheirItems)
{
    CountedItem::alive = 0;
    {
        CCustomCombo combo;
        // With ownership on, the count of living records follows the list: 4 after adding, 3 after
        // one removal, 0 after clear().
        combo.setOwnsItems(true);
        for (int i = 0; i < 4; ++i)
            combo.addRecord(new CountedItem);
        EXPECT_EQ(CountedItem::alive, 4);
        combo.removeItem(1);
        EXPECT_EQ(CountedItem::alive, 3);
        combo.clear();
        EXPECT_EQ(CountedItem::alive, 0);
        // Gives the combo one record to hold when it goes out of scope; with an empty list the
        // last check would prove nothing about the destructor.
        combo.addRecord(new CountedItem);
    }
    EXPECT_EQ(CountedItem::alive, 0) << "destroying the combo frees what it owns";
}

TEST(CustomCombo, RecordsOfACallerAreLeftAlone)
{
    CountedItem::alive = 0;
    // Declared outside the combo's block so that the records outlive it. setOwnsItems is not
    // called, so this tests the default: removing an item, clearing and destroying the combo must
    // leave all 3 alive.
    std::vector<std::unique_ptr<CountedItem>> records;
    {
        CCustomCombo combo;
        for (int i = 0; i < 3; ++i) {
            records.push_back(std::make_unique<CountedItem>());
            combo.addRecord(records.back().get());
        }
        combo.removeItem(0);
        combo.clear();
        EXPECT_EQ(CountedItem::alive, 3);
    }
    EXPECT_EQ(CountedItem::alive, 3);
}

TEST(LineCombo, HoldsTheFiveLineStylesInOrder)
{
    CLineCombo combo;
    ASSERT_EQ(combo.count(), 5);
    EXPECT_TRUE(combo.ownsItems());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(combo.record(i), nullptr);
        // The position in the list is the pen style itself; the drawing test relies on this when
        // it takes record(style).
        EXPECT_EQ(combo.record(i)->penStyle, i);
        EXPECT_EQ(combo.record(i)->kind, ComboItem::PenLine);
        EXPECT_EQ(combo.record(i)->textFormat, 0x22);
    }
    combo.fillLineStyles();
    EXPECT_EQ(combo.count(), 5) << "filling again empties the list first";
}

TEST(LineCombo, DrawsSampleLinesInTheTextOrGreyColour)
{
    QWidget host;
    host.resize(160, 40);
    auto *combo = new CLineCombo(&host);
    combo->setGeometry(5, 5, 150, 26);
    QPalette pal = combo->palette();
    // Active and Inactive get the same text colour, so the count below does not depend on whether
    // the host is the active window.
    pal.setColor(QPalette::Active, QPalette::Text, QColor(10, 10, 10));
    pal.setColor(QPalette::Inactive, QPalette::Text, QColor(10, 10, 10));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
    pal.setColor(QPalette::Base, Qt::white);
    combo->setPalette(pal);
    host.show();

    const QImage enabled = WidgetShot::save(combo, QStringLiteral("line_combo"));
    EXPECT_GT(countNear(enabled, enabled.rect(), QColor(10, 10, 10)), 40) << "two sample lines";
    combo->setEnabled(false);
    const QImage disabled = WidgetShot::save(combo, QStringLiteral("line_combo_disabled"));
    EXPECT_EQ(countNear(disabled, disabled.rect(), QColor(10, 10, 10)), 0);
    EXPECT_GT(countNear(disabled, disabled.rect(), QColor(150, 150, 150)), 40);

    // The list draws each style on its own row.
    QImage row(140, 20, QImage::Format_RGB32);
    for (int style = 0; style < 5; ++style) {
        SCOPED_TRACE(style);
        row.fill(Qt::white);
        QPainter painter(&row);
        CCustomCombo::drawRecord(painter, row.rect(), *combo->record(style), false, true, pal);
        painter.end();
        // The sample line runs through the middle of the row less a 2-pixel margin: for height 20
        // that is 2 + 16 / 2 = 10.
        const int middle = 2 + (row.height() - 4) / 2;
        int dark = 0;
        for (int x = 0; x < row.width(); ++x)
            dark += qGray(row.pixel(x, middle)) < 100 ? 1 : 0;
        // For width 140 a solid line covers 126 - 10 + 1 = 117 pixels, while a broken one must
        // stay under 116. The check for more than 10 catches a style that draws nothing.
        if (style == ComboItem::Solid)
            EXPECT_EQ(dark, (row.width() - 4 - 10) - 10 + 1) << "unbroken from 10 inside the left to 10 inside the right";
        else
            EXPECT_LT(dark, row.width() - 24) << "broken line";
        EXPECT_GT(dark, 10);
    }
}

namespace {

struct CellHost
{
    // Before the widgets: an editor still open reports its end while the list goes.
    QList<InlineEditResult> results;
    std::unique_ptr<QWidget> list = std::make_unique<QWidget>();
    QLineEdit *elsewhere = nullptr;

    CellHost()
    {
        list->resize(300, 200);
        list->setFocusPolicy(Qt::StrongFocus);
        elsewhere = new QLineEdit(list.get());
        elsewhere->setGeometry(0, 150, 100, 22);
        list->show();
        list->activateWindow();
        // A widget holds the focus only in the active window, and the tests below check the focus
        // and move it.
        QApplication::setActiveWindow(list.get());
    }

    // The list owns the editor, and the lambda writes into this host, so the host must not move or
    // go while an editor is open. Row 3 and column 2 come back in the result.
    CInlineEdit *open(const QString &text, int startKey, const QRect &cell = QRect(50, 20, 80, 22))
    {
        auto *editor = new CInlineEdit(list.get(), cell, 3, 2, text, startKey);
        QObject::connect(editor, &CInlineEdit::ended, [this](const InlineEditResult &r) { results.append(r); });
        return editor;
    }
};

} // namespace

TEST(InlineEdit, OpensAsTheStartKeyAsks)
{
    struct Case
    {
        const char *name;
        int startKey;
        const char *expectedText;
        bool allSelected;
    };
    const std::vector<Case> cases = {
        {"a character replaces the text", 'A', "A", false},
        {"backspace removes the last character", 8, "AB", false},
        {"by the program, caret at the end", 1, "ABC", false},
        {"enter, caret at the end", 13, "ABC", false},
        {"an arrow selects all", 39, "ABC", true},
        {"space selects all", 32, "ABC", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CellHost host;
        CInlineEdit *editor = host.open(QStringLiteral("ABC"), c.startKey);
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.expectedText));
        EXPECT_EQ(editor->hasSelectedText(), c.allSelected);
        if (!c.allSelected)
            EXPECT_EQ(editor->cursorPosition(), editor->text().size());
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_EQ(editor->geometry(), QRect(50, 20, 80, 22));
    }
}

TEST(InlineEdit, ArrowsEditWhenOpenedByTheProgramElseTheyEnd)
{
    {
        CellHost host;
        CInlineEdit *editor = host.open(QStringLiteral("ABC"), 1);
        // Start key 1 leaves plain arrows to the text: Left moves the caret from 3 to 2 and no end
        // is reported. With start key 13, below, a plain arrow ends the edit.
        QTest::keyClick(editor, Qt::Key_Left);
        EXPECT_EQ(editor->cursorPosition(), 2) << "the arrow moved the caret";
        EXPECT_TRUE(host.results.isEmpty());
        QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
        ASSERT_EQ(host.results.size(), 1) << "Ctrl with an arrow always ends";
        // endKey does not use Qt's key numbers: Key_Down is reported as 40 and Key_Up as 38.
        EXPECT_EQ(host.results[0].endKey, 40);
    }
    {
        CellHost host;
        CInlineEdit *editor = host.open(QStringLiteral("ABC"), 13);
        QTest::keyClick(editor, Qt::Key_Up);
        ASSERT_EQ(host.results.size(), 1);
        EXPECT_EQ(host.results[0].endKey, 38);
        EXPECT_EQ(host.results[0].row, 3);
        EXPECT_EQ(host.results[0].column, 2);
        EXPECT_EQ(host.results[0].controlId, 50);
        EXPECT_EQ(host.results[0].code, -176);
    }
}

TEST(InlineEdit, EscapeRestoresAndEndsOnceThenTheEditorGoes)
{
    CellHost host;
    QPointer<CInlineEdit> editor = host.open(QStringLiteral("old"), 1);
    // Typing turns "old" into "older"; Escape must report "old" again.
    QTest::keyClicks(editor, QStringLiteral("er"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_EQ(host.results.size(), 1);
    EXPECT_EQ(host.results[0].endKey, 27);
    EXPECT_EQ(host.results[0].text, QStringLiteral("old"));
    // The end is reported during the key press, but the editor is deleted only as events run,
    // hence the QPointer and the wait. The count is checked again because closing must not report
    // a second end.
    QTRY_VERIFY(editor.isNull()); // closed and deleted itself
    EXPECT_EQ(host.results.size(), 1);
}

TEST(InlineEdit, PlainFocusLossReportsTheEditedText)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        int endKey;
    };
    const std::vector<Case> cases = {
        {"click elsewhere", Qt::Key_unknown, 0},
        {"tab", Qt::Key_Tab, 9},
        {"enter", Qt::Key_Return, 13},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CellHost host;
        CInlineEdit *editor = host.open(QStringLiteral("x"), 1);
        QTest::keyClicks(editor, QStringLiteral("yz"));
        // Key_unknown marks the case without a key: moving the focus stands for the click and
        // gives end key 0.
        if (c.key == Qt::Key_unknown)
            host.elsewhere->setFocus();
        else
            QTest::keyClick(editor, c.key);
        ASSERT_EQ(host.results.size(), 1);
        EXPECT_EQ(host.results[0].endKey, c.endKey);
        EXPECT_EQ(host.results[0].text, QStringLiteral("xyz"));
    }
}

TEST(InlineEdit, GrowsWhileTypingUpToTheParentsEdge)
{
    CellHost host;
    CInlineEdit *editor = host.open(QString(), 1, QRect(200, 20, 40, 22));
    // The cell starts at x 200, 40 wide, in a list 300 wide, so the editor can widen to 100
    // pixels. Six letters must make it grow; 30 more characters must stop at that edge.
    QTest::keyClicks(editor, QStringLiteral("abcdef"));
    const int grown = editor->width();
    EXPECT_GT(grown, 40);
    QTest::keyClicks(editor, QStringLiteral("ghijklmnopqrstuvwxyz0123456789"));
    EXPECT_EQ(editor->geometry().right(), host.list->contentsRect().right()) << "never beyond the parent";
    EXPECT_EQ(editor->x(), 200) << "widens to the right only";
    editor->setText(QStringLiteral("a"));
    // The Backspace empties the text through a real key press, so the width is checked after an
    // edit as well as after setText.
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->geometry().right(), host.list->contentsRect().right()) << "never shrinks";
    WidgetShot::save(host.list.get(), QStringLiteral("inline_edit"));
}
