/*
 * Builds the ribbon's rows and pages and connects the controls in them to the host. A tab has the
 * same index in m_tabs and in the QTabBar, so a change of the tab bar's index picks the page and
 * is reported by tab id. A click on a routed control goes through runCommand to the command source
 * and then out as commandTriggered; enabled and checked states come back only when
 * updateCommandStates is called. Icons and states are handed out by walking the controls with
 * forEachControl, which also serves findControls.
 */
#include "platform/ui/RibbonBar.h"

#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonKeyTips.h"
#include "platform/ui/RibbonTab.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

RibbonBar::RibbonBar(QWidget *parent)
    : QWidget(parent)
    , m_quickAccessLayout(new QHBoxLayout)
    , m_tabRowLayout(new QHBoxLayout)
    , m_tabBar(new QTabBar(this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("RibbonBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_quickAccessLayout->setContentsMargins(4, 1, 4, 1);
    m_quickAccessLayout->setSpacing(1);
    // The arrow after the quick-access commands opens the menu that customises them.
    m_quickAccessMenu = new QMenu(this);
    m_quickAccessMenu->setObjectName(QStringLiteral("QuickAccessMenu"));
    connect(m_quickAccessMenu, &QMenu::aboutToShow, this, &RibbonBar::fillQuickAccessMenu);
    m_quickAccessMenuButton = new QToolButton(this);
    m_quickAccessMenuButton->setObjectName(QStringLiteral("QuickAccessMenuButton"));
    m_quickAccessMenuButton->setAutoRaise(true);
    m_quickAccessMenuButton->setArrowType(Qt::DownArrow);
    m_quickAccessMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_quickAccessMenuButton->setMenu(m_quickAccessMenu);
    m_quickAccessMenuButton->setToolTip(tr("Customize Quick Access Toolbar"));
    // The arrow button and the stretch must stay the last two items of this row: makeBarButton
    // counts back two from the end to place a command.
    m_quickAccessLayout->addWidget(m_quickAccessMenuButton);
    m_quickAccessLayout->addStretch(1);
    layout->addLayout(m_quickAccessLayout);

    m_tabRowLayout->setContentsMargins(4, 0, 4, 0);
    m_tabRowLayout->setSpacing(2);
    // Id 0 and no attachControl: a click here does not go through runCommand but opens the
    // backstage, through the connection to the action below.
    m_systemButton = new RibbonControl(0, Ribbon::ControlType::Button, Ribbon::ButtonStyle::CaptionOnly, this);
    m_systemButton->setFlags(Ribbon::ManualUpdate);
    m_systemButtonWidget = new QToolButton(this);
    m_systemButtonWidget->setObjectName(QStringLiteral("RibbonSystemButton"));
    m_systemButtonWidget->setDefaultAction(m_systemButton->action());
    m_systemButtonWidget->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_systemButtonWidget->setMinimumWidth(56);
    m_systemButton->setWidget(m_systemButtonWidget);
    connect(m_systemButton->action(), &QAction::triggered, this, &RibbonBar::showBackstage);
    m_tabRowLayout->addWidget(m_systemButtonWidget);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabRowLayout->addWidget(m_tabBar);
    m_tabRowLayout->addStretch(1);
    layout->addLayout(m_tabRowLayout);

    // As high as a group in the bar's font: large icons with two caption lines.
    m_pages->setFixedHeight(RibbonGroup::groupHeight(fontMetrics()) + 4);
    layout->addWidget(m_pages);

    m_backstage = new RibbonBackstage(this, this);
    m_keyTips = new RibbonKeyTips(this);

    // QTabBar reports -1 when no tab is current; the range check turns that into no page change
    // and no signal.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0 || index >= m_tabs.size())
            return;
        m_pages->setCurrentWidget(m_tabs[index]);
        Q_EMIT currentTabChanged(m_tabs[index]->id());
    });
}

// m_backstage is a QPointer: if the window has already destroyed the backstage, it is null here
// and the delete does nothing.
RibbonBar::~RibbonBar()
{
    // Shown over the window, the backstage belongs to the window, not to the bar.
    delete m_backstage;
}

// The icon is looked up once, at this moment. Icons added to the set later reach the control only
// through applyIcons.
void RibbonBar::attachControl(RibbonControl *control, bool route)
{
    control->setIcon(m_icons.icon(control->iconId()));
    // A second call with route connects again, and one click would then run the command twice. The
    // same happens to a menu item whose parent control is routed, since RibbonControl already
    // forwards the item's signal to the parent.
    if (route)
        connect(control, &RibbonControl::triggered, this, &RibbonBar::runCommand);
}

