#pragma once

// Draws the cells of a flex grid (back colour, picture, check box, text, cell button)
// and makes its in-cell editors: a line edit, or a drop-down for a column or cell with
// a list. The fixed cells are drawn by the same painter.

#include <QStyledItemDelegate>

class CVSFlexGrid;

class FlexCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FlexCellDelegate(CVSFlexGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // One cell at `rect` on `painter`, fixed cells with the header look.
    static void paintCell(QPainter *painter, const QRect &rect, const CVSFlexGrid &grid, int row, int col,
                          bool fixed, bool selected);

private:
    CVSFlexGrid *m_grid;
};
