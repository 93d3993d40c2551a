/*
 * Turns a request into a drawing by resolving the tag to a type, encoding the data and laying the
 * result into the frame. Linear types go through LinearEncoder and LinearLayout, where the size
 * may shrink before the text is added; the others go through ZintEncoder and MatrixLayout. Bad
 * input or a failed encoding ends early, leaving a drawing that carries only the frame and
 * colours. The size and font helpers share one font rule, so the band kept for text follows the
 * same family as the text.
 */
#include "document/barcode/BarcodeBuilder.h"

#include "document/barcode/LinearEncoder.h"
#include "document/barcode/LinearLayout.h"
#include "document/barcode/MatrixLayout.h"
#include "document/barcode/ZintEncoder.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

const QString &textFamily()
{
    static const QString family = QStringLiteral("Courier New");
    return family;
}

// Font heights on screen give the character cell; on a printer the character itself.
QFont fontOfHeight(double height, bool printer, QFont::Weight weight)
{
    // On screen the height means the whole line, so a 1000 pixel probe finds the ratio of line
    // height to em: if the probe measures 1250, a height of 25 gives 25 * 1000 / 1250 = 20 pixels.
    // The large probe keeps rounding small. The result is at least 1 because Qt rejects a pixel
    // size of 0.
    QFont font(textFamily());
    font.setWeight(weight);
    double em = height;
    if (!printer) {
        QFont probe = font;
        probe.setPixelSize(1000);
        em = height * 1000.0 / QFontMetricsF(probe).height();
    }
    font.setPixelSize(std::max(1, int(std::lround(em))));
    return font;
}

// Both ratios of a Code 39 kind encode alike; the ratio matters only in the layout, through
// code39RatioOf. Excess EAN data is cut off here, to 8 characters for EAN-8 and 12 for EAN-13,
// instead of being passed on.
Result<LinearCode> encodeLinear(BarcodeType type, const QString &data, std::uint32_t flags)
{
    switch (type) {
    case BarcodeType::Code39Ratio2:
    case BarcodeType::Code39Ratio3: return LinearEncoder::code39(data);
    case BarcodeType::Code39ExtRatio2:
    case BarcodeType::Code39ExtRatio3: return LinearEncoder::code39Extended(data);
    case BarcodeType::Ean8: return LinearEncoder::ean8(data.left(8));
    case BarcodeType::Ean13: return LinearEncoder::ean13(data.left(12));
    case BarcodeType::Itf: return LinearEncoder::itf(data);
    case BarcodeType::Ean128: return LinearEncoder::ean128(data);
    case BarcodeType::Code128A: return LinearEncoder::code128(data, 'A');
    case BarcodeType::Code128B: return LinearEncoder::code128(data, 'B');
    case BarcodeType::Code128C: return LinearEncoder::code128(data, 'C');
    case BarcodeType::Codabar:
        return LinearEncoder::codabar(data, BarcodeFlag::listOption1(flags), BarcodeFlag::listOption2(flags));
    default: return Result<LinearCode>::failure(QStringLiteral("Not a linear barcode type"));
    }
}

// Types other than Code 39 also get 2, since the layout call takes a ratio for every linear type.
int code39RatioOf(BarcodeType type)
{
    return type == BarcodeType::Code39Ratio3 || type == BarcodeType::Code39ExtRatio3 ? 3 : 2;
}

// Only quarter turns are kept; 45, -90 or 360 all become 0, so later switches need no further
// check.
int normalRotation(int rotation)
{
    return rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
}

// Needs the character positions that the layout put into the drawing, so it runs after
// LinearLayout::place. Text and positions are paired by index and the shorter one ends the loop.
void addText(const BarcodeRequest &request, int rotation, const QString &text, BarcodeDrawing &drawing)
{
    drawing.textFont = BarcodeBuilder::textFont(request.size, request.printer);
    const RECT &frame = drawing.frame;
    for (int i = 0; i < text.size() && i < drawing.charPositions.size(); ++i) {
        const auto [start, width] = drawing.charPositions[i];
        // Integer division rounds down: start 10 and width 7 give centre 13. For 90 and 270
        // degrees the symbol runs down the frame, so the centre becomes the y coordinate.
        const int centre = start + width / 2;
        QPointF at;
        switch (rotation) {
        case 90: at = QPointF(frame.left, centre); break;
        case 180: at = QPointF(centre, frame.top); break;
        case 270: at = QPointF(frame.right, centre); break;
        default: at = QPointF(centre, frame.bottom); break;
        }
        drawing.glyphs.append({text[i], at, rotation});
    }
}