void RibbonBar::applyIcons()
{
    forEachControl([this](RibbonControl *control) {
        // A control without an icon of its own keeps what it shows (nothing, or a
        // backstage entry's blank that keeps the captions in line).
        if (m_icons.contains(control->iconId()))
            control->setIcon(m_icons.icon(control->iconId()));
        // Gallery items are not controls, so the walk does not visit them; their icons are looked
        // up by item id in the same set.
        if (control->type() == Ribbon::ControlType::Gallery)
            if (auto *gallery = qobject_cast<RibbonGallery *>(control->widget()))
                for (int i = 0; i < gallery->itemCount(); ++i)
                    gallery->setItemIcon(gallery->itemId(i), m_icons.icon(gallery->itemId(i)));
    });
}

RibbonTab *RibbonBar::addTab(int id, const QString &caption)
{
    auto *tab = new RibbonTab(id, caption, this, m_pages);
    m_pages->addWidget(tab);
    m_tabs.append(tab);
    // Must come after the page and the m_tabs entry exist. QTabBar makes its first tab current
    // inside addTab and emits currentChanged(0) at once; with m_tabs still empty the range check
    // would drop it.
    m_tabBar->addTab(caption);
    connect(tab, &RibbonTab::captionChanged, this, &RibbonBar::onTabCaptionChanged);
    return tab;
}

void RibbonBar::onTabCaptionChanged(RibbonTab *tab)
{
    const int index = int(m_tabs.indexOf(tab));
    if (index >= 0)
        m_tabBar->setTabText(index, tab->caption());
}

// With duplicate ids the first tab added wins.
RibbonTab *RibbonBar::findTab(int id) const
{
    for (RibbonTab *tab : m_tabs)
        if (tab->id() == id)
            return tab;
    return nullptr;
}

RibbonTab *RibbonBar::currentTab() const
{
    const int index = m_tabBar->currentIndex();
    return index >= 0 && index < m_tabs.size() ? m_tabs[index] : nullptr;
}

// Returns 0 when there is no current tab, so a tab with id 0 could not be told from none.
int RibbonBar::currentTabId() const
{
    const RibbonTab *tab = currentTab();
    return tab ? tab->id() : 0;
}

// Only moves the tab bar; the page and currentTabChanged follow from its signal. An unknown id, or
// the tab that is already current, therefore changes nothing and emits nothing.
void RibbonBar::setCurrentTab(int id)
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i]->id() == id)
            m_tabBar->setCurrentIndex(i);
}

void RibbonBar::showBackstage()
{
    m_backstage->showOver(window());
}

// Keeps the order of adding in both rows. The quick-access row starts with two items (arrow,
// stretch), so the first command goes in at 2 - 2 = 0 and the second at 3 - 2 = 1. In the tab row
// the offset is 0, which appends after the stretch and so at the far end.
RibbonControl *RibbonBar::makeBarButton(int id, Ribbon::ButtonStyle style, QHBoxLayout *into)
{
    auto *control = new RibbonControl(id, Ribbon::ControlType::Button, style, this);
    attachControl(control);
    auto *button = new QToolButton(this);
    button->setDefaultAction(control->action());
    button->setAutoRaise(true);
    button->setIconSize(QSize(Ribbon::SmallIconSize, Ribbon::SmallIconSize));
    button->setToolButtonStyle(style == Ribbon::ButtonStyle::IconOnly ? Qt::ToolButtonIconOnly
                                                                      : Qt::ToolButtonTextBesideIcon);
    control->setWidget(button);
    // Quick-access commands go before the menu arrow and the stretch.
    into->insertWidget(into->count() - (into == m_quickAccessLayout ? 2 : 0), button);
    return control;
}

RibbonControl *RibbonBar::addQuickAccessControl(int id)
{
    RibbonControl *control = makeBarButton(id, Ribbon::ButtonStyle::IconOnly, m_quickAccessLayout);
    m_quickAccess.append(control);
    return control;
}

QList<int> RibbonBar::quickAccessIds() const
{
    QList<int> ids;
    // isHidden() asks for the button's own state, not that of its parents, so the list does not
    // turn empty while the window is not on screen.
    for (const RibbonControl *control : m_quickAccess)
        if (control->widget() && !control->widget()->isHidden())
            ids.append(control->id());
    return ids;
}

// Only the button is hidden. The control stays in m_quickAccess, so it keeps its place in the row
// and goes on receiving icons and states.
void RibbonBar::setQuickAccessShown(int id, bool shown)
{
    for (RibbonControl *control : std::as_const(m_quickAccess))
        if (control->id() == id && control->widget())
            control->widget()->setVisible(shown);
}

