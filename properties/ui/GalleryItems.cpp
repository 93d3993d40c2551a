/*
 * Fills galleries and draws their entries, in matched pairs. A fill function empties the gallery,
 * sets its paint function and adds entries built by item(); the painter later gets one entry back
 * with a rectangle and the hot and checked flags. The two sides meet only in the entry's id,
 * caption and data, so a change to what a filler stores there needs the same change in its
 * painter.
 */
#include "GalleryItems.h"

#include "foundation/FontSubstitution.h"
#include "properties/ColorTables.h"
#include "platform/win/WinTypes.h"

#include <QCoreApplication>
#include <QPainter>

namespace GalleryItems {

namespace {

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

const QColor HotOuter = rgb(242, 148, 54), HotInner = rgb(255, 226, 148), CheckedOuter = rgb(239, 72, 16),
             Idle = rgb(197, 197, 197);

// COLORREF keeps red in its low byte, so the id 255 is pure red; passing the number straight to
// QColor would take that byte as blue.
QColor toColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

void outline(QPainter &painter, const QRect &r, const QColor &colour)
{
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle each way, so it is
    // shrunk first: a 13 by 13 area is passed as 12 by 12 and the outline stays inside it.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

// Hot and checked items are outlined; others get grey lines at the sides.
void frame(QPainter &painter, const QRect &r, bool hot, bool checked)
{
    // Hot is tested first, so an item that is both hot and checked looks hot.
    if (hot)
        outline(painter, r, HotOuter);
    else if (checked)
        outline(painter, r, CheckedOuter);
    else {
        painter.setPen(Idle);
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

QFont arial10()
{
    QFont font(FontSubstitution::familyFor(QStringLiteral("Arial")));
    font.setPointSize(10);
    return font;
}

void itemBackground(QPainter &painter, const QRect &rect, bool hot, bool checked)
{
    if (hot || checked)
        painter.fillRect(rect, hot ? HotInner : rgb(252, 206, 152));
}

void text(QPainter &painter, const QRect &rect, const QString &s, const QFont &font)
{
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text is shortened with the metrics of the very font it is drawn in; another font would
    // cut it too early or too late.
    painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(s, Qt::ElideRight, rect.width()));
}

// The meaning of data belongs to the filler: gap bits for colours, the preview flag for font and
// barcode names, the point size for sizes. Without a tip the caption serves as the tool tip.
ItemGallery::Item item(int id, const QString &caption, QSize size, QVariant data = {}, const QString &tip = {})
{
    ItemGallery::Item i;
    i.id = id;
    i.caption = caption;
    i.toolTip = tip.isEmpty() ? caption : tip;
    i.size = size;
    i.data = std::move(data);
    return i;
}

// Only marked for the translation tools here; the lookup happens at use, so a later language
// change can be followed. The order is that of the labels in the gallery.
const char *const FontSections[] = {QT_TRANSLATE_NOOP("GalleryItems", "Recently Used Fonts"),
                                    QT_TRANSLATE_NOOP("GalleryItems", "All Fonts")};

} // namespace

void paintColour(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked)
{
    const int gaps = item.data.toInt();
    QRect r = rect.adjusted(2, 0, -2, 0);
    if (gaps & TopGap)
        r.setTop(r.top() + 2);
    if (gaps & BottomGap)
        r.setBottom(r.bottom() - 2);
    painter.fillRect(r, toColor(COLORREF(item.id)));
    if (hot || checked) {
        outline(painter, r, hot ? HotOuter : CheckedOuter);
        outline(painter, r.adjusted(1, 1, -1, -1), HotInner);
        return;
    }
    painter.setPen(Idle);
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (gaps & TopGap)
        painter.drawLine(r.topLeft(), r.topRight());
    if (gaps & BottomGap)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintLineStyle(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked)
{
    const QRect r = rect.adjusted(2, 0, -2, 0);
    frame(painter, r, hot, checked);
    static const Qt::PenStyle Styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    // The id is the index into the styles; the clamp keeps the lookup inside the five entries, so
    // an id of 7 would draw as 4.
    QPen pen(Qt::black, 1, Styles[std::clamp(item.id, 0, 4)]);
    painter.setPen(pen);
    const int y = r.center().y();
    painter.drawLine(r.left() + 4, y, r.right() - 4, y);
}

void paintLineWidth(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked)
{
    const QRect r = rect.adjusted(2, 0, -2, 0);
    frame(painter, r, hot, checked);
    const int width = std::max(1, item.id);
    // A width of 6 in a cell 17 high starts (17 - 6) / 2 = 5 pixels down; the integer division
    // leaves the odd pixel below the line.
    painter.fillRect(QRect(r.left() + 4, r.top() + (r.height() - width) / 2, r.width() - 8, width), Qt::black);
}

void paintFontFace(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked)
{
    itemBackground(painter, rect, hot, checked);
    // False for barcode names, which get the whole width; otherwise the name and its sample each
    // stop 4 pixels short of the middle.
    if (!item.data.toBool()) {
        text(painter, rect.adjusted(4, 0, -4, 0), item.caption, arial10());
        return;
    }
    const int middle = rect.center().x();
    text(painter, QRect(QPoint(rect.left() + 4, rect.top()), QPoint(middle - 4, rect.bottom())), item.caption, arial10());
    // The sample in the face itself; faces missing here are drawn with their stand-in.
    QFont own(FontSubstitution::familyFor(item.caption));
    own.setPointSize(10);
    text(painter, QRect(QPoint(middle + 4, rect.top()), QPoint(rect.right() - 4, rect.bottom())), item.caption, own);
}

void paintFontSize(QPainter &painter, const QRect &rect, const ItemGallery::Item &item, bool hot, bool checked)
{
    itemBackground(painter, rect, hot, checked);
    text(painter, rect.adjusted(4, 0, -4, 0), item.caption, arial10());
}

void fillColours(ItemGallery &gallery)
{
    gallery.clear();
    gallery.setPainter(paintColour);
    gallery.addLabel(QCoreApplication::translate("GalleryItems", "Theme Colors"));
    for (int row = 0; row < ColorTables::ThemeRows; ++row) {
        const int gaps = row == 0 ? TopGap | BottomGap : row == 1 ? TopGap : row == 5 ? BottomGap : 0;
        // The heights make up for the 2 pixels each gap takes off the fill: 17 - 4 for row 0, 15 -
        // 2 for rows 1 and 5, and 13 for the rest, so every swatch is 13 high.
        const int height = row == 0 ? 17 : row == 1 || row == 5 ? 15 : 13;
        for (int column = 0; column < ColorTables::ThemeColumns; ++column) {
            const QString caption = ColorTables::themeCaption(column, row);
            gallery.addItem(item(int(ColorTables::themeColor(column, row)), caption, QSize(17, height), gaps));
        }
    }
    gallery.addLabel(QCoreApplication::translate("GalleryItems", "Standard Colors"));
    for (const ColorTables::NamedColor &c : ColorTables::standardColors())
        gallery.addItem(item(int(c.color), QString::fromLatin1(c.name), QSize(17, 17), TopGap | BottomGap));
    gallery.setLayoutWidth(170);
}

void fillLineStyles(ItemGallery &gallery)
{
    gallery.clear();
    gallery.setPainter(paintLineStyle);
    const char *names[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
    for (int style = 0; style < 5; ++style)
        gallery.addItem(item(style, QString::fromLatin1(names[style]), QSize(170, 17)));
    gallery.setLayoutWidth(170);
}

void fillLineWidths(ItemGallery &gallery)
{
    gallery.clear();
    gallery.setPainter(paintLineWidth);
    for (int width = 1; width <= 6; ++width)
        gallery.addItem(item(width, QString::number(width), QSize(170, 17)));
    gallery.setLayoutWidth(170);
}

const QList<int> &fontSizes()
{
    static const QList<int> sizes{8, 9, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96};
    return sizes;
}

void fillFontSizes(ItemGallery &gallery)
{
    gallery.clear();
    gallery.setPainter(paintFontSize);
    // The id is 0 for all sizes and cannot tell them apart; the point size travels in data.
    for (int size : fontSizes())
        gallery.addItem(item(0, QString::number(size), QSize(0, 18), size));
}

void fillFontFaces(ItemGallery &gallery, const QStringList &families)
{
    gallery.clear();
    gallery.setPainter(paintFontFace);
    for (const char *section : FontSections)
        gallery.addLabel(QCoreApplication::translate("GalleryItems", section));
    for (const QString &family : families)
        gallery.addItem(item(0, family, QSize(0, 18), true));
    // Directly under the first label, so that section always shows these two.
    gallery.insertItem(1, item(0, QStringLiteral("Tahoma"), QSize(0, 18), true));
    // Inserted at the same index after Tahoma, which moves down: the order becomes first label,
    // Arial, Tahoma, second label, then the families.
    gallery.insertItem(1, item(0, QStringLiteral("Arial"), QSize(0, 18), true));
}

void retranslateFontFaces(ItemGallery &gallery)
{
    int section = 0;
    // Labels are matched to captions by their order alone, so this relies on fillFontFaces()
    // adding them in the order of FontSections. The section limit keeps the index inside that
    // table.
    for (int i = 0; i < gallery.entryCount() && section < 2; ++i)
        if (gallery.entry(i).label)
            gallery.setEntryCaption(i, QCoreApplication::translate("GalleryItems", FontSections[section++]));
}

void fillBarcodeNames(ItemGallery &gallery, const QStringList &names)
{
    gallery.clear();
    gallery.setPainter(paintFontFace);
    for (const QString &name : names)
        gallery.addItem(item(0, name, QSize(0, 18), false));
}

} // namespace GalleryItems
