/*
 * Keeps a two-column tree in step with PropertyGridItem objects: the items hold the data and
 * styleRow copies it into the rows. A row carries its item's address, which itemOf reads back for
 * clicks, the delegate and the help line. In-place editors pass their text through the delegate to
 * commitValue or commitFont; openEditor runs the owner's editors and ends in commitColour or
 * commitFont. A commit stores the value, marks the item changed and then emits itemNotify. The
 * delegate counts open editors in m_openEditors, which a click checks before it opens another.
 */
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/FlexGridTypes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Kind = PropertyGridItem::Kind;

// Draws in logical units of 20 by 12 whatever the screen: a ratio of 2 gives 40 by 24 device
// pixels. The frame starts at 0.5 and measures 19 by 11, so its one-unit pen covers 0 to 20 and 0
// to 12 and is not cut at the edge.
QPixmap swatch(COLORREF colour, qreal ratio)
{
    QPixmap pixmap(QSize(20, 12) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRectF(0, 0, 20, 12), FlexGrid::toQColor(colour));
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(QRectF(0.5, 0.5, 19, 11));
    return pixmap;
}

} // namespace

// Value editors: an edit field for numbers and texts, the list for enumerations;
// colours and fonts with an owner's editor open it instead of an in-place field.
class PropertyGridDelegate : public QStyledItemDelegate
{
public:
    explicit PropertyGridDelegate(PropertyGrid &grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    // Counts an editor only when one is really made, since the view calls destroyEditor, which
    // counts down, just for those.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        PropertyGridItem *item = itemAt(index);
        if (!item || item->isReadOnly() || index.column() != 1)
            return nullptr;
        QWidget *editor = makeEditor(parent, *item);
        if (editor)
            ++m_grid.m_openEditors;
        return editor;
    }

    QWidget *makeEditor(QWidget *parent, const PropertyGridItem &item) const
    {
        switch (item.kind()) {
        case Kind::Enumeration: {
            auto *combo = new QComboBox(parent);
            // Added in constraint order, so a position in the box equals the index findConstraint
            // returns; setEditorData relies on that.
            for (const auto &c : item.constraints())
                combo->addItem(c.caption);
            return combo;
        }
        // Each part of the pattern is optional, so an empty field passes, as do "-3" and "12,5
        // mm", while "12 cm" does not. The text is kept as typed, unit included; nothing here
        // converts it to a number.
        case Kind::Number: {
            auto *edit = new QLineEdit(parent);
            // A number, whole or with decimals, and the unit the item shows it in.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[-+]?[0-9]*([.,][0-9]*)? ?(mm|pt|px|%)?")), edit));
            return edit;
        }
        case Kind::Text:
        case Kind::Colour:
        case Kind::Font:
            return new QLineEdit(parent);
        default:
            return nullptr;
        }
    }

    // The count drops here, not when the widget is gone, because the base class only schedules the
    // deletion. Without this step isEditing would stay true and a click would no longer open an
    // editor.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        m_grid.m_openEditors = std::max(0, m_grid.m_openEditors - 1);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        PropertyGridItem *item = itemAt(index);
        if (!item)
            return;
        // A value that is not in the list gives -1, which is raised to 0 so that the box shows its
        // first entry.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(std::max(0, item->findConstraint(item->value())));
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(item->kind() == Kind::Font ? item->font().faceName : item->value());
    }

    // A text equal to the current value is not committed, so it causes neither a report nor a
    // changed mark.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        PropertyGridItem *item = itemAt(index);
        if (!item)
            return;
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            text = combo->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            text = edit->text();
        // The field edits the face name alone; the rest of the font record is copied from the item
        // and kept.
        if (item->kind() == Kind::Font) {
            PropertyGridItem::FontValue font = item->font();
            font.faceName = text;
            m_grid.commitFont(item, font);
        } else if (text != item->value()) {
            m_grid.commitValue(item, text);
        }
    }

private:
    PropertyGridItem *itemAt(const QModelIndex &index) const
    {
        // The index is in column 1, but itemFromIndex returns the whole row, and itemOf reads the
        // pointer from column 0.
        return m_grid.itemOf(m_grid.tree()->itemFromIndex(index));
    }

    PropertyGrid &m_grid;
};

namespace {

// Also false for null, so callers can pass the result of itemOf unchecked.
bool isRow(const PropertyGridItem *item)
{
    return item && item->kind() != Kind::Category && item->kind() != Kind::SubCategory;
}

} // namespace

