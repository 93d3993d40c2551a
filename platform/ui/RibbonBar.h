#pragma once

// The ribbon: a quick-access bar, a row with the system button, the tabs and buttons
// at its right end, and the current tab's page of groups. Controls are found by
// (tab, group, id) or by id wherever they sit. Enabled and checked states come from
// the host's command source in an update pass; controls with the manual-update flag
// are left to the host. Right-to-left mirrors the whole bar.

#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonIconSet.h"
#include "platform/ui/RibbonTypes.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

class RibbonControl;
class RibbonGroup;
class RibbonKeyTips;
class RibbonTab;

class RibbonBar : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonBar(QWidget *parent = nullptr);
    ~RibbonBar() override;

    RibbonIconSet &icons() { return m_icons; }
    const RibbonIconSet &icons() const { return m_icons; }
    // Gives every control the icon of its icon id again (after icons were added).
    void applyIcons();

    RibbonTab *addTab(int id, const QString &caption);
    const QList<RibbonTab *> &tabs() const { return m_tabs; }
    RibbonTab *findTab(int id) const;
    RibbonTab *currentTab() const;
    int currentTabId() const;
    void setCurrentTab(int id);
    QTabBar *tabBar() const { return m_tabBar; }

    RibbonControl *systemButton() const { return m_systemButton; }
    QToolButton *systemButtonWidget() const { return m_systemButtonWidget; }
    RibbonBackstage *backstage() const { return m_backstage; }
    void showBackstage();

    RibbonControl *addQuickAccessControl(int id);
    const QList<RibbonControl *> &quickAccessControls() const { return m_quickAccess; }
    // The set a reset of the quick-access bar goes back to.
    void setQuickAccessDefaults() { m_quickAccessDefaults = quickAccessIds(); }
    QList<int> quickAccessDefaults() const { return m_quickAccessDefaults; }
    // The commands the bar shows now, in order.
    QList<int> quickAccessIds() const;
    // Adds or removes a command of the default set; a reset shows the default set again.
    void setQuickAccessShown(int id, bool shown);
    void resetQuickAccess();
    // The menu under the bar's arrow: the default set to tick, and the reset.
    QMenu *quickAccessMenu() const { return m_quickAccessMenu; }

    RibbonControl *addTabRowControl(int id, int flags);
    const QList<RibbonControl *> &tabRowControls() const { return m_tabRow; }

    // The first control of the id in that group of that tab; nullptr when any is missing.
    RibbonControl *findControl(int tabId, int groupId, int id) const;
    // Every control of the id: groups, menus, quick-access bar, tab row, backstage.
    QList<RibbonControl *> findControls(int id) const;
    QList<RibbonControl *> allControls() const;
    void forEachControl(const std::function<void(RibbonControl *)> &visit) const;

    // Gives the control its icon and, with route, sends its command to runCommand.
    void attachControl(RibbonControl *control, bool route = true);

    void setCommandSource(Ribbon::CommandSource *source) { m_source = source; }
    // Asks the command source for the state of every control without manual update.
    void updateCommandStates();
    void runCommand(int id);

    // Alt shows the key tips of the tabs, then of the chosen tab's controls.
    RibbonKeyTips *keyTips() const { return m_keyTips; }

    void setRightToLeft(bool rightToLeft);
    bool isRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

Q_SIGNALS:
    void commandTriggered(int id);
    void currentTabChanged(int id);

private:
    void onTabCaptionChanged(RibbonTab *tab);
    void fillQuickAccessMenu();
    RibbonControl *makeBarButton(int id, Ribbon::ButtonStyle style, QHBoxLayout *into);

    RibbonIconSet m_icons;
    QList<RibbonTab *> m_tabs;
    QList<RibbonControl *> m_quickAccess;
    QList<int> m_quickAccessDefaults;
    QList<RibbonControl *> m_tabRow;
    RibbonControl *m_systemButton = nullptr;
    QToolButton *m_systemButtonWidget = nullptr;
    QPointer<RibbonBackstage> m_backstage;
    Ribbon::CommandSource *m_source = nullptr;
    QHBoxLayout *m_quickAccessLayout = nullptr;
    QHBoxLayout *m_tabRowLayout = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    RibbonKeyTips *m_keyTips = nullptr;
    QMenu *m_quickAccessMenu = nullptr;
    QToolButton *m_quickAccessMenuButton = nullptr;
};
