#pragma once

// One control of the ribbon: a command id, its kind and style, its texts (caption,
// tooltip, key tip, description) and an action that carries enabled and checked
// state to whatever widget shows it. Popup and split buttons own a menu whose items
// are controls again, so texts and states reach menu items the same way.

#include "platform/ui/RibbonTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
#include <QComboBox>
class QIcon;
#include <QLineEdit>
class QMenu;
class QWidget;

class RibbonControl : public QObject
{
    Q_OBJECT

public:
    RibbonControl(int id, Ribbon::ControlType type, Ribbon::ButtonStyle style, QObject *parent = nullptr);
    ~RibbonControl() override;

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    int iconId() const { return m_iconId; }
    void setIconId(int iconId) { m_iconId = iconId; }
    Ribbon::ControlType type() const { return m_type; }
    Ribbon::ButtonStyle style() const { return m_style; }
    void setStyle(Ribbon::ButtonStyle style);
    bool isLarge() const;

    int flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    bool isManualUpdate() const { return (m_flags & Ribbon::ManualUpdate) != 0; }

    // Starts a new small group (a new column or row) inside its group.
    bool beginsGroup() const { return m_beginGroup; }
    void setBeginGroup(bool begin) { m_beginGroup = begin; }

    QString caption() const { return m_caption; }
    QString toolTip() const { return m_toolTip; }
    QString keyTip() const { return m_keyTip; }
    QString description() const { return m_description; }
    void setCaption(const QString &caption);
    void setToolTip(const QString &toolTip);
    void setKeyTip(const QString &keyTip);
    void setDescription(const QString &description);

    void setIcon(const QIcon &icon);
    QAction *action() const { return m_action; }

    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool isCheckable() const;
    void setCheckable(bool checkable);
    bool isChecked() const;
    void setChecked(bool checked);

    // Popup and split buttons: the menu and its controls.
    QMenu *menu() const { return m_menu; }
    RibbonControl *addMenuControl(int id);
    void addMenuSeparator();
    // Removes every item of the menu (sub-menus, separators and labels too) and
    // destroys their controls.
    void clearMenu();
    // A section caption in the menu; its text id is kept in the action's data.
    QAction *addMenuLabel(int textId, const QString &caption);
    QList<QAction *> menuLabels() const { return m_menuLabels; }
    RibbonControl *addSubMenu(int id, const QString &caption);
    const QList<RibbonControl *> &menuControls() const { return m_menuControls; }
    // Depth first, this control first.
    QList<RibbonControl *> allControls();

    // The widget that shows the control in a group (none for menu items).
    QWidget *widget() const { return m_widget; }
    void setWidget(QWidget *widget);

    // Edit and combo controls: the text in the edit field.
    QString editText() const;
    void setEditText(const QString &text);
    bool isDroppedDown() const;
    QComboBox *comboBox() const { return m_combo; }
    QLineEdit *lineEdit() const { return m_lineEdit; }
    void setEditWidgets(QLineEdit *lineEdit, QComboBox *combo);

Q_SIGNALS:
    void triggered(int id);
    void textsChanged();

private:
    void applyToolTip();

    int m_id = 0;
    int m_iconId = 0;
    Ribbon::ControlType m_type;
    Ribbon::ButtonStyle m_style;
    int m_flags = 0;
    bool m_beginGroup = false;
    QString m_caption;
    QString m_toolTip;
    QString m_keyTip;
    QString m_description;
    QAction *m_action = nullptr;
    QMenu *m_menu = nullptr;
    QList<RibbonControl *> m_menuControls;
    QList<QAction *> m_menuLabels;
    QPointer<QWidget> m_widget;
    QPointer<QLineEdit> m_lineEdit;
    QPointer<QComboBox> m_combo;
};
