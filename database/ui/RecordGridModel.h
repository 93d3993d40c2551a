#pragma once

// The record grid's model: a row for every record of the record query (INDEX_ order
// from the index snapshot) under the two header rows, values only for the rows of the
// record window. Row numbers are computed; a row may keep one back colour (its print
// state), which the printer selection and the delete command read back: only the rows
// given one hold it, so a million rows cost no per-row state. A row outside
// the window shows empty; asking for one starts a pause timer, and when the asking
// stops for 200 ms the model says once that it wants a window (windowWanted). Pictures
// come from a lookup that answers from a cache or later through pictureArrived.
// GUI thread only.

#include "database/RecordWindowData.h"

#include "platform/ui/FlexGridModel.h"

#include <QImage>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

struct RecordGridColumn
{
    QString fieldName;  // row 0: the design field, "VDZ" for the number column
    QString columnName; // the table column whose values the column shows
    QString heading;    // row 1: the column name with its sort mark, "DB" for numbers
    short kind = 10;    // 10 text, 11 picture
    bool hidden = false;
    int widthTwips = 2000;

    bool operator==(const RecordGridColumn &) const = default;
};

class RecordGridModel : public FlexGridModel
{
    Q_OBJECT

public:
    static constexpr int kHeaderRows = 2;
    static constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;
    using PictureLookup = std::function<std::optional<QImage>(qint64 index, const QString &column)>;

    explicit RecordGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Only shrinking: to the header rows, or to fewer columns (an emptied grid).
    bool resizeGrid(int rows, int columns) override;
    void clearCells() override;
    bool numbersRows() const override { return true; }

    void setColumns(const QList<RecordGridColumn> &columns);
    const QList<RecordGridColumn> &columns() const { return m_columns; }
    // The records in grid order; rows = records + 2. Colours of rows that stay are kept.
    void setRecords(const IndexSnapshot &snapshot, int rows);
    // The window's values and the colours of its rows (nothing: the row keeps its own).
    void showWindow(const RecordWindowData &window, const QList<std::optional<std::uint32_t>> &colours);
    bool windowHolds(int row) const;
    const RecordWindowData &window() const { return m_window; }
    // The value the window holds for the record's column on the row, edits in place
    // included; nothing when the window does not hold that record there.
    std::optional<QString> heldValue(int row, qint64 key, const QString &column) const;

    void setPictureLookup(PictureLookup lookup) { m_pictures = std::move(lookup); }
    void pictureArrived(qint64 index, const QString &column, const QImage &image);

    // INDEX_ of a grid row, -1 for a row that is no record; and back.
    qint64 recordIndex(int row) const;
    int rowOfRecord(qint64 index) const;
    std::uint32_t rowColour(int row) const;
    // Bytes the model keeps per record row (the snapshot is shared, not counted).
    double bytesPerRow() const;

    // How long the asking for unloaded rows must pause before a window is wanted.
    void setPauseMs(int ms) { m_pause.setInterval(ms); }

Q_SIGNALS:
    void windowWanted();

private:
    int windowPosition(int row) const;
    void setColour(int row, std::uint32_t colour);
    void dropColoursFrom(int row);

    QList<RecordGridColumn> m_columns;
    QList<int> m_windowColumn; // per grid column: its index in the window's columns, or -1
    IndexSnapshot m_snapshot;
    int m_rows = kHeaderRows;
    RecordWindowData m_window;
    std::unordered_map<int, std::uint32_t> m_colours; // rows without one: kNoColour
    PictureLookup m_pictures;
    mutable QTimer m_pause;
};
