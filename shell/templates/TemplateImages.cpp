/*
 * Paints the wizard's tiles with QPainter and stores them as BMP files below TemplateImages.
 * cardPicture fits a card of fixed proportions into the tile and calls drawCard for each visible
 * side, with all marks sized relative to the card, so one routine serves every tile size. writeAll
 * goes through the card types, the encodings and the empty designs, producing a selected and an
 * unselected picture of each. The tile names for types and encodings come from TemplateWizard, so
 * the files match what its tiles refer to.
 */
#include "TemplateImages.h"

#include "TemplateWizardRules.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace TemplateImages {

namespace {

const QColor kSelected(0, 120, 215);
const QColor kCard(250, 250, 252);
const QColor kEdge(96, 104, 112);

void drawCard(QPainter &p, const QRectF &card, bool magnetic, bool contact, bool contactless, bool blank = false)
{
    QPainterPath outline;
    const qreal radius = std::min(card.width(), card.height()) * 0.06;
    outline.addRoundedRect(card, radius, radius);
    p.fillPath(outline, kCard);
    p.setPen(QPen(kEdge, 2));
    p.drawPath(outline);
    // Read from the rectangle itself; a square card counts as landscape.
    const bool landscape = card.width() >= card.height();
    if (magnetic) {
        // The stripe runs along the long edge.
        const QRectF stripe = landscape ? QRectF(card.left(), card.top() + card.height() * 0.14, card.width(), card.height() * 0.16)
                                        : QRectF(card.left() + card.width() * 0.14, card.top(), card.width() * 0.16, card.height());
        p.fillRect(stripe, QColor(40, 40, 44));
    }
    if (contact) {
        // Sized from the shorter side: a card 91 high gets a chip about 24 x 20. On a landscape
        // card its top lies at about 46% of the height, clear of the stripe, which ends at 30%.
        const qreal side = std::min(card.width(), card.height()) * 0.22;
        const QRectF chip(card.left() + card.width() * 0.14, card.center().y() - side * 0.2, side * 1.2, side);
        p.setPen(QPen(QColor(150, 110, 20), 1.5));
        p.setBrush(QColor(222, 184, 74));
        p.drawRoundedRect(chip, 3, 3);
        p.drawLine(QPointF(chip.left(), chip.center().y()), QPointF(chip.right(), chip.center().y()));
        p.drawLine(QPointF(chip.center().x(), chip.top()), QPointF(chip.center().x(), chip.bottom()));
    }
    if (contactless) {
        // Three arcs, as radio waves.
        const QPointF centre(card.right() - card.width() * 0.22, card.bottom() - card.height() * 0.28);
        p.setPen(QPen(QColor(0, 130, 90), 2.5));
        p.setBrush(Qt::NoBrush);
        // The radii are 7, 14 and 21% of the shorter side. The centre lies 22% of the width from
        // the right edge, so on a landscape card the widest arc stays inside.
        const qreal step = std::min(card.width(), card.height()) * 0.07;
        for (int i = 1; i <= 3; ++i) {
            const QRectF arc(centre.x() - i * step, centre.y() - i * step, 2 * i * step, 2 * i * step);
            // QPainter counts angles in sixteenths of a degree: from -45 over 90 degrees, so the
            // arcs open to the right.
            p.drawArc(arc, -45 * 16, 90 * 16);
        }
    }
    if (blank) {
        // A design started from nothing: a plus on the plain card.
        const qreal arm = std::min(card.width(), card.height()) * 0.18;
        p.setPen(QPen(kEdge, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(card.center().x() - arm, card.center().y()), QPointF(card.center().x() + arm, card.center().y()));
        p.drawLine(QPointF(card.center().x(), card.center().y() - arm), QPointF(card.center().x(), card.center().y() + arm));
        // Leaves before the photo frame and text lines, which would otherwise be drawn under the
        // same conditions.
        return;
    }
    if (!magnetic && !contact && !contactless) {
        // A photo frame and two text lines: a plain card.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 206, 214));
        const qreal unit = std::min(card.width(), card.height());
        p.drawRect(QRectF(card.left() + unit * 0.12, card.top() + unit * 0.18, unit * 0.3, unit * 0.38));
        // The lines end 0.15 and 0.25 units before the right edge. On a portrait card, where the
        // width is one unit, they are still 0.35 and 0.25 units long.
        p.drawRect(QRectF(card.left() + unit * 0.5, card.top() + unit * 0.24, card.width() - unit * 0.65, unit * 0.06));
        p.drawRect(QRectF(card.left() + unit * 0.5, card.top() + unit * 0.38, card.width() - unit * 0.75, unit * 0.06));
    }
}

bool save(const QImage &image, const QString &folder, const char16_t *file)
{
    // mkpath also succeeds when the folder is already there.
    return QDir().mkpath(folder) && image.save(folder + u'/' + QString::fromUtf16(file), "BMP");
}

} // namespace

QImage cardPicture(QSize size, bool landscape, bool doubleSided, bool magnetic, bool contact, bool contactless,
                   bool selected, bool blank)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(selected ? QColor(229, 241, 251) : QColor(Qt::white));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        p.setPen(QPen(kSelected, 3));
        // Inset by half the pen's width of 3, so the whole frame falls inside the image.
        p.drawRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3));
    }
    const qreal ratio = 85.6 / 54.0;
    const QSizeF room(size.width() * 0.7, size.height() * 0.7);
    // Landscape fills the width and portrait the height; the checks below shrink the card if the
    // other side is then too long.
    QSizeF card = landscape ? QSizeF(room.width(), room.width() / ratio) : QSizeF(room.height() / ratio, room.height());
    if (card.width() > room.width())
        card.scale(room.width(), room.width() * 10, Qt::KeepAspectRatio);
    // The tenfold width leaves the height as the only limit. A 340 x 200 landscape tile has room
    // for 238 x 140; the card starts as 238 x 150 and becomes about 222 x 140.
    if (card.height() > room.height())
        card.scale(room.height() * 10, room.height(), Qt::KeepAspectRatio);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    QRectF front(centre.x() - card.width() / 2, centre.y() - card.height() / 2, card.width(), card.height());
    if (doubleSided) {
        // The front moves half the shift up and left and the back half down and right, so the pair
        // stays centred. The back is painted first because the front overlaps it, and it can carry
        // a stripe but no chip or waves.
        const qreal shift = std::min(card.width(), card.height()) * 0.12;
        front.translate(-shift / 2, -shift / 2);
        drawCard(p, front.translated(shift, shift), magnetic, false, false);
    }
    drawCard(p, front, magnetic, contact, contactless, blank);
    return image;
}

