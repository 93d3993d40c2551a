/*
 * Edits the cells of one magnetic track as a row of boxes, with a ruler above and a scroll strip
 * below. Keyboard, input method, clipboard and context menu write straight into the track record
 * of the design; the widget itself keeps only the view. The selection runs from m_anchor to m_end
 * in either direction, and m_scroll is the first visible cell. Cells can be joined into groups,
 * whose first cell, the head, holds the bound field for the whole group. paintEvent draws from the
 * record and this view state.
 */
#include "CInputWidget.h"

#include "document/CGFld.h"
#include "document/DesignState.h"
#include "document/FieldList.h"
#include "document/designfile/MagTrackRecord.h"
#include "document/designfile/MagTracks.h"
#include "foundation/FontSubstitution.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ui/MenuBuilder.h"
#include "foundation/texts/TextLookup.h"
#include "platform/ui/FlexGridTypes.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int StripHeight = 6;
constexpr int PasteLimit = 1024;

const QColor RulerColour = FlexGrid::toQColor(0x808080);
const QColor RulerDisabled = FlexGrid::toQColor(0xA0A0A0);
const QColor LastNumberColour = FlexGrid::toQColor(0x0000FF);
const QColor BoundCell = FlexGrid::toQColor(0x00EFFF);
const QColor BoundText = FlexGrid::toQColor(0x0000FF);
const QColor Separator = FlexGrid::toQColor(0xFFECDE);
const QColor StripLine = FlexGrid::toQColor(0xDBDBDB);
const QColor ThumbIdle = FlexGrid::toQColor(0xDED0BA);
const QColor ThumbActive = FlexGrid::toQColor(0xE99A18);
const QColor ThumbDragged = FlexGrid::toQColor(0x189AE9);

// The size is in pixels because LayoutCells derives the cell grid in pixels from these fonts.
QFont fontOf(const char16_t *face, int pixelHeight)
{
    QFont font(FontSubstitution::familyFor(QString::fromUtf16(face)));
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

CInputWidget::CInputWidget(DesignState &design, int trackNumber, int cellCount, QWidget *parent)
    : QWidget(parent), m_design(design), m_trackNumber(trackNumber), m_shownCount(cellCount),
      m_rulerFont(fontOf(u"Arial", 9)), m_cellFont(fontOf(u"Tahoma", 14))
{
    setFocusPolicy(Qt::StrongFocus);
    // Lets text composed by an input method reach inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled);
    setObjectName(QStringLiteral("track%1").arg(trackNumber));
    // The timers tick every 25 ms while a selection is dragged beyond an edge. mouseMoveEvent
    // starts them; coming back inside or releasing the button stops them.
    m_scrollLeft = new QTimer(this);
    m_scrollRight = new QTimer(this);
    for (QTimer *timer : {m_scrollLeft, m_scrollRight})
        timer->setInterval(25);
    connect(m_scrollLeft, &QTimer::timeout, this, [this] { autoScroll(-1); });
    connect(m_scrollRight, &QTimer::timeout, this, [this] { autoScroll(1); });
    LayoutCells();
}

// The record is looked up for each use and not kept in a member, so the editor follows the record
// that the design holds at that moment.
MagTrackRecord &CInputWidget::track() const
{
    return MagTracks::track(m_design, m_trackNumber);
}

// The smaller of the shown count and the record's cells decides: 37 shown of 100 gives 36. An
// empty track gives 0 as well, so code that indexes a cell must first make sure there is one.
int CInputWidget::lastCell() const
{
    return std::max(0, std::min(m_shownCount, int(track().cells.size())) - 1);
}

// Cells beyond the count are hidden, not erased. Scroll and selection are pulled back into range:
// with 30 cells visible, going from 76 to 37 turns a scroll of 46 into 7.
void CInputWidget::setShownCellCount(int count)
{
    m_shownCount = std::max(0, count);
    m_scroll = std::min(m_scroll, std::max(0, m_shownCount - GetVisibleCount()));
    m_anchor = std::min(m_anchor, lastCell());
    m_end = std::min(m_end, lastCell());
    LayoutCells();
    update();
}

void CInputWidget::setSelection(int anchor, int end)
{
    m_anchor = std::clamp(anchor, 0, lastCell());
    m_end = std::clamp(end, 0, lastCell());
    update();
}

QSize CInputWidget::sizeHint() const
{
    return {m_cellSize.width() * 40, m_rulerHeight + m_cellSize.height() + StripHeight + 4};
}

QSize CInputWidget::minimumSizeHint() const
{
    return {m_cellSize.width() * 10, sizeHint().height()};
}

// The rectangles stored in the record are unscrolled positions. Painting uses cellRect, which
// takes m_scroll into account, so scrolling needs no new layout.
void CInputWidget::LayoutCells()
{
    const QFontMetrics ruler(m_rulerFont);
    m_rulerHeight = ruler.height();
    const QFontMetrics cell(m_cellFont);
    // Track 0 is measured with a full-width Hangul syllable and the others with W, so that wide
    // characters have room in their cells.
    const QChar widest = m_trackNumber == 0 ? QChar(0xAC00) : QChar(u'W');
    m_cellSize = QSize(cell.horizontalAdvance(widest), cell.height());
    MagTrackRecord &record = track();
    // The extra pixel holds the separator line. Cell width plus one is the step in every position
    // calculation here: with a width of 12, cell 3 starts at 39.
    const int pitch = m_cellSize.width() + 1;
    for (size_t i = 0; i < record.cells.size(); ++i) {
        const int x = int(i) * pitch;
        record.cells[i].rect = RECT{x, m_rulerHeight + 1, x + m_cellSize.width(), m_rulerHeight + 1 + m_cellSize.height()};
    }
    updateGeometry();
}

void CInputWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wider editor shows more cells; without this a view scrolled to the end would leave empty
    // space after the last cell.
    m_scroll = std::min(m_scroll, std::max(0, m_shownCount - GetVisibleCount()));
}

