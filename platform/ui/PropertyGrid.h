#pragma once

// A property grid: categories of items in two columns (caption, value), literal
// sub-category rows between groups, values edited in place — numbers and texts in an
// edit field, enumerations from their list, colours and fonts through editors the owner
// supplies — a help line for the current item, and the operator's edits reported with
// a notification code and the item. The owner fills values without any report.

#include "platform/ui/PropertyGridItem.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class PropertyGrid : public QWidget
{
    Q_OBJECT

public:
    // The notification code of an edited value.
    static constexpr int ValueChanged = 3;

    explicit PropertyGrid(QWidget *parent = nullptr);
    ~PropertyGrid() override;

    PropertyGridItem *addCategory(int id, const QString &caption);
    QList<PropertyGridItem *> categories() const;
    // The first row with the id, categories included; nullptr when there is none.
    PropertyGridItem *findItem(int id) const;
    // Removes the category with the id, when there is one.
    void removeCategory(int id);

    // Operator-edited values are drawn bold until the owner sets them again.
    void setHighlightChangedItems(bool highlight);
    void showHelp(bool show);
    // Help back and fore, grid lines and category rows, view back and fore, category text.
    void setCustomColors(COLORREF helpBack, COLORREF helpFore, COLORREF viewLine, COLORREF viewBack, COLORREF viewFore,
                         COLORREF categoryFore);

    // The editors of colour and font items; without one the item is edited as text.
    using ColourEditor = std::function<std::optional<COLORREF>(COLORREF current, QWidget *parent)>;
    using FontEditor = std::function<std::optional<PropertyGridItem::FontValue>(const PropertyGridItem::FontValue &, QWidget *)>;
    void setColourEditor(ColourEditor editor) { m_colourEditor = std::move(editor); }
    void setFontEditor(FontEditor editor) { m_fontEditor = std::move(editor); }

    // What the operator does: a typed or picked value, a colour or font from the editor.
    // Refused (false, nothing reported) for read-only items, categories and a list text
    // that is not in the list.
    bool commitValue(PropertyGridItem *item, const QString &text);
    bool commitColour(PropertyGridItem *item, COLORREF colour);
    bool commitFont(PropertyGridItem *item, const PropertyGridItem::FontValue &font);
    // Runs the item's colour or font editor, as a double click on it does.
    void openEditor(PropertyGridItem *item);

    // An in-place editor is open: the operator is typing or picking.
    bool isEditing() const { return m_openEditors > 0; }

    QTreeWidget *tree() const { return m_tree; }
    PropertyGridItem *itemOf(const QTreeWidgetItem *tree) const;

Q_SIGNALS:
    void itemNotify(int code, PropertyGridItem *item);

private:
    friend class PropertyGridItem;
    friend class PropertyGridDelegate;
    void styleRow(PropertyGridItem &item);
    void currentChanged();

    QTreeWidget *m_tree;
    QLabel *m_help;
    std::vector<std::unique_ptr<PropertyGridItem>> m_categories;
    bool m_highlight = false;
    COLORREF m_lineColour = RGB(240, 240, 240);
    COLORREF m_categoryFore = RGB(90, 90, 90);
    ColourEditor m_colourEditor;
    FontEditor m_fontEditor;
    int m_openEditors = 0;
};
