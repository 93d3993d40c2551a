/*
 * Stores, measures and hit-tests a text frame, and works out the font and colour it is drawn with.
 * GetLogFont supplies the font that CalcTextSize measures with, and TextPanelColor does the colour
 * choice for textOutputColor. The flat record and the archive hold the same text properties in the
 * same order, but differ in how the text ends. A bound field replaces the text when
 * UpdateFromField runs.
 */
#include "CGTxt.h"

#include "CGFld.h"
#include "DesignState.h"
#include "FieldList.h"
#include "RecordBytes.h"
#include "TextLayout.h"
#include "TextMeasurer.h"
#include "TextPainter.h"

#include "platform/archive/Archive.h"

#include <algorithm>

using namespace RecordBytes;

int CGTxt::HitTest(int px, int py) const
{
    // The bounds are inclusive, so an empty rectangle would still match its own corner; isEmpty
    // prevents that before anything has been drawn.
    if (px >= textRect.left && px <= textRect.right && py >= textRect.top && py <= textRect.bottom
        && !textRect.isEmpty())
        return HitResult::Content;
    return CGBase::HitTest(px, py);
}

int CGTxt::SaveToRecord(std::uint8_t *buffer, int capacity) const
{
    // Computed in 64 bits so that a huge text cannot wrap before the limit test. Each unit takes
    // two bytes, and the terminator is already in the fixed part: 94 + 2 = 96.
    const qint64 size = qint64(RecordFixedSize) + 2 * qint64(text.size());
    if (size > INT32_MAX)
        return 0;
    if (!buffer)
        return int(size);
    if (capacity > 0 && capacity < size)
        return 0;
    writeRecordBase(buffer);
    // Follows the base part, so that the full length is the one left in the first four bytes.
    putI32(buffer, std::int32_t(size));
    std::uint8_t *b = buffer + RecordBaseSize;
    putU16(b + 0, marginLeft);
    putU16(b + 2, marginTop);
    putU16(b + 4, marginRight);
    putU16(b + 6, marginBottom);
    putU8(b + 8, alignment);
    // The fields are packed without padding, so this one starts at the odd offset 9. The face name
    // fills 22 to 85, 32 units of two bytes.
    putI32(b + 9, std::int32_t(textOptions));
    putI32(b + 13, fontSize);
    putU8(b + 17, styleBits);
    putI32(b + 18, std::int32_t(textColor));
    putFixedUtf16(b + 22, faceName, FaceNameUnits);
    putI32(b + 86, fieldId);
    putI32(b + 90, std::int32_t(text.size()));
    putUtf16z(b + 94, text);
    return int(size);
}

void CGTxt::Draw(QPainter &painter, const DesignState &state) const
{
    TextPainter::draw(painter, *this, state);
}

void CGTxt::UpdateFromField(const DesignState &state)
{
    if (fieldId < 0)
        return;
    // An id with no matching field leaves the current text as it is.
    if (const CGFld *field = FieldList::find(state, fieldId))
        text = field->value;
}

void CGTxt::Serialize(Archive &ar, DesignState &state)
{
    CGBase::Serialize(ar, state);
    if (ar.IsStoring()) {
        ArchiveWriter &w = ar.writer();
        w.writeU16(marginLeft);
        w.writeU16(marginTop);
        w.writeU16(marginRight);
        w.writeU16(marginBottom);
        w.writeU8(alignment);
        w.writeU32(textOptions);
        w.writeI32(fontSize);
        w.writeU8(styleBits);
        w.writeU32(textColor);
        writeFixedUtf16(w, faceName, FaceNameUnits);
        w.writeI32(fieldId);
        // The count comes before the text because the reader needs it to know how many units to
        // take. Reading below must keep exactly this order and these widths.
        w.writeI32(std::int32_t(text.size()));
        writeUtf16(w, text);
        return;
    }
    ArchiveReader &r = ar.reader();
    marginLeft = r.readU16();
    marginTop = r.readU16();
    marginRight = r.readU16();
    marginBottom = r.readU16();
    alignment = r.readU8();
    textOptions = r.readU32();
    fontSize = r.readI32();
    styleBits = r.readU8();
    textColor = r.readU32();
    faceName = readFixedUtf16(r, FaceNameUnits);
    fieldId = r.readI32();
    const std::int32_t n = r.readI32();
    text = readUtf16(r, n);
}

void CGTxt::CopyProps(const CGTxt &source)
{
    CopyBaseProps(source);
    // Assigns just the text properties, so the target keeps its own textRect and pending doubling
    // flags.
    static_cast<_tagGTxtProp &>(*this) = source;
}

void CGTxt::setFaceName(const QString &face)
{
    faceName = cutToField(face, FaceNameUnits);
}

int CGTxt::logFontHeight(const DesignState &state) const
{
    // Converts the size to 300 units per inch: size 12 with a unit of 72 gives -50.
    return -MulDiv(fontSize, 300, state.FontSizeUnit);
}

TextFont CGTxt::GetLogFont(const DesignState &state, bool printing) const
{
    TextFont font;
    font.face = faceName;
    // Negated back, so TextFont gets the positive height.
    font.height = -logFontHeight(state);
    font.bold = styleBits & TextStyle::Bold;
    font.italic = styleBits & TextStyle::Italic;
    font.underline = styleBits & TextStyle::Underline;
    font.strikeOut = styleBits & TextStyle::StrikeOut;
    font.antialias = panel == Panel::Colour && !printing;
    return font;
}

SIZE CGTxt::CalcTextSize(const TextMeasurer &measurer, const DesignState &state, const QString &s) const
{
    const TextFont font = GetLogFont(state, false);
    // An empty string still gives one line, and a trailing line break adds an empty one; both
    // count towards the height.
    const QStringList lines = s.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines) {
        QString l = line;
        // Lines ending in CR LF keep the CR after the split, and it must not add to the width.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        width = std::max(width, measurer.width(font, l));
    }
    const int height = int(lines.size()) * measurer.lineHeight(font);
    return SIZE{width + 16, height + 16};
}

COLORREF CGTxt::TextPanelColor(COLORREF color, int panel, int panelFlag)
{
    if (panel != Panel::Overlay)
        return PanelOutputColor(color, panel, panelFlag);
    // On the overlay panel grey 128 already counts as dark.
    const int sum = GetRValue(color) * 42 + GetGValue(color) * 64 + GetBValue(color) * 22;
    const bool dark = sum < 16512;
    // With the flag set, dark colours become black and light ones white; with it clear, the two
    // are exchanged.
    const bool black = dark == (panelFlag != 0);
    return black ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

COLORREF CGTxt::textOutputColor(const DesignState &state) const
{
    return TextPanelColor(textColor, panel, state.panelFlag(panel));
}

RECT CGTxt::innerRect() const
{
    return RECT{x + marginLeft, y + marginTop, x + width - marginRight, y + height - marginBottom};
}