// Counts whole cells: 400 pixels at a step of 13 give 30. The result can exceed the shown count
// when everything fits.
int CInputWidget::GetVisibleCount() const
{
    if (track().cells.empty() || m_shownCount <= 0)
        return 0;
    return width() / (m_cellSize.width() + 1);
}

// With a scroll of 10 and a step of 13, x = 30 hits cell 12. The left edge and beyond give the
// cell before the first visible one, so a drag there can scroll back. The result can be 0 on an
// empty track, so callers compare it with the cell count.
int CInputWidget::HitTestCell(int x) const
{
    const int pitch = m_cellSize.width() + 1;
    if (x <= 0)
        return std::max(0, m_scroll - 1);
    return std::min(m_scroll + x / pitch, lastCell());
}

QRect CInputWidget::cellRect(int index) const
{
    const int pitch = m_cellSize.width() + 1;
    return QRect((index - m_scroll) * pitch, m_rulerHeight + 1, m_cellSize.width(), m_cellSize.height());
}

// Moves the view by one cell at most, which suits a caret that moves in single steps; a longer
// jump sets m_scroll first, as the End key does. It repaints in any case, and callers rely on
// that.
void CInputWidget::EnsureVisible(int index)
{
    if (index < m_scroll && m_scroll > 0)
        --m_scroll;
    else if (index >= m_scroll + GetVisibleCount() && m_scroll + GetVisibleCount() < m_shownCount)
        ++m_scroll;
    update();
}

QRect CInputWidget::stripRect() const
{
    return QRect(0, height() - StripHeight, width(), StripHeight);
}

// With a width of 402, 100 cells shown, 30 of them visible and a scroll of 20, the span is 400,
// the thumb starts 80 pixels in and is 120 wide. It never gets narrower than 4 pixels. The check
// for zero cells also guards the divisions.
QRect CInputWidget::thumbRect() const
{
    if (m_shownCount <= 0)
        return {};
    const int span = width() - 2;
    const int left = m_scroll * span / m_shownCount;
    const int thumbWidth = std::min(span, GetVisibleCount() * span / m_shownCount);
    return QRect(1 + left, height() - StripHeight + 1, std::max(4, thumbWidth), StripHeight - 2);
}

QColor CInputWidget::thumbColour() const
{
    if (!isEnabled())
        return ThumbIdle;
    if (m_mouse == Thumb)
        return ThumbDragged;
    // The 37 cells of ISO track 2 keep the active colour even when all of them fit.
    if (m_trackNumber == 2 && m_shownCount == 37 && GetVisibleCount() >= 38)
        return ThumbActive;
    return GetVisibleCount() >= m_shownCount ? ThumbIdle : ThumbActive;
}

