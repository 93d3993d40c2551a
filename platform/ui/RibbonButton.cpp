/*
 * Lays out and paints a ribbon button itself instead of leaving that to QToolButton. The size
 * hint, the caption rectangles, the arrow rectangle and the painting use the same constants and
 * the same wrapping, so a change to one of them has to be carried through the others. Rectangles
 * are worked out left to right and then mirrored for right-to-left layouts. Presses on the menu
 * part of a split button are caught before the base class sees them; other presses go to
 * QToolButton.
 */
#include "platform/ui/RibbonButton.h"

#include "platform/ui/RibbonTypes.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QTextBoundaryFinder>

namespace {

constexpr int Pad = 4;       // inner margin at each side
constexpr int Gap = 4;       // between icon and caption
// Beside a caption the arrow also gets Gap / 2 in front of it, 10 pixels in all.
constexpr int ArrowWidth = 8;
// A caption narrower than this stays on one line under a large icon.
constexpr int OneLineWidth = 52;

// The first block includes the long-vowel mark (U+30FC), so a word containing it counts as
// katakana throughout; the second holds the small phonetic extensions. Half-width katakana is not
// covered.
bool isKatakana(QChar c)
{
    return (c.unicode() >= 0x30A0 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x31F0 && c.unicode() <= 0x31FF);
}

// Covers the basic CJK block only; a break next to an ideograph from an extension block costs
// nothing extra.
bool isIdeograph(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

bool isHangulSyllable(QChar c)
{
    return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
}

// What a break between two characters costs beyond the width it leaves: words written
// without spaces (a katakana word, a compound of ideographs) are kept whole if possible.
// Korean separates its words by spaces, yet line breaking allows a break between any two
// syllables: a break inside a word is kept for a caption of one long word.
int breakPenalty(QChar before, QChar after)
{
    // Penalties are added to pixel widths and compared with the width of the unbroken caption. For
    // a 200-pixel caption of katakana alone, a break in the middle costs about 100 + 1000, so it
    // stays on one line.
    if ((isKatakana(before) && isKatakana(after)) || (isHangulSyllable(before) && isHangulSyllable(after)))
        return 1000;
    if (isIdeograph(before) && isIdeograph(after))
        return 300;
    return 0;
}

} // namespace

RibbonButton::RibbonButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(Ribbon::SmallIconSize, Ribbon::SmallIconSize));
}

void RibbonButton::setLarge(bool large)
{
    m_large = large;
    const int size = large ? Ribbon::LargeIconSize : Ribbon::SmallIconSize;
    setIconSize(QSize(size, size));
    setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    // The size hint depends on m_large. Without this the layout would keep the old size and
    // update() would only repaint inside it.
    updateGeometry();
    update();
}

void RibbonButton::setCaptionShown(bool shown)
{
    m_captionShown = shown;
    updateGeometry();
    update();
}

// Acts as a lower limit: sizeHintFor takes the larger of this and the height its icon and two
// lines need, so the initial 0 leaves the choice to the content.
void RibbonButton::setLargeHeight(int height)
{
    m_largeHeight = height;
    updateGeometry();
}

// Undoes the doubling done by RibbonControl::setCaption: a caption "R&D" is "R&&D" in the action
// and "R&D" again here. Measuring the action's text directly would make room for an extra '&'.
QString RibbonButton::caption() const
{
    QString text = defaultAction() ? defaultAction()->text() : this->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

bool RibbonButton::hasMenu() const
{
    return m_arrowShown || menu() || (defaultAction() && defaultAction()->menu());
}

bool RibbonButton::hasIcon() const
{
    return !icon().isNull();
}

// At least 22 pixels: a font 14 high gives 20 and is raised to 22, one 20 high gives 26.
int RibbonButton::smallHeight() const
{
    return qMax(22, fontMetrics().height() + 6);
}

QStringList RibbonButton::wrapCaption(const QString &caption, const QFontMetrics &metrics)
{
    const int whole = metrics.horizontalAdvance(caption);
    if (caption.isEmpty() || whole <= OneLineWidth)
        return caption.isEmpty() ? QStringList() : QStringList{caption};
    // The two lines of the most even widths, keeping words of scripts without spaces
    // together where another break is possible.
    QStringList best{caption};
    // The unbroken caption is the one to beat, so a break is taken only if its cost is below the
    // whole width.
    int bestCost = whole;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, caption);
    // toNextBoundary() returns -1 when no boundary is left, and the end of the text is a boundary
    // as well. Stopping at both keeps at - 1 and at valid indexes for breakPenalty.
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < caption.size(); at = breaks.toNextBoundary()) {
        const QString first = caption.left(at).trimmed();
        const QString second = caption.mid(at).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        // The wider line decides. Words of 30, 30 and 40 pixels with 5-pixel spaces measure 110
        // whole; breaking after the first costs max(30, 75) = 75, after the second max(65, 40) =
        // 65, so the second break wins.
        const int cost = qMax(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second))
                         + breakPenalty(caption.at(at - 1), caption.at(at));
        // Strictly less, so of two breaks with equal cost the earlier one is kept.
        if (cost < bestCost) {
            bestCost = cost;
            best = QStringList{first, second};
        }
    }
    return best;
}

