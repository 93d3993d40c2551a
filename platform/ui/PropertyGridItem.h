#pragma once

// One row of a property grid: a category, a sub-category caption row, or an item with
// an id, a caption, a value shown as text, an optional list of constraints (caption
// and data), a read-only flag and, for font items, the font record. The grid owns its
// rows; the owner keeps pointers to them until it removes them.

#include "platform/win/LogFont.h"
#include "platform/win/WinTypes.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

class PropertyGrid;
class QTreeWidgetItem;

class PropertyGridItem
{
public:
    enum class Kind { Category, SubCategory, Text, Number, Enumeration, Colour, Font };

    struct Constraint {
        QString caption;
        int data = 0;
    };

    using FontValue = LogFont;

    ~PropertyGridItem();
    PropertyGridItem(const PropertyGridItem &) = delete;
    PropertyGridItem &operator=(const PropertyGridItem &) = delete;

    int id() const { return m_id; }
    Kind kind() const { return m_kind; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Items and sub-categories under a category, in order.
    PropertyGridItem *addChildItem(Kind kind, int id, const QString &caption);
    // A literal caption row that starts a group of items.
    PropertyGridItem *addSubCategory(const QString &caption) { return addChildItem(Kind::SubCategory, 0, caption); }
    QList<PropertyGridItem *> children() const;
    PropertyGridItem *parent() const { return m_parent; }
    // Takes the row (and its children) out of the grid and destroys it.
    void remove();
    void expand();

    // The value as shown. Setting it from the owner clears the changed mark.
    QString value() const { return m_value; }
    void setValue(const QString &value);
    // Colour items: the colour the value text names, none when it is empty.
    bool hasColour() const { return m_hasColour; }
    COLORREF colour() const { return m_colour; }
    void setColour(COLORREF colour);
    // A colour as the grid shows it: "R; G; B".
    static QString colourText(COLORREF colour);
    void clearColour();
    // Font items.
    FontValue font() const { return m_font; }
    void setFont(const FontValue &font);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Edited by the operator since the owner last set the value.
    bool isChanged() const { return m_changed; }

    // Enumeration items: the list the operator picks from.
    void addConstraint(const QString &caption, int data);
    const QList<Constraint> &constraints() const { return m_constraints; }
    // Index of the constraint with the caption; -1 when there is none.
    int findConstraint(const QString &caption) const;
    const Constraint *constraintAt(int index) const;

    QTreeWidgetItem *treeItem() const { return m_tree; }

private:
    friend class PropertyGrid;
    PropertyGridItem(PropertyGrid &grid, PropertyGridItem *parent, Kind kind, int id, const QString &caption);
    void refresh();
    // A value the operator typed or picked.
    void setEditedValue(const QString &value);

    PropertyGrid &m_grid;
    PropertyGridItem *m_parent;
    Kind m_kind;
    int m_id;
    QString m_caption;
    QString m_value;
    bool m_hasColour = false;
    COLORREF m_colour = 0;
    FontValue m_font;
    bool m_readOnly = false;
    bool m_changed = false;
    QList<Constraint> m_constraints;
    std::vector<std::unique_ptr<PropertyGridItem>> m_children;
    QTreeWidgetItem *m_tree;
};

Q_DECLARE_METATYPE(PropertyGridItem *)
