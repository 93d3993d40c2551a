/*
 * Checks the arithmetic that fits a picture into a frame: the scale each zoom method yields, the
 * resulting size, the aligned rectangle, and free placement under rotation and flips. The tests
 * are mostly tables of cases that overwrite fields of an ImagePlacement; placement() supplies the
 * usual 400 x 200 frame with its 100 x 50 picture. The last test also runs the calculation
 * backwards, from a drawn position to the stored offsets.
 */
#include "document/ImagePlacement.h"

#include <gtest/gtest.h>

namespace {

// A 400 x 200 frame holding a 100 x 50 picture.
ImagePlacement placement(int method = ZoomMethod::User, int sx = 10000, int sy = 10000)
{
    // Scales count in ten-thousandths, so the defaults of 10000 draw the picture at its pixel
    // size, 100 x 50.
    ImagePlacement p;
    p.frameWidth = 400;
    p.frameHeight = 200;
    p.pixelWidth = 100;
    p.pixelHeight = 50;
    p.zoomMethod = method;
    p.scaleX = sx;
    p.scaleY = sy;
    return p;
}

} // namespace

TEST(ImagePlacement, ZoomScalesByMethod)
{
    struct Case {
        const char *name;
        int frameW, frameH, pixelW, pixelH, method, givenX, givenY, x, y;
    };
    // Fit width gives 400 * 10000 / 100 = 40000 on both axes, fit height 300 * 10000 / 50 = 60000.
    // A zero pixel dimension cannot be divided by, so the given scale stays for that axis. A scale
    // that ends up as zero on either axis sets both to 10000, as the given 0 and 500 show.
    const Case cases[] = {
        {"fit width", 400, 200, 100, 50, ZoomMethod::FitWidth, 1, 1, 40000, 40000},
        {"fit height", 400, 300, 100, 50, ZoomMethod::FitHeight, 1, 1, 60000, 60000},
        {"stretch", 400, 300, 100, 50, ZoomMethod::Stretch, 1, 1, 40000, 60000},
        {"user keeps the given", 400, 300, 100, 50, ZoomMethod::User, 1234, 5678, 1234, 5678},
        {"integer division", 333, 100, 1000, 10, ZoomMethod::FitWidth, 1, 1, 3330, 3330},
        {"zero width keeps the given", 400, 300, 0, 50, ZoomMethod::FitWidth, 777, 888, 777, 888},
        {"stretch, zero height keeps y", 400, 300, 100, 0, ZoomMethod::Stretch, 5, 9, 40000, 9},
        {"zero result gives 10000", 0, 300, 100, 50, ZoomMethod::FitWidth, 5, 9, 10000, 10000},
        {"one zero result resets both", 400, 0, 100, 50, ZoomMethod::Stretch, 5, 9, 10000, 10000},
        {"user zero resets both", 400, 300, 100, 50, ZoomMethod::User, 0, 500, 10000, 10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImagePlacement p;
        p.frameWidth = c.frameW;
        p.frameHeight = c.frameH;
        p.pixelWidth = c.pixelW;
        p.pixelHeight = c.pixelH;
        EXPECT_EQ(p.computeZoomScale(c.method, c.givenX, c.givenY), QPoint(c.x, c.y));
    }
}

TEST(ImagePlacement, PictureSizeByMethod)
{
    struct Case {
        const char *name;
        int method, sx, sy, pixelW, pixelH;
        QSize size;
    };
    // Fit width: 101 * 400 / 300 = 134.67, so 135. User: 101 * 15000 / 10000 = 151.5 gives 152 and
    // 51 * 5000 / 10000 = 25.5 gives 26. The zero scales in the other rows show that those methods
    // do not use scaleX and scaleY for the size.
    const Case cases[] = {
        {"fit width rounds half up", ZoomMethod::FitWidth, 0, 0, 300, 101, QSize(400, 135)},
        {"fit height", ZoomMethod::FitHeight, 0, 0, 300, 101, QSize(594, 200)},
        {"stretch", ZoomMethod::Stretch, 0, 0, 3, 7, QSize(400, 200)},
        {"user by MulDiv", ZoomMethod::User, 15000, 5000, 101, 51, QSize(152, 26)},
        {"no pixels", ZoomMethod::FitWidth, 0, 0, 0, 0, QSize(0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImagePlacement p = placement(c.method, c.sx, c.sy);
        p.pixelWidth = c.pixelW;
        p.pixelHeight = c.pixelH;
        EXPECT_EQ(p.pictureSize(), c.size);
    }
    EXPECT_EQ(placement().pictureSize(false), QSize(0, 0));
}

TEST(ImagePlacement, AlignedRectanglesIgnoreFlips)
{
    // The low hex digit places the picture across, the high one down: 0 is the near edge, 1 the
    // centre, 2 the far edge, and 3 acts like 0. So 0x21 is centred across, (400 - 100) / 2 = 150,
    // and at the bottom, 200 - 50 = 150.
    struct Case {
        int alignment;
        QPoint corner;
    };
    // Picture 100 x 50 in a 400 x 200 frame.
    const Case cases[] = {
        {0x00, {0, 0}},     {0x11, {150, 75}},  {0x22, {300, 150}}, {0x21, {150, 150}},
        {0x12, {300, 75}},  {0x33, {0, 0}},     {0x10, {0, 75}},    {0x01, {150, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alignment);
        ImagePlacement p = placement();
        p.alignment = c.alignment;
        // Set for every case: an aligned rectangle keeps its corner and its unrotated 100 x 50
        // size whatever these hold.
        p.flipX = p.flipY = true;
        p.rotation = 90;
        EXPECT_EQ(p.pictureRect(), QRect(c.corner, QSize(100, 50)));
    }
    // A picture wider than the frame centres with an arithmetic shift.
    ImagePlacement wide = placement(ZoomMethod::User, 50000, 10000);
    wide.alignment = 0x11;
    // The picture is 100 * 50000 / 10000 = 500 wide, so its left edge lies at -50, outside the
    // frame.
    EXPECT_EQ(wide.pictureRect().left(), (400 - 500) >> 1);
}

// Free placement by rotation and flips, and its inverse for every combination.
TEST(ImagePlacement, FreePlacementAndItsInverse)
{
    struct Case {
        int rotation;
        bool flipX, flipY;
        QPoint corner; // for offsets (10, 20)
    };
    // The offsets are measured from the frame corner that the rotation turns to the top left. At
    // 90 the x offset runs down and the y offset in from the right: x = 400 - 20 - 100 = 280, y =
    // 10. Flips then mirror that position within the frame, so 90 with both flips gives x = 400 -
    // 280 - 100 = 20 and y = 200 - 10 - 50 = 140.
    const Case cases[] = {
        {0, false, false, {10, 20}},   {90, false, false, {280, 10}},
        {180, false, false, {290, 130}}, {270, false, false, {20, 140}},
        {0, true, false, {290, 20}},   {0, false, true, {10, 130}},
        {90, true, true, {20, 140}},   {270, true, false, {280, 140}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rotation << " x" << c.flipX << " y" << c.flipY);
        ImagePlacement p = placement();
        p.alignment = ImageAlignment::Free;
        p.rotation = c.rotation;
        p.flipX = c.flipX;
        p.flipY = c.flipY;
        p.offsetX = 10;
        p.offsetY = 20;
        EXPECT_EQ(p.pictureRect().topLeft(), c.corner);

        // The setter has to find the offsets that produce this corner under the current rotation
        // and flips.
        p.setPictureOrigin(37, 11);
        EXPECT_EQ(p.pictureRect().topLeft(), QPoint(37, 11));

        // Moving on the card moves the drawn picture by the same amount.
        p.movePictureBy(5, -3);
        EXPECT_EQ(p.pictureRect().topLeft(), QPoint(42, 8));

        // The offsets read back from the drawn rectangle are the offsets.
        const QRect drawn = p.pictureRect().translated(1000, 2000);
        const RECT frame{1000, 2000, 1400, 2200};
        // QRect::right() is left + width - 1, while the frame above ends at left + width; the
        // edges are therefore built from the size.
        const RECT picture{drawn.left(), drawn.top(), drawn.left() + drawn.width(),
                           drawn.top() + drawn.height()};
        // rotateExtent takes a rotation but no flips, so only unflipped cases can be compared. At
        // 90 the corner (42, 8) reads back as offsets 8 and 400 - 42 - 100 = 258.
        if (!c.flipX && !c.flipY)
            EXPECT_EQ(ImagePlacement::rotateExtent(frame, picture, c.rotation),
                      QPoint(p.offsetX, p.offsetY));
    }
}