// Empty when the caption is hidden or has no text; callers rely on the number of lines, not on the
// text.
QStringList RibbonButton::captionLines() const
{
    if (!m_captionShown)
        return {};
    const QString text = caption();
    if (m_large)
        return wrapCaption(text, fontMetrics());
    return text.isEmpty() ? QStringList() : QStringList{text};
}

// Takes the size as an argument instead of reading m_large, so a caller can compare both forms
// without switching the button.
QSize RibbonButton::sizeHintFor(bool large) const
{
    const QFontMetrics metrics = fontMetrics();
    const QString text = m_captionShown ? caption() : QString();
    if (large) {
        const QStringList lines = wrapCaption(text, metrics);
        int width = Ribbon::LargeIconSize;
        for (int i = 0; i < lines.size(); ++i) {
            int line = metrics.horizontalAdvance(lines[i]);
            // Only a second line shares its row with the arrow. Under a one-line caption the arrow
            // has the next row to itself and needs no extra width.
            if (hasMenu() && i == lines.size() - 1 && lines.size() == 2)
                line += Gap / 2 + ArrowWidth;
            width = qMax(width, line);
        }
        // Two lines are reserved even for a shorter caption, which keeps the arrow's row free.
        // With a 32-pixel icon and a line spacing of 15 this is 4 + 32 + 2 + 30 + 4 = 72.
        const int minimumHeight = Pad + Ribbon::LargeIconSize + 2 + 2 * metrics.lineSpacing() + Pad;
        return {width + 2 * Pad, qMax(m_largeHeight, minimumHeight)};
    }
    int width = Pad;
    if (hasIcon())
        width += Ribbon::SmallIconSize;
    if (!text.isEmpty())
        width += (hasIcon() ? Gap : 0) + metrics.horizontalAdvance(text);
    if (hasMenu())
        width += Gap / 2 + ArrowWidth;
    width += Pad;
    // Not narrower than high, so an icon without a caption does not become a thin strip in a large
    // font.
    return {qMax(width, smallHeight()), smallHeight()};
}

