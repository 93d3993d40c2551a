// Menus built from UI texts, clipboard text, the message pump that keeps a waiting
// dialog open, and the manual's path.

#include "foundation/controls/ClipboardText.h"
#include "foundation/controls/ManualPath.h"
#include "foundation/controls/MessagePump.h"
#include "foundation/controls/ui/MenuBuilder.h"

#include "foundation/SystemUtils.h"
#include "foundation/texts/TextTables.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture that fills m_maps with texts but leaves them unpublished, so a test can first replace
// single entries with set() and then call publish(). Menus have to be built after publish(),
// because the builders look texts up in the shared TextTables instance. TearDown resets that
// instance so one test's texts don't reach the next.
class UiTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_maps = std::make_shared<TextMaps>();
        // Every command of the layouts gets "Tip N,Item N,K" unless a test says otherwise.
        for (const auto *layout : {&MenuLayouts::objectContextMenu(), &MenuLayouts::alignMenu(), &MenuLayouts::fontColorMenu()})
            addTexts(*layout);
    }
    void TearDown() override { TextTables::instance().resetForTests(); }

    // Walks a layout and its sub-menus recursively, so nested commands get texts too. Separators
    // match neither branch and get no entry. Command 1097, for instance, gets "Tip 1097,Item
    // 1097,K" and is expected to show as "Item 1097" in the menu.
    void addTexts(const std::vector<MenuEntry> &layout)
    {
        for (const MenuEntry &e : layout) {
            if (e.kind == MenuEntry::Command)
                m_maps->uiTexts.insert(e.id, QStringLiteral("Tip %1,Item %1,K").arg(e.id));
            else if (e.kind == MenuEntry::SubMenu) {
                // A title carries no commas because sub-menu titles are shown whole, unlike
                // command texts, which are cut at commas.
                m_maps->uiTexts.insert(e.id, QStringLiteral("Menu %1").arg(e.id));
                addTexts(e.children);
            }
        }
    }
    // Replaces the default text that SetUp stored under the same id. Call it before publish().
    void set(int id, const QString &text) { m_maps->uiTexts.insert(id, text); }
    void publish() { TextTables::instance().publish(m_maps); }

    std::shared_ptr<TextMaps> m_maps;
};

// The menu as lines: "-" for a separator, "Title>" for a sub-menu then its lines indented.
QStringList describe(const QMenu *menu, const QString &indent = QString())
{
    // Each level of sub-menu adds two blanks to the indent, so the flat list still shows the
    // nesting. A sub-menu with an empty title comes out as ">" alone, which the object menu test
    // relies on.
    QStringList lines;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            lines << indent + u'-';
        else if (a->menu()) {
            lines << indent + a->text() + u'>';
            lines << describe(a->menu(), indent + QStringLiteral("  "));
        } else
            lines << indent + a->text();
    }
    return lines;
}

} // namespace

