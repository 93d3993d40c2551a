/*
 * Paints the ribbon's command pictures and hands them to the icon set. registerAll walks the
 * strips table and asks commandIcon for a picture of each id, which is a language badge, the
 * theme's icon or a pictogram, in that order of preference. Badges and pictograms are both drawn
 * on a Canvas: open it, paint through its painter in units of a 16 x 16 grid, then take the pixmap
 * from finish. The shapes rely on the pen and brush the Canvas sets at the start, so a helper that
 * changes them saves and restores the painter.
 */
#include "shell/ribbon/ui/RibbonIconPainter.h"

#include "platform/ui/RibbonIconSet.h"
#include "platform/ui/ThemeIconFolder.h"
#include "shell/ribbon/RibbonIconStrips.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// The line colour of the theme's icons, so our pictograms sit among them unnoticed.
const QColor LineColour(0x23, 0x26, 0x29);
// Marks the active part of a picture: arrows, centre lines, radio arcs and the badge's outline.
const QColor AccentBlue(0x3d, 0xae, 0xe9);

// The three bands of the colour panel's strip. Yellow also fills the chip of the chip card.
const QColor Cyan(0x00, 0xa5, 0xdf);
const QColor Magenta(0xe0, 0x2a, 0x8a);
const QColor Yellow(0xf6, 0xc9, 0x1f);
const QColor Violet(0x8e, 0x44, 0xad);

