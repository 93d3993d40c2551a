/*
 * Checks that an icon set cuts a strip into square icons, gives them to command ids from left to
 * right, and scales an icon it has when the asked size is missing. The strips are painted in
 * memory in greys of 10, 20, 30, so a single pixel tells which cell an id was given.
 */
#include "platform/ui/RibbonIconSet.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A strip of square icons, each filled with its own grey so the cut can be checked.
QImage makeStrip(int size, int count)
{
    QImage strip(size * count, size, QImage::Format_ARGB32);
    QPainter painter(&strip);
    for (int i = 0; i < count; ++i)
        painter.fillRect(i * size, 0, size, size, QColor(10 * (i + 1), 10 * (i + 1), 10 * (i + 1)));
    return strip;
}

} // namespace

TEST(RibbonIconSet, StripIsCutInTheOrderOfTheIds)
{
    RibbonIconSet icons;
    EXPECT_EQ(icons.addStrip(makeStrip(16, 3), 16, {1276, 1277, 1278}), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage image = icons.pixmap(1276 + i, 16).toImage();
        ASSERT_EQ(image.size(), QSize(16, 16));
        EXPECT_EQ(qRed(image.pixel(8, 8)), 10 * (i + 1));
    }
}

TEST(RibbonIconSet, StripTooShortLeavesTheRestWithoutIcon)
{
    RibbonIconSet icons;
    EXPECT_EQ(icons.addStrip(makeStrip(32, 2), 32, {1438, 1429, 1439}), 2);
    EXPECT_TRUE(icons.contains(1429));
    EXPECT_FALSE(icons.contains(1439));
    EXPECT_TRUE(icons.icon(1439).isNull());
    // A null strip adds nothing and returns 0, though an id was passed.
    EXPECT_EQ(icons.addStrip(QImage(), 16, {1}), 0);
}

TEST(RibbonIconSet, BothSizesKeptAndTheMissingOneScaled)
{
    RibbonIconSet icons;
    icons.addStrip(makeStrip(32, 1), 32, {1177});
    EXPECT_EQ(icons.pixmap(1177, 16).size(), QSize(16, 16));
    // Id 9 takes the first cell, so 1177 gets the second, grey 20, at 16 pixels.
    icons.addStrip(makeStrip(16, 2), 16, {9, 1177});
    EXPECT_EQ(qRed(icons.pixmap(1177, 16).toImage().pixel(4, 4)), 20);
    EXPECT_EQ(qRed(icons.pixmap(1177, 32).toImage().pixel(4, 4)), 10);
    EXPECT_EQ(icons.icon(1177).availableSizes().size(), 2);
}