QImage emptyCardPicture(QSize size, bool landscape, bool selected)
{
    return cardPicture(size, landscape, false, false, false, false, selected, true);
}

bool writeAll(const QString &programFolder)
{
    const QString root = programFolder + QStringLiteral("/TemplateImages");
    // save stands on the right of &=, so every picture is attempted even after one has failed.
    bool ok = true;
    // Small enough that every tile stays inside its quarter of the page.
    const QSize typeSize(130, 96);
    // Card types are numbered from 1, not 0.
    for (int type = 1; type <= TemplateWizard::kCardTypes; ++type) {
        const TemplateWizard::TypeTile &tile = TemplateWizard::typeTile(type);
        const bool landscape = TemplateWizard::orientationOf(type) == 2;
        const bool dual = TemplateWizard::isDoubleSided(type);
        for (bool on : {false, true})
            ok &= save(cardPicture(typeSize, landscape, dual, false, false, false, on), root + QStringLiteral("/Type"),
                       on ? tile.onPicture : tile.offPicture);
    }
    // Encoding tiles are always drawn as single-sided landscape cards.
    for (const TemplateWizard::EncodingTile &tile : TemplateWizard::encodingTiles()) {
        for (bool on : {false, true})
            ok &= save(cardPicture(QSize(230, 130), true, false, tile.flags.magnetic, tile.flags.contact,
                                   tile.flags.contactless, on),
                       root + QStringLiteral("/Encoding"), on ? tile.onPicture : tile.offPicture);
    }
    // The catalogue's emptyTemplate looks for the two empty_land files by these names in the
    // Design folder.
    const struct
    {
        const char16_t *file;
        bool landscape;
        bool on;
    } empties[] = {{u"empty_land_on.bmp", true, true},
                   {u"empty_land_off.bmp", true, false},
                   {u"empty_port_on.bmp", false, true},
                   {u"empty_port_off.bmp", false, false}};
    for (const auto &face : empties) {
        // The same sizes as the sample templates' faces, so the tiles match on the design page.
        const QSize size = face.landscape ? QSize(340, 200) : QSize(220, 330);
        ok &= save(emptyCardPicture(size, face.landscape, face.on), root + QStringLiteral("/Design"), face.file);
    }
    return ok;
}

} // namespace TemplateImages