// Numbers the first visible cell, every fifth cell and the last shown one, counting from 1. With a
// scroll of 7, 20 visible and 37 shown this gives 8, 10, 15, 20 and 25; the extra cell in the
// limit covers one cut off at the right edge.
QList<int> CInputWidget::rulerNumbers() const
{
    QList<int> numbers;
    const int last = std::min(m_shownCount, m_scroll + GetVisibleCount() + 1) - 1;
    for (int i = m_scroll; i <= last && i < m_shownCount; ++i) {
        if (i == m_scroll || i % 5 == 4 || i == m_shownCount - 1)
            numbers << i + 1;
    }
    return numbers;
}

QString CInputWidget::fieldName(int fieldId) const
{
    // A binding can name a field that the design does not have. Its name is then empty, and the
    // group shows only the "~".
    const CGFld *field = FieldList::find(m_design, fieldId);
    return field ? field->name : QString();
}

QString CInputWidget::fieldValue(int fieldId) const
{
    const CGFld *field = FieldList::find(m_design, fieldId);
    return field ? field->value : QString();
}

void CInputWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    const bool enabled = isEnabled();
    painter.fillRect(rect(), colours.color(QPalette::Button));

    const MagTrackRecord &record = track();
    const int pitch = m_cellSize.width() + 1;
    const int visibleEnd = std::min(m_shownCount, int(record.cells.size()));

    painter.setFont(m_rulerFont);
    for (const int number : rulerNumbers()) {
        const int i = number - 1;
        const bool lastNumber = i == m_shownCount - 1;
        painter.setPen(lastNumber && record.enabled ? LastNumberColour : enabled ? RulerColour : RulerDisabled);
        // The text box is three cells wide and centred over its cell, so numbers of several digits
        // have room.
        painter.drawText(QRect((i - m_scroll) * pitch - pitch, 0, pitch * 3, m_rulerHeight), Qt::AlignCenter,
                         QString::number(number));
    }

    const QRect cellArea(0, m_rulerHeight + 2, width(), height() - StripHeight - m_rulerHeight - 2);
    painter.save();
    painter.setClipRect(cellArea);
    painter.setFont(m_cellFont);
    for (int i = m_scroll; i < visibleEnd; ++i) {
        const QRect box = cellRect(i);
        if (box.left() >= width())
            break;
        const _tagMagCellInfoProperty &cell = record.cells[size_t(i)];
        // The binding stands only in the head, so each cell asks its group's head. The limit keeps
        // a group start beyond the end from reading outside the cells.
        const _tagMagCellInfoProperty &head = record.cells[std::min(size_t(cell.groupStart), record.cells.size() - 1)];
        const bool bound = head.fieldId != -1;
        painter.fillRect(box, !enabled ? colours.color(QPalette::Button) : bound ? BoundCell : QColor(Qt::white));
        QString text = cell.character ? QString(QChar(cell.character)) : QStringLiteral(" ");
        QColor ink = enabled ? QColor(Qt::black) : colours.color(QPalette::Disabled, QPalette::Text);
        if (bound) {
            // A bound group spells "~" and the field's name across its cells.
            const QString label = QStringLiteral("~") + fieldName(head.fieldId);
            // The position within the group picks the letter: a field called Name shows "~Nam" in
            // four cells, and in seven cells the last two stay blank.
            const int k = i - head.index;
            text = k < label.size() ? label.mid(k, 1) : QStringLiteral(" ");
            ink = enabled ? BoundText : colours.color(QPalette::Disabled, QPalette::Text);
        }
        painter.setPen(ink);
        painter.drawText(box, Qt::AlignCenter, text);
        if (i > 0) {
            painter.setPen(Separator);
            // A full line separates groups, while cells within a group are parted only by a short
            // tick at the bottom.
            const bool startsGroup = cell.groupStart == cell.index;
            const int x = box.left() - 1;
            if (startsGroup)
                painter.drawLine(x, box.top(), x, box.bottom());
            else
                painter.drawLine(x, box.bottom() - 3, x, box.bottom());
        }
        if (i == visibleEnd - 1) {
            painter.setPen(Separator);
            painter.drawLine(box.right() + 1, box.top(), box.right() + 1, box.bottom());
        }
    }
    if (hasFocus()) {
        const int first = std::min(m_anchor, m_end);
        const int last = std::max(m_anchor, m_end);
        const QRect selection = cellRect(first).united(cellRect(last));
        // Drawing white with XOR inverts the cells, so the selection shows on every cell colour.
        // The clip set above keeps it off the ruler and the strip.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(selection, Qt::white);
    }
    painter.restore();

    const QRect strip = stripRect();
    painter.fillRect(strip, colours.color(QPalette::Window));
    painter.setPen(StripLine);
    painter.drawLine(strip.topLeft(), strip.topRight());
    painter.fillRect(thumbRect(), thumbColour());
    painter.setPen(Qt::black);
    painter.drawRect(QRect(0, m_rulerHeight + 1, width() - 1, height() - m_rulerHeight - 2));
}

