#pragma once

// A text frame: lines of text in one font inside the element's rectangle, with inner
// margins, alignment, quarter-turn rotation, mirroring by the flips, a colour that
// follows the print panel, and an optional field whose value replaces the text.

#include "CGBase.h"
#include "ModelCodes.h"
#include "TextFont.h"

#include <QString>

class TextMeasurer;

namespace TextStyle {
constexpr std::uint8_t Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8;
}

struct _tagGTxtProp {
    static constexpr int FaceNameUnits = 32; // with the terminator

    std::uint16_t marginLeft = 4;
    std::uint16_t marginTop = 4;
    std::uint16_t marginRight = 4;
    std::uint16_t marginBottom = 4;
    // Low four bits horizontal (1 centre, 2 right, 3 justify, others left); high four
    // bits vertical (1 centre, 2 bottom, others top).
    std::uint8_t alignment = 0x11;
    std::uint32_t textOptions = 0; // low four bits: 4 fit the font, 5 wrap words
    std::int32_t fontSize = 12;    // in 1/FontSizeUnit inch
    std::uint8_t styleBits = 0;
    COLORREF textColor = 0;
    QString faceName = QStringLiteral("Arial"); // at most 31 units
    std::int32_t fieldId = -1;
    QString text; // its length is the stored text length
};

class CGTxt : public CGBase, public _tagGTxtProp
{
public:
    // Base part, the text part up to the length, then the text with its terminator.
    static constexpr int RecordFixedSize = RecordBaseSize + 96;

    CGTxt() { kindTag = KindTag::Text; }

    int HitTest(int px, int py) const override;
    int SaveToRecord(std::uint8_t *buffer, int capacity) const override;
    void Draw(QPainter &painter, const DesignState &state) const override;
    void UpdateFromField(const DesignState &state) override;
    void Serialize(Archive &ar, DesignState &state) override;
    void CopyProps(const CGTxt &source);

    void setFaceName(const QString &face);
    // The logical font height: -MulDiv(font size, 300, the document's font size unit).
    int logFontHeight(const DesignState &state) const;
    // The font as the element's logical font gives it; antialiased only on the colour
    // panel when not printing.
    TextFont GetLogFont(const DesignState &state, bool printing) const;
    // The text's measured extent with 8 units of border on each side.
    SIZE CalcTextSize(const TextMeasurer &measurer, const DesignState &state, const QString &text) const;
    // The colour to draw the text with on the element's panel.
    COLORREF textOutputColor(const DesignState &state) const;
    static COLORREF TextPanelColor(COLORREF color, int panel, int panelFlag);
    RECT innerRect() const;

    // Set by each drawing: where the lines went (HitTest answers Content inside it).
    mutable RECT textRect;
    // One-shot: the next drawing doubles the font's width or height, then clears it.
    mutable std::int32_t doubleWidth = 0;
    mutable std::int32_t doubleHeight = 0;
};
