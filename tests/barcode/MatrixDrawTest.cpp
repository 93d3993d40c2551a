/*
 * Checks two-dimensional symbols in three stages: ZintEncoder's module matrix against zint itself,
 * MatrixLayout's geometry against rendered pixels, and BarcodeBuilder's choice of module size,
 * position and colours from a whole request. The pixel tests encode a matrix, add it to an empty
 * drawing, render that and sample the centre of each module. Expected positions are computed for
 * the unturned symbol and then turned by turnedCentre, independently of the layout code. MaxiCode
 * has a pixel test of its own, because its modules are circles on staggered rows around a
 * bullseye.
 */
#include "RenderHelpers.h"
#include "ZintOracle.h"

#include "document/barcode/BarcodeBuilder.h"
#include "document/barcode/MatrixLayout.h"
#include "document/barcode/ZintEncoder.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The type and the symbology name the same code for our encoder and for zint and have to agree.
struct MatrixCase
{
    const char *name;
    BarcodeType type;
    int symbology;
    QString data;
    // These defaults leave the choice to zint. What the options select depends on the type: level
    // and columns for PDF 417, level and version for QR Code.
    int option1 = -1;
    int option2 = 0;
};

// None of the texts contains a backslash: the encoder would take it as an escape, while the
// reference is handed the data as it stands.
const MatrixCase MatrixCases[] = {
    {"PDF 417", BarcodeType::Pdf417, BARCODE_PDF417, QStringLiteral("KALVIO ID card 0042")},
    {"PDF 417, level 5, 4 columns", BarcodeType::Pdf417, BARCODE_PDF417, QStringLiteral("KALVIO"), 5, 4},
    {"MicroPDF 417", BarcodeType::MicroPdf417, BARCODE_MICROPDF417, QStringLiteral("KALVIO 0042")},
    {"DataMatrix", BarcodeType::DataMatrix, BARCODE_DATAMATRIX, QStringLiteral("KALVIO data matrix")},
    {"QR Code", BarcodeType::QrCode, BARCODE_QRCODE, QStringLiteral("https://kalvio.example/card/42")},
    {"QR Code, level H, version 5", BarcodeType::QrCode, BARCODE_QRCODE, QStringLiteral("KALVIO"), 4, 5},
    {"MaxiCode", BarcodeType::MaxiCode, BARCODE_MAXICODE, QStringLiteral("KALVIO MAXICODE 0042")},
};

// Centre pixel of a box of the unturned symbol (w x h) once the symbol is turned
// clockwise by the rotation.
QPoint turnedCentre(QPoint p, QSize unturned, int rotation)
{
    const int w = unturned.width();
    const int h = unturned.height();
    // Pixels count from 0, so mirroring an axis needs the extra -1. In a symbol of 300 x 302, the
    // point (5, 5) turned by 90 lands at (302 - 1 - 5, 5) = (296, 5).
    switch (rotation) {
    case 90: return {h - 1 - p.y(), p.x()};
    case 180: return {w - 1 - p.x(), h - 1 - p.y()};
    case 270: return {p.y(), w - 1 - p.x()};
    default: return p;
    }
}

} // namespace

TEST(ZintEncoder, MatrixIsZintsWithItsOwnDefaults)
{
    for (const MatrixCase &c : MatrixCases) {
        SCOPED_TRACE(c.name);
        const Result<ModuleMatrix> matrix = ZintEncoder::encode(c.type, c.data, c.option1, c.option2);
        ASSERT_TRUE(matrix.ok()) << matrix.message().toStdString();
        // The options go to both sides, and the size comparison shows whether they arrive: QR
        // version 5 has 37 modules a side, far more than "KALVIO" needs.
        const ZintReference ref = zintEncode(c.symbology, c.data.toUtf8(), c.option1, c.option2);
        EXPECT_EQ(matrix->rows, ref.rows);
        EXPECT_EQ(matrix->columns, ref.columns);
        QByteArray firstRow;
        for (int j = 0; j < matrix->columns; ++j)
            firstRow.append(matrix->at(0, j) ? '1' : '0');
        EXPECT_EQ(firstRow, ref.firstRow);
    }
}

