#pragma once

// The search dialog's result grid as a model over the hit lines ("row|column|value"):
// a header row, then one row per hit, split when shown, so a search that hits every
// record of a large table costs one string per hit. Column 0 numbers the rows.

#include "platform/ui/FlexGridModel.h"

#include <QStringList>

class SearchHitModel : public FlexGridModel
{
    Q_OBJECT

public:
    static constexpr int kColumns = 4;

    explicit SearchHitModel(QObject *parent = nullptr);

    // The header texts of columns 1 to 3.
    void setHeadings(const QStringList &headings);
    void setHits(QStringList hits);
    const QStringList &hits() const { return m_hits; }
    // A hit's row number, column and value; the value keeps any '|' of its own, and an
    // empty part leaves its place to the next one.
    static QStringList partsOf(const QString &hit);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool resizeGrid(int rows, int columns) override;
    void clearCells() override;
    bool numbersRows() const override { return true; }

private:
    QStringList m_headings;
    QStringList m_hits;
};
