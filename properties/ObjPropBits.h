#pragma once

// The property mask bits each step of the dialog compares or reports, grouped per
// page. Word 0 holds the PropW1 bits, word 1 PropW2, word 2 PropW3.

#include "document/ModelCodes.h"

namespace ObjPropBits {

constexpr int W1 = 0, W2 = 1, W3 = 2;

constexpr std::uint32_t LineStyle = PropW1::LineStyle;
constexpr std::uint32_t FillLine = PropW1::LineStyle | PropW1::LineWidth | PropW1::LineColor | PropW1::Fill
                                   | PropW1::FillColor | PropW1::FillTransparency;
constexpr std::uint32_t Laser = PropW1::LaserPower | PropW1::LaserSpeed | PropW1::LaserAngle;
constexpr std::uint32_t SizeBoxes = PropW1::X | PropW1::Y | PropW1::Width | PropW1::Height | PropW1::Rotation;
constexpr std::uint32_t SizeCompared = PropW1::Side | PropW1::Panel | PropW1::Fixed | SizeBoxes;
// Cleared by the size page's gather; the fixed bit is the dialog's own.
constexpr std::uint32_t SizeCleared = PropW1::Side | PropW1::Panel | SizeBoxes;
constexpr std::uint32_t BackgroundImageSize = PropW1::X | PropW1::Y | PropW1::Width | PropW1::Height;
constexpr std::uint32_t BackgroundImageLine = PropW1::LineStyle | PropW1::LineWidth | PropW1::LineColor;

// Content bits: text data in word 1, barcode data and zip code in word 2.
constexpr std::uint32_t TextContent = PropW2::TextLength | PropW2::TextData;
constexpr std::uint32_t BarcodeData = PropW3::DataLength | PropW3::Data;
constexpr std::uint32_t BarcodeContent = BarcodeData | PropW3::PostalCode;

// The image page's bits (the rotation is the size page's too).
constexpr std::uint32_t ImageW1 = PropW1::FlipX | PropW1::FlipY | PropW1::CornerRadius;
constexpr std::uint32_t ImageW2 = PropW2::PixelWidth | PropW2::PixelHeight | PropW2::ScaleX | PropW2::ScaleY
                                  | PropW2::Contrast | PropW2::Brightness | PropW2::Grey | PropW2::FindPortrait
                                  | PropW2::AutoEffect | PropW2::ReservedA | PropW2::ReservedB | PropW2::Opacity
                                  | PropW2::ImageHAlign | PropW2::ImageVAlign | PropW2::ZoomMethod
                                  | PropW2::OffsetX | PropW2::OffsetY;
// The text page's bits: font bits it clears, inner spaces and alignments it reports.
constexpr std::uint32_t TextW1 = PropW1::FontSize | PropW1::Bold | PropW1::Italic | PropW1::Underline
                                 | PropW1::StrikeOut | PropW1::TextColor | PropW1::FaceName
                                 | PropW1::MarginLeft | PropW1::MarginTop | PropW1::MarginRight
                                 | PropW1::MarginBottom | PropW1::TextHAlign;
constexpr std::uint32_t TextW2 = PropW2::TextVAlign | PropW2::TextOptions;
// The barcode page's bits; the lowest is "same barcode group", which has no copy row.
constexpr std::uint32_t BarcodeGroupEqual = PropW2::BarcodeType >> 1;
constexpr std::uint32_t BarcodeW2 = BarcodeGroupEqual | PropW2::BarcodeType | PropW2::BarcodeSize
                                    | PropW2::BarColor | PropW2::ShowText | PropW2::FitToFrame
                                    | PropW2::ListOption1;
constexpr std::uint32_t BarcodeW3 = PropW3::ListOption2 | PropW3::Option1 | PropW3::Option2;

inline void clear(ObjPropMask &mask, int word, std::uint32_t bits)
{
    mask.words[std::size_t(word)] &= ~bits;
}
inline void set(ObjPropMask &mask, int word, std::uint32_t bits, bool on = true)
{
    if (on)
        mask.words[std::size_t(word)] |= bits;
    else
        clear(mask, word, bits);
}

} // namespace ObjPropBits
