// Modules that meet, merged into blocks, fill exactly the pixels of one fill per
// module.

#include "document/barcode/BarcodePainter.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

namespace {

// Dark modules (size 10) of a small pattern: a 3 x 3 block, an L, lone modules.
BarcodeDrawing pattern()
{
    const char *rows[] = {
        "###.#.#",
        "###..##",
        "###...#",
        ".#.#.##",
        "##...#.",
    };
    BarcodeDrawing drawing;
    drawing.hasSymbol = true;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; rows[r][c]; ++c)
            if (rows[r][c] == '#')
                drawing.bars.append(QRectF(20 + c * 10, 30 + r * 10, 10, 10));
    return drawing;
}

QImage paint(const QTransform &mapping, const std::function<void(QPainter &)> &draw)
{
    QImage image(200, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(mapping);
    draw(painter);
    return image;
}

} // namespace

TEST(BarcodePainterTest, BlocksGiveTheModulesPixels)
{
    const BarcodeDrawing drawing = pattern();
    BarcodeDrawing merged = drawing;
    merged.bars = BarcodePainter::mergedBars(drawing.bars);
    for (const QTransform &mapping : {QTransform(), QTransform::fromTranslate(7, -3), QTransform::fromScale(2, 1.5)}) {
        const QImage blocks = paint(mapping, [&](QPainter &p) { BarcodePainter::paint(p, merged); });
        const QImage modules = paint(mapping, [&](QPainter &p) {
            for (const QRectF &bar : drawing.bars)
                p.fillRect(bar, Qt::black);
        });
        EXPECT_EQ(blocks, modules) << mapping.m11() << " " << mapping.dx();
    }
}
