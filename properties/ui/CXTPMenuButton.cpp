/*
 * Paints a menu-like entry with icon, separator and caption, all placed from the icon box. The
 * setters store the hover and checked states and repaint only on a change. The two states are
 * independent: hover fills the background, checked frames the icon.
 */
#include "CXTPMenuButton.h"

#include "foundation/texts/TextLookup.h"
#include "platform/ui/RibbonIconSet.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// The 16 pixel icon sits in the 20 pixel box with 2 pixels on each side, the offset used when it
// is drawn.
constexpr int IconBoxSize = 20;
constexpr int IconSize = 16;
const QColor CaptionColor(30, 57, 91);

} // namespace

CXTPMenuButton::CXTPMenuButton(int commandId, const RibbonIconSet *icons, QWidget *parent)
    : QWidget(parent)
    , m_commandId(commandId)
    , m_icons(icons)
    , m_caption(Utils::GetResString(commandId))
{
    // Clicks and hover go to the parent, which sets the states from outside.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(m_caption);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    setFont(f);
}

void CXTPMenuButton::setChecked(bool checked)
{
    if (m_checked != checked) {
        m_checked = checked;
        update();
    }
}

void CXTPMenuButton::setPushed(bool pushed)
{
    if (m_pushed != pushed) {
        m_pushed = pushed;
        update();
    }
}

// At height 22 the left margin is 1, so the width is 1 + 20 + 2 + 9 + caption + 8. Painting starts
// the text at 31, which leaves it 9 pixels more than the caption needs. Changes to the spacing in
// paintEvent have to be repeated here.
QSize CXTPMenuButton::sizeHint() const
{
    const int left = (22 - IconBoxSize) / 2;
    return {left + IconBoxSize + 2 + 9 + fontMetrics().horizontalAdvance(m_caption) + 8, 22};
}

// The vertical margin also serves as the left one, so the box keeps equal distances: 1 pixel at
// height 22.
QRect CXTPMenuButton::iconBox() const
{
    const int top = (height() - IconBoxSize) / 2;
    return {top, top, IconBoxSize, IconBoxSize};
}

void CXTPMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect box = iconBox();
    if (m_pushed) {
        // At height 22 the upper gradient takes 7 pixels and the lower the other 15.
        const int third = height() / 3;
        QLinearGradient upper(0, 0, 0, third);
        upper.setColorAt(0, QColor(255, 242, 188));
        upper.setColorAt(1, QColor(255, 229, 136));
        painter.fillRect(QRect(0, 0, width(), third), upper);
        QLinearGradient lower(0, third, 0, height());
        lower.setColorAt(0, QColor(255, 229, 136));
        lower.setColorAt(1, Qt::white);
        painter.fillRect(QRect(0, third, width(), height() - third), lower);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::white);
        // The half pixel offsets centre the one pixel pen on whole pixels, which keeps antialiased
        // edges sharp.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        painter.setPen(QColor(249, 218, 77));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (m_checked) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(242, 132, 54));
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // The icon is optional: without a set, or without this id in it, the space stays empty.
    if (m_icons && m_icons->contains(m_commandId))
        painter.drawPixmap(box.left() + 2, box.top() + 2, m_icons->pixmap(m_commandId, IconSize));
    // QRect::right() is the last column inside the box, so +2 leaves one free column between box
    // and line.
    const int separator = box.right() + 2;
    // A pushed entry shows no line, but the position still places the caption, so the text does
    // not shift on hover.
    if (!m_pushed) {
        painter.setPen(QColor(226, 228, 231));
        painter.drawLine(separator, 0, separator, height() - 1);
        painter.setPen(QColor(245, 245, 245));
        painter.drawLine(separator + 1, 0, separator + 1, height() - 1);
    }
    painter.setPen(CaptionColor);
    const QRect text(separator + 9, 0, width() - separator - 9, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_caption, Qt::ElideRight, text.width()));
}
