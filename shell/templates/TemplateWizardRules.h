#pragma once

// The template wizard's rules without a window: card types and their tiles, the
// encoding kinds with their tiles and flags, the finish page's summary texts and the
// printer chosen in advance.

#include "platform/win/WinTypes.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace TemplateWizard {

// Card types: 1 landscape single-sided, 2 portrait single-sided, 3 landscape
// double-sided, 4 portrait double-sided.
constexpr int kCardTypes = 4;
// 2 landscape, 1 portrait.
int orientationOf(int cardType);
bool isDoubleSided(int cardType);

// The card type a click chooses on the type page (window rectangle and point in the
// same coordinates; right and bottom edges excluded); 0 in the 4-pixel gaps between
// the quarters and on the outer right and bottom strips.
int cardTypeAt(const RECT &page, POINT click);

struct TypeTile
{
    int cardType;
    const char16_t *onPicture;
    const char16_t *offPicture;
};
const TypeTile &typeTile(int cardType);
// Where a type tile's picture stands on a page of the given client size.
QPoint typeTileOrigin(int cardType, QSize client);

struct EncodingFlags
{
    bool contactless = false;
    bool contact = false;
    bool magnetic = false;
};

struct EncodingTile
{
    int kind;
    const char16_t *caption;
    EncodingFlags flags;
    const char16_t *offPicture;
    const char16_t *onPicture;
};
// The eight encoding tiles in tile order; the first is "Blank".
const QList<EncodingTile> &encodingTiles();
// The flags of an encoding kind 1-8; none for any other value.
EncodingFlags encodingFlags(int kind);

// The finish page's summary as text ids: encoding parts (joined by " + "), sides and
// orientation.
QStringList encodingSummaryIds(int kind);
QString sidesTextId(int cardType);
QString orientationTextId(int cardType);

// The printer chosen in advance among the listed printers (the fixed laser entry not
// among them): the last whose listed attribute word is exactly "default"; else the first
// whose attribute word read again by name has no queued-printing bit; else 0. A word
// that cannot be read again chooses nothing.
int preselectedPrinter(const QList<uint32_t> &listedAttributes,
                       const QList<std::optional<uint32_t>> &rereadAttributes);

} // namespace TemplateWizard
