#include "document/ImageOrientation.h"

#include <QTransform>

#include <gtest/gtest.h>

using namespace ImageOrientation;

namespace {

// The picture transform a state stands for: rotate clockwise, then mirror.
QTransform transformOf(int state)
{
    QTransform t;
    t.rotate(rotationOfState(state));
    if (mirroredInState(state))
        t = t * QTransform::fromScale(-1, 1);
    return t;
}

QTransform transformOf(int rotation, bool flipX, bool flipY)
{
    QTransform t;
    t.rotate(rotation);
    if (flipX)
        t = t * QTransform::fromScale(-1, 1);
    if (flipY)
        t = t * QTransform::fromScale(1, -1);
    return t;
}

bool same(const QTransform &a, const QTransform &b)
{
    const QPointF probes[] = {{1, 0}, {0, 1}, {2, 3}};
    for (const QPointF &p : probes) {
        const QPointF d = a.map(p) - b.map(p);
        if (std::abs(d.x()) > 1e-9 || std::abs(d.y()) > 1e-9)
            return false;
    }
    return true;
}

} // namespace

// Every rotation and flip combination names the state that draws the same picture.
TEST(ImageOrientation, StateTableMatchesTheDrawnPicture)
{
    for (int rotation : {0, 90, 180, 270}) {
        for (bool flipX : {false, true}) {
            for (bool flipY : {false, true}) {
                SCOPED_TRACE(::testing::Message() << rotation << " x" << flipX << " y" << flipY);
                const int state = stateOf(rotation, flipX, flipY);
                EXPECT_TRUE(same(transformOf(state), transformOf(rotation, flipX, flipY)));
            }
        }
    }
    EXPECT_EQ(stateOf(450, false, false), 1);
    EXPECT_EQ(stateOf(-90, false, false), 3);
}

// Each operation applied after every state gives the state of the composed picture.
TEST(ImageOrientation, ComposeTableOverAllStates)
{
    struct Op {
        Operation op;
        const char *name;
        QTransform after;
    };
    const Op ops[] = {
        {MirrorHorizontally, "mirror", QTransform::fromScale(-1, 1)},
        {FlipVertically, "flip", QTransform::fromScale(1, -1)},
        {Rotate90, "rotate 90", QTransform().rotate(90)},
        {Rotate180, "rotate 180", QTransform().rotate(180)},
        {Rotate270, "rotate 270", QTransform().rotate(270)},
    };
    for (const Op &op : ops) {
        for (int state = 0; state < 8; ++state) {
            SCOPED_TRACE(::testing::Message() << op.name << " on state " << state);
            const int next = compose(op.op, state);
            EXPECT_TRUE(same(transformOf(next), transformOf(state) * op.after));
        }
    }
}

TEST(ImageOrientation, RotatingTheEdgeCasesOfTheElement)
{
    // Rotation 0 mirrored, turned by 90: state 7, rotation 270 with the mirror.
    const int mirrored = compose(Rotate90, stateOf(0, true, false));
    EXPECT_EQ(mirrored, 7);
    EXPECT_EQ(rotationOfState(mirrored), 270);
    EXPECT_TRUE(mirroredInState(mirrored));
    // Flipped vertically, turned by 180: rotation 0 with the horizontal mirror only.
    const int flipped = compose(Rotate180, stateOf(0, false, true));
    EXPECT_EQ(rotationOfState(flipped), 0);
    EXPECT_TRUE(mirroredInState(flipped));
    EXPECT_EQ(rotationOperation(90), Rotate90);
    EXPECT_EQ(rotationOperation(45), -1);
}
