/*
 * Holds one ribbon command as a QAction together with its texts, an optional menu and the widget
 * that shows it. Setters write to the action, which passes caption, icon and state on to what
 * displays it; widgets of the other control types are updated directly. Menu items are controls
 * too, and their triggered signal climbs through the parent controls with the item's own id, so
 * one connection at the top control hears the whole menu.
 */
#include "platform/ui/RibbonControl.h"

#include "platform/ui/GalleryComboBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>

#include <utility>

RibbonControl::RibbonControl(int id, Ribbon::ControlType type, Ribbon::ButtonStyle style, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_iconId(id)
    , m_type(type)
    , m_style(style)
    , m_action(new QAction(this))
{
    if (type == Ribbon::ControlType::Popup || type == Ribbon::ControlType::SplitButton) {
        // Has no parent, since a QMenu accepts only a widget as one and the control is a plain
        // QObject. The destructor deletes it.
        m_menu = new QMenu();
        m_action->setMenu(m_menu);
    }
    // The id is read when the action fires, so a control whose id was changed
    // reports its new one.
    connect(m_action, &QAction::triggered, this, [this] { Q_EMIT triggered(m_id); });
}

RibbonControl::~RibbonControl()
{
    delete m_menu;
}

void RibbonControl::setStyle(Ribbon::ButtonStyle style)
{
    m_style = style;
}

// A gallery counts as large whatever its style.
bool RibbonControl::isLarge() const
{
    return m_style == Ribbon::ButtonStyle::IconCaptionBelow || m_type == Ribbon::ControlType::Gallery;
}

void RibbonControl::setCaption(const QString &caption)
{
    m_caption = caption;
    QString text = caption;
    // A caption is shown as written: '&' is no mnemonic here (key tips do that job).
    text.replace(u'&', QStringLiteral("&&"));
    m_action->setText(text);
    m_action->setIconText(text);
    if (m_menu)
        m_menu->setTitle(text);
    // The tooltip falls back to the caption, so a new caption may change it too.
    applyToolTip();
    Q_EMIT textsChanged();
}

void RibbonControl::setToolTip(const QString &toolTip)
{
    m_toolTip = toolTip;
    applyToolTip();
    Q_EMIT textsChanged();
}

void RibbonControl::setKeyTip(const QString &keyTip)
{
    m_keyTip = keyTip;
    Q_EMIT textsChanged();
}

void RibbonControl::setDescription(const QString &description)
{
    m_description = description;
    m_action->setStatusTip(description);
    Q_EMIT textsChanged();
}

void RibbonControl::applyToolTip()
{
    m_action->setToolTip(m_toolTip.isEmpty() ? m_caption : m_toolTip);
    // For the three button types the tooltip is left to the action, which a tool button follows as
    // its default action. Other widgets, such as combo boxes, do not follow the action and are set
    // here.
    if (m_widget && m_type != Ribbon::ControlType::Button && m_type != Ribbon::ControlType::Popup
        && m_type != Ribbon::ControlType::SplitButton)
        m_widget->setToolTip(m_action->toolTip());
}

void RibbonControl::setIcon(const QIcon &icon)
{
    m_action->setIcon(icon);
}

bool RibbonControl::isEnabled() const
{
    return m_action->isEnabled();
}

void RibbonControl::setEnabled(bool enabled)
{
    m_action->setEnabled(enabled);
    // Same split as in applyToolTip: only widgets outside the three button types are switched
    // directly.
    if (m_widget && m_type != Ribbon::ControlType::Button && m_type != Ribbon::ControlType::Popup
        && m_type != Ribbon::ControlType::SplitButton)
        m_widget->setEnabled(enabled);
}

bool RibbonControl::isCheckable() const
{
    return m_action->isCheckable();
}

void RibbonControl::setCheckable(bool checkable)
{
    m_action->setCheckable(checkable);
}

bool RibbonControl::isChecked() const
{
    return m_action->isChecked();
}

void RibbonControl::setChecked(bool checked)
{
    // A check mark shown by the host makes the control checkable.
    if (checked && !m_action->isCheckable())
        m_action->setCheckable(true);
    m_action->setChecked(checked);
}

// Returns nullptr for a control type without a menu, so callers must check before using the
// result.
RibbonControl *RibbonControl::addMenuControl(int id)
{
    if (!m_menu)
        return nullptr;
    auto *control = new RibbonControl(id, Ribbon::ControlType::Button, Ribbon::ButtonStyle::Automatic, this);
    m_menu->addAction(control->action());
    m_menuControls.append(control);
    // Signal to signal: the item's id is passed on unchanged, not replaced by this control's id.
    connect(control, &RibbonControl::triggered, this, &RibbonControl::triggered);
    return control;
}

void RibbonControl::addMenuSeparator()
{
    if (m_menu)
        m_menu->addSeparator();
}

void RibbonControl::clearMenu()
{
    // The list is emptied before the items are deleted, so m_menuControls holds no dangling
    // pointers while their destructors run.
    const QList<RibbonControl *> items = std::exchange(m_menuControls, {});
    // Each control takes its action (and its own menu) with it.
    qDeleteAll(items);
    // The labels belong to the menu and are deleted by its clear() below; dropping the pointers
    // first keeps none of them behind.
    m_menuLabels.clear();
    if (m_menu)
        m_menu->clear();
}

// The label is no RibbonControl, so allControls() does not list it. The returned pointer is valid
// only until clearMenu().
QAction *RibbonControl::addMenuLabel(int textId, const QString &caption)
{
    if (!m_menu)
        return nullptr;
    QAction *label = m_menu->addSection(caption);
    label->setData(textId);
    m_menuLabels.append(label);
    return label;
}

RibbonControl *RibbonControl::addSubMenu(int id, const QString &caption)
{
    if (!m_menu)
        return nullptr;
    auto *control = new RibbonControl(id, Ribbon::ControlType::Popup, Ribbon::ButtonStyle::Automatic, this);
    control->setCaption(caption);
    // addMenu() does not take ownership; the submenu stays with its control, whose destructor
    // deletes it.
    m_menu->addMenu(control->menu());
    m_menuControls.append(control);
    connect(control, &RibbonControl::triggered, this, &RibbonControl::triggered);
    return control;
}

// Parents come before their items: a popup 1 with item 2 and a submenu 3 holding item 4 gives 1,
// 2, 3, 4.
QList<RibbonControl *> RibbonControl::allControls()
{
    QList<RibbonControl *> result{this};
    for (RibbonControl *child : std::as_const(m_menuControls))
        result.append(child->allControls());
    return result;
}

// A tooltip set before the widget existed reached only the action, so it is applied again here.
void RibbonControl::setWidget(QWidget *widget)
{
    m_widget = widget;
    applyToolTip();
}

// The combo box goes first when both widgets are set, here and in setEditText; with neither the
// text is empty.
QString RibbonControl::editText() const
{
    if (m_combo)
        return m_combo->currentText();
    if (m_lineEdit)
        return m_lineEdit->text();
    return {};
}

void RibbonControl::setEditText(const QString &text)
{
    if (m_combo)
        m_combo->setEditText(text);
    else if (m_lineEdit)
        m_lineEdit->setText(text);
}

bool RibbonControl::isDroppedDown() const
{
    // A gallery combo box is asked about its own popup instead of the standard list view. Without
    // a combo box the cast gives null and the last line returns false.
    if (const auto *gallery = qobject_cast<const GalleryComboBox *>(m_combo.data()))
        return gallery->isPopupVisible();
    return m_combo && m_combo->view() && m_combo->view()->isVisible();
}

void RibbonControl::setEditWidgets(QLineEdit *lineEdit, QComboBox *combo)
{
    m_lineEdit = lineEdit;
    m_combo = combo;
}
