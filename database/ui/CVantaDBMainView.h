#pragma once

// The record grid page that fills the database workspace: the record grid of the open
// project (sorting by a header click, in-place edits written to the record, pictures
// replaced by a double click, a context menu of record commands) under a filter strip
// that builds and applies the operator's filter. It pages the grid: when scrolling
// pauses for 200 ms near an edge of the record window, the next window is read off the
// GUI thread. The database manager fills the grid through the page's record view.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class CVantaDB;
class DatabaseViewHost;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class RecordGridView;
class SpreadList;

class CVantaDBMainView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 2169;
    enum ControlId {
        GridId = 1952,
        FilterLabelId = 1977,
        StripId = 1705,
        ConjunctionId = 1621,
        FieldId = 1628,
        OperatorId = 1622,
        ValueId = 1855,
        FilterTextId = 1826,
        AddId = 1543,
        ApplyId = 1544,
    };
    enum PopupCommand {
        PopupAddCard = 1301,
        PopupDeleteCard = 1302,
        PopupModifyCard = 1303,
        PopupMarkPrinted = 1305,
        PopupSaveCardImages = 1306,
        PopupClearPrinted = 1308,
    };
    // The frame's commands behind the first three popup entries.
    static int frameCommandOf(int popupCommand);

    // Runs a context menu at a screen point; the chosen entry's command id, 0 for none.
    using MenuRunner = std::function<int(QMenu &menu, const QPoint &globalPos)>;

    CVantaDBMainView(CVantaDB &db, DatabaseViewHost *host, QWidget *parent = nullptr);
    ~CVantaDBMainView() override;

    SpreadList &grid() const { return *m_grid; }
    RecordGridView &recordView() const { return *m_view; }
    QLabel *filterLabel() const { return m_filterLabel; }
    QFrame *strip() const { return m_strip; }
    QComboBox *conjunctionCombo() const { return m_conjunction; }
    QComboBox *fieldCombo() const { return m_field; }
    QComboBox *operatorCombo() const { return m_operator; }
    QLineEdit *valueEdit() const { return m_value; }
    QLineEdit *filterEdit() const { return m_filterText; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *applyButton() const { return m_apply; }

    // The filter strip's three captions from the text database (again after a language
    // switch).
    void refreshTexts();
    // The filter strip and the grid laid out for the page's client width.
    void layoutStrip();

    // Back to the empty state: header rows and three columns, empty combos and edits.
    void ClearGrid();
    void InitGridHeader();
    // The field combo from the text bindings, the operators and conjunctions; nothing
    // chosen; the value edit emptied.
    void InitFilterCombos();
    void SaveSelection();
    void RestoreSelection();
    // While a cell is being edited: the editor's selection; otherwise the current cell
    // (the grid only, the record is not written).
    void CopyCellText();
    void DeleteCellText();
    bool isEditing() const;

    // The grid's events.
    void OnGridClick();
    void OnGridDblClick();
    void OnGridKeyDown(int *key, int shift);
    void OnGridMouseUp(int button);
    void OnGridAfterScroll(int oldTopRow, int newTopRow);
    void OnGridValidateEdit(int row, int col);
    void OnGridAfterEdit(int row, int col);
    void SaveColumnWidths();
    // False (after the message) when the text holds a sequence formula that does not
    // parse, or would be the row's eleventh.
    bool CheckSeqCount(int row, int col, const QString &text);

    // The filter strip.
    void OnBnClickedAdd();
    void OnBnClickedApply();
    // False when the filter text was refused; the filter then stays as it was.
    bool ApplyFilter();

    void OnPopupCommand(int command);
    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    bool suppressClick() const { return m_suppressClick; }

    // Paging: the pause after the last scroll has ended.
    void OnPagingTimer();
    bool pagingPending() const { return m_pagingTimer.isActive(); }
    // A record window is being read.
    bool isLoading() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Watches the application for the next press while a click is to be swallowed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropSelection();
    void showRecord(int row, int select);
    // The record of the grid's current row in the pane (emptied on a row of no record).
    void showCurrentRecord();
    // The current row shown once an operator's write is over and no page is being read.
    void showAfterWrite();
    void cycleSort(int binding, int headerRow);
    void clearSuppressClick();
    // A column bound to a picture field.
    bool isPictureColumn(int col) const;

    CVantaDB &m_db;
    DatabaseViewHost *m_host;
    SpreadList *m_grid = nullptr;
    std::unique_ptr<RecordGridView> m_view;
    QLabel *m_filterLabel = nullptr;
    QFrame *m_strip = nullptr;
    QComboBox *m_conjunction = nullptr;
    QComboBox *m_field = nullptr;
    QComboBox *m_operator = nullptr;
    QLineEdit *m_value = nullptr;
    QLineEdit *m_filterText = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_apply = nullptr;
    MenuRunner m_menuRunner;

    QString m_oldCellText;
    bool m_suppressClick = false;
    // A show of the current row waits for the operator's write under way.
    bool m_showAfterWrite = false;
    static constexpr int kShowAfterLoadMs = 10;
    int m_oldTopRow = 0;
    int m_newTopRow = 0;
    QTimer m_pagingTimer;
};
