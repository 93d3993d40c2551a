#pragma once

// The grid side of the record view: lays out the record grid (two header rows, the
// number column, hidden PRTMARK, PRTINFO and _CONFIG columns, one column per binding,
// 80-pixel record rows), feeds the record model from the database manager's window and
// snapshot, paints row colours, and keeps the selection across reloads. It asks the
// manager for a window when the operator's scrolling pauses over unloaded rows. The
// record grid page derives from it and adds its filter strip (initFilterCombos).

#include "RecordGridModel.h"

#include "database/RecordCellView.h"
#include "database/RecordView.h"

#include <QObject>

class CVantaDB;
class SpreadList;

class RecordGridView : public QObject, public RecordView, public RecordCellView
{
    Q_OBJECT

public:
    RecordGridView(SpreadList &grid, CVantaDB &db, QObject *parent = nullptr);
    ~RecordGridView() override;

    // RecordView (grid side); the row count also reserves a row for an added record.
    void setRowCount(int rows) override;
    void setHeaders(const QList<BindingEntry> &bindings, const QStringList &hiddenColumns) override;
    int columnCount() const override { return int(m_model.columns().size()); }
    void showWindow(const RecordWindowData &window, const QList<std::optional<std::uint32_t>> &colours) override;
    void setTopRow(int row) override;
    // Keeps the selected rows; the current row is the manager's m_currentRow.
    void saveSelection() override;
    void restoreSelection() override;
    void SelectRow(int row) override;
    void clearSelection() override;
    std::optional<QString> heldValue(int row, qint64 key, const QString &column) const override;

    // RecordCellView: the cells the record writes change.
    int rowCount() const override;
    QList<int> selectedRows() const override;
    void setCurrentRow(int row) override;
    void setRowColour(int row, std::uint32_t colour) override;
    void setRowHeight(int row, int twips) override;
    void setCellText(int row, int column, const QString &text) override;
    // The model reads pictures from the records: the cell is read again.
    void setCellPicture(int row, int column, const QImage &picture) override;

    // The fixed part as the empty grid shows it: 2 header rows, "VDZ"/"DB", PRTMARK and
    // PRTINFO hidden, heights, widths and alignment.
    void InitGridHeader();
    // One column per binding, then the hidden columns (the table's _CONFIG columns).
    void ShowBindingInGrid(const QList<BindingEntry> &bindings, const QStringList &hiddenColumns);
    // True when every record row is selected (and there is one).
    bool allRowsSelected() const;

    // The model's own asking for unloaded rows no longer loads windows: the owner pages.
    void stopModelPaging() { QObject::disconnect(m_modelPaging); }

    RecordGridModel &model() { return m_model; }
    SpreadList &grid() { return m_grid; }

private:
    void applyColumnLook();
    // Column 0 as wide as the last record's number needs, never under its set width.
    void fitNumberColumn();

    SpreadList &m_grid;
    CVantaDB &m_db;
    RecordGridModel m_model;
    QMetaObject::Connection m_modelPaging;
};
