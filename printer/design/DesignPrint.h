#pragma once

// Printing the design itself: which card sides print as which pages, the resolution
// mode the chosen printer's settings give, and each page's panels as the driver takes
// them (the media mask, then the black, colour, overlay and fluorescent panels the side
// offers), rendered at the printed size with the card renderer.

#include "document/CardRenderer.h"

#include <QList>
#include <QSize>

#include <array>
#include <functional>

class CardPrintJob;
class DesignState;
class DocDevMode;

namespace DesignPrint {

// Card sides in page order: page 1 by its use flag and side mode (0 front, 1 back, 2
// both), then page 2 likewise; a side the design does not use is left out. Page 2 is
// passed over for the ribbon pair that prints both pages in one pass.
QList<int> GetPrintSides(const DocDevMode &record, const std::array<int, 4> &sideInUse);
// 0, 1, 2 for quality 300 at 300, 600, 1200 vertical dots; 3 for another quality; an
// unknown vertical resolution at 300 keeps the current mode.
int PrintResolutionMode(int printQuality, int yResolution, int current);
// The card size times 1 (mode 0), 2 (modes 1 and 3) or 4 (mode 2).
QSize printedSize(int mode, const QSize &card);

struct Panel
{
    char letter;
    QImage image;
};
// The panels of one side at the printed size.
QList<Panel> sidePanels(const DesignState &state, int side, const CardRenderer::MediaMasks &masks, int mode);

// Prints pages from..to (1-based) of the side list: false, with the job aborted, when a
// page lies outside the list or the driver refuses a step.
bool printPages(const DesignState &state, const QList<int> &sides, int from, int to, int mode,
                const std::function<CardRenderer::MediaMasks(int side)> &masks, CardPrintJob &job);

} // namespace DesignPrint
