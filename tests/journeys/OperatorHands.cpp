/*
 * Plays an operator's mouse and keyboard on the real widgets, so a journey test meets the same
 * hidden, disabled or covered controls a person would. Ribbon commands go through one path:
 * reveal() brings the control into sight, usable() checks it, a click is sent to a point inside
 * it, and settle() lets the command states catch up. Menus and modal dialogs hold the caller
 * inside their own event loop, so the step to run in them has to be armed on a timer before the
 * click that opens them. A control that can't be used is mostly recorded as a test failure on the
 * spot, with false or null returned as well.
 */
#include "OperatorHands.h"

#include "foundation/controls/ui/ControlIds.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Lets the event loop wait once, so the idle pass of the command states runs as it
// does between an operator's clicks.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// An action that belongs to a ribbon control takes that control's id, otherwise the number in its
// data. 0 stands for an action without an id, so it is no usable id to search a menu for.
int idOf(const QAction *action)
{
    // Being a child of the control is not enough: another action parented to it falls through to
    // its own data.
    if (const auto *control = qobject_cast<const RibbonControl *>(action->parent()); control && control->action() == action)
        return control->id();
    return action->data().isValid() ? action->data().toInt() : 0;
}

// The caption as it shows: a mnemonic's '&' gone, "&&" a single '&'.
QString shown(const QString &caption)
{
    QString text;
    // "&Save" gives "Save". In "R&&D" the first '&' is skipped and the second kept, giving "R&D".
    // A lone '&' at the very end has nothing after it to mark and stays.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

// The control of the id that the operator can see now: its widget on the tab shown,
// the tab row, the quick-access bar or the File tab.
RibbonControl *visibleControl(const RibbonBar &bar, int id)
{
    // One id can have several controls, so the first visible one in findControls() order is taken.
    // isVisible() is also false when a parent is hidden, which rules out the controls on tabs that
    // are not shown.
    for (RibbonControl *control : bar.findControls(id))
        if (control->widget() && control->widget()->isVisible())
            return control;
    return nullptr;
}

bool usable(RibbonControl *control, int id)
{
    // Null is what reveal() returns for a command it could not bring up, so callers pass its
    // result straight in and the failure is recorded here.
    if (!control) {
        ADD_FAILURE() << "command " << id << " is not shown";
        return false;
    }
    // The widget is asked too, because a disabled parent disables it whatever the control itself
    // says.
    if (!control->isEnabled() || !control->widget()->isEnabled()) {
        ADD_FAILURE() << "command " << id << " (\"" << control->caption().toStdString() << "\") is disabled";
        return false;
    }
    return true;
}

} // namespace

