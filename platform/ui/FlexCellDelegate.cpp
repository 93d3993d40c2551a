/*
 * Paints grid cells layer by layer and carries the in-cell editors from creation to commit. The
 * view calls paint(), which passes scrolling cells to the static paintCell(); that takes its input
 * from the grid and the grid's model and keeps no state between cells. For an edit the view calls
 * createEditor(), then places and fills the widget. On commit, setModelData() hands the text to
 * the grid's commitEdit() instead of writing to the model.
 */
#include "FlexCellDelegate.h"

#include "CVSFlexGrid.h"
#include "FlexGridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int kButtonWidth = 18;
constexpr int kTextMargin = 3;

// Shrinks a size that is too wide or too high, keeping its proportions, but never enlarges one:
// 40x20 into 20x20 becomes 20x10, while 10x10 keeps its size and is only aligned.
QRect fitted(const QSize &size, const QRect &into, Qt::Alignment alignment)
{
    QSize shown = size;
    if (shown.width() > into.width() || shown.height() > into.height())
        shown = size.scaled(into.size(), Qt::KeepAspectRatio);
    return QStyle::alignedRect(Qt::LeftToRight, alignment, shown, into);
}

} // namespace

FlexCellDelegate::FlexCellDelegate(CVSFlexGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void FlexCellDelegate::paintCell(QPainter *painter, const QRect &rect, const CVSFlexGrid &grid, int row, int col,
                                 bool fixed, bool selected)
{
    const FlexGridModel *model = grid.gridModel();
    const QModelIndex index = model->index(row, col);
    const QVariant ownColour = index.data(FlexGrid::BackColorRole);
    COLORREF back = fixed ? FlexGrid::kFixedBackColor : grid.backColor();
    // The cell's own colour wins over both the fixed and the grid colour. Validity is tested
    // rather than the value, because 0 is a colour too.
    if (ownColour.isValid())
        back = COLORREF(ownColour.toUInt());
    painter->fillRect(rect, FlexGrid::toQColor(back));
    if (fixed) {
        painter->setPen(QColor(0x80, 0x80, 0x80));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    // One pixel in from each edge, which keeps the contents off the lines of a fixed cell. A
    // button or arrow takes its strip from the right of this rectangle.
    QRect content = rect.adjusted(1, 1, -1, -1);
    if (grid.hasCellButton(row, col)) {
        // QRect::right() is the last pixel inside, hence the + 1: with content.right() at 98 the
        // button covers 81 to 98, and the content then ends at 80.
        const QRect button(content.right() - kButtonWidth + 1, content.top(), kButtonWidth, content.height());
        QStyleOptionButton option;
        option.rect = button;
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QPixmap picture = grid.cellButtonPicture(row, col);
        if (picture.isNull())
            option.text = QStringLiteral("...");
        else {
            option.icon = QIcon(picture);
            // Measured in device-independent pixels, so a 32x32 pixmap with a ratio of 2 counts as
            // 16x16. Each side is capped separately.
            option.iconSize = picture.deviceIndependentSize().toSize().boundedTo(QSize(16, 16));
        }
        QApplication::style()->drawControl(QStyle::CE_PushButton, &option, painter);
        content.setRight(button.left() - 1);
    } else if (grid.hasComboArrow(row, col)) {
        const QRect button(content.right() - kButtonWidth + 1, content.top(), kButtonWidth, content.height());
        QStyleOption arrow;
        arrow.initFrom(&grid);
        arrow.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(9, 9), button);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter);
        content.setRight(button.left() - 1);
    }

    // Picture, check box and text share the same rectangle and make no room for each other, so the
    // order here decides what lies on top.
    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    if (!picture.isNull()) {
        const int alignment = index.data(FlexGrid::PictureAlignmentRole).toInt();
        painter->drawImage(fitted(picture.deviceIndependentSize().toSize(), content, FlexGrid::qtAlignment(alignment)),
                           picture);
    }

    const int check = index.data(FlexGrid::CheckRole).toInt();
    if (check == FlexGrid::Checked || check == FlexGrid::Unchecked) {
        QStyleOptionButton option;
        const int side = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        option.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(side, side), content);
        option.state = QStyle::State_Enabled | (check == FlexGrid::Checked ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter);
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const Qt::Alignment alignment = fixed ? Qt::AlignCenter : FlexGrid::qtAlignment(grid.colAlignment(col));
        painter->setPen(grid.palette().color(QPalette::Text));
        // The text is elided to the width left between the margins: content 60 pixels wide leaves
        // 54.
        painter->drawText(content.adjusted(kTextMargin, 0, -kTextMargin, 0), int(alignment) | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, content.width() - 2 * kTextMargin));
    }

    if (selected) {
        // Translucent and painted last, so the finished cell, its button included, shows through
        // the highlight.
        QColor highlight = grid.palette().color(QPalette::Highlight);
        highlight.setAlpha(90);
        painter->fillRect(rect, highlight);
    }
}

void FlexCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // paintCell() leaves the painter's pen changed; saving and restoring here keeps the pen and
    // font of one cell from reaching the next.
    painter->save();
    painter->setFont(option.font);
    paintCell(painter, option.rect, *m_grid, index.row(), index.column(), false,
              option.state.testFlag(QStyle::State_Selected));
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(m_grid->palette().color(QPalette::Text), 1, Qt::DotLine));
        // drawRect() with a one-pixel pen reaches one pixel past the rectangle's width and height,
        // so both are reduced to stay inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QWidget *FlexCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The grid's edit list comes first, and the column's list applies only when that is empty. A
    // list of "..." still gives a line edit.
    QString list = m_grid->editComboList();
    if (list.isEmpty())
        list = m_grid->GetColComboList(index.column());
    QWidget *editor = nullptr;
    if (!list.isEmpty() && list != u"...") {
        auto *combo = new QComboBox(parent);
        // Empty items are dropped: "A||B" gives the two choices A and B.
        combo->addItems(list.split(u'|', Qt::SkipEmptyParts));
        // activated comes only from a user's choice, even of the item already current, so filling
        // the combo in setEditorData() does not commit. The order matters: the text is committed
        // first, then the editor closes, and comboCloseUp is emitted last.
        connect(combo, &QComboBox::activated, this, [this, combo, index](int) {
            const int row = index.row();
            const int col = index.column();
            Q_EMIT const_cast<FlexCellDelegate *>(this)->commitData(combo);
            Q_EMIT const_cast<FlexCellDelegate *>(this)->closeEditor(combo, NoHint);
            Q_EMIT m_grid->comboCloseUp(row, col, true);
        });
        editor = combo;
    } else {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        editor = line;
    }
    // The grid gets the editor before the view has loaded the cell's text into it.
    m_grid->editorOpened(editor, index.row(), index.column());
    return editor;
}

void FlexCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    // A text that is not in the list gives index -1, which leaves the combo with no current item.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(combo->findText(text));
    else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(text);
        line->selectAll();
    }
}

void FlexCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    QString text;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        text = combo->currentText();
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        text = line->text();
    m_grid->commitEdit(index.row(), index.column(), text);
}

void FlexCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QRect rect = option.rect;
    // Narrowed so that the cell button stays visible beside the editor. A cell with a drop-down
    // arrow keeps the full width, as the combo box brings its own arrow.
    if (m_grid->hasCellButton(index.row(), index.column()))
        rect.setRight(rect.right() - kButtonWidth);
    editor->setGeometry(rect);
}