TEST(ZintEncoder, BackslashEscapes)
{
    // In the source "\\n" is a backslash followed by n, two characters that must become one line
    // feed. In the next check a doubled backslash becomes a single one and the C after it stays an
    // ordinary letter.
    EXPECT_EQ(ZintEncoder::unescape(QStringLiteral("KALVIO\\nID")), QStringLiteral("KALVIO\nID"));
    EXPECT_EQ(ZintEncoder::unescape(QStringLiteral("A\\tB\\\\C")), QStringLiteral("A\tB\\C"));
    const Result<ModuleMatrix> escaped = ZintEncoder::encode(BarcodeType::QrCode, QStringLiteral("KALVIO\\nID"), -1, 0);
    const ZintReference lineFeed = zintEncode(BARCODE_QRCODE, QByteArray("KALVIO\nID"));
    ASSERT_TRUE(escaped.ok());
    QByteArray firstRow;
    for (int j = 0; j < escaped->columns; ++j)
        firstRow.append(escaped->at(0, j) ? '1' : '0');
    EXPECT_EQ(firstRow, lineFeed.firstRow);
    EXPECT_EQ(escaped->rows, lineFeed.rows);
}

TEST(MatrixDraw, EveryModuleCentreMatchesTheMatrixAtEveryRotation)
{
    // Unequal, non-zero offsets reveal a layout that ignores the origin or swaps its axes.
    const QPoint origin(7, 11);
    for (const MatrixCase &c : MatrixCases) {
        if (c.type == BarcodeType::MaxiCode)
            continue; // circles on offset rows: its own test
        const ModuleMatrix matrix = *ZintEncoder::encode(c.type, c.data, c.option1, c.option2);
        const int k = 3;
        // Width and row height are separate because the rows of stacked types are higher than a
        // module is wide.
        const MatrixLayout::Cell cell = MatrixLayout::cellFor(c.type, k);
        const QSize unturned = MatrixLayout::measure(c.type, matrix, k, 0);
        for (int rotation : {0, 90, 180, 270}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QString::fromLatin1(c.name)).arg(rotation).toStdString());
            BarcodeDrawing drawing;
            drawing.hasSymbol = true;
            MatrixLayout::addSymbol(c.type, matrix, k, rotation, origin, drawing);
            // The canvas takes the larger extent in both directions, so every rotation fits. The
            // 20 spare units less the origin leave 13 on the right and 9 below, room for the
            // checks just outside the symbol.
            const QImage image = renderDrawing(drawing, QSize(unturned.width(), unturned.height()).expandedTo(
                                                            QSize(unturned.height(), unturned.width())) + QSize(20, 20));
            // Mismatches are counted and reported once per rotation instead of once per module.
            int mismatches = 0;
            for (int i = 0; i < matrix.rows; ++i) {
                for (int j = 0; j < matrix.columns; ++j) {
                    // Sampling the middle keeps clear of the edges: with modules 4 wide, column 2
                    // covers 8 to 11 and is read at 10.
                    const QPoint centre(j * cell.module + cell.module / 2, i * cell.rowHeight + cell.rowHeight / 2);
                    const QPoint at = origin + turnedCentre(centre, unturned, rotation);
                    if (isDark(image, at.x(), at.y()) != matrix.at(i, j))
                        ++mismatches;
                }
            }
            EXPECT_EQ(mismatches, 0);
            // Nothing outside the turned symbol.
            const QSize turnedSize = MatrixLayout::measure(c.type, matrix, k, rotation);
            // These are the first pixels beyond the left and right edges, at mid-height; the
            // symbol covers origin.x() up to origin.x() + width - 1.
            EXPECT_FALSE(isDark(image, origin.x() - 1, origin.y() + turnedSize.height() / 2));
            EXPECT_FALSE(isDark(image, origin.x() + turnedSize.width(), origin.y() + turnedSize.height() / 2));
        }
    }
}

