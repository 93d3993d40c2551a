/*
 * Keeps a card's barcode element: paints it, hit-tests it and stores it as a flat record or in an
 * archive. Painting gathers the properties into a request, adds the colours for the panel, and
 * takes the finished drawing from a per-thread memo. A screen painting then leaves the symbol's
 * rectangle behind, which HitTest reads. The text may come from a linked field and is cut to one
 * maximum length on the way in and again when stored.
 */
#include "CGBar.h"

#include "CGFld.h"
#include "DesignState.h"
#include "FieldList.h"
#include "RecordBytes.h"
#include "ResultMemo.h"
#include "ShapePainter.h"

#include "document/barcode/BarcodeBuilder.h"
#include "document/barcode/BarcodePainter.h"

#include "platform/archive/Archive.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>

using namespace RecordBytes;

namespace {
// Older files store an index into an older list of type names, and no postal code.
constexpr ArchiveVersion WithTypeTag = makeVersion(1, 0, 8);

// Panels that change the bar colour. With the panel's document flag set, a grey from
// whiteFrom up draws white and a darker one black; a cleared flag inverts that.
struct BarPanelRule {
    int panel;
    bool keepGrey;
    int whiteFrom;
};
// whiteFrom is not used where keepGrey is set. On the Overlay panel with its flag set, grey 128
// draws black and 129 white; with the flag cleared, the two swap.
constexpr std::array<BarPanelRule, 3> BarPanelRules{{
    {Panel::Black, true, 0},
    {Panel::Overlay, false, 129},
    {Panel::Fluorescent, false, 128},
}};

// What a file or record holds of the data: no more than its reader takes back.
QStringView storedData(const QString &data)
{
    return QStringView(data).left(_tagGBarProp::MaxDataLength);
}
} // namespace

int CGBar::HitTest(int px, int py) const
{
    // The symbol's edges count as inside. With no symbol rectangle the element is tested like any
    // other.
    if (!symbolRect.isEmpty() && px >= symbolRect.left && px <= symbolRect.right && py >= symbolRect.top
        && py <= symbolRect.bottom)
        return HitResult::Content;
    return CGBase::HitTest(px, py);
}

int CGBar::SaveToRecord(std::uint8_t *buffer, int capacity) const
{
    const QStringView stored = storedData(data);
    // Computed in 64 bits so that the check below sees a length too large for the record's 32-bit
    // length field, which gives 0.
    const qint64 recordSize = qint64(RecordFixedSize) + 2 * (qint64(stored.size()) + postalCode.size());
    if (recordSize > INT32_MAX)
        return 0;
    // Without a buffer the call only reports the size needed.
    if (!buffer)
        return int(recordSize);
    // A capacity of 0 or less skips this check, so such a caller must already have room for the
    // whole record.
    if (capacity > 0 && capacity < recordSize)
        return 0;
    writeRecordBase(buffer);
    putI32(buffer, std::int32_t(recordSize));
    std::uint8_t *b = buffer + RecordBaseSize;
    std::copy(typeTag.bytes.cbegin(), typeTag.bytes.cend(), b);
    putI32(b + 8, std::int32_t(size)); // the barcode size, not the record length
    putI32(b + 12, std::int32_t(flags));
    putU16(b + 16, std::uint16_t(option1));
    putU16(b + 18, std::uint16_t(option2));
    putI32(b + 20, std::int32_t(barColor));
    putI32(b + 24, fieldId);
    putI32(b + 28, std::int32_t(stored.size()));
    const int dataBytes = putUtf16z(b + 32, stored);
    // The postal code follows the data directly, so its offset moves with the data's length.
    putUtf16z(b + 32 + dataBytes, postalCode);
    return int(recordSize);
}

