/*
 * Draws an image element from a PNG onto a white card and probes single pixels, to show how panel,
 * opacity and the design's panel flags change what is painted. Each case builds a new DesignState,
 * element and card, so nothing carries over between cases but the picture file. Hit testing is
 * checked on the same element after it has been drawn.
 */
#include "document/CGImg.h"
#include "document/DesignState.h"

#include "TempFolder.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Left half red, right half white.
QImage redAndWhite()
{
    QImage image(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, x < 10 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}

} // namespace

// The element stretched over a 200 x 100 frame at (100, 50), drawn on a white card
// without outline; probes in each half of the picture and outside the frame.
TEST(ImageRender, EachPanelDrawsItsOwnPixels)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("red-white.png"));
    ASSERT_TRUE(redAndWhite().save(path, "PNG"));

    struct Case {
        const char *name;
        int panel;
        int opacity;
        int overlayFlag, fluorescentFlag;
        QRgb left, right;
    };
    // Red at half opacity over white leaves green and blue near 128. On the one-colour panels red
    // counts as grey 306 * 255 >> 10 = 76, which is dark, and white as 255, which is light; a
    // cleared flag swaps the two results.
    const Case cases[] = {
        {"colour", 1, 100, 1, 1, qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {"colour at half opacity", 1, 50, 1, 1, qRgb(255, 128, 128), qRgb(255, 255, 255)},
        {"black, dithered by threshold", 2, 100, 1, 1, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {"overlay, flag cleared", 4, 100, 0, 1, qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"overlay, flag set", 4, 100, 1, 1, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {"fluorescent", 8, 100, 1, 1, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {"fluorescent, flag cleared", 8, 100, 1, 0, qRgb(255, 255, 255), qRgb(0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesignState state;
        state.OverlayPanelFlag = c.overlayFlag;
        state.FluorescentPanelFlag = c.fluorescentFlag;
        // A threshold of 50 % cuts at 127, between the greys 76 and 255 of the two halves.
        state.DocDevModeRecord.setI32(DocDevMode::BlackThreshold, 50);
        CGImg img;
        img.x = 100;
        img.y = 50;
        img.width = 200;
        img.height = 100;
        img.lineStyle = 255;
        img.zoomMethod = ZoomMethod::Stretch;
        img.panel = 1;
        ASSERT_TRUE(img.LoadFile(path));
        // What SetPanel records, applied below by drawing against this design's flags.
        img.SetImageProperty(ImagePropType::Zoom, img.zoomMethod, img.scaleX, img.scaleY, false);
        img.SetImageProperty(ImagePropType::Opacity, c.opacity, 0, 0, false);
        img.SetImageProperty(ImagePropType::Panel, c.panel, 0, 0, false);

        QImage card(400, 300, QImage::Format_RGB32);
        card.fill(Qt::white);
        {
            // The inner scope ends the painter before the card's pixels are read.
            QPainter painter(&card);
            img.Draw(painter, state);
        }
        // Blending half of 255 can round to 127 or 128, so each channel may differ by 2.
        auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
                && std::abs(qBlue(a) - qBlue(b)) <= 2;
        };
        // The frame covers x 100 to 299 and the halves meet at x = 200. Both probes keep well away
        // from that seam, where scaling could mix the colours.
        EXPECT_TRUE(near(card.pixel(140, 100), c.left)) << std::hex << card.pixel(140, 100);
        EXPECT_TRUE(near(card.pixel(260, 100), c.right)) << std::hex << card.pixel(260, 100);
        // One probe left of the frame and one above it: drawing must not spill over.
        EXPECT_EQ(card.pixel(50, 100), qRgb(255, 255, 255));
        EXPECT_EQ(card.pixel(200, 30), qRgb(255, 255, 255));
        // The visible picture answers a hit inside it.
        EXPECT_EQ(img.HitTest(200, 100), HitResult::Content);
        EXPECT_EQ(img.HitTest(20, 20), HitResult::None);
    }
}