// Covers how the item caption is cut out of a UI text, and which inputs add no item at all.
TEST_F(UiTexts, AppendMenuTextUsesTheSecondCommaPiece)
{
    set(1, QStringLiteral("Tip,Caption,Key"));
    set(2, QStringLiteral("Whole text"));
    set(3, QString());
    set(4, QStringLiteral("Only,"));
    publish();
    QMenu menu;
    struct Case
    {
        const char *name;
        int id;
        const char *expected; // nullptr: no item
    };
    const std::vector<Case> cases = {
        {"three pieces", 1, "Caption"},
        {"no comma", 2, "Whole text"},
        {"empty text", 3, nullptr},
        {"missing id", 99, nullptr},
        {"empty second piece", 4, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QAction *action = Utils::AppendMenuText(&menu, c.id);
        // A null expectation means that no action may be returned, while "" means an action must
        // exist with an empty caption. The texts "" and "Only," differ in just this way: the first
        // adds nothing, the second adds a blank item.
        if (!c.expected) {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(c.expected));
        // The id travels in the action's data, so a chosen item can be traced back to its command
        // whatever its caption says.
        EXPECT_EQ(action->data().toInt(), c.id);
    }
    // Ids 1, 2 and 4 add an item; 3 and 99 don't. The count shows that the refused calls left
    // nothing behind in the menu.
    EXPECT_EQ(menu.actions().size(), 3);
}

TEST_F(UiTexts, ObjectContextMenuLayout)
{
    set(1099, QString());                 // paste has no text: no item
    set(2383, QString());                 // an empty sub-menu title is still added
    set(2385, QStringLiteral("A,B"));     // titles are used whole
    // Publishing comes after the three overrides, so both menus below are built from the changed
    // texts.
    publish();
    const QStringList expected = {
        QStringLiteral("Item 57635"), QStringLiteral("Item 57634"), QStringLiteral("-"),
        QStringLiteral("Item 1461"), QStringLiteral("Item 1450"), QStringLiteral("-"),
        QStringLiteral("Menu 2381>"), QStringLiteral("  Item 1017"), QStringLiteral("  Item 1016"), QStringLiteral("  Item 1014"), QStringLiteral("  Item 1015"),
        QStringLiteral("Menu 2382>"), QStringLiteral("  Item 1027"), QStringLiteral("  Item 1029"), QStringLiteral("  -"),
        QStringLiteral("  Item 1030"), QStringLiteral("  Item 1025"), QStringLiteral("  -"), QStringLiteral("  Item 1021"),
        QStringLiteral("  Item 1023"), QStringLiteral("  -"), QStringLiteral("  Item 1012"), QStringLiteral("  Item 1013"),
        QStringLiteral(">"), QStringLiteral("  Item 1283"), QStringLiteral("  Item 1282"), QStringLiteral("  Item 1281"),
        QStringLiteral("A,B>"), QStringLiteral("  Item 1286"), QStringLiteral("  Item 1288"),
        QStringLiteral("Item 1097"), QStringLiteral("-"),
        QStringLiteral("Menu 2384>"), QStringLiteral("  Item 1091"), QStringLiteral("  Item 1093"), QStringLiteral("  Item 1090"),
        QStringLiteral("  Item 1094"), QStringLiteral("  -"), QStringLiteral("  Item 1199"), QStringLiteral("  Item 1197"),
        QStringLiteral("Item 1089"), QStringLiteral("Item 1704"), QStringLiteral("-"),
        QStringLiteral("Menu 2386>"), QStringLiteral("  Item 1146"), QStringLiteral("  Item 1145"), QStringLiteral("  Item 1148"), QStringLiteral("-"),
        QStringLiteral("Item 2436"), QStringLiteral("Item 2437"), QStringLiteral("-"),
        QStringLiteral("Item 1101"), QStringLiteral("Item 1184"),
    };
    // Project kind 2 gives the full menu, including sub-menu 2386.
    const auto projectMenu = Utils::CreateObjectContextMenu(2);
    EXPECT_EQ(describe(projectMenu.get()), expected);

    // Design-only mode: no database sub-menu and no separator after it.
    QStringList designOnly = expected;
    // The second expectation is derived from the first, so a change to the common part of the
    // layout is made in one place.
    const qsizetype at = designOnly.indexOf(QStringLiteral("Menu 2386>"));
    // Five lines go: the title of 2386, its items 1146, 1145 and 1148, and the separator that
    // follows. The separator before the title stays and now divides item 1704 from item 2436.
    designOnly.remove(at, 5);
    const auto designMenu = Utils::CreateObjectContextMenu(MenuLayouts::kDesignOnlyProjectKind);
    EXPECT_EQ(describe(designMenu.get()), designOnly);
}

TEST_F(UiTexts, AlignAndFontColourMenus)
{
    publish();
    const auto align = Utils::CreateAlignMenu();
    // The same items and separators, in the same order, as sub-menu 2382 of the object context
    // menu, here at the top level.
    EXPECT_EQ(describe(align.get()).join(u'|'),
              QStringLiteral("Item 1027|Item 1029|-|Item 1030|Item 1025|-|Item 1021|Item 1023|-|Item 1012|Item 1013"));
    const auto colour = Utils::CreateFontColorMenu();
    EXPECT_EQ(describe(colour.get()).join(u'|'), QStringLiteral("Item 1279|Item 1273"));
    EXPECT_EQ(colour->actions().at(1)->data().toInt(), 1273);
}

TEST(ClipboardText, RoundTripsUnicodeText)
{
    // The text mixes Latin and Japanese characters, so a detour through a narrow 8-bit encoding
    // would show up as a difference.
    const QString text = QStringLiteral("Card 12 \u00E9\u65E5\u672C");
    Utils::SetClipboardText(text);
    EXPECT_EQ(Utils::GetClipboardText(), text);
    // The clipboard takes ownership of the QMimeData, so it isn't deleted here. An object without
    // any format replaces the earlier text, and reading must then give an empty string, not the
    // old one.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    EXPECT_EQ(Utils::GetClipboardText(), QString());
}

namespace {

// Counts the user events that reach it and reports them as handled; other events go on to QObject.
// It stands for ordinary queued work that has nothing to do with a window.
class Counter : public QObject
{
public:
    int events = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++events;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(PumpMessages, DropsClosingTheWaitingDialogButServesOtherWindows)
{
    QDialog waiting;
    // A child widget of the waiting dialog also receives a close event, so the test covers events
    // aimed inside the dialog as well as at the dialog itself.
    auto *child = new QWidget(&waiting);
    QDialog other;
    waiting.show();
    other.show();
    Counter counter;
    // postEvent only queues, and the queue owns the heap-allocated event. None of the four is
    // delivered before PumpMessages runs, so they are all pending together.
    QCoreApplication::postEvent(&waiting, new QCloseEvent);
    QCoreApplication::postEvent(child, new QCloseEvent);
    QCoreApplication::postEvent(&other, new QCloseEvent);
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    Utils::PumpMessages(&waiting);
    EXPECT_TRUE(waiting.isVisible()) << "the close box of the waiting dialog is dropped";
    EXPECT_FALSE(other.isVisible()) << "other windows still close";
    EXPECT_EQ(counter.events, 1) << "every waiting event is handled";

    // The same close event as before, but pumped without naming a window, so this time it reaches
    // the dialog and hides it.
    QCoreApplication::postEvent(&waiting, new QCloseEvent);
    Utils::PumpMessages();
    EXPECT_FALSE(waiting.isVisible()) << "without a window nothing is dropped";
}

TEST(ManualPath, ProductNameFillsThePatternBlanksBecomeUnderscores)
{
    EXPECT_EQ(Utils::ManualFileName(QStringLiteral("%s User Manual.pdf"), QStringLiteral("Vanta Lumidesk")),
              QStringLiteral("Vanta_Lumidesk_User_Manual.pdf"));

    auto maps = std::make_shared<TextMaps>();
    maps->uiTexts.insert(2282, QStringLiteral("%s User Manual.pdf"));
    TextTables::instance().publish(maps);
    // The expected name uses the product name of the running module, read at run time, so the
    // check doesn't depend on which executable hosts the tests.
    const QString product = Utils::GetModuleVersionInfo().string(FileVersionInfo::ProductName);
    // The replacement applies to the file name only. Blanks in the module folder must stay, or the
    // path would point to a different folder.
    EXPECT_EQ(Utils::GetManualFilePath(),
              Utils::GetModuleFolder() + QString(product + QStringLiteral(" User Manual.pdf")).replace(u' ', u'_'));
    // This test has no fixture to clean up after it, so it resets the shared tables itself. The
    // EXPECT checks above don't end the test on failure, so this line is still reached.
    TextTables::instance().resetForTests();
}
