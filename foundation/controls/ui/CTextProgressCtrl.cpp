/*
 * Keeps the state of a progress bar, changes it through numbered messages and paints it. A
 * message, called directly or arriving as an event, is looked up in a table of member handlers.
 * Position changes from handlers and from the marquee timer meet in setPosition(), which clamps
 * and repaints at once. Painting cuts the inner area into up to three spans, fills them, then
 * draws the same text once per span under a clip, so a letter can change colour in the middle at
 * the bar's edge.
 */
#include "CTextProgressCtrl.h"

#include <QPainter>
#include <QTimerEvent>

#include <atomic>
#include <optional>

using namespace ProgressMessages;

namespace {

// Shared by all bars: when one marquee reaches its end and flips this, the others turn round too.
std::atomic<int> g_marqueeDirection{1};

QColor toQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF toColorRef(const QColor &c)
{
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

// Packs two limits as a Windows range value, low word first: 0 and 100 give 100 * 65536 = 6553600.
// Only the lower 16 bits of each survive; the masks also keep a negative low value from spilling
// into the high word.
LRESULT packWords(int low, int high)
{
    return LRESULT((std::uint32_t(high) & 0xFFFF) << 16 | (std::uint32_t(low) & 0xFFFF));
}

// A part of the bar in the control's coordinates, right and bottom exclusive.
struct Span
{
    int left, top, right, bottom;
    // QRect's corner constructor takes inclusive corners, hence the - 1. A span with left 2 and
    // right 10 is 8 pixels wide, and one with equal edges becomes an empty rectangle.
    QRect rect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
};

} // namespace

struct CTextProgressCtrl::Handler
{
    UINT id;
    LRESULT (CTextProgressCtrl::*call)(WPARAM, LPARAM);
};

// message() scans this table from the top and the first matching id wins. A new message needs an
// entry here as well as its handler, or it is answered with 0.
const CTextProgressCtrl::Handler CTextProgressCtrl::kHandlers[] = {
    {PBM_SETRANGE, &CTextProgressCtrl::onSetRange},
    {PBM_SETPOS, &CTextProgressCtrl::onSetPos},
    {PBM_DELTAPOS, &CTextProgressCtrl::onDeltaPos},
    {PBM_SETSTEP, &CTextProgressCtrl::onSetStep},
    {PBM_STEPIT, &CTextProgressCtrl::onStepIt},
    {PBM_SETRANGE32, &CTextProgressCtrl::onSetRange32},
    {PBM_GETRANGE, &CTextProgressCtrl::onGetRange},
    {PBM_GETPOS, &CTextProgressCtrl::onGetPos},
    {PBM_SETBARCOLOR, &CTextProgressCtrl::onSetBarColour},
    {PBM_SETBKCOLOR, &CTextProgressCtrl::onSetBkColour},
    {PBM_SETMARQUEE, &CTextProgressCtrl::onSetMarquee},
    {PBX_GETBARCOLOR, &CTextProgressCtrl::onGetBarColour},
    {PBX_GETBKCOLOR, &CTextProgressCtrl::onGetBkColour},
    {PBX_SETTEXTCOLOR, &CTextProgressCtrl::onSetTextColour},
    {PBX_GETTEXTCOLOR, &CTextProgressCtrl::onGetTextColour},
    {PBX_SETTEXTBKCOLOR, &CTextProgressCtrl::onSetBarTextColour},
    {PBX_GETTEXTBKCOLOR, &CTextProgressCtrl::onGetBarTextColour},
    {PBX_SHOWPERCENT, &CTextProgressCtrl::onShowPercent},
    {PBX_ALIGNTEXT, &CTextProgressCtrl::onAlignText},
    {PBX_SETMARQUEESIZE, &CTextProgressCtrl::onSetMarqueeSize},
};

CTextProgressCtrl::CTextProgressCtrl(QWidget *parent) : QWidget(parent)
{
    // The whole client area is painted every time; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LRESULT CTextProgressCtrl::message(UINT id, WPARAM wParam, LPARAM lParam)
{
    for (const Handler &h : kHandlers) {
        if (h.id == id)
            return (this->*h.call)(wParam, lParam);
    }
    return 0;
}

bool CTextProgressCtrl::event(QEvent *event)
{
    if (WindowMessage *m = WindowMessage::from(event))
        return m->reply(message(m->id(), m->wParam(), m->lParam()));
    return QWidget::event(event);
}

void CTextProgressCtrl::setText(const QString &text)
{
    m_text = text;
    update();
}

// Changes only the flags, and with them the geometry and the position limit. The marquee timer is
// started and stopped by onSetMarquee() alone, so setting PBS_MARQUEE here does not make the block
// move.
void CTextProgressCtrl::setBarStyle(int style)
{
    m_style = style;
    update();
}

int CTextProgressCtrl::marqueeDirection()
{
    return g_marqueeDirection.load();
}

void CTextProgressCtrl::resetMarqueeDirectionForTests()
{
    g_marqueeDirection.store(1);
}

// In marquee mode the position may pass the upper limit by the size of the block. With the
// defaults, size 20 and upper 100, the result is 120: there the tail of the block has just reached
// the far end of the bar.
int CTextProgressCtrl::maximumPos() const
{
    if (m_style & PBS_MARQUEE)
        return int(((m_marqueeSize + 100) * double(m_upper) + 0.5) / 100);
    return m_upper;
}

// repaint() paints before it returns, where update() would wait for the event loop. A new position
// thus shows even while the caller keeps the GUI thread busy.
void CTextProgressCtrl::repaintNow()
{
    repaint();
}

// Clamps the position and returns the previous one, which the messages give as their answer. In a
// range of 0 to 100, 130 becomes 100, or 120 in marquee mode with the default block size.
int CTextProgressCtrl::setPosition(int position)
{
    const int old = m_pos;
    if (position < m_lower)
        position = m_lower;
    if (position > maximumPos())
        position = maximumPos();
    m_pos = position;
    repaintNow();
    return old;
}

LRESULT CTextProgressCtrl::packedRange() const
{
    return packWords(m_lower, m_upper);
}

// The low word is the new lower limit and the high word the upper one, both read as unsigned, so
// negative limits need onSetRange32(). The old range is packed first because it is the answer.
LRESULT CTextProgressCtrl::onSetRange(WPARAM, LPARAM lParam)
{
    const LRESULT old = packedRange();
    m_lower = int(std::uint32_t(lParam) & 0xFFFF);
    m_upper = int((std::uint32_t(lParam) >> 16) & 0xFFFF);
    return old;
}

LRESULT CTextProgressCtrl::onSetPos(WPARAM wParam, LPARAM)
{
    return setPosition(int(wParam));
}

LRESULT CTextProgressCtrl::onDeltaPos(WPARAM wParam, LPARAM)
{
    // The cast to int lets a negative delta, sent as a large unsigned WPARAM, move the bar back.
    return setPosition(m_pos + int(wParam));
}

LRESULT CTextProgressCtrl::onSetStep(WPARAM wParam, LPARAM)
{
    const int old = m_step;
    m_step = int(wParam);
    return old;
}

// Steps past a limit wrap round and carry the excess over. In a range of 0 to 100 with step 10,
// position 95 goes to 105 and so to 5; with step -10, position 5 goes to -5 and so to 95.
LRESULT CTextProgressCtrl::onStepIt(WPARAM, LPARAM)
{
    int next = m_pos + m_step;
    if (next < m_lower)
        next = m_upper - (m_lower - next);
    if (next > m_upper)
        next = m_lower + (next - m_upper);
    return setPosition(next);
}

LRESULT CTextProgressCtrl::onSetRange32(WPARAM wParam, LPARAM lParam)
{
    const LRESULT old = packedRange();
    m_lower = int(wParam);
    m_upper = int(lParam);
    return old;
}

LRESULT CTextProgressCtrl::onGetRange(WPARAM wParam, LPARAM lParam)
{
    // A non-zero lParam is the address of two ints in this process, filled with lower, then upper.
    // The answer itself is one limit, chosen by wParam.
    if (lParam) {
        int *pair = reinterpret_cast<int *>(lParam);
        pair[0] = m_lower;
        pair[1] = m_upper;
    }
    return wParam ? m_lower : m_upper;
}

LRESULT CTextProgressCtrl::onGetPos(WPARAM, LPARAM)
{
    return m_pos;
}

// Answers the stored value as it is, so the first change of a colour returns kDefaultColour; the
// get messages answer the resolved colour instead.
LRESULT CTextProgressCtrl::swapColour(COLORREF &stored, LPARAM value)
{
    const COLORREF old = stored;
    stored = COLORREF(value);
    repaintNow();
    return LRESULT(old);
}

// kDefaultColour marks a colour that was not set. It is looked up in the palette at each call, so
// such colours follow a palette change.
COLORREF CTextProgressCtrl::resolved(COLORREF stored, int role) const
{
    if (stored == kDefaultColour)
        return toColorRef(palette().color(QPalette::ColorRole(role)));
    return stored;
}

LRESULT CTextProgressCtrl::onSetBarColour(WPARAM, LPARAM lParam) { return swapColour(m_barColour, lParam); }
LRESULT CTextProgressCtrl::onSetBkColour(WPARAM, LPARAM lParam) { return swapColour(m_bkColour, lParam); }
LRESULT CTextProgressCtrl::onSetTextColour(WPARAM, LPARAM lParam) { return swapColour(m_textColour, lParam); }
// Reached by PBX_SETTEXTBKCOLOR, yet this is the colour of the text where it lies over the bar,
// not of a background behind the text.
LRESULT CTextProgressCtrl::onSetBarTextColour(WPARAM, LPARAM lParam) { return swapColour(m_barTextColour, lParam); }
// The system colours stand in as: COLOR_HIGHLIGHT, COLOR_BTNFACE, COLOR_WINDOWTEXT, COLOR_WINDOW.
LRESULT CTextProgressCtrl::onGetBarColour(WPARAM, LPARAM) { return resolved(m_barColour, QPalette::Highlight); }
LRESULT CTextProgressCtrl::onGetBkColour(WPARAM, LPARAM) { return resolved(m_bkColour, QPalette::Button); }
LRESULT CTextProgressCtrl::onGetTextColour(WPARAM, LPARAM) { return resolved(m_textColour, QPalette::WindowText); }
LRESULT CTextProgressCtrl::onGetBarTextColour(WPARAM, LPARAM) { return resolved(m_barTextColour, QPalette::Base); }

LRESULT CTextProgressCtrl::onShowPercent(WPARAM wParam, LPARAM)
{
    const bool old = m_showPercent;
    m_showPercent = wParam != 0;
    repaintNow();
    return old ? 1 : 0;
}

LRESULT CTextProgressCtrl::onAlignText(WPARAM wParam, LPARAM)
{
    const int old = m_align;
    m_align = int(wParam);
    repaintNow();
    return old;
}

// The size is a percentage of the bar's length. It sets both the painted block and, through
// maximumPos(), how far the position runs.
LRESULT CTextProgressCtrl::onSetMarqueeSize(WPARAM wParam, LPARAM)
{
    m_marqueeSize = int(wParam);
    repaintNow();
    return 0;
}

LRESULT CTextProgressCtrl::onSetMarquee(WPARAM wParam, LPARAM lParam)
{
    // The percentage is switched off on starting and on stopping alike; PBX_SHOWPERCENT has to
    // bring it back.
    m_showPercent = false;
    if (wParam) {
        m_style |= PBS_MARQUEE;
        m_marqueeTimer.start(int(lParam), this);
    } else {
        m_marqueeTimer.stop();
        m_style &= ~PBS_MARQUEE;
    }
    repaintNow();
    return LRESULT(wParam);
}

void CTextProgressCtrl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_marqueeTimer.timerId())
        return;
    // The direction turns before the move, so a bar at its limit goes straight back by one. With
    // the defaults the position runs 0 to 120 and back, one unit per tick.
    const int position = m_pos;
    if (g_marqueeDirection == 1 && position >= maximumPos())
        g_marqueeDirection = -1;
    else if (g_marqueeDirection == -1 && position <= m_lower)
        g_marqueeDirection = 1;
    setPosition(position + g_marqueeDirection);
}