// A character that the track does not allow is tried in its other case, so "a" becomes "A" where
// only capitals are valid. If neither is allowed, it beeps and the track stays as it was.
bool CInputWidget::typeCharacter(QChar character)
{
    char16_t unit = character.unicode();
    const bool hex = m_mode == HexMode;
    if (!IsValidTrackChar(m_trackNumber, unit, hex)) {
        const char16_t other = character.isLower() ? character.toUpper().unicode() : character.toLower().unicode();
        if (other == unit || !IsValidTrackChar(m_trackNumber, other, hex)) {
            QApplication::beep();
            return false;
        }
        unit = other;
    }
    MagTrackRecord &record = track();
    if (record.cells.empty())
        return false;
    // This also removes the binding of every group the selection touches; otherwise the cell would
    // go on showing the field's name and hide the typed character.
    clearCells(std::min(m_anchor, m_end), std::max(m_anchor, m_end));
    record.cells[size_t(m_anchor)].character = unit;
    // On the last shown cell the caret stays, so further typing replaces that character.
    if (m_anchor < lastCell())
        ++m_anchor;
    m_end = m_anchor;
    EnsureVisible(m_anchor);
    return true;
}

// Clearing a single cell unbinds its whole group, because the binding belongs to the head. The
// group itself stays joined; UngroupRange takes it apart.
void CInputWidget::clearCells(int first, int last)
{
    MagTrackRecord &record = track();
    for (int i = std::max(0, first); i <= last && i < int(record.cells.size()); ++i) {
        _tagMagCellInfoProperty &head = record.cells[size_t(record.cells[size_t(i)].groupStart)];
        head.fieldId = -1;
        record.cells[size_t(i)].character = 0;
    }
}

void CInputWidget::ClearSelection()
{
    clearCells(std::min(m_anchor, m_end), std::max(m_anchor, m_end));
    m_anchor = m_end = std::min(m_anchor, m_end);
    update();
}

// All or nothing: the first loop looks for bound groups before the second changes anything.
// Callers that want bound cells separated must clear them first.
void CInputWidget::UngroupRange(int first, int last)
{
    MagTrackRecord &record = track();
    for (int i = first; i <= last && i < int(record.cells.size()); ++i) {
        if (record.cells[size_t(record.cells[size_t(i)].groupStart)].fieldId != -1)
            return;
    }
    for (int i = first; i <= last && i < int(record.cells.size()); ++i)
        record.UngroupCells(i, false);
}

// Goes through every cell of the record, including those hidden beyond the shown count.
void CInputWidget::ClearAll()
{
    MagTrackRecord &record = track();
    for (size_t i = 0; i < record.cells.size(); ++i) {
        record.UngroupCells(int(i), true);
        record.cells[i].character = 0;
    }
    m_anchor = m_end = m_scroll = 0;
    update();
}

// Copying ends at the first empty cell: A, B, empty, C gives "AB". A selection that begins with an
// empty cell puts an empty text on the clipboard.
void CInputWidget::CopySelection() const
{
    const MagTrackRecord &record = track();
    QString text;
    for (int i = std::min(m_anchor, m_end); i <= std::max(m_anchor, m_end) && i < int(record.cells.size()); ++i) {
        if (!record.cells[size_t(i)].character)
            break;
        text += QChar(record.cells[size_t(i)].character);
    }
    QApplication::clipboard()->setText(text);
}

