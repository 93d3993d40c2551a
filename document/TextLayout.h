#pragma once

// Where a text frame's lines go: splitting at line breaks, word wrap, the font height
// of fit mode, the printer-aspect width, and the place of every line and character for
// each alignment and quarter-turn rotation. Pure arithmetic over a TextMeasurer, so the
// rules are tested with fixed metrics and drawing only paints what this decides.

#include "TextFont.h"

#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TextMeasurer;

namespace TextOption {
constexpr std::uint32_t FitToFrame = 4;
constexpr std::uint32_t WordWrap = 5;
constexpr std::uint32_t modeOf(std::uint32_t options) { return options & 0xF; }
} // namespace TextOption

struct TextLayoutInput {
    QString text;
    RECT inner;                  // the frame less its margins
    int rotation = 0;            // 90, 180 and 270 turn the lines; other values draw as 0
    std::uint8_t alignment = 0x11;
    std::uint32_t textOptions = 0;
    TextFont font;               // the element's own font
    int printerXResolution = 0;  // 0 while unknown
    int printerYResolution = 0;
    bool doubleWidth = false;
    bool doubleHeight = false;

    friend bool operator==(const TextLayoutInput &, const TextLayoutInput &) = default;
};

struct TextLayoutLine {
    QString text;
    int width = 0;              // natural width
    std::vector<int> advances;  // per character; spread out when justified
    POINT anchor;               // top left of the line before it is turned
    bool justified = false;
};

struct TextLayoutResult {
    TextFont font;              // the font the lines are drawn with
    int lineHeight = 0;
    std::vector<TextLayoutLine> lines; // empty lines keep their place and draw nothing
    RECT textRect;              // the drawn block, clipped to the inner rectangle
};

class TextLayout
{
public:
    // Backslash-n as typed, CR LF and a lone CR break lines like LF; an empty text is
    // one empty line.
    static QStringList splitLines(const QString &text);
    // Breaks a paragraph at white space so each line fits maxExtent; a word longer
    // than a line is cut where it stops fitting.
    static QStringList wrapParagraph(const QString &paragraph, int maxExtent, const TextMeasurer &measurer,
                                     const TextFont &font);
    // The largest height from 8 units up at which the widest line fits the width and
    // all lines fit the height; never below 8.
    static int fitHeight(const QStringList &lines, int width, int height, const TextMeasurer &measurer,
                         TextFont font);
    // Spreads the spare length over the gaps between characters; the last character
    // keeps its own advance.
    static std::vector<int> justify(std::vector<int> advances, int spare);

    static TextLayoutResult layout(const TextLayoutInput &input, const TextMeasurer &measurer);
};