namespace Hands {

// Looks through nested controls as well, so a command inside another control still leads to its
// tab. Null means no tab holds the id.
RibbonTab *tabHolding(const RibbonBar &bar, int id)
{
    for (RibbonTab *tab : bar.tabs())
        for (RibbonGroup *group : tab->groups())
            for (RibbonControl *control : group->controls())
                for (RibbonControl *inner : control->allControls())
                    if (inner->id() == id)
                        return tab;
    return nullptr;
}

bool showTab(RibbonBar &bar, int tabId)
{
    settle();
    const RibbonTab *tab = bar.findTab(tabId);
    // The position among the bar's tabs is used as the index in the QTabBar, so both must keep the
    // same order. The const_cast only matches the list's pointer type for the search.
    const int index = tab ? int(bar.tabs().indexOf(const_cast<RibbonTab *>(tab))) : -1;
    QTabBar *tabs = bar.tabBar();
    if (index < 0 || !tabs->isVisible() || !tabs->isTabVisible(index) || tabs->tabText(index).isEmpty()) {
        ADD_FAILURE() << "tab " << tabId << " is not shown";
        return false;
    }
    if (bar.currentTabId() != tabId)
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    settle();
    EXPECT_EQ(bar.currentTabId(), tabId);
    return bar.currentTabId() == tabId;
}

// True means that the click was sent to an enabled control, not that the command succeeded. If the
// command runs a modal dialog, the click returns after the dialog has closed, so whenModal() has
// to be called first.
bool click(RibbonBar &bar, int id)
{
    RibbonControl *control = reveal(bar, id);
    if (!usable(control, id))
        return false;
    QWidget *widget = control->widget();
    // A split button runs its command from its left part.
    const auto *button = qobject_cast<QToolButton *>(widget);
    // On a split button 100 wide and 40 high the click lands at (25, 20), clear of the arrow on
    // the right.
    const QPoint at = button && button->popupMode() == QToolButton::DelayedPopup
                          ? QPoint(widget->width() / 4, widget->height() / 2)
                          : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    settle();
    return true;
}

bool clickGalleryItem(RibbonBar &bar, int galleryId, int itemId)
{
    RibbonControl *control = reveal(bar, galleryId);
    if (!usable(control, galleryId))
        return false;
    auto *gallery = qobject_cast<RibbonGallery *>(control->widget());
    // A control that is not a gallery ends in the same null item as an unknown item id, and so in
    // the same failure.
    QWidget *item = gallery ? gallery->itemWidget(itemId) : nullptr;
    if (!item || !item->isVisible() || !item->isEnabled()) {
        ADD_FAILURE() << "gallery item " << itemId << " is not there to click";
        return false;
    }
    QTest::mouseClick(item, Qt::LeftButton);
    settle();
    return true;
}

bool clickInMenu(QMenu &menu, int id)
{
    for (QAction *action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        // An action with a sub-menu is passed over even if its id matches, since a click there
        // would open the sub-menu rather than run a command.
        if (idOf(action) == id && !action->menu()) {
            if (!action->isEnabled()) {
                ADD_FAILURE() << "menu item " << id << " (\"" << shown(action->text()).toStdString() << "\") is disabled";
                return false;
            }
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
            return true;
        }
    }
    // A sub-menu holding it: opened as the pointer opens it, then its item.
    for (QAction *action : menu.actions()) {
        QMenu *sub = action->menu();
        if (!sub || !action->isVisible() || !action->isEnabled())
            continue;
        bool holds = false;
        // The whole sub-menu is searched before it is opened, at any depth, so that no wrong one
        // is opened on the way. It is a std::function because a lambda needs a name to call itself
        // by.
        const std::function<void(QMenu *)> look = [&](QMenu *m) {
            for (QAction *a : m->actions()) {
                holds = holds || idOf(a) == id;
                if (a->menu())
                    look(a->menu());
            }
        };
        look(sub);
        if (!holds)
            continue;
        menu.setActiveAction(action);
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        if (!waitFor([sub] { return sub->isVisible(); })) {
            ADD_FAILURE() << "the sub-menu \"" << shown(action->text()).toStdString() << "\" did not open";
            return false;
        }
        // The same checks run again one level down, so a disabled item in a sub-menu is reported
        // there.
        return clickInMenu(*sub, id);
    }
    ADD_FAILURE() << "menu item " << id << " is not in the menu";
    return false;
}

bool openMenu(RibbonBar &bar, int popupId, const std::function<void(QMenu &)> &inside)
{
    RibbonControl *control = reveal(bar, popupId);
    if (!usable(control, popupId) || !control->menu())
        return false;
    bool opened = false;
    // The step may cause the menu to be deleted, so it is followed by a guarded pointer and tested
    // again after the step.
    QPointer<QMenu> menu = control->menu();
    // The menu runs its own loop while it is open: the step runs from there.
    QTimer::singleShot(0, [&opened, &inside, menu] {
        if (!waitFor([menu] { return menu && menu->isVisible(); })) {
            ADD_FAILURE() << "the menu did not open";
            return;
        }
        // Set before the step runs: the result says that the menu opened, not that the step did
        // its work. clickMenuItem() keeps a second flag for that.
        opened = true;
        inside(*menu);
        // A step that chose nothing leaves the menu open, and its loop would then hold the click
        // below for good.
        if (menu && menu->isVisible())
            menu->close();
    });
    QWidget *widget = control->widget();
    const auto *button = qobject_cast<QToolButton *>(widget);
    // A split button opens its menu from its arrow.
    const QPoint at = button && button->popupMode() == QToolButton::DelayedPopup
                          ? QPoint(widget->width() - 4, widget->height() - 4)
                          : widget->rect().center();
    // The timer fires during this click or the settle() after it, so the locals it refers to are
    // still alive.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    settle();
    return opened;
}

bool clickMenuItem(RibbonBar &bar, int popupId, int itemId)
{
    bool clicked = false;
    const bool opened = openMenu(bar, popupId, [&clicked, itemId](QMenu &menu) { clicked = clickInMenu(menu, itemId); });
    return opened && clicked;
}

bool clickBackstage(RibbonBar &bar, int id)
{
    settle();
    // A backstage that is already open is used as it is, without another click on the File tab.
    if (!bar.backstage()->isVisible()) {
        QToolButton *file = bar.systemButtonWidget();
        if (!file || !file->isVisible() || !file->isEnabled()) {
            ADD_FAILURE() << "the File tab is not there to click";
            return false;
        }
        QTest::mouseClick(file, Qt::LeftButton);
        settle();
    }
    // The File tab's own entry, not a ribbon button of the same command under it.
    RibbonControl *entry = nullptr;
    for (RibbonControl *control : bar.backstage()->entries())
        if (control->id() == id && control->widget() && control->widget()->isVisible())
            entry = control;
    if (!usable(entry, id))
        return false;
    QTest::mouseClick(entry->widget(), Qt::LeftButton);
    settle();
    return true;
}

// Returns at once and polls every 20 ms, so it is called before the click that opens the dialog. A
// step may call it again for the dialog expected next.
void whenModal(const char *className, std::function<void(QDialog &)> step)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    // Copied, because the caller's pointer need not outlive this call while the timer does.
    const QByteArray name(className);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, name, step] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QDialog *>(modal);
        // Derived classes match too. Another modal window on top does not, and the wait goes on
        // until it is gone or the time is up.
        if (dialog && dialog->inherits(name.constData())) {
            // Stopped before the step, which may run event loops of its own: a second tick would
            // run the step again and read the deleted clock. deleteLater() waits for the loop that
            // fired the timer, so the captured step outlives such inner loops.
            timer->stop();
            timer->deleteLater();
            delete clock;
            step(*dialog);
            return;
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << name.constData() << " did not show"
                          << (modal ? " (" + std::string(modal->metaObject()->className()) + " is open)" : "");
            // Nothing may be left waiting: the open box goes as if cancelled.
            if (dialog)
                dialog->reject();
        }
    });
    timer->start(20);
}