PropertyGrid::PropertyGrid(QWidget *parent)
    : QWidget(parent)
    , m_tree(new QTreeWidget(this))
    , m_help(new QLabel(this))
{
    setObjectName(QStringLiteral("PropertyGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_help);
    m_help->setWordWrap(true);
    m_help->setMargin(4);
    // Lets the label paint its palette's Window colour, which setCustomColors sets.
    m_help->setAutoFillBackground(true);

    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIndentation(12);
    // The view measures one row and uses that height for the others, so styleRow must not give
    // rows different heights.
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(false);
    m_tree->header()->setStretchLastSection(true);
    // Captions whole; the values take the rest.
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Not on a change of the current row: the owner selects rows while it builds them.
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_tree->setItemDelegateForColumn(1, new PropertyGridDelegate(*this));
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &PropertyGrid::currentChanged);
    // One click on a row edits its value.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *tree, int) {
        PropertyGridItem *item = itemOf(tree);
        // While an editor is open, a click on another row does not start a second one from here.
        if (isRow(item) && !item->isReadOnly() && !isEditing())
            m_tree->editItem(tree, 1);
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *tree, int) {
        openEditor(itemOf(tree));
    });
}

PropertyGrid::~PropertyGrid()
{
    // Deleting rows moves the tree's current item, which would call currentChanged on a grid that
    // is being torn down. The items must also go while the tree widget still exists: each deletes
    // its own row, and the tree would otherwise have deleted it first.
    m_tree->disconnect(this);
    m_categories.clear();
}

PropertyGridItem *PropertyGrid::addCategory(int id, const QString &caption)
{
    // Built with new because the constructor is private, which make_unique cannot reach.
    auto category = std::unique_ptr<PropertyGridItem>(new PropertyGridItem(*this, nullptr, Kind::Category, id, caption));
    PropertyGridItem *raw = category.get();
    // The row joins the tree before refresh. A span set on a row outside a tree is lost, and
    // styleRow sets it just once, together with the flags.
    m_tree->addTopLevelItem(raw->m_tree);
    m_categories.push_back(std::move(category));
    raw->refresh();
    return raw;
}

QList<PropertyGridItem *> PropertyGrid::categories() const
{
    QList<PropertyGridItem *> list;
    for (const auto &category : m_categories)
        list.append(category.get());
    return list;
}

// Searches depth first in the order of adding, each category before its children, so the first of
// several equal ids wins. Sub-category rows are passed over because addSubCategory gives them id
// 0, but their children are still searched.
PropertyGridItem *PropertyGrid::findItem(int id) const
{
    std::function<PropertyGridItem *(PropertyGridItem *)> find = [&](PropertyGridItem *item) -> PropertyGridItem * {
        if (item->kind() != Kind::SubCategory && item->id() == id)
            return item;
        for (const auto &child : item->m_children)
            if (PropertyGridItem *found = find(child.get()))
                return found;
        return nullptr;
    };
    for (const auto &category : m_categories)
        if (PropertyGridItem *found = find(category.get()))
            return found;
    return nullptr;
}

// Erasing the entry destroys the category with its children and their rows, so pointers the owner
// holds to them end here. An unknown id changes nothing.
void PropertyGrid::removeCategory(int id)
{
    const auto it = std::find_if(m_categories.begin(), m_categories.end(), [id](const auto &c) { return c->id() == id; });
    if (it != m_categories.end())
        m_categories.erase(it);
}

// Restyles nothing itself; a row takes the new setting the next time it is refreshed.
void PropertyGrid::setHighlightChangedItems(bool highlight)
{
    m_highlight = highlight;
}

void PropertyGrid::showHelp(bool show)
{
    m_help->setVisible(show);
}

void PropertyGrid::setCustomColors(COLORREF helpBack, COLORREF helpFore, COLORREF viewLine, COLORREF viewBack,
                                   COLORREF viewFore, COLORREF categoryFore)
{
    QPalette help = m_help->palette();
    help.setColor(QPalette::Window, FlexGrid::toQColor(helpBack));
    help.setColor(QPalette::WindowText, FlexGrid::toQColor(helpFore));
    m_help->setPalette(help);
    QPalette view = m_tree->palette();
    view.setColor(QPalette::Base, FlexGrid::toQColor(viewBack));
    view.setColor(QPalette::Text, FlexGrid::toQColor(viewFore));
    m_tree->setPalette(view);
    m_lineColour = viewLine;
    m_categoryFore = categoryFore;
    // Rows store their own colours, so a new palette alone does not reach them. The walk runs
    // after the palette and both colour members are set, because styleRow reads them.
    std::function<void(PropertyGridItem &)> restyle = [&](PropertyGridItem &item) {
        styleRow(item);
        for (const auto &child : item.m_children)
            restyle(*child);
    };
    for (const auto &category : m_categories)
        restyle(*category);
}

