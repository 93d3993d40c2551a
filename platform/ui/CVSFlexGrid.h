#pragma once

// The grid control of every table of the program: a table view over a pluggable model
// (a sparse cell store unless another is given) with the flex grid's operations and
// events. Grid coordinates count from 0 and include the fixed rows and columns, which
// stay in place while the rest scrolls: fixed rows above, fixed columns at the left.
// Lengths are twips. A new grid has 50 rows and 10 columns, one of each fixed. An
// operation on a row or column outside the grid is refused without effect. GUI thread only.

#include "FlexGridTypes.h"

#include <QImage>
#include <QPixmap>
#include <QTableView>

#include <map>
#include <set>
#include <utility>

class FlexCellStore;
class FlexGridModel;
class FlexHeaderView;
class QLineEdit;

class CVSFlexGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kDefaultRows = 50;
    static constexpr int kDefaultCols = 10;

    explicit CVSFlexGrid(QWidget *parent = nullptr);
    ~CVSFlexGrid() override;

    // The grid does not own a model given here; nullptr goes back to its own store.
    void setGridModel(FlexGridModel *model);
    FlexGridModel *gridModel() const { return m_model; }

    int rows() const;
    int cols() const;
    bool setRows(int rows);
    bool setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    bool setFixedRows(int rows);
    bool setFixedCols(int cols);

    // The first scrollable row and column shown.
    int topRow() const;
    bool setTopRow(int row);
    int leftCol() const;

    // Current cell.
    int row() const;
    int col() const;
    bool setRow(int row);
    bool setCol(int col);
    bool setCurrentCell(int row, int col);

    QString text() const;            // of the current cell
    void setText(const QString &text);
    QString textMatrix(int row, int col) const;
    bool setTextMatrix(int row, int col, const QString &text);

    QImage cellPicture(int row, int col) const;
    bool setCellPicture(int row, int col, const QImage &picture);
    bool setCellPictureAlignment(int row, int col, int alignment);

    COLORREF backColor() const { return m_backColor; }
    void setBackColor(COLORREF colour);
    // The cell's own colour, or the grid's back colour.
    COLORREF cellBackColor(int row, int col) const;
    bool setCellBackColor(int row1, int col1, int row2, int col2, COLORREF colour);

    int cellChecked(int row, int col) const; // FlexGrid::CheckState
    bool setCellChecked(int row, int col, int state);

    int selectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode);
    int editable() const { return m_editable; }
    void setEditable(int editable);

    // Selection. select() also moves the current cell to (row1, col1); in list-box mode
    // it selects whole rows.
    bool select(int row1, int col1, int row2, int col2);
    void dropSelection();
    bool isSelected(int row) const;
    // Row -1 with false unselects every row.
    bool SetIsSelected(int row, bool selected);
    // The selected rows in row order. Each call lists the whole selection: a caller
    // that needs several rows takes the list once (selectedRow(i) lists it per call).
    QList<int> selectedRowList() const;
    int selectedRows() const;
    int selectedRow(int index) const;
    // How many times the selection has been listed, for callers that must list it once.
    int selectionListings() const { return m_selectionListings; }

    // Columns.
    int colWidth(int col) const;
    bool setColWidth(int col, int twips);
    bool colHidden(int col) const;
    bool setColHidden(int col, bool hidden);
    int colAlignment(int col) const;
    bool setColAlignment(int col, int alignment);
    int colDataType(int col) const;
    bool setColDataType(int col, int type);
    // Items separated by "|" give a drop-down editor; "..." a cell button.
    QString GetColComboList(int col) const;
    bool setColComboList(int col, const QString &list);
    bool autoSize(int col1, int col2);
    int clientWidth() const; // twips

    // Rows: row -1 sets every scrollable row.
    int rowHeight(int row) const;
    bool setRowHeight(int row, int twips);

    // Merged header cells: neighbouring fixed cells with equal text in a merged row or
    // column are drawn as one.
    void setMergeCells(bool on);
    bool mergeCells() const { return m_mergeCells; }
    bool setMergeRow(int row, bool on);
    bool setMergeCol(int col, bool on);
    bool mergeRow(int row) const { return m_mergedRows.count(row) > 0; }
    bool mergeCol(int col) const { return m_mergedCols.count(col) > 0; }

    void clear();            // empties the cells' contents
    void setRedraw(bool on);

    // Cell buttons.
    bool setCellButtonPicture(int row, int col, const QPixmap &picture);
    QPixmap cellButtonPicture(int row, int col) const;
    bool hasCellButton(int row, int col) const;
    // A cell of a column with a choice list in a grid the mouse edits shows a drop-down
    // arrow; a click on it opens the list at once.
    bool hasComboArrow(int row, int col) const;

    // Editing. The edit combo list is the list of the editor about to open ("..." a
    // button, empty a plain editor); it is read when the editor opens. A click on the
    // current cell opens its editor once the double-click time is out, and only if that
    // cell is still current and selected then.
    bool editCell();
    bool isEditing() const;
    void finishEditing(bool keep = true);
    QString editComboList() const { return m_editComboList; }
    void setEditComboList(const QString &list) { m_editComboList = list; }
    QString editText() const;
    void setEditText(const QString &text);
    int editSelStart() const;
    int editSelLength() const;
    void setEditSel(int start, int length);
    void setEditSelText(const QString &text);

    // Cell under the mouse at the last mouse event, -1 outside the cells.
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }

    // Geometry for painting and hit tests.
    QRect cellRect(int row, int col) const; // in the grid widget's coordinates
    int toPixels(int twips) const;
    int toTwips(int pixels) const;