TEST(MatrixDraw, MaxiCodeCirclesAndBullseyeAtEveryRotation)
{
    const ModuleMatrix matrix = *ZintEncoder::encode(BarcodeType::MaxiCode, QStringLiteral("KALVIO MAXICODE 0042"), -1, 0);
    ASSERT_EQ(matrix.rows, 33);
    ASSERT_EQ(matrix.columns, 30);
    const int k = 9;
    // The module width that k = 9 leads to, one more than k; 30 columns of 10 give the width of
    // 300 asserted below.
    const int m = 10;
    const QSize unturned = MatrixLayout::measure(BarcodeType::MaxiCode, matrix, k, 0);
    ASSERT_EQ(unturned, QSize(300, 302));
    const QPoint origin(10, 10);
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        BarcodeDrawing drawing;
        drawing.hasSymbol = true;
        MatrixLayout::addSymbol(BarcodeType::MaxiCode, matrix, k, rotation, origin, drawing);
        const QImage image = renderDrawing(drawing, QSize(330, 330));

        // The bullseye centre for each rotation, W being the turned width.
        const int w = MatrixLayout::measure(BarcodeType::MaxiCode, matrix, k, rotation).width();
        // The centre lies half a module off the middle, and that offset turns with the symbol.
        // Unturned, W = 300 gives (145, 150); at 90 the width is 302 and the centre (151, 146).
        // Turning the first point pixel by pixel gives (151, 145), so the two may differ by one
        // unit.
        const QPoint centre = origin + (rotation == 0    ? QPoint(w / 2 - m / 2, w / 2)
                                        : rotation == 90 ? QPoint(w / 2, w / 2 - m / 2)
                                        : rotation == 180 ? QPoint(w / 2 + m / 2, w / 2)
                                                          : QPoint(w / 2, w / 2 + m / 2));
        // R = m / 2 + 4m = 45; ring edges at 45, 39 (38 + 1), 30, 24 (23 + 1), 15, 9 (8 + 1):
        // dark from the outside in, light at the very centre.
        const struct
        {
            int distance;
            bool dark;
        } rings[] = {{4, false}, {12, true}, {20, false}, {27, true}, {35, false}, {42, true}};
        // Each distance lies at least three units from the nearest ring edge, so a centre rounded
        // by one unit does not change the result.
        for (const auto &ring : rings) {
            for (const QPoint direction : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint p = centre + direction * ring.distance;
                EXPECT_EQ(isDark(image, p.x(), p.y()), ring.dark) << "distance " << ring.distance;
            }
        }

        // Modules: circles on rows W x i / 33 apart, odd rows half a module to the right.
        int mismatches = 0;
        for (int i = 0; i < matrix.rows; ++i) {
            for (int j = 0; j < matrix.columns; ++j) {
                // Multiplying before dividing keeps the row spacing from drifting: rows 1, 2 and 3
                // start at 9, 18 and 27, and row 32 at 290. The first circle of row 1 is centred
                // at (10, 14).
                const QPoint boxCentre(j * m + (i % 2 ? m / 2 : 0) + m / 2, 300 * i / 33 + m / 2);
                const QPoint at = origin + turnedCentre(boxCentre, unturned, rotation);
                const double fromBullseye = std::hypot(at.x() - centre.x(), at.y() - centre.y());
                // A dark module must lie outside the bullseye's radius of 45 and be dark in the
                // image. A light one is sampled only beyond 55, a module further out, because
                // nearer the centre its place may be covered by the rings.
                if (matrix.at(i, j)) {
                    // zint leaves the finder's area empty: no module under the bullseye.
                    EXPECT_GT(fromBullseye, 45) << i << "," << j;
                    mismatches += !isDark(image, at.x(), at.y());
                } else if (fromBullseye > 45 + m) {
                    mismatches += isDark(image, at.x(), at.y());
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(MatrixDraw, Sizes)
{
    const ModuleMatrix pdf = *ZintEncoder::encode(BarcodeType::Pdf417, QStringLiteral("KALVIO"), -1, 0);
    // At k = 2 both stacked types have modules 2 wide, but a PDF 417 row is three modules high and
    // a MicroPDF 417 row two. A quarter turn swaps width and height.
    EXPECT_EQ(MatrixLayout::measure(BarcodeType::Pdf417, pdf, 2, 0), QSize(2 * pdf.columns, 6 * pdf.rows));
    EXPECT_EQ(MatrixLayout::measure(BarcodeType::Pdf417, pdf, 2, 90), QSize(6 * pdf.rows, 2 * pdf.columns));
    const ModuleMatrix micro = *ZintEncoder::encode(BarcodeType::MicroPdf417, QStringLiteral("KALVIO"), -1, 0);
    EXPECT_EQ(MatrixLayout::measure(BarcodeType::MicroPdf417, micro, 2, 0), QSize(2 * micro.columns, 4 * micro.rows));
    const ModuleMatrix maxi = *ZintEncoder::encode(BarcodeType::MaxiCode, QStringLiteral("KALVIO"), -1, 0);
    // Module 4 (k = 3): 120 wide, 121 high.
    EXPECT_EQ(MatrixLayout::measure(BarcodeType::MaxiCode, maxi, 3, 0), QSize(120, 121));
    EXPECT_EQ(MatrixLayout::measure(BarcodeType::MaxiCode, maxi, 3, 270), QSize(121, 120));
}

TEST(MatrixDraw, ModuleSizeFromThePointSize)
{
    // 25 x 25 modules, drawn 2 wide at k = 1: 50 units, which is 12 points at 300 dpi.
    BarcodeRequest request = requestFor(u"QR Code", QStringLiteral("KALVIO"), RECT{0, 0, 200, 200});
    // Fixes QR version 2, whose side is 17 + 4 x 2 = 25 modules; the sizes below depend on it.
    request.option2 = 2;
    const BarcodeDrawing qr = BarcodeBuilder::build(request);
    ASSERT_TRUE(qr.hasSymbol);
    EXPECT_EQ(qr.moduleSize, 1);
    // Centred both ways: (200 - 50) / 2 = 75.
    EXPECT_EQ(qr.symbolRect, (RECT{75, 75, 125, 125}));
    EXPECT_EQ(qr.frame, request.frame);

    // A size whose symbol would not fit its frame takes the largest module size that
    // does; the frame stays.
    request.size = 72; // 300 units: k = 300 / 50 = 6, modules 7 wide, 175 units
    request.frame = RECT{100, 100, 180, 180};
    const BarcodeDrawing big = BarcodeBuilder::build(request);
    // In a frame of 80, modules 3 wide take 75 units and modules 4 wide would need 100.
    EXPECT_EQ(big.moduleSize, 2); // modules 3 wide: 75 units
    // The 5 spare units are halved and rounded down, so the symbol starts 2 units in.
    EXPECT_EQ(big.symbolRect, (RECT{102, 102, 177, 177}));
    EXPECT_EQ(big.frame, request.frame);

    // The size that fills a frame gives that module size back.
    request.frame = RECT{0, 0, 180, 120};
    // The frame has to be set first, as the size is derived from it. The shorter side of 120
    // decides: 4 x 25 = 100 fits, 5 x 25 = 125 does not.
    request.size = BarcodeBuilder::fillingSize(request);
    EXPECT_EQ(BarcodeBuilder::build(request).moduleSize, 3); // modules 4 wide: 100 units
}

TEST(MatrixDraw, FitToFrame)
{
    // A square symbol takes the frame's height and is centred across.
    BarcodeRequest request = requestFor(u"QR Code", QStringLiteral("KALVIO"), RECT{0, 0, 600, 200});
    request.flags = BarcodeFlag::FitToFrame;
    const BarcodeDrawing qr = BarcodeBuilder::build(request);
    ASSERT_TRUE(qr.hasSymbol);
    // The height of 200 sets the side, and (600 - 200) / 2 = 200 is left free on each side.
    EXPECT_EQ(qr.symbolRect, (RECT{200, 0, 400, 200}));
    EXPECT_EQ(qr.frame, request.frame);
    const QImage image = renderDrawing(qr, QSize(600, 200));
    // Two units inside the top corners, within the dark outer ring of the finder patterns.
    EXPECT_TRUE(isDark(image, 202, 2));     // finder pattern corner
    EXPECT_TRUE(isDark(image, 397, 2));
    EXPECT_FALSE(isDark(image, 198, 100)); // nothing beside the symbol
    EXPECT_FALSE(isDark(image, 402, 100));

    // A stacked symbol stretches over the whole frame.
    request = requestFor(u"PDF 417", QStringLiteral("KALVIO"), RECT{10, 20, 610, 220});
    request.flags = BarcodeFlag::FitToFrame;
    const BarcodeDrawing pdf = BarcodeBuilder::build(request);
    ASSERT_TRUE(pdf.hasSymbol);
    // Width and height are scaled independently here, so the proportions of the symbol are not
    // kept.
    EXPECT_EQ(pdf.symbolRect, request.frame);
    const QImage stretched = renderDrawing(pdf, QSize(640, 240));
    EXPECT_TRUE(isDark(stretched, 11, 21));   // start pattern, top-left
    EXPECT_TRUE(isDark(stretched, 608, 218)); // stop pattern's last bar, bottom-right
}

TEST(MatrixDraw, BackgroundColour)
{
    struct Case
    {
        const char *name;
        COLORREF bar;
        bool fillSet;
        COLORREF expected;
    };
    // Without a fill the background follows the bar colour: pure white bars turn it black, while
    // 250 grey is not white enough to do so.
    const Case cases[] = {
        {"black bars on white", RGB(0, 0, 0), false, RGB(255, 255, 255)},
        {"white bars on black", RGB(255, 255, 255), false, RGB(0, 0, 0)},
        {"light grey bars stay on white", RGB(250, 250, 250), false, RGB(255, 255, 255)},
        {"the element's fill", RGB(0, 0, 0), true, RGB(10, 20, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // MaxiCode is used because the light rings of its bullseye have to be painted over dark
        // discs and so need a definite background colour.
        BarcodeRequest request = requestFor(u"MaxiCode", QStringLiteral("KALVIO"), RECT{0, 0, 300, 300});
        request.barColour = c.bar;
        request.fillSet = c.fillSet;
        // Set in every case, so the cases without fillSet also show that the fill colour is
        // ignored until the flag is on.
        request.fillColour = RGB(10, 20, 30);
        const BarcodeDrawing drawing = BarcodeBuilder::build(request);
        ASSERT_TRUE(drawing.hasSymbol);
        EXPECT_EQ(drawing.backgroundColour, c.expected);
        // The bullseye's light rings are in the background colour.
        EXPECT_FALSE(drawing.discs[1].barColour);
    }
}
