/*
 * Keeps a pointer to each item's record in the item data and paints from it in two places: the
 * delegate draws the rows of the open list, paintEvent draws the closed field, and both end in
 * drawRecord, so they look alike. Records are released through the model's row removal signal and
 * the destructor, both of which call freeRows.
 */
#include "CCustomCombo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

constexpr int kRecordRole = Qt::UserRole + 1;

// Maps a record's style number to Qt's: 3 gives DashDotLine, while -1 or 5 lies outside the table
// and gives a solid line.
Qt::PenStyle qtPenStyle(int style)
{
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    return style >= 0 && style < int(std::size(kStyles)) ? kStyles[style] : Qt::SolidLine;
}

// Draws the list's items from their records.
class RecordDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // An item added without a record has no data in this role, so the value converts to 0 and
        // the standard painting takes over.
        auto *record = reinterpret_cast<ComboItem *>(index.data(kRecordRole).value<quintptr>());
        if (!record) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        CCustomCombo::drawRecord(*painter, option.rect, *record, selected, enabled, option.palette);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(60, 18));
    }
};

} // namespace

CCustomCombo::CCustomCombo(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new RecordDelegate(this));
    // The signal comes while the rows still exist, so their records can still be read; after the
    // removal the pointers would be lost.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { freeRows(first, last); });
}

CCustomCombo::~CCustomCombo()
{
    // Disconnected first, so that no later row removal can free the same records again.
    disconnect(model(), nullptr, this, nullptr);
    if (count() > 0)
        freeRows(0, count() - 1);
}

int CCustomCombo::addRecord(ComboItem *record)
{
    // The text is also stored as the item's own, which the size hint measures. A null record gives
    // an empty item painted by the base delegate.
    addItem(record ? record->text : QString());
    const int index = count() - 1;
    setItemData(index, QVariant::fromValue(reinterpret_cast<quintptr>(record)), kRecordRole);
    return index;
}

ComboItem *CCustomCombo::record(int index) const
{
    return reinterpret_cast<ComboItem *>(itemData(index, kRecordRole).value<quintptr>());
}

void CCustomCombo::freeRows(int first, int last)
{
    // The flag is read at the moment of removal, so it decides for the rows going now, whatever it
    // was when they were added.
    if (!m_ownsItems)
        return;
    for (int row = first; row <= last; ++row)
        delete record(row);
}

void CCustomCombo::drawRecord(QPainter &painter, const QRect &rect, const ComboItem &record, bool selected,
                              bool enabled, const QPalette &palette)
{
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    // A record can refuse the highlight; it then keeps the normal colours even when selected.
    const bool showSelected = selected && record.showSelection;
    const QColor background = palette.color(showSelected ? QPalette::Highlight : QPalette::Base);
    const QColor foreground = showSelected ? palette.color(QPalette::HighlightedText)
                            : !enabled     ? palette.color(QPalette::Disabled, QPalette::Text)
                                           : palette.color(QPalette::Active, QPalette::Text);
    painter.save();
    painter.fillRect(inner, background);
    if (record.kind == ComboItem::PenLine) {
        QPen pen(foreground, 1, qtPenStyle(record.penStyle));
        pen.setCosmetic(true);
        painter.setPen(pen);
        // For a rect of 100 x 20 at (0, 0), inner is 96 x 16 at (2, 2): the line runs from x 12 to
        // 88 at y 10 and is repeated at y 11, making it 2 pixels thick.
        const int middle = inner.top() + inner.height() / 2;
        const int left = inner.left() + 10, right = inner.left() + inner.width() - 10;
        painter.drawLine(left, middle, right, middle);
        painter.drawLine(left, middle + 1, right, middle + 1);
    } else if (!record.text.isEmpty()) {
        painter.setPen(foreground);
        painter.drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, record.text);
    }
    painter.restore();
}

void CCustomCombo::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The edit field shows the current item on the highlight while the combo has the focus.
    painter.fillRect(field, palette().color(hasFocus() ? QPalette::Highlight : QPalette::Base));
    // With no current item the index is -1, the record is null and the field stays empty.
    if (ComboItem *current = record(currentIndex()))
        drawRecord(painter, field, *current, hasFocus(), isEnabled(), palette());
}
