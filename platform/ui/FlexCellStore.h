#pragma once

// The flex grid's default model: a sparse store of cells, so a large grid costs only
// the cells that carry something. Every cell is editable through setData.

#include "FlexGridModel.h"
#include "FlexGridTypes.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

class FlexCellStore : public FlexGridModel
{
    Q_OBJECT

public:
    explicit FlexCellStore(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool resizeGrid(int rows, int columns) override;
    void clearCells() override;

    // Cells that hold anything, for tests of what a clear or a shrink forgets.
    size_t storedCells() const { return m_cells.size(); }

private:
    struct Cell {
        QString text;
        QImage picture;
        std::optional<COLORREF> backColor;
        int check = 0;
        int pictureAlignment = 4;
        bool empty() const { return text.isEmpty() && picture.isNull() && !backColor && check == 0; }
    };
    static std::uint64_t key(int row, int column) { return (std::uint64_t(std::uint32_t(row)) << 32) | std::uint32_t(column); }
    void dropCellsOutside(int rows, int columns);

    int m_rows = 0;
    int m_columns = 0;
    std::unordered_map<std::uint64_t, Cell> m_cells;
};
