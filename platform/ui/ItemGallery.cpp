/*
 * Keeps labels and items in one flat list, with a rectangle for each entry worked out by relayout.
 * Changing the number of entries or the layout width runs relayout, so m_items and m_rects match
 * index for index, which hit testing relies on when it looks up an entry. Mouse movement and arrow
 * keys both set the hot item through setHotIndex, while a left release or Enter emits itemChosen
 * with the entry's index. Choosing does not move the check mark; that takes a call to
 * setCheckedId.
 */
#include "platform/ui/ItemGallery.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

ItemGallery::ItemGallery(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ItemGallery"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void ItemGallery::addLabel(const QString &caption)
{
    Item label;
    label.caption = caption;
    label.label = true;
    m_items.append(label);
    relayout();
}

void ItemGallery::addItem(const Item &item)
{
    m_items.append(item);
    relayout();
}

void ItemGallery::insertItem(int index, const Item &item)
{
    m_items.insert(std::clamp(index, 0, int(m_items.size())), item);
    // The mark is an index, so it has to follow its entry: with entry 2 checked, inserting at 2
    // moves the mark to 3.
    if (m_checked >= index)
        ++m_checked;
    relayout();
}

void ItemGallery::clear()
{
    m_items.clear();
    // Neither index may outlive the entries it points to.
    m_checked = -1;
    m_hot = -1;
    relayout();
}

int ItemGallery::labelCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const Item &i) { return i.label; }));
}

int ItemGallery::indexOfId(int id) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items[i].label && m_items[i].id == id)
            return i;
    return -1;
}

void ItemGallery::setEntryCaption(int index, const QString &caption)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].caption = caption;
    // Captions play no part in the layout, as items bring their own size and labels take the
    // font's height, so a repaint is enough.
    update();
}

void ItemGallery::setCheckedId(int id)
{
    // An unknown id gives -1, which leaves nothing checked.
    m_checked = indexOfId(id);
    update();
}

void ItemGallery::setHotIndex(int index)
{
    // A label or an index out of range means no hot item. Mouse moves come often, so the repaint
    // is kept for real changes.
    const int hot = index >= 0 && index < m_items.size() && !m_items[index].label ? index : -1;
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

void ItemGallery::setLayoutWidth(int width)
{
    m_layoutWidth = width;
    relayout();
}

int ItemGallery::labelHeight() const
{
    return fontMetrics().height() + 6;
}

void ItemGallery::relayout()
{
    // A layout width set by the owner goes before the widget's own width.
    const int width = std::max(1, m_layoutWidth > 0 ? m_layoutWidth : this->width());
    m_rects.clear();
    int x = 0, y = 0, rowHeight = 0;
    for (const Item &item : m_items) {
        if (item.label) {
            // A label first closes the row above it, moving down by that row's tallest item, and
            // the items after it start again at the left.
            y += rowHeight;
            m_rects.append(QRect(0, y, width, labelHeight()));
            y += labelHeight();
            x = 0;
            rowHeight = 0;
            continue;
        }
        // An item without a width of its own spans the row.
        const int itemWidth = item.size.width() > 0 ? item.size.width() : width;
        // At width 100, items 40 wide land at x 0 and 40, and the third wraps because 80 + 40
        // exceeds 100. The test for x > 0 keeps an item wider than the gallery from leaving an
        // empty row before it.
        if (x > 0 && x + itemWidth > width) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
        }
        m_rects.append(QRect(QPoint(x, y), QSize(itemWidth, item.size.height())));
        x += itemWidth;
        rowHeight = std::max(rowHeight, item.size.height());
    }
    // The last row is still open here, so its height is added.
    m_contentHeight = y + rowHeight;
    updateGeometry();
    update();
}

QRect ItemGallery::entryRect(int index) const
{
    return index >= 0 && index < m_rects.size() ? m_rects[index] : QRect();
}

// Labels are found too, so callers that want only items must check for them, as setHotIndex does.
int ItemGallery::indexAt(const QPoint &pos) const
{
    for (int i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(pos))
            return i;
    return -1;
}

QSize ItemGallery::sizeHint() const
{
    return QSize(m_layoutWidth > 0 ? m_layoutWidth : 170, std::max(1, m_contentHeight));
}

void ItemGallery::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        const QRect rect = m_rects.value(i);
        if (item.label) {
            // A section caption on a shaded band, as menus head their sections.
            painter.fillRect(rect, palette().color(QPalette::Window));
            QFont bold = font();
            bold.setBold(true);
            painter.setFont(bold);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(rect.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             item.caption);
            painter.setFont(font());
            continue;
        }
        if (m_painter) {
            // Saved and restored so that a pen, font or clip set by the owner's painter does not
            // reach the entries after it.
            painter.save();
            m_painter(painter, rect, item, i == m_hot, i == m_checked);
            painter.restore();
        } else {
            // The hot shade goes before the checked one when an item is both; 170 gives the
            // lighter colour of the two.
            if (i == m_hot || i == m_checked)
                painter.fillRect(rect, palette().color(QPalette::Highlight).lighter(i == m_hot ? 170 : 150));
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             fontMetrics().elidedText(item.caption, Qt::ElideRight, rect.width() - 8));
        }
    }
}

void ItemGallery::mouseMoveEvent(QMouseEvent *event)
{
    setHotIndex(indexAt(event->position().toPoint()));
}

void ItemGallery::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0 && !m_items[index].label)
        Q_EMIT itemChosen(index);
}

void ItemGallery::leaveEvent(QEvent *)
{
    setHotIndex(-1);
}

void ItemGallery::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys walk the items in order; Enter chooses the hot one.
    const int step = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down ? 1
                   : event->key() == Qt::Key_Left || event->key() == Qt::Key_Up ? -1
                                                                               : 0;
    if (step != 0) {
        // With nothing hot, a step forward starts before the first entry and a step back starts
        // after the last. Labels are passed over: with a label at 0, Down goes to entry 1. Running
        // off either end keeps the hot item as it was, without wrapping round.
        int i = m_hot < 0 ? (step > 0 ? -1 : int(m_items.size())) : m_hot;
        do
            i += step;
        while (i >= 0 && i < m_items.size() && m_items[i].label);
        if (i >= 0 && i < m_items.size())
            setHotIndex(i);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_hot >= 0) {
        Q_EMIT itemChosen(m_hot);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ItemGallery::resizeEvent(QResizeEvent *)
{
    // With a set layout width the rectangles do not depend on the widget's size, so a resize needs
    // no new layout.
    if (m_layoutWidth <= 0)
        relayout();
}

bool ItemGallery::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = indexAt(help->pos());
        if (index >= 0 && !m_items[index].label) {
            const Item &item = m_items[index];
            // An item without a tool tip of its own shows its caption, which helps where the drawn
            // text was cut short.
            QToolTip::showText(help->globalPos(), item.toolTip.isEmpty() ? item.caption : item.toolTip, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}