void CInputWidget::Paste()
{
    MagTrackRecord &record = track();
    // The limit applies before the check below, so skipped characters count towards it.
    const QString text = QApplication::clipboard()->text().left(PasteLimit);
    const bool hex = m_mode == HexMode;
    for (QChar c : text) {
        if (hex && c >= u'a' && c <= u'z')
            c = c.toUpper();
        // Characters that the track cannot hold are dropped and the rest close up, without a beep.
        if (!IsValidTrackChar(m_trackNumber, c.unicode(), hex))
            continue;
        if (m_anchor > lastCell() || record.cells.empty())
            break;
        // m_anchor may not pass the last cell, so the loop has to stop by itself once that cell is
        // written; otherwise the remaining characters would overwrite it one after another.
        const bool lastWritten = m_anchor == lastCell();
        record.cells[size_t(m_anchor)].character = c.unicode();
        if (lastWritten)
            break;
        ++m_anchor;
    }
    m_end = m_anchor;
    EnsureVisible(m_anchor);
}

void CInputWidget::keyPressEvent(QKeyEvent *event)
{
    if (!isEnabled())
        return QWidget::keyPressEvent(event);
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    MagTrackRecord &record = track();
    switch (event->key()) {
    // Without a selection this empties the cell before the caret. The cells after it do not move
    // up.
    case Qt::Key_Backspace:
        if (m_anchor != m_end) {
            ClearSelection();
        } else if (m_anchor > 0) {
            --m_anchor;
            clearCells(m_anchor, m_anchor);
        }
        m_end = m_anchor;
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return is stored in the cell as character 13. The key then goes on to the base class,
        // which ignores it, so Qt offers it to the parent as well.
        if (!record.cells.empty()) {
            clearCells(std::min(m_anchor, m_end), std::max(m_anchor, m_end));
            record.cells[size_t(m_anchor)].character = 13;
            if (m_anchor < lastCell())
                ++m_anchor;
            m_end = m_anchor;
            update();
        }
        return QWidget::keyPressEvent(event);
    case Qt::Key_End:
        m_scroll = std::max(0, m_shownCount - GetVisibleCount());
        m_anchor = m_end = lastCell();
        EnsureVisible(m_end);
        return;
    case Qt::Key_Home:
        m_scroll = m_anchor = m_end = 0;
        update();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_end = std::clamp(m_end + (event->key() == Qt::Key_Left ? -1 : 1), 0, lastCell());
        // With Shift only m_end moves and the selection grows or shrinks; otherwise both ends meet
        // at the new cell.
        if (!shift)
            m_anchor = m_end;
        EnsureVisible(m_end);
        return;
    case Qt::Key_Delete:
        if (alt)
            break;
        // Copying has to come before the clearing, which makes Shift+Delete a cut.
        if (shift)
            CopySelection();
        // The bindings are still in place at this point, so a range that touches a bound group
        // stays joined and loses only its field and characters.
        if (ctrl)
            UngroupRange(std::min(m_anchor, m_end), std::max(m_anchor, m_end));
        ClearSelection();
        return;
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
        if (ctrl && !shift && !alt) {
            if (event->key() == Qt::Key_V) {
                Paste();
            } else {
                CopySelection();
                if (event->key() == Qt::Key_X)
                    ClearSelection();
            }
            return;
        }
        break;
    default:
        break;
    }
    const QString text = event->text();
    // Combinations with Ctrl or Alt are never typed; they go on to the base class.
    if (!text.isEmpty() && !ctrl && !alt && text.at(0).isPrint()) {
        typeCharacter(text.at(0));
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only committed text is entered. Each character takes the same path as a key press, with the same
// check and beep.
void CInputWidget::inputMethodEvent(QInputMethodEvent *event)
{
    for (const QChar c : event->commitString())
        typeCharacter(c);
    event->accept();
}

void CInputWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    if (at.y() < m_rulerHeight) {
        m_mouse = Ruler;
    } else if (thumbRect().contains(at)) {
        // The thumb lies inside the strip, so it has to be tested first. The offset keeps the
        // grabbed point under the mouse while dragging.
        m_mouse = Thumb;
        m_grabOffset = at.x() - thumbRect().left();
    } else if (stripRect().contains(at)) {
        m_mouse = Strip;
        // A press beside the thumb centres the thumb on the mouse.
        scrollToThumb(at.x() - thumbRect().width() / 2);
    } else {
        m_mouse = Selecting;
        const MagTrackRecord &record = track();
        const int hit = HitTestCell(at.x());
        if (hit < int(record.cells.size())) {
            const _tagMagCellInfoProperty &head = record.cells[size_t(record.cells[size_t(hit)].groupStart)];
            // A press selects the whole group: one of four cells with its head at 8 gives 8 to 11,
            // cut off at the last shown cell.
            m_anchor = head.index;
            m_end = std::min(int(head.index + head.groupLength) - 1, lastCell());
        }
    }
    update();
}

void CInputWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (m_mouse == Selecting) {
        // A mouse resting outside sends no further move events, so a timer keeps the scrolling
        // going.
        if (at.x() < 0) {
            if (!m_scrollLeft->isActive())
                m_scrollLeft->start();
        } else if (at.x() >= width()) {
            if (!m_scrollRight->isActive())
                m_scrollRight->start();
        } else {
            m_scrollLeft->stop();
            m_scrollRight->stop();
            m_end = HitTestCell(at.x());
            EnsureVisible(m_end);
        }
    } else if (m_mouse == Thumb) {
        scrollToThumb(at.x() - m_grabOffset);
    }
}

void CInputWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_mouse == Selecting) {
        m_scrollLeft->stop();
        m_scrollRight->stop();
        const MagTrackRecord &record = track();
        const int hit = HitTestCell(event->position().toPoint().x());
        if (hit < int(record.cells.size())) {
            // For a group from 8 to 11 and a release on 9, an anchor at 3 moves the end to 11 and
            // an anchor at 20 moves it to 8, so the group is taken in whole either way.
            const _tagMagCellInfoProperty &head = record.cells[size_t(record.cells[size_t(hit)].groupStart)];
            // A grouped cell takes the end to the group's near edge.
            m_end = head.index < m_anchor ? int(head.index) : std::min(int(head.index + head.groupLength) - 1, lastCell());
        }
    }
    m_mouse = Idle;
    update();
}

// Maps the thumb's travel to the cells that do not fit. With a width of 402, a thumb of 120 and 70
// hidden cells, the travel is 282, and a thumb at 141 gives a scroll of 35. Without travel or
// hidden cells the view starts at 0, which also avoids dividing by zero.
void CInputWidget::scrollToThumb(int thumbLeft)
{
    const int span = width() - thumbRect().width();
    const int hidden = std::max(0, m_shownCount - GetVisibleCount());
    if (span <= 0 || hidden == 0) {
        m_scroll = 0;
    } else {
        m_scroll = std::clamp(std::clamp(thumbLeft, 0, span) * hidden / span, 0, hidden);
    }
    update();
}

// The end of the selection moves along with the view, so the selection follows by one cell per
// tick. Once the view reaches its limit, both stay.
void CInputWidget::autoScroll(int step)
{
    if (step < 0 && m_scroll > 0) {
        --m_scroll;
        m_end = std::max(0, m_end - 1);
    } else if (step > 0 && m_scroll + GetVisibleCount() < m_shownCount) {
        ++m_scroll;
        m_end = std::min(lastCell(), m_end + 1);
    }
    update();
}

int CInputWidget::commonBoundField() const
{
    if (m_anchor > m_end)
        return -1;
    const MagTrackRecord &record = track();
    // -2 means that no cell has been looked at yet; -1 cannot serve, since it is the value of an
    // unbound group. Mixed or unbound cells end in -1.
    int common = -2;
    for (int i = m_anchor; i <= m_end && i < int(record.cells.size()); ++i) {
        const int field = record.cells[size_t(record.cells[size_t(i)].groupStart)].fieldId;
        if (common == -2)
            common = field;
        else if (common != field)
            return -1;
    }
    return common < 0 ? -1 : common;
}