// Pictograms are drawn on a 16 x 16 grid, scaled to the size asked.
class Canvas
{
public:
    // The image is made in device pixels, and the painter is scaled so that drawing code never
    // sees them: size 16 at ratio 1.5 gives a 24 x 24 image and 1.5 pixels to a grid unit.
    Canvas(int size, qreal ratio)
        : m_image(qRound(size * ratio), qRound(size * ratio), QImage::Format_ARGB32_Premultiplied), m_ratio(ratio)
    {
        // A new QImage holds undefined pixels, so it has to be cleared before anything is painted.
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.scale(size * ratio / 16.0, size * ratio / 16.0);
        m_painter.setPen(QPen(LineColour, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.setBrush(Qt::NoBrush);
    }
    QPainter &painter() { return m_painter; }
    // Call once, after the last drawing step. The painter must let go of the image before it is
    // converted, and the ratio set on the pixmap makes a 24 pixel image at 1.5 take up 16 units on
    // screen.
    QPixmap finish()
    {
        m_painter.end();
        QPixmap pixmap = QPixmap::fromImage(m_image);
        pixmap.setDevicePixelRatio(m_ratio);
        return pixmap;
    }

private:
    // Declared before the painter, so it is destroyed after it: a painter must not outlive the
    // image it paints on.
    QImage m_image;
    qreal m_ratio;
    QPainter m_painter;
};

const QRectF CardRect(1.5, 3.5, 13, 9);

void drawCard(QPainter &p, const QRectF &rect = CardRect)
{
    p.drawRoundedRect(rect, 1.3, 1.3);
}

// The strip of a panel inside the card, across its lower half.
void drawPanelStrip(QPainter &p, RibbonPictogram panel, const QRectF &strip)
{
    p.save();
    p.setPen(Qt::NoPen);
    switch (panel) {
    case RibbonPictogram::PanelColour: {
        const qreal w = strip.width() / 3;
        p.fillRect(QRectF(strip.left(), strip.top(), w, strip.height()), Cyan);
        p.fillRect(QRectF(strip.left() + w, strip.top(), w, strip.height()), Magenta);
        p.fillRect(QRectF(strip.left() + 2 * w, strip.top(), w, strip.height()), Yellow);
        break;
    }
    case RibbonPictogram::PanelBlack:
        p.fillRect(strip, LineColour);
        break;
    case RibbonPictogram::PanelOverlay:
        p.setPen(QPen(LineColour, 0.6));
        // Hatching that rises to the right at 45 degrees, cut to the strip by hand instead of with
        // a clip. For a strip from x 3 to 13 and y 7.5 to 11, x starts at -0.5; the line for x =
        // 1.1 would begin left of the strip, so it enters at (3, 9.1) and leaves at (4.6, 7.5).
        // Both ends are shortened by equal amounts in x and y, which keeps the slope.
        for (qreal x = strip.left() - strip.height(); x < strip.right(); x += 1.6)
            p.drawLine(QLineF(qMax(x, strip.left()), strip.bottom() - qMax(0.0, strip.left() - x),
                              qMin(x + strip.height(), strip.right()),
                              strip.top() + qMax(0.0, x + strip.height() - strip.right())));
        break;
    // The fluorescent panel, and also whatever other kind is passed in.
    default: {
        QLinearGradient glow(strip.topLeft(), strip.bottomLeft());
        glow.setColorAt(0, Violet.lighter(140));
        glow.setColorAt(1, Violet);
        p.fillRect(strip, glow);
        break;
    }
    }
    p.restore();
}

// Gives the panel whose strip a move or invert pictogram shows. Other kinds come back unchanged,
// so a new move or invert kind needs a case here or its strip is painted as the default one.
RibbonPictogram panelOf(RibbonPictogram kind)
{
    switch (kind) {
    case RibbonPictogram::MoveToColour:
        return RibbonPictogram::PanelColour;
    case RibbonPictogram::MoveToBlack:
        return RibbonPictogram::PanelBlack;
    case RibbonPictogram::MoveToOverlay:
    case RibbonPictogram::InvertOverlay:
        return RibbonPictogram::PanelOverlay;
    case RibbonPictogram::MoveToFluorescent:
    case RibbonPictogram::InvertFluorescent:
        return RibbonPictogram::PanelFluorescent;
    default:
        return kind;
    }
}

// The tip is the arrow's point and the shaft starts 4 units above it. With the tip at (8, 8.8) it
// starts at y 4.8, over the card's top edge at 6.5, and ends short of the strip at 10.
void drawArrowDown(QPainter &p, QPointF tip)
{
    p.save();
    p.setPen(QPen(AccentBlue, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(tip.x(), tip.y() - 4), tip);
    p.drawLine(QPointF(tip.x() - 1.8, tip.y() - 1.8), tip);
    p.drawLine(QPointF(tip.x() + 1.8, tip.y() - 1.8), tip);
    p.restore();
}

// When both is set it overrides horizontal: the bars lie flat and both centre lines are drawn.
// Otherwise the bars and the single line run the same way, the line midway in the gap (bars end at
// 6.5 and begin at 9.5, line at 8).
void drawTwoBars(QPainter &p, bool horizontal, bool both)
{
    p.save();
    p.setPen(QPen(LineColour, 0.9));
    p.setBrush(AccentBlue.lighter(150));
    if (horizontal || both) {
        p.drawRect(QRectF(2.5, 3.5, 11, 3));
        p.drawRect(QRectF(2.5, 9.5, 11, 3));
    }
    if (!horizontal && !both) {
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
    }
    p.setPen(QPen(AccentBlue, 1.0));
    if (horizontal || both)
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    if (!horizontal || both)
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
    p.restore();
}

// Expects the painter as Canvas sets it up. There is no default case, so a kind added to the enum
// without a case here leaves the picture transparent.
void drawPictogram(QPainter &p, RibbonPictogram kind)
{
    switch (kind) {
    case RibbonPictogram::CardFront:
        drawCard(p);
        p.drawRect(QRectF(3.5, 5.5, 3, 4)); // portrait
        p.drawLine(QPointF(8.5, 6.5), QPointF(12.5, 6.5));
        p.drawLine(QPointF(8.5, 8.5), QPointF(12.5, 8.5));
        p.drawLine(QPointF(3.5, 11), QPointF(12.5, 11));
        break;
    case RibbonPictogram::CardBack:
        drawCard(p);
        p.fillRect(QRectF(1.5, 5.2, 13, 2.2), LineColour); // magnetic stripe
        p.drawLine(QPointF(3.5, 10), QPointF(9.5, 10));
        break;
    case RibbonPictogram::CardPrinted:
    case RibbonPictogram::CardNotPrinted:
        drawCard(p, QRectF(1.5, 2.5, 11, 8));
        p.drawLine(QPointF(3.5, 5), QPointF(8.5, 5));
        p.save();
        p.setPen(QPen(kind == RibbonPictogram::CardPrinted ? QColor(0x27, 0xae, 0x60) : LineColour, 1.2,
                      Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The opaque fill hides the card's corner, which the box overlaps.
        p.setBrush(QColor(0xfc, 0xfc, 0xfc));
        p.drawRoundedRect(QRectF(8.5, 8.5, 6, 6), 1, 1);
        if (kind == RibbonPictogram::CardPrinted)
            p.drawPolyline(QPolygonF({QPointF(9.8, 11.5), QPointF(11.2, 13), QPointF(13.4, 10)}));
        p.restore();
        break;
    case RibbonPictogram::PanelColour:
    case RibbonPictogram::PanelBlack:
    case RibbonPictogram::PanelOverlay:
    case RibbonPictogram::PanelFluorescent:
        drawCard(p);
        drawPanelStrip(p, kind, QRectF(3, 7.5, 10, 3.5));
        break;
    case RibbonPictogram::MoveToColour:
    case RibbonPictogram::MoveToBlack:
    case RibbonPictogram::MoveToOverlay:
    case RibbonPictogram::MoveToFluorescent:
        // The card sits lower than usual to leave room for the arrow above it.
        drawCard(p, QRectF(1.5, 6.5, 13, 8));
        drawPanelStrip(p, panelOf(kind), QRectF(3, 10, 10, 3));
        drawArrowDown(p, QPointF(8, 8.8));
        break;
    case RibbonPictogram::InvertOverlay:
    case RibbonPictogram::InvertFluorescent:
        drawCard(p);
        drawPanelStrip(p, panelOf(kind), QRectF(3, 6, 5, 5));
        p.save();
        p.setPen(QPen(LineColour, 0.8));
        p.drawRect(QRectF(8, 6, 5, 5)); // the other half: the panel's inverse
        p.restore();
        break;
    case RibbonPictogram::Ruler:
        p.drawRect(QRectF(1.5, 5.5, 13, 5));
        // Six ticks from x 3.5 to 13.5, alternately 3 and 2 units long, beginning with a long one.
        for (int i = 0; i < 6; ++i)
            p.drawLine(QPointF(3.5 + 2 * i, 5.5), QPointF(3.5 + 2 * i, i % 2 ? 7.5 : 8.5));
        break;
    case RibbonPictogram::Laser:
        drawCard(p, QRectF(1.5, 9.5, 13, 5));
        p.save();
        p.setPen(QPen(QColor(0xda, 0x44, 0x53), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 10.5));
        p.drawLine(QPointF(5.5, 11.5), QPointF(10.5, 11.5));
        p.restore();
        // Drawn after the restore, so it has the normal line colour again and not the beam's red.
        p.drawRect(QRectF(5.5, 1.5, 5, 2.5)); // the laser head
        break;
    case RibbonPictogram::ChipCard:
        drawCard(p);
        p.save();
        p.setBrush(Yellow);
        p.drawRoundedRect(QRectF(3.5, 5.5, 4, 3.5), 0.6, 0.6);
        p.drawLine(QPointF(5.5, 5.5), QPointF(5.5, 9));
        p.restore();
        break;
    case RibbonPictogram::ContactlessCard:
        drawCard(p);
        p.save();
        p.setPen(QPen(AccentBlue, 1.0, Qt::SolidLine, Qt::RoundCap));
        // Each step moves the box out by 1.5 and widens it by 3, so the arcs share the centre (9,
        // 7.5) with radii 2, 3.5 and 5. Qt counts angles in sixteenths of a degree from three
        // o'clock, so these run from -40 to +40 degrees and open to the right.
        for (int i = 0; i < 3; ++i)
            p.drawArc(QRectF(4 - 1.5 * i, 5 - 1.5 * i, 4 + 3 * i, 4 + 3 * i).translated(3, 0.5), -40 * 16, 80 * 16);
        p.restore();
        break;
    case RibbonPictogram::NoColour:
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.save();
        p.setPen(QPen(QColor(0xda, 0x44, 0x53), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
        p.restore();
        break;
    case RibbonPictogram::SameWidth:
        drawTwoBars(p, true, false);
        break;
    case RibbonPictogram::SameHeight:
        drawTwoBars(p, false, false);
        break;
    case RibbonPictogram::SameSize:
        drawTwoBars(p, true, true);
        break;
    case RibbonPictogram::None:
    case RibbonPictogram::Generic:
        drawCard(p);
        p.drawLine(QPointF(3.5, 7), QPointF(12.5, 7));
        p.drawLine(QPointF(3.5, 9.5), QPointF(9.5, 9.5));
        break;
    }
}

} // namespace

namespace RibbonIconPainter {

QPixmap pictogram(RibbonPictogram kind, int size, qreal devicePixelRatio)
{
    Canvas canvas(size, devicePixelRatio);
    drawPictogram(canvas.painter(), kind);
    return canvas.finish();
}

QPixmap languageBadge(const QString &shortName, int size, qreal devicePixelRatio)
{
    // A speech bubble outline with the language's short name inside.
    Canvas canvas(size, devicePixelRatio);
    QPainter &p = canvas.painter();
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(0.5, 0.5, 15, 11.5), 2.5, 2.5);
    // The tail starts at 11.5, half a unit inside the bubble's bottom edge at 12, so that uniting
    // the two paths leaves one outline with no line across the joint.
    QPainterPath tail;
    tail.moveTo(3.5, 11.5);
    tail.lineTo(3.5, 15.2);
    tail.lineTo(7.5, 11.5);
    tail.closeSubpath();
    p.setPen(QPen(AccentBlue, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bubble.united(tail));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Fit the name inside the bubble whatever its script.
    qreal pixel = 8.0;
    // Measured at a large size, where rounding matters little, and scaled down from there.
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    // The tighter of width and height decides. If the name measures 160 by 117 at 100 pixels, the
    // factors are 0.078 and 0.073, so the text gets about 7.3 pixels; a short name stops at the
    // cap of 8.
    const qreal scale = qMin(12.5 / metrics.horizontalAdvance(shortName), 8.5 / metrics.height());
    pixel = qMin(pixel, 100 * scale);
    // Pixel sizes of a QFont are whole numbers, so the fractional size comes from a 1000 pixel
    // font and a painter scaled down to match.
    font.setPixelSize(1000);
    p.save();
    p.scale(pixel / 1000.0, pixel / 1000.0);
    p.setFont(font);
    p.setPen(LineColour);
    const qreal unit = 1000.0 / pixel;
    // The bubble's box again, converted to the scaled units: at 8 pixels one grid unit is 125 of
    // them.
    p.drawText(QRectF(0.5 * unit, 0.5 * unit, 15 * unit, 11.5 * unit), Qt::AlignCenter, shortName);
    p.restore();
    return canvas.finish();
}

// Falls through from badge to theme icon to pictogram, so a command always gets some picture.
QPixmap commandIcon(const ThemeIconFolder &theme, int commandId, int size, qreal devicePixelRatio)
{
    const RibbonIconChoice choice = RibbonIconNames::choiceFor(commandId);
    if (!choice.badge.isEmpty())
        return languageBadge(choice.badge, size, devicePixelRatio);
    if (!choice.themeName.isEmpty()) {
        const QPixmap themed = theme.pixmap(choice.themeName, size, devicePixelRatio);
        // A null pixmap means the theme gave nothing for that name, and the pictogram takes over.
        if (!themed.isNull())
            return themed;
    }
    // No theme icon: our pictogram, a plain card when the command has none of its own.
    return pictogram(choice.pictogram == RibbonPictogram::None ? RibbonPictogram::Generic : choice.pictogram, size,
                     devicePixelRatio);
}

// An id that stands in two strips is drawn once for each, at that strip's size. The pictures are
// made for the one pixel ratio passed in.
void registerAll(RibbonIconSet &icons, const ThemeIconFolder &theme, qreal devicePixelRatio)
{
    for (const RibbonIconStrip &strip : RibbonIconStrips::strips())
        for (int id : strip.commands)
            icons.add(id, commandIcon(theme, id, strip.size, devicePixelRatio));
}

} // namespace RibbonIconPainter
