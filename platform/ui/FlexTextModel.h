#pragma once

// A flex grid model over texts read elsewhere (a parsed file, a sheet): the grid shows
// them where they lie, so a large source costs no cell of its own. Edits and the
// grid's own size are kept beside the source. Column 0 can number the rows by itself.
// The model's table() is a value that any thread may read while the grid goes on.

#include "FlexGridModel.h"

#include <QHash>
#include <QString>

#include <memory>

// The texts a FlexTextModel shows; never changed once shown, read from any thread.
class FlexTextSource
{
public:
    virtual ~FlexTextSource() = default;
    // An index outside the source gives an empty text.
    virtual QString text(int row, int column) const = 0;
};

// What a FlexTextModel shows at one moment. Copies share the source and the edits.
class FlexTextTable
{
public:
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // An index outside the table gives an empty text.
    QString text(int row, int column) const;

private:
    friend class FlexTextModel;
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    std::shared_ptr<const FlexTextSource> m_source;
    QHash<quint64, QString> m_edits;
    int m_rows = 0;
    int m_columns = 0;
    // The part of the source still shown: a shrink cuts it for good.
    int m_sourceRows = 0;
    int m_sourceColumns = 0;
    int m_firstNumberedRow = -1; // -1: column 0 shows the source
};

class FlexTextModel : public FlexGridModel
{
    Q_OBJECT

public:
    explicit FlexTextModel(QObject *parent = nullptr);

    // Shows the source in a grid of this size, forgetting every edit.
    void setSource(std::shared_ptr<const FlexTextSource> source, int rows, int columns);
    // Column 0 numbers the rows from this one on (it reads 1); -1 leaves column 0 to
    // the source.
    void setFirstNumberedRow(int row);
    const FlexTextTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Texts only: the cells carry no picture, colour or check box.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool resizeGrid(int rows, int columns) override;
    // Drops the source and the edits; the size stays.
    void clearCells() override;
    // Drops the edits and hands the source over, for its owner to free where freeing it
    // holds up no one (a large source's buffers take a while to give back).
    std::shared_ptr<const FlexTextSource> takeSource();
    bool numbersRows() const override { return m_table.m_firstNumberedRow >= 0; }

private:
    void dropEditsOutside();

    FlexTextTable m_table;
};
