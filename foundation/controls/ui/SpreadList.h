#pragma once

// The grid of the program's dialogs and views: a flex grid with one look (the dialog
// font, list-box selection of whole rows, editing by keyboard and mouse, the pale blue
// back colour of record rows) and the operations the dialogs share: rows and their
// numbers, row colours and selection, check-box columns, cell buttons ("..." for a
// file, "seq" for a sequence formula), pictures and merged headers.

#include "platform/ui/CVSFlexGrid.h"

#include <QList>
#include <QString>

#include <map>
#include <utility>

class SpreadList : public CVSFlexGrid
{
    Q_OBJECT

public:
    // The grid's back colour, also the record rows' colour without a print state.
    static constexpr COLORREF kBackColor = 0xFFECDE;
    static constexpr int kFileButtonIcon = 2402;
    static constexpr int kSequenceButtonIcon = 2401;
    enum ButtonKind { NoButton = -1, FileButton = 0, SequenceButton = 1, ListButton = 2, CheckBoxCell = 3 };

    explicit SpreadList(QWidget *parent = nullptr);

    QList<int> GetSelectedRows() const;
    void SelectRow(int row);
    // Paints the row's scrollable cells. The row ends selected when the colour is the
    // back colour; any other colour leaves no row selected, so callers put their
    // selection back afterwards.
    void SetRowBackColor(int row, COLORREF colour);
    // Paints the row's scrollable cells and nothing else: the selection and the current
    // cell stay as the operator left them.
    void PaintRow(int row, COLORREF colour);
    COLORREF GetRowBackColor(int row) const;
    // A listed row at or past the end selects the last row instead.
    void RestoreSelectedRows(const QList<int> &rows);
    void SelectAllCells();
    // Numbers the scrollable rows from 1 in column 0 when the grid has a fixed column
    // (unless the model numbers them itself); 0 rows also forgets every cell button.
    void SetRowCount(int rows);
    void ClearAll();
    // The sum of the column widths in grid units (twips / 20, each cut to whole units).
    int GetTotalColWidth() const;
    void AutoSizeColumn(int col);
    QString GetCellText(int row, int col) const;
    // Item n of the column's drop-down list; an n outside the list changes nothing.
    void SetCellComboIndex(int row, int col, int n);
    // The editor's last text into the cell, unless the column holds booleans.
    void CommitEditText(int row, int col);
    // The current cell shows an 80-pixel-high thumbnail of the file; a file that yields
    // no picture clears the cell's picture.
    void SetCellPicture(const QString &imagePath);
    void SetCheckColumn(int col);
    void SetCellChecked(int row, int col, int state);
    bool IsCellChecked(int row, int col) const;
    void SetCellButton(int row, int col, int kind);
    int GetCellButtonKind(int row, int col) const;
    void SetHeaderRowText(const QString &text);
    void SetHeaderColumnText(const QString &text);

    // The button picture of a kind, 16 by 16 pixels.
    static QPixmap buttonPicture(int kind);

private:
    std::map<std::pair<int, int>, QString> m_cellKinds; // (row, col) -> "..." or "seq"
};