bool PropertyGrid::commitValue(PropertyGridItem *item, const QString &text)
{
    if (!isRow(item) || item->isReadOnly())
        return false;
    // A list item takes exact captions from its list only; texts of other kinds are stored
    // unchecked, as the number pattern belongs to the editor.
    if (item->kind() == Kind::Enumeration && item->findConstraint(text) < 0)
        return false;
    // Stored before the signal, so a handler already reads the new value and the changed mark, and
    // may call setValue to clear that mark.
    item->setEditedValue(text);
    Q_EMIT itemNotify(ValueChanged, item);
    return true;
}

bool PropertyGrid::commitColour(PropertyGridItem *item, COLORREF colour)
{
    if (!item || item->kind() != Kind::Colour || item->isReadOnly())
        return false;
    // The colour is set before the text because setEditedValue refreshes the row, which draws the
    // swatch from these two members. RGB(255, 128, 0) is shown as "255; 128; 0".
    item->m_hasColour = true;
    item->m_colour = colour;
    item->setEditedValue(PropertyGridItem::colourText(colour));
    Q_EMIT itemNotify(ValueChanged, item);
    return true;
}

// An empty face name is refused and the old font stays. Otherwise the face name also becomes the
// text in the value column.
bool PropertyGrid::commitFont(PropertyGridItem *item, const PropertyGridItem::FontValue &font)
{
    if (!item || item->kind() != Kind::Font || item->isReadOnly() || font.faceName.isEmpty())
        return false;
    item->m_font = font;
    item->setEditedValue(font.faceName);
    Q_EMIT itemNotify(ValueChanged, item);
    return true;
}

// An empty result from the owner's editor means no choice was made, and nothing is committed.
// Kinds other than colour and font, or a missing editor, make this a no-op. A colour item without
// a colour starts the editor at 0, black.
void PropertyGrid::openEditor(PropertyGridItem *item)
{
    if (!isRow(item) || item->isReadOnly())
        return;
    if (item->kind() == Kind::Colour && m_colourEditor) {
        if (const auto chosen = m_colourEditor(item->hasColour() ? item->colour() : 0, this))
            commitColour(item, *chosen);
    } else if (item->kind() == Kind::Font && m_fontEditor) {
        if (const auto chosen = m_fontEditor(item->font(), this))
            commitFont(item, *chosen);
    }
}

PropertyGridItem *PropertyGrid::itemOf(const QTreeWidgetItem *tree) const
{
    // The item's constructor stores its address in column 0; a row without one reads as 0 and
    // gives nullptr.
    return tree ? reinterpret_cast<PropertyGridItem *>(tree->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void PropertyGrid::styleRow(PropertyGridItem &item)
{
    QTreeWidgetItem *tree = item.m_tree;
    tree->setText(0, item.caption());
    tree->setToolTip(0, item.caption());
    if (item.kind() == Kind::Category || item.kind() == Kind::SubCategory) {
        // Category captions bold; both span the row on the line colour.
        QFont font = m_tree->font();
        font.setBold(item.kind() == Kind::Category);
        tree->setFont(0, font);
        tree->setForeground(0, FlexGrid::toQColor(m_categoryFore));
        tree->setBackground(0, FlexGrid::toQColor(m_lineColour));
        // A new row has more flags than this, so the branch runs at its first styling and is
        // skipped afterwards. Enabled alone leaves the row expandable but neither selectable nor
        // editable.
        if (tree->flags() != Qt::ItemIsEnabled) {
            tree->setFlags(Qt::ItemIsEnabled);
            tree->setFirstColumnSpanned(true);
        }
        return;
    }
    tree->setText(1, item.value());
    tree->setToolTip(1, tree->text(1));
    // An empty QVariant takes away the swatch of a colour that has been cleared.
    tree->setData(1, Qt::DecorationRole,
                  item.kind() == Kind::Colour && item.hasColour() ? QVariant(swatch(item.colour(), devicePixelRatioF())) : QVariant());
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!item.isReadOnly())
        flags |= Qt::ItemIsEditable;
    // Each change of a row reaches an open editor as new data: only real changes are made.
    if (tree->flags() != flags)
        tree->setFlags(flags);
    // Read-only rows use the disabled text colour of the grid's palette, the others the text
    // colour set on the tree.
    const QColor fore = item.isReadOnly() ? palette().color(QPalette::Disabled, QPalette::Text) : m_tree->palette().color(QPalette::Text);
    tree->setForeground(0, fore);
    tree->setForeground(1, fore);
    QFont valueFont = m_tree->font();
    valueFont.setBold(m_highlight && item.isChanged());
    tree->setFont(1, valueFont);
}

void PropertyGrid::currentChanged()
{
    // Category rows, and no current row at all, clear the help line.
    const PropertyGridItem *item = itemOf(m_tree->currentItem());
    m_help->setText(isRow(item) ? item->caption() : QString());
}
