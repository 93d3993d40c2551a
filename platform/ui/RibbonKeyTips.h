#pragma once

// Keyboard access to the ribbon. Pressing and releasing Alt shows a key tip badge on
// each tab, the system button, the quick-access commands and the tab-row buttons;
// typing a tab's key tip selects the tab and shows its controls' key tips; typing a
// control's key tip runs its command (opens its menu, focuses its field, or opens a
// collapsed group's popup with key tips of its own). Escape steps back one level; a
// click, Alt again or leaving the window ends it.
//
// A key tip is the control's own (the third part of its text) where it has one;
// otherwise the first letter or digit of its caption that is still free in that
// level, else the first free letter of the alphabet, else a pair beginning with Y or Z.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;
class KeyTipAllocator;
class RibbonBar;
class RibbonControl;
class RibbonGroup;

class RibbonKeyTips : public QObject
{
    Q_OBJECT

public:
    enum class Level { Off, Tabs, Controls, GroupPopup };

    explicit RibbonKeyTips(RibbonBar *bar);
    ~RibbonKeyTips() override;

    Level level() const { return m_level; }
    // The key tips shown now, each with the widget it stands on.
    struct Tip
    {
        QString keys;
        QPointer<QWidget> widget;
        std::function<void()> run; // what typing it does
        bool opensLevel = false;   // leads to the next level instead of ending
        int tabIndex = -1;         // the tab of a tab's key tip
    };
    QList<QString> shownKeys() const;
    QString keyTipOf(const QWidget *widget) const;

    void showTabTips();
    void hide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLevel(Level level, QList<Tip> tips);
    QList<Tip> tabTips();
    QList<Tip> controlTips();
    QList<Tip> popupTips(RibbonGroup *group);
    void type(const QString &key);
    void back();
    void appendControlTips(QList<Tip> &tips, KeyTipAllocator &allocator, RibbonControl *control);
    void clearBadges();
    void placeBadges();

    RibbonBar *m_bar;
    Level m_level = Level::Off;
    QList<Tip> m_tips;
    QList<QLabel *> m_badges;
    QString m_typed;
    QPointer<RibbonGroup> m_popupGroup;
    bool m_altAlone = false;
};
