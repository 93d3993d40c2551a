/*
 * Holds the data of one grid row and keeps its QTreeWidgetItem up to date. Setters for what the
 * row shows store the field and call refresh, which has the grid's styleRow write the row anew. An
 * item owns its children and its tree row, so destroying it takes the whole branch out of the
 * view.
 */
#include "platform/ui/PropertyGridItem.h"

#include "platform/ui/PropertyGrid.h"

#include <QTreeWidget>

#include <algorithm>

PropertyGridItem::PropertyGridItem(PropertyGrid &grid, PropertyGridItem *parent, Kind kind, int id, const QString &caption)
    : m_grid(grid)
    , m_parent(parent)
    , m_kind(kind)
    , m_id(id)
    , m_caption(caption)
    , m_tree(new QTreeWidgetItem)
{
    // The address lets PropertyGrid::itemOf get from the row back to this item. The row is still
    // loose here; addCategory or addChildItem attaches it.
    m_tree->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(this)));
}

PropertyGridItem::~PropertyGridItem()
{
    // Children go first, each deleting its own row. Deleting this row first would delete theirs
    // with it, and they would then delete them again.
    m_children.clear();
    delete m_tree; // takes it out of its parent or the tree
}

void PropertyGridItem::setCaption(const QString &caption)
{
    m_caption = caption;
    refresh();
}

PropertyGridItem *PropertyGridItem::addChildItem(Kind kind, int id, const QString &caption)
{
    auto child = std::unique_ptr<PropertyGridItem>(new PropertyGridItem(m_grid, this, kind, id, caption));
    PropertyGridItem *raw = child.get();
    // Attached before refresh, since a sub-category row can span the columns only once it is in
    // the tree.
    m_tree->addChild(raw->m_tree);
    m_children.push_back(std::move(child));
    raw->refresh();
    return raw;
}

QList<PropertyGridItem *> PropertyGridItem::children() const
{
    QList<PropertyGridItem *> list;
    for (const auto &child : m_children)
        list.append(child.get());
    return list;
}

void PropertyGridItem::remove()
{
    if (!m_parent) {
        // Top-level items are owned by the grid's list, not by a parent item.
        m_grid.removeCategory(m_id);
        return;
    }
    auto &siblings = m_parent->m_children;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto &c) { return c.get() == this; });
    if (it != siblings.end())
        siblings.erase(it); // destroys this
}

void PropertyGridItem::expand()
{
    m_tree->setExpanded(true);
}

void PropertyGridItem::setValue(const QString &value)
{
    m_value = value;
    m_changed = false;
    refresh();
}

void PropertyGridItem::setEditedValue(const QString &value)
{
    m_value = value;
    m_changed = true;
    refresh();
}

QString PropertyGridItem::colourText(COLORREF colour)
{
    return QStringLiteral("%1; %2; %3").arg(GetRValue(colour)).arg(GetGValue(colour)).arg(GetBValue(colour));
}

// Changes the swatch but not the value text or the changed mark; the owner sets the text with
// setValue.
void PropertyGridItem::setColour(COLORREF colour)
{
    m_hasColour = true;
    m_colour = colour;
    refresh();
}

void PropertyGridItem::clearColour()
{
    m_hasColour = false;
    refresh();
}

void PropertyGridItem::setFont(const FontValue &font)
{
    m_font = font;
    refresh();
}

void PropertyGridItem::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    refresh();
}

void PropertyGridItem::addConstraint(const QString &caption, int data)
{
    m_constraints.append({caption, data});
}

// The match is exact, including case.
int PropertyGridItem::findConstraint(const QString &caption) const
{
    for (int i = 0; i < m_constraints.size(); ++i)
        if (m_constraints[i].caption == caption)
            return i;
    return -1;
}

// The pointer goes into the list, so a later addConstraint can invalidate it.
const PropertyGridItem::Constraint *PropertyGridItem::constraintAt(int index) const
{
    return index >= 0 && index < m_constraints.size() ? &m_constraints[index] : nullptr;
}

void PropertyGridItem::refresh()
{
    m_grid.styleRow(*this);
}