// Depends on setQuickAccessDefaults having been called once the default commands were added; with
// an empty default list a reset hides the whole set.
void RibbonBar::resetQuickAccess()
{
    for (RibbonControl *control : std::as_const(m_quickAccess))
        if (control->widget())
            control->widget()->setVisible(m_quickAccessDefaults.contains(control->id()));
}

void RibbonBar::fillQuickAccessMenu()
{
    // Runs each time the menu is about to open, so the ticks match the bar. The menu owns the
    // items added below, and clear() deletes them along with their connections.
    m_quickAccessMenu->clear();
    QAction *title = m_quickAccessMenu->addAction(tr("Customize Quick Access Toolbar"));
    title->setEnabled(false);
    const QList<int> shown = quickAccessIds();
    for (const RibbonControl *control : std::as_const(m_quickAccess)) {
        // A command outside the default set can be on the bar but is not offered for ticking.
        if (!m_quickAccessDefaults.contains(control->id()))
            continue;
        QAction *item = m_quickAccessMenu->addAction(control->action()->icon(), control->action()->text());
        item->setCheckable(true);
        // Set before toggled is connected, so that filling the menu does not itself call
        // setQuickAccessShown.
        item->setChecked(shown.contains(control->id()));
        const int id = control->id();
        connect(item, &QAction::toggled, this, [this, id](bool on) { setQuickAccessShown(id, on); });
    }
    m_quickAccessMenu->addSeparator();
    connect(m_quickAccessMenu->addAction(tr("Reset Quick Access Toolbar")), &QAction::triggered, this,
            &RibbonBar::resetQuickAccess);
}

RibbonControl *RibbonBar::addTabRowControl(int id, int flags)
{
    RibbonControl *control = makeBarButton(id, Ribbon::ButtonStyle::IconAndCaption, m_tabRowLayout);
    control->setFlags(flags);
    m_tabRow.append(control);
    return control;
}

RibbonControl *RibbonBar::findControl(int tabId, int groupId, int id) const
{
    const RibbonTab *tab = findTab(tabId);
    if (!tab)
        return nullptr;
    // A matching group without the control does not end the search; a later group with the same id
    // is still tried.
    for (const RibbonGroup *group : tab->groups())
        if (group->id() == groupId)
            if (RibbonControl *control = group->findControl(id))
                return control;
    return nullptr;
}

// The lists are iterated in place, so a visitor must not add or remove controls. To do that,
// collect them first with allControls().
void RibbonBar::forEachControl(const std::function<void(RibbonControl *)> &visit) const
{
    visit(m_systemButton);
    for (RibbonControl *control : m_quickAccess)
        visit(control);
    for (RibbonControl *control : m_tabRow)
        visit(control);
    // allControls() yields the control itself and then its menu items at any depth, so commands
    // inside submenus get icons and states too.
    for (const RibbonTab *tab : m_tabs)
        for (const RibbonGroup *group : tab->groups())
            for (RibbonControl *control : group->controls())
                for (RibbonControl *inner : control->allControls())
                    visit(inner);
    if (m_backstage)
        for (RibbonControl *control : m_backstage->entries())
            visit(control);
}

QList<RibbonControl *> RibbonBar::allControls() const
{
    QList<RibbonControl *> result;
    forEachControl([&result](RibbonControl *control) { result.append(control); });
    return result;
}

QList<RibbonControl *> RibbonBar::findControls(int id) const
{
    QList<RibbonControl *> result;
    forEachControl([&result, id](RibbonControl *control) {
        if (control->id() == id)
            result.append(control);
    });
    return result;
}

void RibbonBar::updateCommandStates()
{
    if (!m_source)
        return;
    forEachControl([this](RibbonControl *control) {
        // Id 0 stands for no command here, so the source is not asked about it.
        if (control == m_systemButton || control->isManualUpdate() || control->id() == 0)
            return;
        const Ribbon::CommandState state = m_source->commandState(control->id());
        control->setEnabled(state.enabled);
        // An unchecked state leaves a plain button uncheckable. The first checked state makes it
        // checkable through setChecked, and from then on isCheckable() lets a later false clear
        // the mark.
        if (state.checked || control->isCheckable())
            control->setChecked(state.checked);
    });
}

// The source runs first, so listeners of commandTriggered are told after its call has returned.
// Without a source the signal is still sent.
void RibbonBar::runCommand(int id)
{
    if (m_source)
        m_source->runCommand(id);
    Q_EMIT commandTriggered(id);
}

void RibbonBar::setRightToLeft(bool rightToLeft)
{
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    setLayoutDirection(direction);
    // The backstage is set separately because, once shown over the window, it is no child of the
    // bar and would not inherit the bar's direction.
    m_backstage->setLayoutDirection(direction);
}
