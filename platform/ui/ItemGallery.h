#pragma once

// A gallery of items drawn by their owner: labelled sections, items of their own sizes
// laid out row by row within the gallery's width, the item under the mouse drawn hot
// and the current one checked. A click (or Enter on the hot item) chooses an item.

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class ItemGallery : public QWidget
{
    Q_OBJECT

public:
    struct Item {
        int id = 0;
        QString caption;
        QString toolTip;
        QSize size; // a width of 0 spans the gallery's width
        QVariant data;
        bool label = false;
    };
    // Draws one item (labels have their own drawing) in its rectangle.
    using Painter = std::function<void(QPainter &, const QRect &, const Item &, bool hot, bool checked)>;

    explicit ItemGallery(QWidget *parent = nullptr);

    void addLabel(const QString &caption);
    void addItem(const Item &item);
    // Inserts before the entry at the index (labels count as entries).
    void insertItem(int index, const Item &item);
    void clear();

    int entryCount() const { return int(m_items.size()); }
    const Item &entry(int index) const { return m_items[index]; }
    int labelCount() const;
    int itemCount() const { return entryCount() - labelCount(); }
    // The entry index of the first item with the id, -1 when there is none.
    int indexOfId(int id) const;
    void setEntryCaption(int index, const QString &caption);

    void setPainter(Painter painter) { m_painter = std::move(painter); }
    // The item shown checked, by id.
    void setCheckedId(int id);
    int checkedIndex() const { return m_checked; }
    int hotIndex() const { return m_hot; }
    void setHotIndex(int index);

    // Items flow within this width (the widget's width once laid out).
    void setLayoutWidth(int width);
    QRect entryRect(int index) const;
    int indexAt(const QPoint &pos) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void itemChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void relayout();
    int labelHeight() const;

    QList<Item> m_items;
    QList<QRect> m_rects;
    Painter m_painter;
    int m_checked = -1;
    int m_hot = -1;
    int m_layoutWidth = 0;
    int m_contentHeight = 0;
};