COLORREF CGBar::BarColorForPanel(COLORREF color, int panel, int panelFlag)
{
    const auto rule = std::find_if(BarPanelRules.cbegin(), BarPanelRules.cend(),
                                   [panel](const BarPanelRule &r) { return r.panel == panel; });
    // Panels without a rule keep the colour as set.
    if (rule == BarPanelRules.cend())
        return color;
    const int grey = BarcodeBuilder::greyOf(color);
    if (rule->keepGrey)
        return RGB(BYTE(grey), BYTE(grey), BYTE(grey));
    bool white = grey >= rule->whiteFrom;
    if (panelFlag == 0)
        white = !white;
    return white ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void CGBar::Draw(QPainter &painter, const DesignState &state) const
{
    // A drawing on screen leaves the symbol's rectangle and the text positions in the
    // element for hit tests.
    const_cast<CGBar *>(this)->drawBarcode(painter, state);
}

BarcodeRequest CGBar::symbolRequest() const
{
    BarcodeRequest request;
    request.tag = typeTag;
    request.data = data;
    request.size = size;
    request.flags = flags;
    request.option1 = option1;
    request.option2 = option2;
    request.postalCode = postalCode;
    request.frame = rect();
    request.rotation = rotation;
    return request;
}

void CGBar::setType(const BarcodeTag &tag)
{
    if (tag == typeTag)
        return;
    // The tag is stored first because symbolRequest copies it, and the new size is worked out from
    // that request. Setting the type already in place returns above and leaves the size alone.
    typeTag = tag;
    size = BarcodeBuilder::fillingSize(symbolRequest());
}

void CGBar::drawBarcode(QPainter &painter, const DesignState &state)
{
    painter.save();
    if (fill)
        painter.fillRect(QRectF(x, y, width, height), ShapePainter::toQColor(GetFillColor(state)));

    // The build step below sees nothing but this request, so whatever changes the drawing has to
    // be put into it before the lookup.
    BarcodeRequest request = symbolRequest();
    request.barColour = BarColorForPanel(barColor, panel, state.panelFlag(panel));
    request.fillSet = fill != 0;
    request.fillColour = GetFillColor(state);
    request.printer = painter.device() && painter.device()->devType() == QInternal::Printer;
    // Encoding a symbol costs more than drawing it; the same request builds the same.
    // The bars are merged into blocks once here, not on every paint.
    thread_local ResultMemo<BarcodeRequest, BarcodeDrawing> drawings;
    const BarcodeDrawing drawing = drawings.get(request, [](const BarcodeRequest &r) {
        BarcodeDrawing built = BarcodeBuilder::build(r);
        built.bars = BarcodePainter::mergedBars(built.bars);
        return built;
    });
    BarcodePainter::paint(painter, drawing);

    // Drawn after the symbol, so the outline lies over the bars and the fill.
    ShapePainter::drawRectangleOutline(painter, *this, state);
    painter.restore();

    // A printed card changes nothing in the design.
    if (request.printer)
        return;
    // A drawing without a symbol clears the rectangle, so HitTest does not answer for an earlier
    // symbol.
    symbolRect = drawing.hasSymbol ? drawing.symbolRect : RECT{};
    charPositions = drawing.charPositions;
}

void CGBar::UpdateFromField(const DesignState &state)
{
    // A negative id means no linked field. Then, and when the field is not found, the bar keeps
    // its present data.
    if (fieldId < 0)
        return;
    if (const CGFld *field = FieldList::find(state, fieldId))
        setData(field->value);
}

void CGBar::Serialize(Archive &ar, DesignState &state)
{
    // The base part comes first in both directions; the reads below must follow the order and
    // widths of the writes.
    CGBase::Serialize(ar, state);
    if (ar.IsStoring()) {
        ArchiveWriter &w = ar.writer();
        for (char c : typeTag.bytes)
            w.writeU8(std::uint8_t(c));
        w.writeI32(size);
        w.writeU32(flags);
        w.writeI16(option1);
        w.writeI16(option2);
        w.writeU32(barColor);
        w.writeI32(fieldId);
        const QStringView stored = storedData(data);
        // The count is that of the cut text, so it stays within the limit the reading side checks.
        w.writeI32(std::int32_t(stored.size()));
        writeUtf16(w, stored);
        writeFixedUtf16(w, postalCode, PostalCodeUnits);
        return;
    }
    ArchiveReader &r = ar.reader();
    const bool tagged = r.fileVersion() >= WithTypeTag;
    if (tagged) {
        for (char &c : typeTag.bytes)
            c = char(r.readU8());
    } else {
        // Here one 32-bit index stands in place of the tag's bytes, and everything from the size
        // to the data is read alike for both forms.
        typeTag = BarcodeTypeTable::tagFromOldIndex(r.readI32());
    }
    size = r.readI32();
    flags = r.readU32();
    option1 = r.readI16();
    option2 = r.readI16();
    barColor = r.readU32();
    fieldId = r.readI32();
    const std::int32_t n = r.readI32();
    // After a failed read n means nothing, so the reader's state is checked before the range.
    if (!r.ok())
        return;
    // Checked before the text is read, so a damaged count cannot ask for a huge or negative
    // length.
    if (n < 0 || n > MaxDataLength) {
        r.fail(QStringLiteral("A barcode's data length of %1 is out of range.").arg(n));
        return;
    }
    data = readUtf16(r, n);
    // For an older file the postal code stays as it was before loading.
    if (tagged)
        postalCode = readFixedUtf16(r, PostalCodeUnits);
}

void CGBar::CopyProps(const CGBar &source)
{
    CopyBaseProps(source);
    // Assigns only the barcode property part of the source; the base properties were copied by the
    // call above.
    static_cast<_tagGBarProp &>(*this) = source;
}

void CGBar::setData(const QString &text)
{
    // The same limit Serialize accepts when reading, so text set here is stored whole.
    data = text.left(MaxDataLength);
}

void CGBar::setPostalCode(const QString &code)
{
    postalCode = cutToField(code, PostalCodeUnits);
}