Q_SIGNALS:
    void click();
    void dblClick();
    // A Qt key code; a handler that sets it to 0 swallows the key. Shift: 1 Shift, 2 Ctrl, 4 Alt.
    void keyDown(int *key, int shift);
    void mouseUp(int button, int shift, double x, double y);
    void afterScroll(int oldTopRow, int oldLeftCol, int newTopRow, int newLeftCol);
    void beforeEdit(int row, int col, bool *cancel);
    void startEdit(int row, int col, bool *cancel);
    void validateEdit(int row, int col, bool *cancel);
    void afterEdit(int row, int col);
    void afterUserResize(int row, int col);
    void cellButtonClick(int row, int col);
    void comboCloseUp(int row, int col, bool finishEdit);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void timerEvent(QTimerEvent *event) override;

private:
    friend class FlexHeaderView;
    friend class FlexCellDelegate;

    bool validCell(int row, int col) const;
    bool validRow(int row) const { return row >= 0 && row < rows(); }
    bool validCol(int col) const { return col >= 0 && col < cols(); }
    QModelIndex cell(int row, int col) const;
    void applySections();
    void applyColumn(int col);
    void updateHeaderSizes();
    // The fixed headers shown or hidden and the view's geometry brought up to date.
    void layOutHeaders();
    // The first row and column in view, as afterScroll compares the next scroll with.
    void rememberScrollPosition();
    void attachModel(FlexGridModel *model);
    // Hit test in the grid widget's coordinates: (row, col) or (-1, -1).
    std::pair<int, int> cellAt(const QPoint &gridPos) const;
    void trackMouse(const QPoint &gridPos);
    QRect buttonRect(const QRect &cellRect) const;
    bool toggleCheck(int row, int col);
    // Whether the selection holds a row other than this one.
    bool otherRowsChosen(int row) const;
    void commitEdit(int row, int col, const QString &text);
    void editorOpened(QWidget *editor, int row, int col);
    // readable: the editor is still whole, and its text and selection are kept.
    void editorClosed(bool readable);
    void emitScrollIfMoved();
    static int shiftState(Qt::KeyboardModifiers modifiers);

    FlexCellStore *m_store = nullptr;
    FlexGridModel *m_model = nullptr;
    FlexHeaderView *m_topHeader = nullptr;
    FlexHeaderView *m_leftHeader = nullptr;
    class FlexCellDelegate *m_delegate = nullptr;
    class QWidget *m_corner = nullptr;

    int m_fixedRows = 0;
    int m_fixedCols = 0;
    COLORREF m_backColor = FlexGrid::kDefaultBackColor;
    int m_selectionMode = FlexGrid::SelectionFree;
    int m_editable = FlexGrid::EditNone;
    bool m_mergeCells = false;
    // Redraw off: the layout waits until it is switched on again (m_layoutPending).
    bool m_redraw = true;
    bool m_layoutPending = false;
    // The scroll position to compare the next scroll with, left to the next layout.
    bool m_scrollPositionPending = false;
    std::set<int> m_mergedRows;
    std::set<int> m_mergedCols;

    struct Column {
        int widthTwips = -1; // -1: the default width
        bool hidden = false;
        int alignment = FlexGrid::AlignGeneral;
        int dataType = FlexGrid::DataString;
        QString comboList;
    };
    std::map<int, Column> m_columns;
    Column column(int col) const;
    int m_defaultColTwips = 960;
    int m_defaultRowTwips = 285;
    std::map<int, int> m_fixedRowTwips; // heights of the fixed rows
    std::map<std::pair<int, int>, QPixmap> m_buttonPictures;

    int m_mouseRow = -1;
    mutable int m_selectionListings = 0;
    int m_mouseCol = -1;
    QPoint m_pressPos;
    bool m_pressOnButton = false;
    bool m_userResized = false;
    int m_resizedCol = -1;
    int m_lastTopRow = 0;
    int m_lastLeftCol = 0;

    QString m_editComboList;
    // The cell whose click on it as the current cell set the view's deferred edit going.
    QPersistentModelIndex m_clickedForEdit;
    bool m_inViewTimer = false;
    QWidget *m_editor = nullptr;
    // The open editor's end, watched until it closes or the grid goes.
    QMetaObject::Connection m_editorWatch;
    QLineEdit *m_lineEditor = nullptr;
    int m_editRow = -1;
    int m_editCol = -1;
    QString m_lastEditText;
    int m_lastSelStart = 0;
    int m_lastSelLength = 0;
};
