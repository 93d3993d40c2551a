#pragma once

// How a card preview control shows a page the printer library rendered: the card area
// (the control less 4 pixels right and below) white, the page stretched into it - a
// landscape page across the whole width (the usual 1012-pixel page centred at its own
// height), a portrait page at full height, centred and framed by a dotted line.

#include <QImage>
#include <QRect>
#include <QSize>

namespace PreviewFit {

// The frame colour of a portrait page (0x00BBGGRR 0xE8C0C0).
constexpr QRgb FrameColour = 0xFFC0C0E8;

struct Placement
{
    QRect target;        // where the page goes in the card area
    bool framed = false; // portrait or square: outlined
    bool operator==(const Placement &) const = default;
};

// The card area of a control; empty when the control is 4 pixels or smaller.
QRect cardArea(QSize control);
// Where a page of that size goes in a card area.
Placement place(const QRect &area, QSize page);
// True when the page's pixel data (bottom-up rows) begins with four zero bytes: such a
// page is shown white.
bool startsWithFourZeroBytes(const QImage &page);
// The picture the control shows: the card area white and, when there is a page, the
// part of it of the card size (turned to the page's orientation) stretched into place.
// A null picture for an empty control.
QImage render(QSize control, const QImage &page, QSize cardPixels, QRgb background);

} // namespace PreviewFit