void CTextProgressCtrl::paintEvent(QPaintEvent *)
{
    // The fraction below divides by upper - lower, so an empty or inverted range must leave here.
    if (m_lower >= m_upper)
        return;
    QPainter painter(this);
    const QPalette &pal = palette();
    const QColor bar = toQColor(resolved(m_barColour, QPalette::Highlight));
    const QColor background = toQColor(resolved(m_bkColour, QPalette::Button));
    const QColor textColour = toQColor(resolved(m_textColour, QPalette::WindowText));
    const QColor barText = toQColor(resolved(m_barTextColour, QPalette::Base));

    // A sunken, flat edge two pixels wide; the bar lies inside it.
    const QRect client = rect();
    painter.setPen(pal.color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(client.adjusted(0, 0, -1, -1));
    painter.setPen(pal.color(QPalette::Button));
    painter.drawRect(client.adjusted(1, 1, -2, -2));
    // The inner area, with R and B exclusive. A control of 200 by 20 gives 2, 2, 198, 18, so the
    // bar has 196 by 16 pixels.
    const int L = client.left() + 2, T = client.top() + 2;
    const int R = client.left() + client.width() - 2, B = client.top() + client.height() - 2;
    if (R <= L || B <= T)
        return;
    const int width = R - L, height = B - T;
    const bool vertical = m_style & PBS_VERTICAL;

    // The filled share of the range: 0 to 1 normally, but up to 1.2 for a marquee with the default
    // size.
    const double f = double(m_pos - m_lower) / double(m_upper - m_lower);
    std::optional<Span> leading, trailing;
    Span block{L, T, R, B};
    if (!(m_style & PBS_MARQUEE)) {
        if (vertical) {
            // A vertical bar grows upwards from the bottom edge.
            block = {L, B - int(height * f), R, B};
            trailing = Span{L, T, R, block.top};
        } else {
            block = {L, T, L + int(width * f), B};
            trailing = Span{block.right, T, R, B};
        }
    } else {
        // Block length in pixels, rounded: 20 percent of 196 is (3920 + 50) / 100 = 39.
        const int s = (m_marqueeSize * (vertical ? height : width) + 50) / 100;
        if (vertical) {
            const int top = B - int(height * f);
            const int bottom = top + s;
            block = {L, T, R, B};
            if (bottom < B) {
                leading = Span{L, bottom, R, B};
                block.bottom = bottom;
            }
            if (T < top) {
                trailing = Span{L, T, R, top};
                block.top = top;
            }
        } else {
            // The position marks the front edge of the block, and its tail lies s behind. At f =
            // 0.25 in 196 pixels, right is 2 + 49 = 51 and left is 51 - 39 = 12, giving spans
            // 2-12, 12-51 and 51-198. At f = 0 the block is still empty at the left edge, and at
            // 1.2 it is empty again at the right.
            const int right = L + int(width * f);
            const int left = right - s;
            block = {L, T, R, B};
            if (L < left) {
                leading = Span{L, T, left, B};
                block.left = left;
            }
            if (right < R) {
                trailing = Span{right, T, R, B};
                block.right = right;
            }
        }
    }
    const QRect inside(QPoint(L, T), QPoint(R - 1, B - 1));
    // Together the spans must cover the whole inner area, as the widget is opaque and nothing else
    // clears old pixels.
    auto fill = [&](const Span &span, const QColor &colour) {
        const QRect r = span.rect().intersected(inside);
        if (!r.isEmpty())
            painter.fillRect(r, colour);
    };
    if (leading)
        fill(*leading, background);
    fill(block, bar);
    if (trailing)
        fill(*trailing, background);

    QString text = m_text;
    if (m_showPercent)
        text += QString::number(int(f * 100 + 0.5)) + u'%';
    if (text.isEmpty())
        return;

    const QFontMetrics metrics(font());
    const int cx = metrics.horizontalAdvance(text);
    const int cy = metrics.height();
    int x = 0, y = 0;
    if (!vertical) {
        // Alignment 0 is the start, 2 the end and any other value the centre. Text 40 pixels wide
        // is centred between 2 and 198 at x = 80.
        x = m_align == 0 ? L + 2 : m_align == 2 ? R - cx - 3 : (R - cx - L) / 2 + L;
        y = (B - cy - T) / 2 + T;
    } else {
        // Vertical text is turned and runs upwards, so y is where it begins, at its lower end: 0
        // starts near the bottom, and 2 ends near the top.
        y = m_align == 0 ? B - 3 : m_align == 2 ? T + cx + 2 : (B - cx - T) / 2 + cx + T;
        x = (R - cy - L) / 2 + L;
    }
    auto drawTextIn = [&](const Span &span, const QColor &colour) {
        const QRect clip = span.rect().intersected(inside);
        if (clip.isEmpty())
            return;
        painter.save();
        // The clip is set before the translation and rotation, so it stays in the control's
        // coordinates.
        painter.setClipRect(clip);
        painter.setPen(colour);
        painter.translate(x, y);
        if (vertical)
            painter.rotate(-90); // reads upwards, its top towards the left
        painter.drawText(0, metrics.ascent(), text);
        painter.restore();
    };
    if (leading)
        drawTextIn(*leading, textColour);
    drawTextIn(block, barText);
    if (trailing)
        drawTextIn(*trailing, textColour);
}
