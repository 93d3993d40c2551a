/*
 * Works the ribbon from the keyboard through an event filter on the whole application. A lone Alt
 * reaches showTabTips() or hide(), printable keys reach type() and Escape reaches back(). Each
 * level is a list of Tip records built with a new KeyTipAllocator, so letters may repeat between
 * levels. showLevel() installs such a list, forgets the typed keys and draws the badges; type()
 * then looks keys up in that list and runs a tip or narrows the badges.
 */
#include "platform/ui/RibbonKeyTips.h"

#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

#include <set>

// Hands out key tips within one level: the given ones are kept, the others made from
// the caption so that none is a prefix of another.
class KeyTipAllocator
{
public:
    // Keys go in without a comparison with those already held, and in upper case, because take()
    // compares case-sensitively.
    void reserve(const QString &keys)
    {
        if (!keys.isEmpty())
            m_used.insert(keys);
    }
    // A given key is returned without being recorded, so made keys avoid it only if it was
    // reserved beforehand. The result is empty once even the pairs are used up.
    QString allocate(const QString &given, const QString &caption)
    {
        if (!given.isEmpty())
            return given.toUpper();
        // Y and Z begin the pairs handed out once the single keys run out.
        const auto single = [](QChar c) {
            return ((c >= u'A' && c <= u'X') || (c >= u'0' && c <= u'9'));
        };
        // With "P" taken, the caption "Paste" gets "A". With only "PA" reserved, "P" is refused
        // too, since it begins that pair.
        for (const QChar c : caption.toUpper())
            if (single(c) && take(QString(c)))
                return QString(c);
        for (char16_t c = u'A'; c <= u'X'; ++c)
            if (take(QString(QChar(c))))
                return QString(QChar(c));
        const QString seconds = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        for (const QChar first : {QChar(u'Y'), QChar(u'Z')})
            for (const QChar second : seconds)
                if (take(QString(first) + second))
                    return QString(first) + second;
        return {};
    }

private:
    bool take(const QString &keys)
    {
        // Testing both directions also refuses duplicates. type() runs an exact match at once, so
        // beside a tip "Y" a tip "Y1" could not be reached.
        for (const QString &used : m_used)
            if (used.startsWith(keys) || keys.startsWith(used))
                return false;
        m_used.insert(keys);
        return true;
    }
    std::set<QString> m_used;
};


