/*
 * Shows a list of id and action pairs as a grid of flat tool buttons. The actions hold the
 * caption, icon and checked state; the buttons only mirror them and are thrown away and rebuilt by
 * relayout when an item is added or the item size or column count changes. A press travels from
 * the button through its action to itemTriggered with the item's id.
 */
#include "platform/ui/RibbonGallery.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLayoutItem>
#include <QToolButton>

RibbonGallery::RibbonGallery(QWidget *parent)
    : QWidget(parent)
    , m_group(new QActionGroup(this))
    , m_layout(new QGridLayout(this))
{
    // Pressing the checked item unchecks it, which leaves none checked.
    m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    setObjectName(QStringLiteral("RibbonGallery"));
}

void RibbonGallery::setItemSize(QSize size)
{
    m_itemSize = size;
    relayout();
}

void RibbonGallery::setColumns(int columns)
{
    // At least one column, because relayout divides by this number.
    m_columns = qMax(1, columns);
    relayout();
}

void RibbonGallery::addItem(int id, const QString &caption, const QIcon &icon)
{
    auto *action = new QAction(icon, caption, this);
    action->setCheckable(true);
    action->setToolTip(caption);
    m_group->addAction(action);
    // QAction emits triggered for a press but not for setChecked, so setCheckedItem reports
    // nothing.
    connect(action, &QAction::triggered, this, [this, id] { Q_EMIT itemTriggered(id); });
    m_items.append({id, action});
    relayout();
}

int RibbonGallery::itemId(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].id : 0;
}

QAction *RibbonGallery::itemAction(int id) const
{
    for (const Item &item : m_items)
        if (item.id == id)
            return item.action;
    return nullptr;
}

QString RibbonGallery::itemCaption(int id) const
{
    const QAction *action = itemAction(id);
    return action ? action->text() : QString();
}

void RibbonGallery::setItemCaption(int id, const QString &caption)
{
    if (QAction *action = itemAction(id)) {
        action->setText(caption);
        action->setToolTip(caption);
    }
}

void RibbonGallery::setItemIcon(int id, const QIcon &icon)
{
    if (QAction *action = itemAction(id))
        action->setIcon(icon);
}

void RibbonGallery::setCheckedItem(int id)
{
    for (const Item &item : std::as_const(m_items))
        item.action->setChecked(item.id == id);
}

int RibbonGallery::checkedItem() const
{
    const QAction *checked = m_group->checkedAction();
    for (const Item &item : m_items)
        if (item.action == checked)
            return item.id;
    return 0;
}

// The pointer is good only until the next relayout, which deletes the buttons.
QWidget *RibbonGallery::itemWidget(int id) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id)
            return m_buttons.value(i);
    return nullptr;
}

void RibbonGallery::relayout()
{
    // takeAt gives up the layout item but not its widget, so both are deleted here; the actions
    // belong to the gallery and survive.
    while (QLayoutItem *old = m_layout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    m_buttons.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(m_items[i].action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(m_itemSize);
        button->setFixedSize(m_itemSize + QSize(2, 2));
        // With 4 columns, index 5 lands in row 1, column 1.
        m_layout->addWidget(button, i / m_columns, i % m_columns);
        m_buttons.append(button);
    }
}
