// Data a type cannot carry draws nothing, and no data crashes the encoders.

#include "RenderHelpers.h"

#include "document/barcode/BarcodeBuilder.h"
#include "document/barcode/BarcodePainter.h"

#include <QPainter>

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The scan stops at the first pixel that is not opaque pure white, so a faint antialiased edge
// counts as drawn. An image without pixels passes as blank.
bool imageIsBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

} // namespace

TEST(InvalidData, DrawsNothing)
{
    const RECT frame{0, 0, 400, 200};
    struct Case
    {
        const char *name;
        BarcodeRequest request;
    };
    BarcodeRequest dataMatrixOption = requestFor(u"DataMatrix", QStringLiteral("KALVIO"), frame);
    // The data itself is harmless for the type, so a blank result can only come from the option.
    dataMatrixOption.option1 = 2;
    BarcodeRequest longPostalCode = requestFor(u"MaxiCode", QStringLiteral("KALVIO"), frame);
    longPostalCode.postalCode = QString(200, QLatin1Char('1'));
    BarcodeRequest unknownTag = requestFor(u"EAN13", QStringLiteral("123"), frame);
    // EAN-13 would accept "123" by padding it on the left; only the replaced tag makes this
    // request undrawable.
    unknownTag.tag = BarcodeTag::fromBytes("NOTATAG!");
    // Several entries sit just past a limit. 1025 one-byte characters are one over 1024, and 600
    // times U+00E9 stays below it in characters but takes 1200 bytes in UTF-8, so the limit has to
    // be applied to the encoded bytes. The last frame has equal left and right edges, hence no
    // width, although its height is 40.
    const Case cases[] = {
        {"a letter in EAN-13", requestFor(u"EAN13", QStringLiteral("49012345A789"), frame)},
        {"a space in EAN-8", requestFor(u"EAN8", QStringLiteral("123 4567"), frame)},
        {"a dash in ITF", requestFor(u"ITF", QStringLiteral("12-34"), frame)},
        {"a letter in Code 128 set C", requestFor(u"Code128(C)", QStringLiteral("12A4"), frame)},
        {"a character Code 128 lacks", requestFor(u"Code128(B)", QStringLiteral("Gr\u00fc\u00dfe"), frame)},
        {"EAN-128 without identifiers", requestFor(u"EAN128", QStringLiteral("0112345678901231"), frame)},
        {"EAN-128 overlong", requestFor(u"EAN128", QStringLiteral("(10)") + QString(5000, QLatin1Char('A')), frame)},
        {"no Code 39 characters", requestFor(u"Code39(1:2)", QStringLiteral("#!?"), frame)},
        {"no Codabar characters", requestFor(u"Codabar", QStringLiteral("ZZZ"), frame)},
        {"2D data over 1024 bytes", requestFor(u"QR Code", QString(1025, QLatin1Char('x')), frame)},
        {"2D data over 1024 bytes in UTF-8", requestFor(u"PDF 417", QString(600, QChar(0x00e9)), frame)},
        {"more than a MicroPDF 417 holds", requestFor(u"MicroPDF 417", QString(400, QChar(0x0001)), frame)},
        {"DataMatrix option 1 above 1", dataMatrixOption},
        {"MaxiCode postal code too long", longPostalCode},
        {"empty data", requestFor(u"Code128(B)", QString(), frame)},
        {"zero tag", requestFor(u"none", QStringLiteral("123"), frame)},
        {"tag not in the table", unknownTag},
        {"empty frame", requestFor(u"QR Code", QStringLiteral("KALVIO"), RECT{10, 10, 10, 50})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BarcodeDrawing drawing = BarcodeBuilder::build(c.request);
        // The flag and the three primitive lists are checked apart from the image, because a
        // primitive outside the canvas or in white would leave the pixels blank. The canvas has
        // the size of the common frame.
        EXPECT_FALSE(drawing.hasSymbol);
        EXPECT_TRUE(drawing.bars.isEmpty());
        EXPECT_TRUE(drawing.discs.isEmpty());
        EXPECT_TRUE(drawing.glyphs.isEmpty());
        EXPECT_TRUE(imageIsBlank(renderDrawing(drawing, QSize(400, 200))));
    }
}

TEST(InvalidData, RandomDataNeverCrashes)
{
    // Any text an operator or a database may hand over, through every type, every
    // rotation and both width modes.
    QRandomGenerator random(20261214);
    // The lambda captures the generator by reference, so texts and request fields draw from one
    // seeded sequence. Adding or removing a draw changes the requests after it.
    const auto randomText = [&] {
        QString text;
        // The upper bound is exclusive: lengths run from 0 to 79, so empty data occurs too.
        const int length = int(random.bounded(0, 80));
        for (int i = 0; i < length; ++i) {
            // Each character picks one of four groups: control characters including NUL, ASCII
            // from the space up, code points from 128 to 0xD7FF, just below the surrogates, or 14
            // characters that steer encoders, such as digits, brackets, the backslash and the
            // asterisk.
            const int kind = int(random.bounded(4));
            text.append(kind == 0 ? QChar(char16_t(random.bounded(0, 32)))
                        : kind == 1 ? QChar(char16_t(random.bounded(32, 128)))
                        : kind == 2 ? QChar(char16_t(random.bounded(128, 0xD800)))
                                    : QLatin1Char("0123456789()\\*"[random.bounded(14)]));
        }
        return text;
    };
    // One image serves all requests and is not cleared between them, as its pixels are not
    // examined.
    QImage image(300, 300, QImage::Format_RGB32);
    for (const BarcodeTypeRow &row : BarcodeTypeTable::rows()) {
        for (int i = 0; i < 40; ++i) {
            BarcodeRequest request = requestFor(row.name, randomText(), RECT{10, 10, 290, 200 + i}, int(random.bounded(1, 40)));
            request.rotation = 90 * int(random.bounded(4));
            // The mask lets the top eight bits and the two lowest vary and holds the others at
            // zero.
            request.flags = random.generate() & 0xFF000003u;
            // Both option ranges start below zero and exclude their upper bound, giving -3 to 9
            // here and -3 to 44 for the second.
            request.option1 = std::int16_t(random.bounded(-3, 10));
            request.option2 = std::int16_t(random.bounded(-3, 45));
            request.postalCode = random.bounded(2) ? randomText() : QString();
            const BarcodeDrawing drawing = BarcodeBuilder::build(request);
            // The painter is a local of the loop body, so it ends before the next round opens
            // another on the same image; Qt allows one active painter per image.
            QPainter painter(&image);
            BarcodePainter::paint(painter, drawing);
            // A drawing is all or nothing: primitives only with a symbol, text only where
            // a character has its place.
            if (!drawing.hasSymbol) {
                EXPECT_TRUE(drawing.bars.isEmpty() && drawing.discs.isEmpty() && drawing.glyphs.isEmpty());
            } else {
                EXPECT_FALSE(drawing.bars.isEmpty() && drawing.discs.isEmpty());
                // Fewer glyphs than positions is allowed: Codabar, for one, draws no text.
                EXPECT_LE(drawing.glyphs.size(), drawing.charPositions.size());
            }
        }
    }
}
