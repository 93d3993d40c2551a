#pragma once

// A gallery inside a ribbon group: a grid of icon items, at most one of them checked
// (or none). Pressing an item reports its id.

#include <QIcon>
#include <QList>
#include <QSize>
#include <QWidget>

class QActionGroup;
class QAction;
class QGridLayout;

class RibbonGallery : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonGallery(QWidget *parent = nullptr);

    void setItemSize(QSize size);
    QSize itemSize() const { return m_itemSize; }
    // Columns of the grid; items wrap to the next row.
    void setColumns(int columns);

    void addItem(int id, const QString &caption, const QIcon &icon = {});
    int itemCount() const { return int(m_items.size()); }
    int itemId(int index) const;
    QString itemCaption(int id) const;
    void setItemCaption(int id, const QString &caption);
    void setItemIcon(int id, const QIcon &icon);

    // Checks the item of the id; any other id (0 for instance) checks none.
    void setCheckedItem(int id);
    int checkedItem() const;

    QAction *itemAction(int id) const;
    // The button that shows the item.
    QWidget *itemWidget(int id) const;

Q_SIGNALS:
    void itemTriggered(int id);

private:
    void relayout();

    struct Item
    {
        int id;
        QAction *action;
    };
    QList<Item> m_items;
    QList<QWidget *> m_buttons; // in the order of m_items
    QActionGroup *m_group;
    QGridLayout *m_layout;
    QSize m_itemSize{32, 32};
    int m_columns = 4;
};