void buildLinear(const BarcodeRequest &request, BarcodeType type, int rotation, BarcodeDrawing &drawing)
{
    const Result<LinearCode> code = encodeLinear(type, request.data, request.flags);
    if (!code)
        return;
    const bool fit = request.flags & BarcodeFlag::FitToFrame;
    const bool showText = request.flags & BarcodeFlag::ShowText;
    // The group comes from the type table's ids, where Codabar has 1000 and so falls in group 1.
    // It therefore keeps the requested size as its starting point and gets no text characters
    // below.
    const int group = GetBarcodeGroupByTag(request.tag);
    const bool horizontal = rotation == 0 || rotation == 180;
    const int frameLength = horizontal ? request.frame.width() : request.frame.height();
    int size = request.size;
    if (fit && group == 0)
        size = LinearLayout::fitSize(*code, frameLength, showText);
    LinearGeometry geometry = LinearLayout::layout(*code, size, fit, code39RatioOf(type));
    // A symbol never reaches past its frame: a smaller size where one fits, else the
    // smallest symbol pressed into the frame.
    while (geometry.length > frameLength && size > 1)
        geometry = LinearLayout::layout(*code, --size, fit, code39RatioOf(type));
    // Reached when even size 1 is too long, or the size was already below 2: a length of 120 in a
    // frame of 90 is scaled by 0.75.
    if (geometry.length > frameLength)
        LinearLayout::scale(geometry, double(frameLength) / geometry.length);
    // Measured from the final size, not the requested one, so the band shrinks with the symbol.
    const int band = showText ? BarcodeBuilder::textBandHeight(size, request.printer) : 0;
    // A frame the text band fills leaves no room for bars: text alone would read as a
    // symbol that no scanner can find, so nothing is drawn.
    if (band > 0 && (horizontal ? request.frame.height() : request.frame.width()) <= band)
        return;
    LinearLayout::place(geometry, request.frame, rotation, band, drawing);
    if (showText && group == 0) {
        // The copy carries the reduced size, so the text font matches the band measured above.
        BarcodeRequest sized = request;
        sized.size = size;
        addText(sized, rotation, code->text, drawing);
    }
}

} // namespace

namespace BarcodeBuilder {

// The weights add up to 128, so the shift by 7 keeps the range 0 to 255. Only pure white reaches
// 255; pure red gives 10710 >> 7 = 83.
int greyOf(COLORREF colour)
{
    return (GetRValue(colour) * 42 + GetGValue(colour) * 64 + GetBValue(colour) * 22) >> 7;
}

int textBandHeight(int size, bool printer)
{
    // Size 12 gives 2400 / 111.71, cut to 21. On screen that is the band itself; on a printer it
    // is the em size of a font whose line height becomes the band.
    const int height = int(2 * size * 100 / 111.71);
    if (!printer)
        return std::max(1, height);
    return int(std::lround(QFontMetricsF(fontOfHeight(height, true, QFont::Normal)).height()));
}

QFont textFont(int size, bool printer)
{
    return fontOfHeight(std::max(1, 2 * size), printer, QFont::Bold);
}

BarcodeDrawing build(const BarcodeRequest &request)
{
    BarcodeDrawing drawing;
    drawing.frame = request.frame;
    drawing.barColour = request.barColour;
    // Without a fill the background is white, except under pure white bars, where black keeps the
    // two apart.
    drawing.backgroundColour = request.fillSet ? request.fillColour
                               : greyOf(request.barColour) == 255 ? RGB(0, 0, 0)
                                                                  : RGB(255, 255, 255);
    const BarcodeType type = BarcodeTypeTable::typeOfTag(request.tag);
    if (type == BarcodeType::None || request.data.isEmpty() || request.frame.width() <= 0
        || request.frame.height() <= 0)
        return drawing;
    const int rotation = normalRotation(request.rotation);

    if (BarcodeTypeTable::isLinear(type)) {
        buildLinear(request, type, rotation, drawing);
        return drawing;
    }
    const Result<ModuleMatrix> matrix =
        ZintEncoder::encode(type, request.data, request.option1, request.option2, request.postalCode);
    if (!matrix)
        return drawing;
    MatrixLayout::FrameRequest frameRequest;
    frameRequest.frame = request.frame;
    frameRequest.size = request.size;
    frameRequest.rotation = rotation;
    frameRequest.fit = request.flags & BarcodeFlag::FitToFrame;
    frameRequest.dpi = request.dpi;
    MatrixLayout::drawIntoFrame(type, *matrix, frameRequest, drawing);
    return drawing;
}

int fillingSize(const BarcodeRequest &request)
{
    const BarcodeType type = BarcodeTypeTable::typeOfTag(request.tag);
    if (type == BarcodeType::None || BarcodeTypeTable::isLinear(type) || request.data.isEmpty())
        return request.size;
    const Result<ModuleMatrix> matrix =
        ZintEncoder::encode(type, request.data, request.option1, request.option2, request.postalCode);
    if (!matrix)
        return request.size;
    const int rotation = normalRotation(request.rotation);
    // Measured at module size 1, so the side for any module size is a plain multiple of it.
    const QSize one = MatrixLayout::measure(type, *matrix, 1, rotation);
    if (one.isEmpty())
        return request.size;
    // The size whose module size is the largest that fits: k times the smaller side at
    // module size 1, in points.
    const int k = MatrixLayout::largestFitting(type, *matrix, rotation, request.frame);
    const int dpi = request.dpi < 1 ? 300 : request.dpi;
    // With k = 5, a smaller side of 22 and 300 dpi, this is 110 * 72 / 300 = 26.4, rounded to 26
    // points.
    return std::max(1, int(std::lround(k * std::min(one.width(), one.height()) * 72.0 / dpi)));
}

} // namespace BarcodeBuilder
