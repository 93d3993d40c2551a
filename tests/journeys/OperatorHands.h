#pragma once

// What an operator does with the running program, and nothing more: clicks on the
// ribbon's tabs, buttons, gallery items and menu items, on the File tab's entries and
// on dialog buttons, and key presses on the widget that has the focus. Each control
// is found by its command id (the caption the operator reads comes from it); a step
// fails the test when the widget is hidden or disabled, as the operator would be
// stopped there.

#include <QPoint>
#include <Qt>
#include <QString>

#include <functional>

class QDialog;
class QMenu;
class QWidget;
class RibbonBar;
class RibbonControl;
class RibbonTab;

namespace Hands {

// The first tab that holds a control of the id (menus included); nullptr when none does.
RibbonTab *tabHolding(const RibbonBar &bar, int id);
// Clicks the tab on the tab row.
bool showTab(RibbonBar &bar, int tabId);
// The control of the id brought before the operator's eyes: its tab shown, and when
// its group is collapsed to one button for want of room, that button clicked so the
// group opens under it. The control as shown, nullptr when it cannot be.
RibbonControl *reveal(RibbonBar &bar, int id);
// The control of the id on the tab holding it, that tab shown first.
bool click(RibbonBar &bar, int id);
// A drawing-tool or other gallery's item.
bool clickGalleryItem(RibbonBar &bar, int galleryId, int itemId);
// Opens the popup (or a split button's menu) and clicks its item, in a sub-menu too.
bool clickMenuItem(RibbonBar &bar, int popupId, int itemId);
// Opens the popup as clickMenuItem does and runs the step while it is open; it is
// closed after unless the step closed it. False when it did not open.
bool openMenu(RibbonBar &bar, int popupId, const std::function<void(QMenu &)> &inside);
// The File tab's entry (a command or a page).
bool clickBackstage(RibbonBar &bar, int id);

// The enabled, visible action of a command id in an open menu (sub-menus too), and a
// click on it; false when there is none.
bool clickInMenu(QMenu &menu, int id);

// Runs the step once a modal dialog of the type shows (within ten seconds), from the
// event loop that dialog runs; the test fails when none shows.
void whenModal(const char *className, std::function<void(QDialog &)> step);
template<typename Dialog>
void whenModal(std::function<void(Dialog &)> step)
{
    whenModal(Dialog::staticMetaObject.className(), [step](QDialog &dialog) { step(static_cast<Dialog &>(dialog)); });
}
// Clicks a dialog's button by the caption it shows (mnemonics ignored).
bool clickButton(QWidget &dialog, const QString &caption);

// Clicks a window's button by its control id (its object name).
bool clickId(QWidget &window, int id);
// Types into a window's line edit of that control id, replacing its text as a
// click, Ctrl+A and the keys do.
bool typeInto(QWidget &window, int id, const QString &text);

// A key pressed wherever the focus is; fails when no widget has it.
bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A press, a move and a release of the left button in the widget, as a drag draws.
void drag(QWidget *widget, QPoint from, QPoint to);

// True once done() holds, processing events for up to ten seconds.
bool waitFor(const std::function<bool()> &done);

} // namespace Hands