namespace {

// Runs what a control does when it is chosen by keyboard.
std::function<void()> runControl(RibbonControl *control)
{
    // The control is captured as a bare pointer and its widget is looked up when the tip is typed,
    // so the control has to outlive the tip list.
    return [control] {
        QWidget *widget = control->widget();
        if (control->comboBox() || control->lineEdit()) {
            QWidget *field = control->comboBox() ? static_cast<QWidget *>(control->comboBox()) : control->lineEdit();
            field->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        auto *button = qobject_cast<QToolButton *>(widget);
        if (button && control->type() == Ribbon::ControlType::Popup) {
            button->showMenu();
            return;
        }
        if (control->type() == Ribbon::ControlType::Gallery || control->type() == Ribbon::ControlType::Custom) {
            if (widget)
                widget->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        if (control->isEnabled())
            control->action()->trigger();
    };
}

} // namespace

// A gallery's items each get a key tip of their own, so every tool is reached.
void RibbonKeyTips::appendControlTips(QList<Tip> &tips, KeyTipAllocator &keys, RibbonControl *control)
{
    auto *gallery = qobject_cast<RibbonGallery *>(control->widget());
    if (control->type() != Ribbon::ControlType::Gallery || !gallery) {
        tips.append({keys.allocate(control->keyTip(), control->caption()), control->widget(), runControl(control)});
        return;
    }
    for (int i = 0; i < gallery->itemCount(); ++i) {
        const int id = gallery->itemId(i);
        QAction *action = gallery->itemAction(id);
        tips.append({keys.allocate({}, gallery->itemCaption(id)), gallery->itemWidget(id), [action] {
                         if (action->isEnabled())
                             action->trigger();
                     }});
    }
}

RibbonKeyTips::RibbonKeyTips(RibbonBar *bar) : QObject(bar), m_bar(bar)
{
    qApp->installEventFilter(this);
}

RibbonKeyTips::~RibbonKeyTips()
{
    qApp->removeEventFilter(this);
    // The badges are children of the windows they stand on, not of this object, so they have to be
    // deleted here.
    clearBadges();
}

QList<QString> RibbonKeyTips::shownKeys() const
{
    QList<QString> keys;
    for (const Tip &tip : m_tips)
        keys.append(tip.keys);
    return keys;
}

QString RibbonKeyTips::keyTipOf(const QWidget *widget) const
{
    // All tabs share the tab bar as their widget, so asking for the tab bar gives the first tab's
    // keys.
    for (const Tip &tip : m_tips)
        if (tip.widget == widget)
            return tip.keys;
    return {};
}

QList<RibbonKeyTips::Tip> RibbonKeyTips::tabTips()
{
    QList<Tip> tips;
    KeyTipAllocator allocator;
    // The system button is F, the quick-access commands are numbered, as ribbons do.
    allocator.reserve(QStringLiteral("F"));
    tips.append({QStringLiteral("F"), m_bar->systemButtonWidget(), [this] { m_bar->showBackstage(); }});
    int number = 1;
    for (RibbonControl *control : m_bar->quickAccessControls()) {
        if (!control->widget() || control->widget()->isHidden())
            continue;
        const QString keys = QString::number(number++);
        allocator.reserve(keys);
        tips.append({keys, control->widget(), runControl(control)});
    }
    // Reserving comes before the first allocation. If "Home" has no key tip and a later "Help" has
    // "H", "Home" must find "H" taken and get "O".
    for (const RibbonTab *tab : m_bar->tabs())
        allocator.reserve(tab->keyTip().toUpper());
    for (int i = 0; i < m_bar->tabs().size(); ++i) {
        RibbonTab *tab = m_bar->tabs()[i];
        const QString keys = allocator.allocate(tab->keyTip(), tab->caption());
        // Running this only selects the tab; opensLevel makes type() show the next level
        // afterwards. The index lets placeBadges() find the tab's part of the shared tab bar.
        tips.append({keys, m_bar->tabBar(), [this, tab] { m_bar->setCurrentTab(tab->id()); }, true, i});
    }
    for (RibbonControl *control : m_bar->tabRowControls())
        tips.append({allocator.allocate(control->keyTip(), control->caption()), control->widget(), runControl(control)});
    return tips;
}

QList<RibbonKeyTips::Tip> RibbonKeyTips::controlTips()
{
    QList<Tip> tips;
    RibbonTab *tab = m_bar->currentTab();
    if (!tab)
        return tips;
    KeyTipAllocator allocator;
    for (const RibbonGroup *group : tab->groups())
        for (const RibbonControl *control : group->controls())
            allocator.reserve(control->keyTip().toUpper());
    for (RibbonGroup *group : tab->groups()) {
        if (group->mode() == RibbonGroup::Mode::Collapsed) {
            // The tip may outlast the group, so the pointer is tested when the tip is typed.
            QPointer<RibbonGroup> target = group;
            tips.append({allocator.allocate({}, group->caption()), group->collapsedButton(), [this, target] {
                             if (target) {
                                 // The popup opens before showLevel() because placeBadges() skips
                                 // invisible widgets. m_popupGroup makes eventFilter() accept keys
                                 // that arrive in the popup's own window.
                                 target->showPopup();
                                 m_popupGroup = target;
                                 showLevel(Level::GroupPopup, popupTips(target));
                             }
                         }, true});
            continue;
        }
        for (RibbonControl *control : group->controls())
            appendControlTips(tips, allocator, control);
    }
    return tips;
}

QList<RibbonKeyTips::Tip> RibbonKeyTips::popupTips(RibbonGroup *group)
{
    QList<Tip> tips;
    KeyTipAllocator allocator;
    for (const RibbonControl *control : group->controls())
        allocator.reserve(control->keyTip().toUpper());
    for (RibbonControl *control : group->controls())
        appendControlTips(tips, allocator, control);
    return tips;
}

void RibbonKeyTips::showTabTips()
{
    showLevel(Level::Tabs, tabTips());
}

void RibbonKeyTips::showLevel(Level level, QList<Tip> tips)
{
    m_level = level;
    m_tips = std::move(tips);
    m_typed.clear();
    placeBadges();
}

void RibbonKeyTips::hide()
{
    if (m_popupGroup)
        m_popupGroup->hidePopup();
    m_popupGroup = nullptr;
    m_level = Level::Off;
    m_tips.clear();
    m_typed.clear();
    clearBadges();
}

void RibbonKeyTips::clearBadges()
{
    for (QLabel *badge : std::as_const(m_badges))
        delete badge;
    m_badges.clear();
}

void RibbonKeyTips::placeBadges()
{
    clearBadges();
    for (const Tip &tip : std::as_const(m_tips)) {
        // While keys are typed only the key tips they begin stay.
        if (!m_typed.isEmpty() && !tip.keys.startsWith(m_typed))
            continue;
        QWidget *widget = tip.widget;
        // A deleted or invisible widget gets no badge, but its tip stays in the list and can still
        // be typed.
        if (!widget || !widget->isVisible())
            continue;
        QWidget *window = widget->window();
        auto *badge = new QLabel(tip.keys, window);
        badge->setObjectName(QStringLiteral("RibbonKeyTip"));
        badge->setAlignment(Qt::AlignCenter);
        // A small light tag with a thin frame, readable over icons and captions alike.
        badge->setStyleSheet(QStringLiteral("QLabel { background: #fcfcfc; color: #232629;"
                                            " border: 1px solid #6e7479; border-radius: 2px; padding: 0px 3px; }"));
        badge->adjustSize();
        QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (tip.tabIndex >= 0) {
            const QRect tabRect = m_bar->tabBar()->tabRect(tip.tabIndex);
            area = QRect(widget->mapTo(window, tabRect.topLeft()), tabRect.size());
        }
        // Under the middle of a tab or a large control; at the start of a small one.
        const auto *button = qobject_cast<const RibbonButton *>(widget);
        QPoint at;
        // QRect::bottom() is top + height - 1. For a tab at x 100, 60 wide, a badge 14 wide goes
        // to 129 - 7 = 122. For a small control at y 10, 22 high, a badge 16 high goes to 31 - 16
        // + 2 = 17 and ends one pixel below it.
        if (widget == m_bar->tabBar() || (button && button->isLarge()) || area.height() > 40)
            at = QPoint(area.center().x() - badge->width() / 2, area.bottom() - badge->height() / 2);
        else
            at = QPoint(area.left() + 2, area.bottom() - badge->height() + 2);
        badge->move(at);
        badge->show();
        badge->raise();
        m_badges.append(badge);
    }
}

void RibbonKeyTips::type(const QString &key)
{
    const QString typed = m_typed + key.toUpper();
    bool prefix = false;
    for (const Tip &tip : std::as_const(m_tips)) {
        if (tip.keys == typed) {
            // A copy is needed: hide() and showLevel() replace m_tips, which would destroy the
            // function while it runs.
            const Tip chosen = tip;
            // Comparing levels tells the two kinds apart. After a tab's run the level is still
            // Tabs, while a collapsed group's run has moved it to GroupPopup.
            const Level before = m_level;
            if (chosen.opensLevel) {
                if (chosen.run)
                    chosen.run();
                // A tab shows its controls' key tips; a collapsed group did its own.
                if (m_level == before)
                    showLevel(Level::Controls, controlTips());
                return;
            }
            // Key tips end before the command runs, so a menu or dialog it opens does not find
            // them still active.
            hide();
            if (chosen.run)
                chosen.run();
            return;
        }
        prefix = prefix || tip.keys.startsWith(typed);
    }
    // With "Y1" and "Y2" shown, "Y" keeps both, a following "Q" matches nothing and is dropped
    // while "Y" stays typed, and "1" then runs the first.
    if (prefix) {
        m_typed = typed;
        placeBadges();
    }
}

// Outer levels are not kept, so stepping back builds their list again from the bar's present
// state.
void RibbonKeyTips::back()
{
    switch (m_level) {
    case Level::GroupPopup:
        if (m_popupGroup)
            m_popupGroup->hidePopup();
        m_popupGroup = nullptr;
        showLevel(Level::Controls, controlTips());
        break;
    case Level::Controls:
        showTabTips();
        break;
    default:
        hide();
        break;
    }
}

bool RibbonKeyTips::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type kind = event->type();
    if (kind != QEvent::KeyPress && kind != QEvent::KeyRelease && kind != QEvent::MouseButtonPress
        && kind != QEvent::WindowDeactivate)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys in other windows, such as dialogs, pass untouched.
    if (!widget || (widget->window() != m_bar->window()
                    && !(m_popupGroup && widget->window() == m_popupGroup->popup())))
        return false;
    // Alt held during a click or a window switch was not pressed alone, so its release must not
    // toggle. The event still goes on to its widget.
    if (kind == QEvent::MouseButtonPress || kind == QEvent::WindowDeactivate) {
        if (m_level != Level::Off && kind == QEvent::MouseButtonPress)
            hide();
        m_altAlone = false;
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return m_level != Level::Off;
    if (key->key() == Qt::Key_Alt) {
        // Alt pressed and released alone toggles the key tips.
        if (kind == QEvent::KeyPress) {
            m_altAlone = true;
        } else if (m_altAlone) {
            // Cleared before toggling: a release that hides the key tips is passed on, and Qt may
            // offer it to parent widgets through this filter again, which must not toggle a second
            // time.
            m_altAlone = false;
            if (m_level == Level::Off)
                showTabTips();
            else
                hide();
        }
        // This is the level after the toggle, so the release that shows the key tips is swallowed
        // and the one that hides them passes on.
        return m_level != Level::Off;
    }
    // After a shortcut such as Alt+S, releasing Alt shows nothing.
    if (kind == QEvent::KeyPress)
        m_altAlone = false;
    if (m_level == Level::Off || kind != QEvent::KeyPress)
        return false;
    if (key->key() == Qt::Key_Escape) {
        back();
        return true;
    }
    // Arrows, Enter and other keys without printable text choose nothing, yet they are swallowed
    // too, so the focused widget does not react while key tips are shown.
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isPrint())
        type(text);
    return true;
}