// True when every selected cell is a group of its own, so that there is nothing to ungroup.
bool CInputWidget::allGroupHeads() const
{
    const MagTrackRecord &record = track();
    for (int i = std::min(m_anchor, m_end); i <= std::max(m_anchor, m_end) && i < int(record.cells.size()); ++i) {
        const _tagMagCellInfoProperty &cell = record.cells[size_t(i)];
        if (cell.groupStart != cell.index || cell.groupLength != 1)
            return false;
    }
    return true;
}

QMenu *CInputWidget::contextMenu()
{
    auto *menu = new QMenu(this);
    if (QAction *group = Utils::AppendMenuText(menu, CommandGroup))
        group->setEnabled(m_anchor != m_end);
    if (QAction *ungroup = Utils::AppendMenuText(menu, CommandUngroup))
        ungroup->setEnabled(!allGroupHeads());
    QMenu *fields = menu->addMenu(Utils::GetResString(2386));
    const int common = commonBoundField();
    if (QAction *unbind = Utils::AppendMenuText(fields, CommandUnbind))
        unbind->setEnabled(common != -1);
    // Each entry carries FieldCommandBase plus its position in m_bindable, which runCommand turns
    // back into the field. The list must therefore stay the same while the menu is open.
    for (int n = 0; n < m_bindable.size(); ++n) {
        QAction *action = fields->addAction(fieldName(m_bindable[n]));
        action->setData(FieldCommandBase + n);
        action->setCheckable(true);
        action->setChecked(m_bindable[n] == common);
    }
    // Both menus report their items' triggers here; each item carries its command id.
    connect(menu, &QMenu::triggered, this, [this](QAction *action) { runCommand(action->data().toInt()); });
    return menu;
}

void CInputWidget::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = contextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Looks for a value of the field that this track cannot hold in the given number of cells. Without
// a search function, or when no such value turns up, the binding is accepted unasked; otherwise
// the operator decides, and only OK binds.
bool CInputWidget::bindingAccepted(int fieldId, int length) const
{
    if (!m_valueSearch)
        return true;
    QChar refused;
    const QString value = m_valueSearch(fieldId, [&](const QString &candidate) {
        // The callback notes the refused character, which the question shows together with the
        // value.
        refused = UnwritableTrackChar(m_trackNumber, candidate, length);
        return !refused.isNull();
    });
    if (value.isNull() || refused.isNull())
        return true;
    return Prompts::show(PromptKind::Question, QStringLiteral("MAG_BIND_UNWRITABLE"),
                         {fieldName(fieldId), value, MagTrackName(m_trackNumber), QString(refused)})
           == PromptButton::Ok;
}

void CInputWidget::runCommand(int commandId)
{
    MagTrackRecord &record = track();
    const int first = std::min(m_anchor, m_end);
    const int last = std::max(m_anchor, m_end);
    if (commandId == CommandGroup) {
        record.GroupCells(first, last);
    } else if (commandId == CommandUngroup) {
        // The clearing must come first, because UngroupRange does nothing while a group in the
        // range is bound.
        clearCells(first, last);
        UngroupRange(first, last);
    } else if (commandId == CommandUnbind) {
        // The group at the anchor can reach beyond the selection, so it is cleared over its full
        // length before the selection itself.
        if (m_anchor < int(record.cells.size())) {
            const _tagMagCellInfoProperty &head = record.cells[size_t(record.cells[size_t(m_anchor)].groupStart)];
            clearCells(m_anchor, m_anchor + int(head.groupLength) - 1);
        }
        clearCells(first, last);
        UngroupRange(first, last);
    } else if (commandId >= FieldCommandBase && commandId < FieldCommandBase + m_bindable.size()) {
        const int fieldId = m_bindable[commandId - FieldCommandBase];
        // The question comes before the grouping, so declining leaves the record unchanged. The
        // length passed is that of the group about to be formed.
        if (!bindingAccepted(fieldId, last - first + 1) || !record.GroupCells(first, last))
            return;
        _tagMagCellInfoProperty &head = record.cells[size_t(first)];
        // Typed characters give way to the field. This must happen before SetGroupLeadChar below,
        // or what that call sets would be wiped again.
        for (int i = first; i < first + int(head.groupLength) && i < int(record.cells.size()); ++i)
            record.cells[size_t(i)].character = 0;
        head.fieldId = fieldId;
        record.SetGroupLeadChar(first, fieldValue(fieldId));
    }
    update();
}