bool clickButton(QWidget &dialog, const QString &caption)
{
    settle();
    // Hidden buttons with the same caption are skipped. The caption is given as it shows: "Yes"
    // finds "&Yes".
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (shown(button->text()) == caption && button->isVisible()) {
            if (!button->isEnabled()) {
                ADD_FAILURE() << "button \"" << caption.toStdString() << "\" is disabled";
                return false;
            }
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    ADD_FAILURE() << "no button \"" << caption.toStdString() << "\" in " << dialog.metaObject()->className();
    return false;
}

// The window's control of the id: named by it, or carrying it as its control id.
template<typename Control>
Control *controlOf(QWidget &window, int id)
{
    // For id 1825 this is a child of the wanted type with the object name "1825".
    auto *control = window.findChild<Control *>(QString::number(id));
    return control ? control : ControlIds::find<Control>(&window, id);
}

bool clickId(QWidget &window, int id)
{
    settle();
    auto *button = controlOf<QAbstractButton>(window, id);
    if (!button || !button->isVisible()) {
        ADD_FAILURE() << "button " << id << " is not shown in " << window.metaObject()->className();
        return false;
    }
    if (!button->isEnabled()) {
        ADD_FAILURE() << "button " << id << " (\"" << shown(button->text()).toStdString() << "\") is disabled";
        return false;
    }
    // A check box reacts on its box and caption, not on the empty rest of its row.
    QPoint at = button->rect().center();
    if (auto *check = qobject_cast<QCheckBox *>(button)) {
        QStyleOptionButton option;
        option.initFrom(check);
        // The clickable rectangle depends on the caption's width, so the style needs the text to
        // work it out.
        option.text = check->text();
        at = check->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, check).center();
    }
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    return true;
}

bool typeInto(QWidget &window, int id, const QString &text)
{
    settle();
    auto *edit = controlOf<QLineEdit>(window, id);
    if (!edit || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly()) {
        ADD_FAILURE() << "edit " << id << " is not there to type into";
        return false;
    }
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Needed for an empty text, where no key is typed that would replace the selection.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // False if the edit changed or refused characters, for instance through a validator or a
    // length limit. No failure is recorded for that here.
    return edit->text() == text;
}

bool press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus) {
        ADD_FAILURE() << "no widget has the focus for key " << key;
        return false;
    }
    QTest::keyClick(focus, key, modifiers);
    settle();
    return true;
}

void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // A move has no button as its cause but carries the left one as held, which is how a widget
    // tells a drag from plain hovering.
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    settle();
}

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QTest::qWait(10);
    // Asked once more, so a condition met during the last wait still counts. The waiting handles
    // events, which lets it work inside a menu's or dialog's loop.
    return done();
}

} // namespace Hands

namespace Hands {

RibbonControl *reveal(RibbonBar &bar, int id)
{
    RibbonTab *tab = Hands::tabHolding(bar, id);
    // The tab is changed only if the command can't be seen yet, so one already in sight elsewhere
    // is used where it is.
    if (tab && !visibleControl(bar, id) && !Hands::showTab(bar, tab->id()))
        return nullptr;
    settle();
    if (RibbonControl *control = visibleControl(bar, id))
        return control;
    for (RibbonGroup *group : tab ? tab->groups() : QList<RibbonGroup *>()) {
        bool holds = false;
        for (RibbonControl *control : group->controls())
            for (RibbonControl *inner : control->allControls())
                holds = holds || inner->id() == id;
        RibbonButton *button = group->collapsedButton();
        // In a collapsed group the controls sit in a popup behind one button, which has to be
        // clicked before they can be seen.
        if (!holds || group->mode() != RibbonGroup::Mode::Collapsed || !button || !button->isVisible())
            continue;
        if (!button->isEnabled()) {
            ADD_FAILURE() << "the collapsed group holding command " << id << " is disabled";
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        Hands::waitFor([group] { return group->isPopupShown(); });
        settle();
        // Whether the popup came is judged by the control itself: if it is still hidden, null goes
        // back and usable() reports it.
        return visibleControl(bar, id);
    }
    return nullptr;
}

} // namespace Hands
