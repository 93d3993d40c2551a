/*
 * Paints the on-screen extras of one card object in two steps: the caption and the bound field's
 * name for an object that is not a twin, then the dotted frame, which a twin gets too. The caption
 * is measured before it is drawn because its height decides where the field name starts. The
 * painter's state is saved before the first step and restored after the last, so the pens, font
 * and brush set here do not reach the caller.
 */
#include "CardObjectDecorations.h"

#include "CGBase.h"
#include "CGFld.h"
#include "CWObj.h"
#include "FieldList.h"
#include "ModelCodes.h"
#include "ShapePainter.h"
#include "TextFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const std::array<const char16_t *, 7> Captions{u"", u"", u"", u"", u"IMAGE", u"TEXT", u"BAR CODE"};
const COLORREF CaptionColour = RGB(255, 0, 255);
const COLORREF FieldNameColour = RGB(255, 0, 0);
// A raw COLORREF keeps red in the low byte, so this is red 0x30, green 0x60, blue 0xFF.
const COLORREF FrameColour = 0xFF6030;
constexpr int CaptionCellHeight = 12;

// A font whose line cell (ascent + descent) is the given height in card units.
QFont captionFont()
{
    TextFont tf;
    tf.face = QStringLiteral("Tahoma");
    tf.height = CaptionCellHeight;
    QFont font = toQFont(tf);
    const QFontMetricsF m(font);
    const qreal cell = m.ascent() + m.descent();
    // Scales the size by the wanted cell over the measured one: a measured cell of 14 gives 12 *
    // 12 / 14 = 10.3, so 10 pixels. A cell of zero skips the division.
    if (cell > 0)
        font.setPixelSize(std::max(1, int(std::lround(CaptionCellHeight * CaptionCellHeight / cell))));
    return font;
}

} // namespace

const std::array<const char16_t *, 7> &CardObjectDecorations::placeholderCaptions()
{
    return Captions;
}

void CardObjectDecorations::draw(QPainter &painter, const CWObj &object, const DesignState &state)
{
    const CGBase *e = object.element();
    if (!e)
        return;
    const int type = object.objectType();
    const bool bound = type == ObjectType::Image || type == ObjectType::Text || type == ObjectType::Barcode;
    painter.save();
    if (bound && !object.isTwin()) {
        const QFont font = captionFont();
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QRectF inner(e->x + 4, e->y + 4, e->width - 8, e->height - 8);
        qreal fieldTop = e->y + 8;
        if (!object.hasContent()) {
            const QString caption = QString::fromUtf16(Captions[size_t(type)]);
            const QRectF measured = metrics.boundingRect(inner, Qt::AlignLeft | Qt::AlignTop, caption);
            painter.setPen(ShapePainter::toQColor(CaptionColour));
            painter.drawText(measured, Qt::AlignLeft | Qt::AlignTop, caption);
            // With no caption the name starts 8 units below the element's top instead.
            fieldTop = measured.bottom() + 4;
        }
        if (const CGFld *field = FieldList::find(state, object.boundFieldId())) {
            const QRectF where(e->x + 4, fieldTop, e->width - 12, e->y + e->height - 8 - fieldTop);
            painter.setPen(ShapePainter::toQColor(FieldNameColour));
            painter.drawText(where, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("~") + field->name);
        }
    }
    // Line style 255 counts as no outline.
    const bool frameless = e->lineStyle == 255 && !e->fill;
    if (type == ObjectType::Image || ((type == ObjectType::Text || type == ObjectType::Barcode) && frameless)) {
        QPen pen(ShapePainter::toQColor(FrameColour), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(e->x, e->y, e->width, e->height));
    }
    painter.restore();
}
