#pragma once

// The cell editor of one magnetic track: a row of character cells under a ruler of
// cell numbers with a scroll strip below. The operator types, selects, copies and
// pastes characters, joins cells into groups and binds a group to a design field. It
// keeps no copy: every edit goes into the design's track record.

#include <QWidget>

#include <functional>

class DesignState;
class MagTrackRecord;
class QMenu;
class QTimer;

class CInputWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CommandGroup = 1245;
    static constexpr int CommandUngroup = 1244;
    static constexpr int CommandUnbind = 1145;
    static constexpr int FieldCommandBase = 40000;
    static constexpr int HexMode = 2;

    CInputWidget(DesignState &design, int trackNumber, int cellCount, QWidget *parent = nullptr);

    int trackNumber() const { return m_trackNumber; }
    void setShownCellCount(int count);
    // 0 Normal, 1 Bitmode, 2 hexadecimal entry.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    // Fields that may be bound (picture fields left out), in the design's field order.
    void setBindableFields(const QList<int> &fieldIds) { m_bindable = fieldIds; }
    // The values a field takes on the cards: the first one `refused` answers true for,
    // or a null text. A binding whose values the track cannot hold is asked about.
    using ValueSearch = std::function<QString(int fieldId, const std::function<bool(const QString &)> &refused)>;
    void setValueSearch(ValueSearch search) { m_valueSearch = std::move(search); }

    // Clears, unbinds and ungroups every cell.
    void ClearAll();

    // Selection: anchor (the insertion point) and end, both included.
    int anchor() const { return m_anchor; }
    void setSelection(int anchor, int end);
    int GetVisibleCount() const;
    int HitTestCell(int x) const;
    QRect cellRect(int index) const;
    QColor thumbColour() const;
    // The cell numbers the ruler shows, from the first visible cell.
    QList<int> rulerNumbers() const;
    // The context menu for the current selection; the caller owns it.
    QMenu *contextMenu();
    void runCommand(int commandId);

    void CopySelection() const;
    void Paste();
    void ClearSelection();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum MouseState { Idle, Ruler, Selecting, Strip, Thumb };

    MagTrackRecord &track() const;
    int lastCell() const;
    void LayoutCells();
    void EnsureVisible(int index);
    bool typeCharacter(QChar character);
    void clearCells(int first, int last);
    void UngroupRange(int first, int last);
    int commonBoundField() const;
    bool bindingAccepted(int fieldId, int length) const;
    bool allGroupHeads() const;
    QString fieldName(int fieldId) const;
    QString fieldValue(int fieldId) const;
    void scrollToThumb(int thumbLeft);
    QRect stripRect() const;
    QRect thumbRect() const;
    void autoScroll(int step);

    DesignState &m_design;
    int m_trackNumber;
    int m_shownCount;
    int m_mode = 0;
    int m_scroll = 0;
    int m_anchor = 0;
    int m_end = 0;
    MouseState m_mouse = Idle;
    int m_grabOffset = 0;
    QList<int> m_bindable;
    ValueSearch m_valueSearch;
    QFont m_rulerFont;
    QFont m_cellFont;
    int m_rulerHeight = 0;
    QSize m_cellSize;
    QTimer *m_scrollLeft = nullptr;
    QTimer *m_scrollRight = nullptr;
};