QRect RibbonButton::captionLineRect(int line) const
{
    const QFontMetrics metrics = fontMetrics();
    const QStringList lines = captionLines();
    if (line < 0 || line >= lines.size())
        return {};
    const QRect area = rect().adjusted(Pad, 0, -Pad, 0);
    if (m_large) {
        const int top = Pad + Ribbon::LargeIconSize + 2 + line * metrics.lineSpacing();
        int reserve = 0;
        if (hasMenu() && lines.size() == 2 && line == 1)
            reserve = Gap / 2 + ArrowWidth;
        const int width = metrics.horizontalAdvance(lines[line]);
        // Text and arrow are centred as one unit. In a button 80 wide with a 40-pixel second line,
        // left is 4 + (72 - 40 - 10) / 2 = 15; the text ends at 54, the arrow covers 57 to 64, and
        // 15 pixels stay free on both sides.
        const int left = area.left() + (area.width() - width - reserve) / 2;
        return QStyle::visualRect(layoutDirection(), rect(), QRect(left, top, qMin(width, area.width() - reserve),
                                                                   metrics.lineSpacing()));
    }
    int left = area.left() + (hasIcon() ? Ribbon::SmallIconSize + Gap : 0);
    int right = area.right() - (hasMenu() ? Gap / 2 + ArrowWidth : 0);
    // QRect::right() is the last pixel inside, hence the + 1 for the width.
    const QRect logical(left, (height() - metrics.height()) / 2, right - left + 1, metrics.height());
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

QRect RibbonButton::arrowRect() const
{
    if (!hasMenu())
        return {};
    const QFontMetrics metrics = fontMetrics();
    QRect logical;
    if (m_large) {
        const QStringList lines = captionLines();
        // One or two caption lines both put the arrow in row 1, below or beside the text; without
        // a caption it moves up to row 0, right under the icon.
        const int line = lines.size() == 2 ? 1 : int(lines.size());
        const int top = Pad + Ribbon::LargeIconSize + 2 + line * metrics.lineSpacing();
        int left = (width() - ArrowWidth) / 2;
        if (lines.size() == 2) {
            const QRect text = captionLineRect(1);
            // captionLineRect has already mirrored its result and the return below mirrors again,
            // so for right-to-left the text's edge is first turned back into left-to-right
            // coordinates.
            left = layoutDirection() == Qt::RightToLeft ? width() - 1 - text.left() + Gap / 2 : text.right() + 1 + Gap / 2;
        }
        logical = QRect(left, top, ArrowWidth, metrics.lineSpacing());
    } else {
        logical = QRect(width() - Pad - ArrowWidth, 0, ArrowWidth, height());
    }
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

void RibbonButton::mousePressEvent(QMouseEvent *event)
{
    // A split button: the arrow part (the caption area of a large one) opens the menu.
    if (m_split && hasMenu() && event->button() == Qt::LeftButton) {
        // The small button's arrow zone is widened to its edge. At a width of 100, left to right,
        // the arrow covers 88 to 95 and presses from 86 to 99 open the menu.
        const QRect menuArea = m_large ? QRect(0, Pad + Ribbon::LargeIconSize + 2, width(), height())
                                       : arrowRect().adjusted(-Gap / 2, 0, Pad, 0);
        if (menuArea.contains(event->position().toPoint())) {
            // showMenu() returns only when the menu has closed, and a command run from it may have
            // deleted this button; the members must not be touched before checking.
            const QPointer<RibbonButton> self(this);
            showMenu();
            if (self)
                update();
            // The base class does not see this press, so the button does not go down and its own
            // command does not run.
            return;
        }
    }
    const QPointer<RibbonButton> self(this);
    QToolButton::mousePressEvent(event);
    // A menu the press opened has closed by now, the pointer perhaps far away.
    if (self)
        update();
}

void RibbonButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The raised panel only under the mouse, while pressed or checked, as tool buttons do.
    // A menu opened from the button takes the pointer away without the button always
    // being told it left: where the pointer is decides.
    const bool hovered = underMouse() && rect().contains(mapFromGlobal(QCursor::pos()));
    // A disabled button gets no panel, even when it is checked.
    if (isEnabled() && (hovered || isDown() || isChecked())) {
        option.state |= QStyle::State_Raised;
        if (isDown() || isChecked())
            option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    }
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const int iconSide = m_large ? Ribbon::LargeIconSize : Ribbon::SmallIconSize;
    if (hasIcon()) {
        QRect iconRect;
        if (m_large)
            iconRect = QRect((width() - iconSide) / 2, Pad, iconSide, iconSide);
        else if (m_captionShown && !caption().isEmpty())
            iconRect = QStyle::visualRect(layoutDirection(), rect(),
                                          QRect(Pad, (height() - iconSide) / 2, iconSide, iconSide));
        else
            iconRect = QRect((width() - iconSide - (hasMenu() ? ArrowWidth : 0)) / 2, (height() - iconSide) / 2,
                             iconSide, iconSide);
        // The icon-only rectangle above leaves the arrow's room on the right, so it is mirrored by
        // hand. With a width of 34 and a menu, a 16-pixel icon at 5 to 20 moves to 13 to 28, clear
        // of the arrow on the left.
        if (layoutDirection() == Qt::RightToLeft && !m_large && !(m_captionShown && !caption().isEmpty()))
            iconRect.moveLeft(width() - iconRect.right() - 1);
        icon().paint(&painter, iconRect, Qt::AlignCenter, mode, isChecked() ? QIcon::On : QIcon::Off);
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QStringList lines = captionLines();
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(captionLineRect(i), Qt::AlignCenter | Qt::TextSingleLine, lines[i]);
    if (hasMenu()) {
        QStyleOption arrow;
        arrow.initFrom(this);
        const QPoint centre = arrowRect().center();
        // center() rounds down for an even width, hence the - 1: an arrow rectangle from 22 to 29
        // has its centre at 25, and 25 - 3 is 22 again.
        arrow.rect = QRect(centre - QPoint(ArrowWidth / 2 - 1, ArrowWidth / 2 - 1), QSize(ArrowWidth, ArrowWidth));
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    }
}
