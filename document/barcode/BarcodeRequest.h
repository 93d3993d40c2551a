#pragma once

// What the barcode element hands over to draw itself: its stored properties, its frame
// and rotation, and the colours it resolved for the panel being drawn.

#include "document/barcode/BarcodeTypeTable.h"
#include "platform/win/WinTypes.h"

#include <QString>

#include <cstdint>

namespace BarcodeFlag {
constexpr std::uint32_t ShowText = 0x1;   // "Show Digit"
constexpr std::uint32_t FitToFrame = 0x2; // "Fit to Frame Width"
constexpr std::uint32_t ListOption1 = 0x0F000000;
constexpr std::uint32_t ListOption2 = 0xF0000000;
// Codabar start and stop choice, kept in the flags' top nibbles.
constexpr int listOption1(std::uint32_t flags) { return int((flags >> 24) & 0xF); }
constexpr int listOption2(std::uint32_t flags) { return int((flags >> 28) & 0xF); }
} // namespace BarcodeFlag

struct BarcodeRequest
{
    BarcodeTag tag;
    QString data;
    int size = 12; // points
    std::uint32_t flags = 0;
    std::int16_t option1 = -1;
    std::int16_t option2 = 0;
    QString postalCode; // MaxiCode primary message
    RECT frame;         // card units
    int rotation = 0;   // 0, 90, 180 or 270
    COLORREF barColour = 0; // already the colour for the panel being drawn
    bool fillSet = false;   // the element fills its frame
    COLORREF fillColour = RGB(255, 255, 255);
    bool printer = false; // text heights follow the printer's rule
    int dpi = 300;        // card units per inch

    friend bool operator==(const BarcodeRequest &, const BarcodeRequest &) = default;
};
