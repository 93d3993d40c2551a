/*
 * Turns a click, a card type number or an encoding kind into tiles, positions and text ids, using
 * two constant tables and plain arithmetic and keeping no state between calls. The card type from
 * a click selects the tile picture, the orientation and the summary texts. Encoding kinds are
 * looked up in the tile table, so the finish page's summary and the project creation read the same
 * flags.
 */
#include "TemplateWizardRules.h"

#include "simulators/spooler/SpoolerTypes.h"

namespace TemplateWizard {

namespace {

// Indexed by card type minus 1, so the rows must stay in card type order.
const TypeTile kTypeTiles[kCardTypes] = {
    {1, u"img_land_single_on.bmp", u"img_land_single_off.bmp"},
    {2, u"img_port_single_on.bmp", u"img_port_single_off.bmp"},
    {3, u"img_land_dual_on.bmp", u"img_land_dual_off.bmp"},
    {4, u"img_port_dual_on.bmp", u"img_port_dual_off.bmp"},
};

bool validCardType(int cardType)
{
    return cardType >= 1 && cardType <= kCardTypes;
}

bool within(LONG value, LONG from, LONG to)
{
    return value >= from && value < to;
}

} // namespace

int orientationOf(int cardType)
{
    return cardType == 2 || cardType == 4 ? 1 : 2;
}

bool isDoubleSided(int cardType)
{
    return cardType == 3 || cardType == 4;
}

// The ranges are half-open: on a page from 0 to 400, midX is 200, the left half takes x 0 to 197
// and the right half 202 to 397.
int cardTypeAt(const RECT &page, POINT click)
{
    const LONG midX = page.left + (page.right - page.left) / 2;
    const LONG midY = page.top + (page.bottom - page.top) / 2;
    const bool left = within(click.x, page.left, midX - 2);
    const bool right = within(click.x, midX + 2, page.right - 2);
    const bool top = within(click.y, page.top, midY - 2);
    const bool bottom = within(click.y, midY + 2, page.bottom - 2);
    if (top)
        return left ? 1 : right ? 2 : 0;
    if (bottom)
        return left ? 3 : right ? 4 : 0;
    return 0;
}

// An unknown card type gets the first tile, so the reference is valid for any number.
const TypeTile &typeTile(int cardType)
{
    return kTypeTiles[validCardType(cardType) ? cardType - 1 : 0];
}

// For an 800 by 600 client, type 2 stands at x 400 + 200 + 50 = 650 and y 300 - 150 - 60 = 90.
QPoint typeTileOrigin(int cardType, QSize client)
{
    const int w = client.width();
    const int h = client.height();
    switch (cardType) {
    case 2: return {w / 2 + w / 4 + 50, h / 2 - h / 4 - 60};
    case 3: return {w / 2 - w / 4 - 10, h / 2 + h / 4 - 30};
    case 4: return {w / 2 + w / 4 + 40, h / 2 + h / 4 - 70};
    default: return {w / 2 - w / 4, h / 2 - h / 4};
    }
}

// The kinds are not in numeric order, so a tile must be found by its kind and not by its position.
const QList<EncodingTile> &encodingTiles()
{
    // flags: contactless, contact, magnetic
    static const QList<EncodingTile> tiles = {
        {1, u"Blank", {false, false, false}, u"img_none_off.bmp", u"img_none_on.bmp"},
        {5, u"Magnetic", {false, false, true}, u"img_MS_off.bmp", u"img_MS_on.bmp"},
        {2, u"Contact", {false, true, false}, u"img_IC_off.bmp", u"img_IC_on.bmp"},
        {4, u"Contactless", {true, false, false}, u"img_RF_off.bmp", u"img_RF_on.bmp"},
        {6, u"Magnetic_Contact", {false, true, true}, u"img_MS_IC_off.bmp", u"img_MS_IC_on.bmp"},
        {8, u"Magnetic_Contactless", {true, false, true}, u"img_MS_RF_off.bmp", u"img_MS_RF_on.bmp"},
        {3, u"Contact_Contactless", {true, true, false}, u"img_IC_RF_off.bmp", u"img_IC_RF_on.bmp"},
        {7, u"Magnetic_Contact_Contactless", {true, true, true}, u"img_MS_IC_RF_off.bmp", u"img_MS_IC_RF_on.bmp"},
    };
    return tiles;
}

EncodingFlags encodingFlags(int kind)
{
    for (const EncodingTile &tile : encodingTiles()) {
        if (tile.kind == kind)
            return tile.flags;
    }
    return {};
}

QStringList encodingSummaryIds(int kind)
{
    const EncodingFlags flags = encodingFlags(kind);
    QStringList ids;
    if (flags.magnetic)
        ids << QStringLiteral("W0029");
    if (flags.contact)
        ids << QStringLiteral("W0030");
    if (flags.contactless)
        ids << QStringLiteral("W0031");
    // An unknown kind has no flags either, but its list stays empty; only kind 1 gets the blank
    // text.
    if (ids.isEmpty() && kind == 1)
        ids << QStringLiteral("W0028");
    return ids;
}

QString sidesTextId(int cardType)
{
    return isDoubleSided(cardType) ? QStringLiteral("W0027") : QStringLiteral("W0026");
}

QString orientationTextId(int cardType)
{
    return orientationOf(cardType) == 1 ? QStringLiteral("W0025") : QStringLiteral("W0024");
}

int preselectedPrinter(const QList<uint32_t> &listedAttributes,
                       const QList<std::optional<uint32_t>> &rereadAttributes)
{
    // Searching from the end makes the last match win. The whole word is compared, so a default
    // printer with further bits set does not match.
    for (qsizetype i = listedAttributes.size() - 1; i >= 0; --i) {
        if (listedAttributes[i] == PrinterAttribute::Default)
            return int(i);
    }
    // The index found here is returned as the printer's position, so both lists must have the same
    // order.
    for (qsizetype i = 0; i < rereadAttributes.size(); ++i) {
        if (rereadAttributes[i] && !(*rereadAttributes[i] & PrinterAttribute::EnableDevq))
            return int(i);
    }
    return 0;
}

} // namespace TemplateWizard
